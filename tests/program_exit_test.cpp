// The real book executable in the script host: exit codes and the screens it writes,
// the machine settings and damaged books refused before anything is drawn, and the
// export setting.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "authoring/book_blocks.h"
#include "book/book_header.h"

namespace {

// What one run of the program left behind. The screens member holds the text of the file named by
// OCTAVO_SCREEN and is empty when the run wrote no such file.
struct Outcome {
  int exitCode;
  std::string output; // standard output and error
  std::string screens;
};

// Runs the command through the shell and appends what it prints to output, which is not cleared
// first. The pipe carries standard output only, so callers add 2>&1 to catch error messages too.
// The result is -1 when popen fails or the shell did not exit normally, so it cannot be mistaken
// for a real exit code of 0 to 255.
int exitCodeOf(const std::string& command, std::string& output) {
  FILE* p = popen(command.c_str(), "r");
  // A line longer than 511 characters arrives in several pieces, which the loop joins again.
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) output += buf;
  const int status = p ? pclose(p) : -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The environment and the arguments go into the shell command unquoted. One string can therefore
// hold several settings, and a value with blanks needs its own quotes inside the string.
Outcome run(const std::string& environment, const std::string& args = "",
            const std::string& program = OCTAVO_READER_PATH) {
  // One file per test and process: tests run side by side, and so do builds.
  const std::string screens = ::testing::TempDir() + "octavo_screens_" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                              "_" + std::to_string(getpid()) + ".txt";
  // A test that calls run several times uses the same file name each time. Without the removal, a
  // run that draws nothing would appear to have drawn the screens of the run before.
  std::remove(screens.c_str());
  const std::string command =
      "env " + environment + " OCTAVO_SCREEN=" + screens + " " + program + " " + args + " 2>&1";
  Outcome o{};
  o.exitCode = exitCodeOf(command, o.output);
  std::ifstream in(screens);
  std::stringstream all;
  all << in.rdbuf();
  o.screens = all.str();
  return o;
}

TEST(ProgramExit, EachWayOutHasItsCode) {
  EXPECT_EQ(run("OCTAVO_SCRIPT=q").exitCode, 0);
  EXPECT_EQ(run("OCTAVO_SCRIPT=Break").exitCode, 255);
  EXPECT_EQ(run("OCTAVO_SCRIPT=").exitCode, 255) << "keys running out end as a break";
  // Colour 19 is just past the range. The message goes to the screen, not to standard output, and
  // the program still ends with 0.
  const Outcome bad = run("OCTAVO_SCRIPT=", "19");
  EXPECT_EQ(bad.exitCode, 0);
  EXPECT_NE(bad.screens.find("Valid colours 0..18"), std::string::npos);
}

TEST(ProgramExit, ScreenFileShowsTheLastScreen) {
  const Outcome o = run("OCTAVO_SCRIPT=q");
  // After Q the screen is cleared, the cursor home and visible, blinking back on.
  const auto last = o.screens.rfind("screen rows=25");
  // Must stop the test here: substr with npos as its start would throw.
  ASSERT_NE(last, std::string::npos) << o.screens;
  // Compares only the heading line of the last screen, from its start up to the line end.
  EXPECT_EQ(o.screens.substr(last, o.screens.find('\n', last) - last),
            "screen rows=25 cursor=1,1 shape=6-7 blink=on");
}

// Each refusal must give exit code 2, a message naming a setting, and no screen at all. The
// accepted values further down guard against a check that is too strict: 50 rows is refused
// together with cga but allowed by itself, and capitals are allowed in MONO and UTF-8.
TEST(ProgramExit, BadMachineSettingsAreRefused) {
  const char* cases[] = {"OCTAVO_DISPLAY=hercules",  "OCTAVO_ROWS=12",
                         "OCTAVO_ROWS=abc",          "OCTAVO_DISPLAY=cga OCTAVO_ROWS=50",
                         "OCTAVO_PRINTER_IDLE=abc",  "OCTAVO_PRINTER_IDLE=-1",
                         "OCTAVO_PRINTER_IDLE=inf",  "OCTAVO_PRINTER_IDLE=86401",
                         "OCTAVO_PRINTER_IDLE=0",    "OCTAVO_PRINTER_IDLE=0.5",
                         "OCTAVO_PRINTER_IDLE=1e3",  "OCTAVO_PRINTER_IDLE=5s",
                         "OCTAVO_PRINTER_IDLE=' 5'", "OCTAVO_PRINTER_IDLE=5.",
                         "OCTAVO_EXPORT=latin1",     "OCTAVO_EXPORT=utf8",
                         "OCTAVO_ROWS=+30",          "OCTAVO_ROWS=' 30'"};
  for (const char* env : cases) {
    const Outcome o = run(std::string("OCTAVO_SCRIPT=q ") + env);
    EXPECT_EQ(o.exitCode, 2) << env;
    EXPECT_NE(o.output.find("OCTAVO_"), std::string::npos) << env << ": " << o.output;
    EXPECT_TRUE(o.screens.empty()) << "nothing drawn";
  }
  EXPECT_EQ(run("OCTAVO_SCRIPT=q OCTAVO_DISPLAY=mono").exitCode, 0);
  EXPECT_EQ(run("OCTAVO_SCRIPT=q OCTAVO_ROWS=50").exitCode, 0);
  EXPECT_EQ(run("OCTAVO_SCRIPT=q OCTAVO_DISPLAY=MONO OCTAVO_EXPORT=UTF-8").exitCode, 0);
  const Outcome delay = run("OCTAVO_SCRIPT=q ESCDELAY=soon");
  EXPECT_EQ(delay.exitCode, 2);
  EXPECT_NE(delay.output.find("ESCDELAY=soon is not a number of milliseconds from 0 to 10000"),
            std::string::npos)
      << delay.output;
  // Both ends of the range, 1 and 86400, are accepted, and so is a fraction. The list above
  // refuses the near misses 0, 0.5 and 86401.
  for (const char* idle : {"1", "2.5", "86400"})
    EXPECT_EQ(run(std::string("OCTAVO_SCRIPT=q OCTAVO_PRINTER_IDLE=") + idle).exitCode, 0) << idle;
  const Outcome o = run("OCTAVO_SCRIPT=q OCTAVO_PRINTER_IDLE=0");
  EXPECT_NE(o.output.find("OCTAVO_PRINTER_IDLE=0 is not a number of seconds from 1 to 86400"),
            std::string::npos)
      << o.output;
}

// A stack limit too small for the set-up is refused with a message, not a crash.
TEST(ProgramExit, TooSmallAStackIsRefusedBeforeAnythingIsDrawn) {
  std::string output;
  // The limit is set in an inner shell, so it does not touch the test process. The exec puts the
  // reader in that shell's place, and the code returned is the reader's own.
  const int code = exitCodeOf(std::string("sh -c 'ulimit -s 100; OCTAVO_SCRIPT=q exec ") +
                                  OCTAVO_READER_PATH + "' 2>&1",
                              output);
  EXPECT_EQ(code, 2) << output;
  EXPECT_NE(
      output.find("the stack limit (ulimit -s) of 100 KiB is too small: a book needs 256 KiB"),
      std::string::npos)
      << output;
}

TEST(ProgramExit, BadKeyScriptIsRefused) {
  const Outcome o = run("OCTAVO_SCRIPT=NoSuchKey");
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_NE(o.output.find("NoSuchKey"), std::string::npos);
}

// A book executable of one line with box-drawing characters and an accent, and its
// export run with the environment given.
std::string exportWith(const std::string& environment) {
  const std::string dir = ::testing::TempDir() + "octavo_export_" + std::to_string(getpid());
  const std::string book = dir + "/book", out = dir + "/out.txt";
  std::filesystem::create_directories(dir);
  std::remove(out.c_str());
  std::ifstream in(OCTAVO_READER_PATH, std::ios::binary);
  std::vector<std::uint8_t> program((std::istreambuf_iterator<char>(in)), {});
  BookSpec spec;
  spec.title = "Export";
  // The literal is split after \x06 because c, a and f are hex digits and would otherwise be read
  // as part of the escape.
  spec.lines = {"\xC9\xCD\xBB \x06"
                "caf\x82\x05"};
  BookBlocks blocks;
  std::string error, output;
  // The blocks are written into the copy of the program only if building them succeeded; error
  // tells which step failed.
  EXPECT_TRUE(buildBlocks(spec, blocks, error) && writeBlocksIntoProgram(program, blocks, error))
      << error;
  // The temporary stream closes at the end of this statement. The book must be complete and no
  // longer open for writing before it is run.
  std::ofstream(book, std::ios::binary)
      .write(reinterpret_cast<const char*>(program.data()),
             static_cast<std::streamsize>(program.size()));
  std::filesystem::permissions(book, std::filesystem::perms::owner_all);
  // The environment comes directly after env, so it may also be an option such as -u, which has to
  // precede the assignments. The double quotes around the path belong to the key script, the
  // single quotes to the shell.
  EXPECT_EQ(exitCodeOf("env " + environment + " OCTAVO_SCRIPT='t w \"" + out + "\" Enter q' " +
                           book + " 2>&1",
                       output),
            0)
      << output;
  std::ifstream file(out, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), {});
  std::filesystem::remove_all(dir);
  return bytes;
}

