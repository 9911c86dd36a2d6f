// Books for other systems: octavo build and link --for windows-x86_64 write the
// Windows reader with the book in it as NAME.exe, with and without --volumes; check
// and extract read such a book as they read a Linux one; and a system whose reader
// this octavo does not carry is refused with a message that says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/tool_run.h"

namespace fs = std::filesystem;

namespace {

std::string tool(const std::string& args) {
  return std::string(OCTAVO_TOOL_PATH) + " " + args;
}

std::vector<char> bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A Windows program begins with the letters MZ.
bool isWindowsProgram(const fs::path& path) {
  const std::vector<char> bytes = bytesOf(path);
  return bytes.size() > 2 && bytes[0] == 'M' && bytes[1] == 'Z';
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const char* const Book = "---\n"
                         "title: Two Systems\n"
                         "info: [One book, two programs.]\n"
                         "---\n"
                         "# First\n"
                         "A line with **bold** and a \xC3\xA9.\n"
                         "\n"
                         "# Second\n"
                         "The end.\n";

class Editions : public ::testing::Test {
protected:
  void SetUp() override {
    if (!OCTAVO_WINDOWS_READER_CARRIED) GTEST_SKIP() << "this octavo carries no Windows reader";
    writeTextFile(dir.at("two.md"), Book);
  }
  ScratchFolder dir;
};

TEST_F(Editions, BuildForWindowsWritesTheWindowsReaderWithTheSameBookAsNameExe) {
  const CommandRun linux = runCommand(tool("build " + dir.at("two.md") + " -o " + dir.at("two")));
  ASSERT_EQ(linux.exitCode, 0) << linux.output;
  // Without -o, beside the source with .exe; with -o, .exe added where it is missing.
  for (const std::string& args :
       {std::string(""), " -o " + dir.at("named"), " -o " + dir.at("as.EXE")}) {
    const CommandRun built =
        runCommand(tool("build " + dir.at("two.md") + " --for windows-x86_64" + args));
    ASSERT_EQ(built.exitCode, 0) << args << built.output;
  }
  const std::vector<char> reader = bytesOf(OCTAVO_WINDOWS_READER_PATH);
  for (const char* name : {"two.exe", "named.exe", "as.EXE"}) {
    const std::vector<char> book = bytesOf(dir.at(name));
    ASSERT_EQ(book.size(), reader.size()) << name;
    EXPECT_TRUE(isWindowsProgram(dir.at(name))) << name;
    EXPECT_EQ(runCommand(tool("check " + dir.at(name))).output, dir.at(name) + ": no faults\n");
    EXPECT_EQ(runCommand(tool("extract " + dir.at(name))).output,
              runCommand(tool("extract " + dir.at("two"))).output)
        << name;
    EXPECT_EQ(runCommand(tool("extract --source " + dir.at(name))).output,
              runCommand(tool("extract --source " + dir.at("two"))).output)
        << name;
  }
  EXPECT_FALSE(fs::exists(dir.at("named"))) << "the name given gets the system's .exe";
}

TEST_F(Editions, LinkForWindowsWritesTheBlocksByteForByte) {
  ASSERT_EQ(runCommand(tool("blocks " + dir.at("two.md") + " --header " + dir.at("h") + " --text " +
                            dir.at("t")))
                .exitCode,
            0);
  const CommandRun linked = runCommand(tool("link --for windows-x86_64 --header " + dir.at("h") +
                                            " --text " + dir.at("t") + " -o " + dir.at("linked")));
  ASSERT_EQ(linked.exitCode, 0) << linked.output;
  ASSERT_EQ(runCommand(tool("extract " + dir.at("linked.exe") + " --header " + dir.at("h2") +
                            " --text " + dir.at("t2")))
                .exitCode,
            0);
  EXPECT_TRUE(bytesOf(dir.at("h")) == bytesOf(dir.at("h2")));
  EXPECT_TRUE(bytesOf(dir.at("t")) == bytesOf(dir.at("t2")));
}

TEST_F(Editions, VolumesForWindowsAreNameDashNumberExe) {
  // Two chapters of 700 paragraphs of 70 letters that repeat nothing the compression
  // table holds: more than one text block.
  std::string source = "---\ntitle: Long\n---\n";
  std::uint32_t seed = 1;
  for (int c = 1; c <= 2; ++c) {
    source += "\n# Chapter " + std::to_string(c) + "\n\n";
    for (int p = 1; p <= 700; ++p) {
      for (int k = 0; k < 70; ++k) {
        seed = seed * 1103515245u + 12345u;
        source += static_cast<char>('a' + (seed >> 16) % 26);
      }
      source += "\n\n";
    }
  }
  writeTextFile(dir.at("long.md"), source);
  const CommandRun built = runCommand(
      tool("build " + dir.at("long.md") + " --volumes --for windows-x86_64 -o " + dir.at("long")));
  ASSERT_EQ(built.exitCode, 0) << built.output;
  EXPECT_TRUE(
      contains(built.output, "2 volumes, " + dir.at("long-1.exe") + " to " + dir.at("long-2.exe")))
      << built.output;
  for (const char* name : {"long-1.exe", "long-2.exe"}) {
    EXPECT_TRUE(isWindowsProgram(dir.at(name))) << name;
    EXPECT_EQ(runCommand(tool("check " + dir.at(name))).exitCode, 0) << name;
  }
}

TEST(EditionsRefused, ASystemWithoutItsReaderOrWithWebIsRefusedWithAMessage) {
  ScratchFolder dir;
  writeTextFile(dir.at("two.md"), Book);
  const CommandRun web =
      runCommand(tool("build " + dir.at("two.md") + " --web --for windows-x86_64"));
  EXPECT_EQ(web.exitCode, 2);
  EXPECT_TRUE(contains(web.output, "--web excludes --for")) << web.output;
  const CommandRun unknown = runCommand(tool("build " + dir.at("two.md") + " --for dos"));
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_TRUE(contains(unknown.output, "--for: dos not in {")) << unknown.output;
  // Where this build makes no ARM reader the book is not written, and octavo says why.
  if (!OCTAVO_ARM_READER_CARRIED) {
    const CommandRun arm =
        runCommand(tool("build " + dir.at("two.md") + " --for linux-arm64 -o " + dir.at("arm")));
    EXPECT_EQ(arm.exitCode, 2);
    EXPECT_TRUE(contains(arm.output, "octavo: no linux-arm64 reader program: this octavo carries "
                                     "none ("))
        << arm.output;
    EXPECT_FALSE(fs::exists(dir.at("arm")));
  }
}

} // namespace
