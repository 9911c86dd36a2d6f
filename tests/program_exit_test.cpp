// The real book executable in the script host: exit codes and the screens it writes,
// and the machine settings refused before anything is drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
  int exitCode;
  std::string output; // standard output and error
  std::string screens;
};

int exitCodeOf(const std::string& command, std::string& output) {
  FILE* p = popen(command.c_str(), "r");
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) output += buf;
  const int status = p ? pclose(p) : -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Outcome run(const std::string& environment, const std::string& args = "") {
  // One file per test and process: tests run side by side, and so do builds.
  const std::string screens = ::testing::TempDir() + "octavo_screens_" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                              "_" + std::to_string(getpid()) + ".txt";
  std::remove(screens.c_str());
  const std::string command = "env " + environment + " OCTAVO_SCREEN=" + screens + " " +
                              OCTAVO_READER_PATH + " " + args + " 2>&1";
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
  const Outcome bad = run("OCTAVO_SCRIPT=", "19");
  EXPECT_EQ(bad.exitCode, 0);
  EXPECT_NE(bad.screens.find("Valid colours 0..18"), std::string::npos);
}

TEST(ProgramExit, ScreenFileShowsTheLastScreen) {
  const Outcome o = run("OCTAVO_SCRIPT=q");
  // After Q the screen is cleared, the cursor home and visible, blinking back on.
  const auto last = o.screens.rfind("screen rows=25");
  ASSERT_NE(last, std::string::npos) << o.screens;
  EXPECT_EQ(o.screens.substr(last, o.screens.find('\n', last) - last),
            "screen rows=25 cursor=1,1 shape=6-7 blink=on");
}

TEST(ProgramExit, BadMachineSettingsAreRefused) {
  const char* cases[] = {"OCTAVO_DISPLAY=hercules", "OCTAVO_ROWS=12", "OCTAVO_ROWS=abc",
                         "OCTAVO_DISPLAY=cga OCTAVO_ROWS=50"};
  for (const char* env : cases) {
    const Outcome o = run(std::string("OCTAVO_SCRIPT=q ") + env);
    EXPECT_EQ(o.exitCode, 2) << env;
    EXPECT_NE(o.output.find("OCTAVO_"), std::string::npos) << env << ": " << o.output;
    EXPECT_TRUE(o.screens.empty()) << "nothing drawn";
  }
  EXPECT_EQ(run("OCTAVO_SCRIPT=q OCTAVO_DISPLAY=mono").exitCode, 0);
  EXPECT_EQ(run("OCTAVO_SCRIPT=q OCTAVO_ROWS=50").exitCode, 0);
}

TEST(ProgramExit, BadKeyScriptIsRefused) {
  const Outcome o = run("OCTAVO_SCRIPT=NoSuchKey");
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_NE(o.output.find("NoSuchKey"), std::string::npos);
}

// A script-host run whose keys or screens go nowhere would let a test pass without
// checking anything: it must fail instead.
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
    EXPECT_EQ(output, std::string(OCTAVO_READER_PATH) + ": " + c.message + "\n") << c.environment;
  }
}

TEST(ProgramExit, KeyScriptFromAFileOrAPipeIsRead) {
  std::string output;
  EXPECT_EQ(exitCodeOf("echo q | env OCTAVO_SCRIPT=@/dev/stdin " + std::string(OCTAVO_READER_PATH) +
                           " 2>&1",
                       output),
            0)
      << output;
}

} // namespace