// With the setting removed the export equals the cp437 one. The codes 06h and 05h around the word
// come out as < and >. The UTF-8 text also ends its lines with LF alone instead of CR LF.
TEST(ProgramExit, ExportSettingChoosesThePcsBytesOrUtf8Text) {
  const std::string pc = "\r\n\r\n\xC9\xCD\xBB <caf\x82>\r\n";
  EXPECT_EQ(exportWith("-u OCTAVO_EXPORT"), pc);
  EXPECT_EQ(exportWith("OCTAVO_EXPORT=cp437"), pc);
  EXPECT_EQ(exportWith("OCTAVO_EXPORT=utf-8"), "\n\n╔═╗ <café>\n");
}

// A script-host run whose keys or screens go nowhere would let a test pass without
// checking anything: it must fail instead. An endless key script is refused, not read
// until memory runs out.
TEST(ProgramExit, KeyScriptOrScreenFileThatCannotBeUsedIsRefused) {
  const std::string folder = ::testing::TempDir();
  const struct {
    std::string environment;
    std::string message;
  } cases[] = {
      {"OCTAVO_SCRIPT=@" + folder + " OCTAVO_SCREEN=/dev/null",
       "cannot read the key script " + folder + ": Is a directory"},
      {"OCTAVO_SCRIPT=@/nonexistent/keys OCTAVO_SCREEN=/dev/null",
       "cannot read the key script /nonexistent/keys: No such file or directory"},
      {"OCTAVO_SCRIPT=@/dev/zero OCTAVO_SCREEN=/dev/null",
       "cannot read the key script /dev/zero: more than 16 MB"},
      {"OCTAVO_SCRIPT=q OCTAVO_SCREEN=" + folder,
       "cannot write the screen file " + folder + ": Is a directory"},
      {"OCTAVO_SCRIPT=q OCTAVO_SCREEN=/nonexistent/screens",
       "cannot write the screen file /nonexistent/screens: No such file or directory"},
      {"OCTAVO_SCRIPT=q OCTAVO_SCREEN=/dev/full",
       "cannot write the screen file /dev/full: No space left on device"},
  };
  for (const auto& c : cases) {
    std::string output;
    const int code =
        exitCodeOf("env " + c.environment + " " + OCTAVO_READER_PATH + " 2>&1", output);
    EXPECT_EQ(code, 2) << c.environment;
    // The whole output is compared, so the message must be the only thing printed, after the
    // program's path as it was called.
    EXPECT_EQ(output, std::string(OCTAVO_READER_PATH) + ": " + c.message + "\n") << c.environment;
  }
}

