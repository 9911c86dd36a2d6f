// Export to a file on the real file system: the record format byte for byte, the
// overwrite question, Esc while writing, and every failure reported with nothing
// lost that was there before.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/cp437.h"
#include "platform/dos_files.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "reader/command_loop.h"
#include "reader/reader_state.h"
#include "tests/support/case_name.h"
#include "tests/support/key_wait_snapshots.h"
#include "tests/support/reader_harness.h"

namespace fs = std::filesystem;

namespace {

constexpr int Bottom = 25;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Each test runs in a fresh working directory: names are typed relative to it.
class Export : public ::testing::Test {
protected:
  void SetUp() override {
    char name[] = "/tmp/octavo-export-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    home = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(home);
    for (const fs::path& p : immutable) setImmutable(p, false);
    fs::remove_all(dir);
  }

  static bool setImmutable(const fs::path& p, bool on) {
    const int fd = open(p.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
  }

  // Runs the reader on the book with the keys, keeping the screen at every key wait;
  // returns the exit code, or -1 when the command loop returned.
  int run(const BookSpec& book, const std::string& keys) {
    startOnly(book, keys);
    recordKeyWaits();
    return catchHalt(runCommandLoop);
  }

  // Whether the bottom row began with the text while some key was awaited.
  static bool bottomShowed(const std::string& text) {
    for (const KeyWaitSnapshot& w : keyWaits())
      if (w.textAt(1, Bottom, static_cast<int>(text.size())) == text) return true;
    return false;
  }
  static std::string message(const std::string& text) { return "  " + text + ".  Press Esc.  "; }

  fs::path dir, home;
  std::vector<fs::path> immutable;
};

BookSpec marginBook(std::vector<std::string> lines) {
  BookSpec b;
  b.title = "Export";
  b.leftMargin = 5;
  b.lines = std::move(lines);
  return b;
}

const std::string Opening = "\r\n\r\n";

TEST_F(Export, WritesOpeningAndOneRecordPerLine) {
  // Bold Title; an empty line keeps its margin; a tab is eight blanks and "~" is
  // left out; italic and underline codes are "<" and ">" too; box-drawing and
  // other 8-bit characters pass unchanged.
  const BookSpec book =
      marginBook({"\x06Title\x05", "", "a\tb~c", "\x10it\x11 \x03u\x04", "\xC9\xCD\xBB \x82t\xE9"});
  run(book, "t w \"Out.txt\" Enter");
  EXPECT_EQ(readFile("Out.txt"), Opening + "     <Title>\r\n"
                                           "     \r\n"
                                           "     a        bc\r\n"
                                           "     <it> <u>\r\n"
                                           "     \xC9\xCD\xBB \x82t\xE9\r\n");
  EXPECT_FALSE(fs::exists("OUT.TXT")) << "the name is used as typed";
  EXPECT_FALSE(bottomShowed("  File write error"));
}

// Set for today's editors, the same records are UTF-8 text: every PC character as the
// glyph the screen shows, LF line ends, emphasis still "<" and ">".
TEST_F(Export, Utf8TextForTodaysEditors) {
  const BookSpec book = marginBook({"\x06Title\x05", "",
                                    "\xC9\xCD\xBB \xB3"
                                    "caf\x82\xB3 na\x8Bve \x10it\x11 \x03u\x04",
                                    "\x0A \xAB \x01 ~\xFE"});
  startOnly(book, "t w \"utf8.txt\" Enter");
  dosSetTextGlyphs([](std::uint8_t b, std::string& text) { appendUtf8(text, Cp437ToUnicode[b]); });
  recordKeyWaits();
  catchHalt(runCommandLoop);
  // ◙ is the PC's character 10, not a line end; ☺ is 1, ■ is 254.
  EXPECT_EQ(readFile("utf8.txt"), "\n\n"
                                  "     <Title>\n"
                                  "     \n"
                                  "     ╔═╗ │café│ naïve <it> <u>\n"
                                  "     ◙ ½ ☺ ■\n");
  EXPECT_FALSE(bottomShowed("  File write error"));
}

TEST_F(Export, CutsMarginAndTextAt255BeforeMapping) {
  const std::string exact(250, 'x'); // with the margin exactly 255
  // 5 + 252 characters: the cut falls after "d", so "e" and the ">" are lost and
  // the dropped "~" leaves the record one byte short of 255.
  const std::string longer = std::string(245, 'a') + "\x06"
                                                     "bc~de\x05";
  run(marginBook({exact, longer}), "t w \"cut.txt\" Enter");
  const std::string margin(5, ' ');
  EXPECT_EQ(readFile("cut.txt"),
            Opening + margin + exact + "\r\n" + margin + std::string(245, 'a') + "<bcd\r\n");
}

TEST_F(Export, WritesOnlyTheChosenRange) {
  // Screen on the short last page of a 30-line book: lines 23 to 30.
  run(numberedBook(30), "PgDn t c \"page.txt\" Enter");
  std::string expected = Opening;
  for (int n = 23; n <= 30; ++n) expected += "Line " + std::to_string(n) + "\r\n";
  EXPECT_EQ(readFile("page.txt"), expected);
}

struct OverwriteCase {
  const char* answer;
  bool overwritten;
};

void PrintTo(const OverwriteCase& c, std::ostream* os) {
  *os << "answer " << c.answer;
}

class ExportOverwrite : public Export, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(ExportOverwrite, AsksBeforeReplacingAFile) {
  const std::string before = "earlier text\n\x01\x02\xFF";
  writeFile("keep.txt", before);
  run(numberedBook(2), std::string("t w \"keep.txt\" Enter ") + GetParam().answer);
  EXPECT_TRUE(bottomShowed(" File already exists, Overwrite? (Y/N) Y "));
  EXPECT_EQ(readFile("keep.txt"),
            GetParam().overwritten ? Opening + "Line 1\r\nLine 2\r\n" : before);
}

INSTANTIATE_TEST_SUITE_P(Answers, ExportOverwrite,
                         ::testing::Values(OverwriteCase{"n", false}, OverwriteCase{"Esc", false},
                                           OverwriteCase{"Enter", true}, OverwriteCase{"y", true}),
                         CaseName());

// The names in the working directory, sorted.
std::vector<std::string> namesHere() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Export, EscWhileWritingLeavesNoFile) {
  // The Esc is already waiting when the first line has gone out.
  run(numberedBook(300), "t w \"gone.txt\" Enter &Esc");
  EXPECT_FALSE(fs::exists("gone.txt"));
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Export, EscWhileWritingLeavesAFileAnsweredYToAsItWas) {
  // An ordinary file, and a symbolic link to one: each keeps its content and mode,
  // the link keeps pointing where it pointed, and nothing is left beside them.
  for (const char* typed : {"old.txt", "link.txt"}) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    writeFile("old.txt", "old");
    fs::permissions("old.txt",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("old.txt", "link.txt");
    run(numberedBook(300), std::string("t w \"") + typed + "\" Enter y &Esc");
    EXPECT_EQ(readFile("old.txt"), "old") << typed;
    EXPECT_EQ(fs::status("old.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << typed;
    EXPECT_TRUE(fs::is_symlink("link.txt")) << typed;
    EXPECT_EQ(fs::read_symlink("link.txt"), "old.txt") << typed;
    EXPECT_EQ(namesHere(), (std::vector<std::string>{"link.txt", "old.txt"})) << typed;
  }
}

TEST_F(Export, FinishedExportReplacesTheFileKeepingItsModeAndLinks) {
  const std::string exported = Opening + "Line 1\r\nLine 2\r\n";
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  for (const char* typed : {"old.txt", "link.txt"}) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    writeFile("old.txt", "old");
    fs::permissions("old.txt", mode);
    fs::create_symlink("old.txt", "link.txt");
    run(numberedBook(2), std::string("t w \"") + typed + "\" Enter y");
    EXPECT_EQ(readFile("old.txt"), exported) << typed;
    EXPECT_EQ(fs::status("old.txt").permissions(), mode) << typed;
    EXPECT_TRUE(fs::is_symlink("link.txt")) << typed;
    EXPECT_EQ(namesHere(), (std::vector<std::string>{"link.txt", "old.txt"})) << typed;
  }
}

TEST_F(Export, EscWhileWritingToADeviceLeavesTheDevice) {
  if (mknod("null-device", S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here (needs root)";
  run(numberedBook(5), "t w \"null-device\" Enter y &Esc");
  struct stat st {};
  ASSERT_EQ(stat("null-device", &st), 0) << "the device was deleted";
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

struct FailureCase {
  const char* name;       // as typed
  unsigned lines;         // book length
  const char* shown;      // the message text
  const char* bannerTail; // what the banner still shows right of the message, or ""
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << '"' << (*c.name ? c.name : "no name") << "\" " << c.lines << " lines";
}

class ExportFailure : public Export, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ExportFailure, ReportsAndLosesNothing) {
  const FailureCase& c = GetParam();
  fs::create_directory("adir");
  fs::create_symlink("/dev/full", "disk-full-here.txt");
  const std::string typed = *c.name ? std::string(" \"") + c.name + "\"" : "";
  // y answers the overwrite question where there is one (and else is not a command
  // of the page, which ignores it).
  run(numberedBook(c.lines), "t w" + typed + " Enter y Esc");
  const std::string shown = message(c.shown);
  ASSERT_TRUE(bottomShowed(shown)) << c.shown;
  if (*c.bannerTail) {
    const std::string tail = c.bannerTail;
    bool seen = false;
    for (const KeyWaitSnapshot& w : keyWaits())
      if (w.textAt(1, Bottom, static_cast<int>(shown.size())) == shown)
        seen = w.textAt(static_cast<int>(shown.size()) + 1, Bottom,
                        static_cast<int>(tail.size())) == tail;
    EXPECT_TRUE(seen) << "banner with the name upper-cased";
  }
  // Nothing else appeared, and what was there is as it was.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"adir", "disk-full-here.txt"}));
  EXPECT_TRUE(fs::is_directory("adir"));
  EXPECT_TRUE(fs::is_empty("adir"));
  EXPECT_TRUE(fs::is_symlink("disk-full-here.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportFailure,
    ::testing::Values(FailureCase{"adir", 3, "Cannot create adir", ""},
                      FailureCase{"nodir/out.txt", 3, "Cannot create nodir/out.txt", ""},
                      FailureCase{"", 3, "Cannot create ", ""},
                      // Small enough to stay in the buffer until the close, and large enough to
                      // fail while lines are written.
                      FailureCase{"disk-full-here.txt", 3, "File write error", "HERE.TXT "},
                      FailureCase{"disk-full-here.txt", 400, "File write error", "HERE.TXT "},
                      FailureCase{"/dev/full", 400, "File write error", ""}),
    CaseName());

TEST_F(Export, ReadOnlyFileIsNotTouched) {
  const std::string before = "read-only content\n";
  writeFile("ro.txt", before);
  fs::permissions("ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (geteuid() == 0) {
    // Permission bits do not stop root: make the file immutable instead.
    if (!setImmutable("ro.txt", true))
      GTEST_SKIP() << "running as root on a file system without the immutable flag";
    immutable.push_back(dir / "ro.txt");
  }
  run(numberedBook(3), "t w \"ro.txt\" Enter y Esc");
  EXPECT_TRUE(bottomShowed(message("Cannot create ro.txt")));
  EXPECT_EQ(readFile("ro.txt"), before);
}

// A file whose name leaves no room for a hidden one beside it (a link to a name of 245
// bytes: the hidden name would pass 255) is still replaced only by a complete new one:
// Esc leaves it as it was, and a finished export takes its place.
TEST_F(Export, FileWithALongNameIsReplacedOnlyWhenComplete) {
  const std::string longName(245, 'x');
  for (const char* keys : {"y &Esc", "y"}) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    writeFile(longName, "old");
    fs::create_symlink(longName, "ll");
    run(numberedBook(300), std::string("t w \"ll\" Enter ") + keys);
    const bool finished = std::string(keys) == "y";
    const std::string text = readFile(longName);
    if (finished)
      EXPECT_EQ(text.substr(0, Opening.size() + 8), Opening + "Line 1\r\n") << keys;
    else
      EXPECT_EQ(text, "old") << keys;
    EXPECT_TRUE(fs::is_symlink("ll")) << keys;
    EXPECT_EQ(namesHere(), (std::vector<std::string>{"ll", longName})) << keys;
  }
}

// A folder that takes no new file (here: made immutable, which also stops root) cannot
// hold the new file until it is complete. The file is not written in place: the
// bottom line says so and the name is asked again, and Esc there leaves the file as it
// was; another name is written as usual.
TEST_F(Export, FileThatCannotBeReplacedSafelyIsNotOverwrittenInPlace) {
  fs::create_directory("shut");
  writeFile("shut/keep.txt", "old");
  if (geteuid() == 0) {
    if (!setImmutable("shut", true)) GTEST_SKIP() << "no immutable flag on this file system";
    immutable.push_back(dir / "shut");
  } else {
    fs::permissions("shut", fs::perms::owner_read | fs::perms::owner_exec);
  }
  run(numberedBook(300), "t w \"shut/keep.txt\" Enter y Esc Esc");
  EXPECT_TRUE(bottomShowed(message("Cannot replace shut/keep.txt safely")));
  EXPECT_TRUE(bottomShowed(" Filename to send to: shut/keep.txt"));
  EXPECT_EQ(readFile("shut/keep.txt"), "old");

  run(numberedBook(2), "t w \"shut/keep.txt\" Enter y Esc \"other.txt\" Enter");
  EXPECT_EQ(readFile("shut/keep.txt"), "old");
  EXPECT_EQ(readFile("other.txt"), Opening + "Line 1\r\nLine 2\r\n");
  if (geteuid() != 0) fs::permissions("shut", fs::perms::owner_all);
}

// Files in the working directory; when there are more than `before`, the export
// has begun and Ctrl-Break is pressed (the machine runs this hook whenever the program
// looks for a key, once a line while it exports).
std::ptrdiff_t filesBefore = 0;
int breakOnceWriting() {
  if (std::distance(fs::directory_iterator("."), fs::directory_iterator()) > filesBefore)
    keyboardRequestBreak();
  return -1;
}

// Ctrl-Break during an export ends the book as always, and takes away what the export
// had begun: a new file, or the hidden file beside the one it was to replace.
TEST_F(Export, CtrlBreakWhileWritingLeavesNothingBehind) {
  for (const bool replacing : {false, true}) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    if (replacing) writeFile("old.txt", "old");
    filesBefore = replacing ? 1 : 0;
    startOnly(numberedBook(3000), replacing ? "t w \"old.txt\" Enter y" : "t w \"new.txt\" Enter");
    hostSetIdleHook(breakOnceWriting);
    EXPECT_EQ(catchHalt(runCommandLoop), 255) << replacing;
    hostSetIdleHook(nullptr);
    EXPECT_EQ(namesHere(),
              replacing ? std::vector<std::string>{"old.txt"} : std::vector<std::string>{})
        << replacing;
    if (replacing) {
      EXPECT_EQ(readFile("old.txt"), "old");
    }
  }
}

} // namespace
