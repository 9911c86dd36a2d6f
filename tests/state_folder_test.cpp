// A book whose state folder cannot take a record: a full disk (a small tmpfs filled up,
// in a mount namespace of the test's own) and a read-only folder. The book reads on, the
// bottom line says once why bookmarks are kept only while it is open, and the record
// that was there stays whole, with nothing half-written beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/tool_run.h"

namespace {

// A plain-text book of 60 numbered paragraphs (120 lines with the blank ones between),
// built by octavo into the folder.
std::string makeBook(const ScratchFolder& folder) {
  std::string source;
  for (int i = 1; i <= 60; ++i) source += "Line " + std::to_string(i) + "\n\n";
  writeTextFile(folder.path / "book.txt", source);
  const CommandRun built =
      runCommand(std::string("'") + OCTAVO_TOOL_PATH + "' build '" + folder.at("book.txt") +
                 "' --title 'State folder test' -o '" + folder.at("book") + "'");
  EXPECT_EQ(built.exitCode, 0) << built.output;
  return folder.at("book");
}

bool canMountTmpfs() {
  return runCommand("unshare -rm sh -c 'd=$(mktemp -d) && mount -t tmpfs -o size=16k tmpfs "
                    "\"$d\" && umount \"$d\"; r=$?; rmdir \"$d\"; exit $r' 2>/dev/null")
             .exitCode == 0;
}

struct Case {
  const char* name;
  const char* damage; // shell lines run on the state folder $S before the book
  const char* reason; // what the bottom line gives as why
};

// The book leaves a record at line 23 first (in a folder of its own); then, with the
// folder made unwritable, it adds a bookmark, answers the message with Esc, pages on and
// quits.
void bookmarkOnAnUnwritableFolder(const Case& c) {
  ScratchFolder folder;
  const std::string book = makeBook(folder);
  const std::string script = R"sh(
set -e
cd "$1"
export HOME="$1" XDG_STATE_HOME="$1/state"
mkdir -p first state
XDG_STATE_HOME="$1/first" OCTAVO_SCRIPT='PgDn q' ./book
mount -t tmpfs -o size=32k tmpfs state
mkdir state/octavo
cp first/octavo/*.state state/octavo/
)sh" + std::string(c.damage) +
                             R"sh(
set +e
OCTAVO_SCRIPT='b a Esc Esc PgDn q' OCTAVO_SCREEN=screens ./book
echo "exit $?" > exit
ls -A state/octavo > listing
cat state/octavo/*.state > after
)sh";
  writeTextFile(folder.path / "run.sh", script);
  const CommandRun run = runCommand("unshare -rm sh '" + folder.at("run.sh") + "' '" +
                                    folder.path.string() + "' 2>&1");
  ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.output;
  EXPECT_EQ(readTextFile(folder.path / "exit"), "exit 0\n") << c.name;
  const std::string screens = readTextFile(folder.path / "screens");
  const std::string message =
      std::string("  Kept only while open: ~/state/octavo: ") + c.reason + ".  Press Esc.  ";
  EXPECT_NE(screens.find(message), std::string::npos) << c.name << "\n" << screens;
  // The reading went on: PgDn showed book lines 23 to 45, paragraphs 12 to 23.
  EXPECT_NE(screens.rfind("Line 23"), std::string::npos) << c.name;
  const std::string record = readTextFile(folder.path / "first" / "octavo" /
                                          textLines(readTextFile(folder.path / "listing"))[0]);
  EXPECT_EQ(readTextFile(folder.path / "after"), record) << c.name << ": the old record stays";
  EXPECT_EQ(textLines(readTextFile(folder.path / "listing")).size(), 1u)
      << c.name << ": nothing half-written beside it";
}

TEST(StateFolder, AFullDiskOrAReadOnlyFolderIsReportedOnceAndTheBookReadsOn) {
  if (!canMountTmpfs()) GTEST_SKIP() << "no mount namespace for a tmpfs of the test's own";
  const Case cases[] = {
      {"full disk", "dd if=/dev/zero of=state/fill bs=4096 2>/dev/null || true\n",
       "No space left on device"},
      {"read-only folder", "mount -o remount,ro state\n", "Read-only file system"},
  };
  for (const Case& c : cases) bookmarkOnAnUnwritableFolder(c);
}

} // namespace