TEST(ProgramExit, KeyScriptFromAFileOrAPipeIsRead) {
  std::string output;
  // The reader inherits the pipe as its standard input, so /dev/stdin yields the q and the line
  // end that echo adds.
  EXPECT_EQ(exitCodeOf("echo q | env OCTAVO_SCRIPT=@/dev/stdin " + std::string(OCTAVO_READER_PATH) +
                           " 2>&1",
                       output),
            0)
      << output;
}

// A book executable whose header was damaged after it was built (a section at line 0,
// as flipped bits could leave it).
std::string damagedBook() {
  BookSpec spec;
  spec.title = "Damaged";
  spec.lines = {"~", "one", "~", "two"};
  spec.sections = {{"One", 2}, {"Two", 4}};
  BookBlocks blocks;
  std::string error;
  EXPECT_TRUE(buildBlocks(spec, blocks, error)) << error;
  reinterpret_cast<BookHeader*>(blocks.header.data())->sectionStarts[0].set(0);
  std::ifstream in(OCTAVO_READER_PATH, std::ios::binary);
  std::vector<std::uint8_t> program{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(writeBlocksIntoProgram(program, blocks, error)) << error;
  const std::string path = ::testing::TempDir() + "octavo_damaged_" + std::to_string(getpid());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(program.data()),
             static_cast<std::streamsize>(program.size()));
  ::chmod(path.c_str(), 0755);
  // The caller removes the file.
  return path;
}

TEST(ProgramExit, DamagedBookIsRefusedBeforeAnythingIsDrawn) {
  const std::string book = damagedBook();
  const Outcome o = run("OCTAVO_SCRIPT='Esc F \"o\" Enter L q'", "", book);
  std::remove(book.c_str());
  EXPECT_EQ(o.exitCode, 2);
  // One screen: the machine's blank one with the message, the cursor below it.
  const std::string blank(80, ' ');
  // Each row is padded to 80 columns. The damage message has 40 characters, so 40 blanks follow;
  // the text before the path has 31, which leaves room for a path of at most 49.
  std::string expected = "screen rows=25 cursor=1,4 shape=6-7 blink=on\ntext:\n" + blank +
                         "\nThis book is damaged and cannot be read." + std::string(40, ' ') +
                         "\nFor details, run: octavo check " + book +
                         std::string(80 - 31 - book.size(), ' ') + "\n";
  // Rows 4 to 25 are blank, which with the three above makes 25.
  for (int row = 4; row <= 25; ++row) expected += blank + "\n";
  EXPECT_EQ(o.screens.substr(0, expected.size()), expected);
  // Searching from position 1 skips the heading at the very start, so a hit would mean a second
  // screen.
  EXPECT_EQ(o.screens.find("screen rows", 1), std::string::npos) << "one screen only";
}

} // namespace
