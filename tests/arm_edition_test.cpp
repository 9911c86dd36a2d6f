// The book for 64-bit ARM Linux: octavo build --for linux-arm64 writes the ARM reader
// with the book in it, and under qemu-aarch64-static it shows, screen for screen, what
// the machine's own book shows for the same keys, and exports the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/tool_run.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Qemu = "/usr/bin/qemu-aarch64-static";

std::string tool(const std::string& args) {
  return std::string(OCTAVO_TOOL_PATH) + " " + args;
}

const char* const Book = "---\n"
                         "title: Two Machines\n"
                         "info: [One book on two processors.]\n"
                         "output: both\n"
                         "---\n"
                         "# Harbour\n"
                         "A line with **bold**, *italic* and a caf\xC3\xA9.\n"
                         "\n"
                         "The gulls over the harbour, the rope on the stone.\n"
                         "\n"
                         "# Lamp\n"
                         "The lamp at the end of the mole, and the tide.\n";

// Menu, page movements, a search with its highlight and a repeat, the Info box, a
// colour step, an export of the whole book in each character set, and Q.
const char* const Tour = "Down Enter PgDn Home End Tab Shift-Tab F \"tide\" Enter g R I Esc "
                         "Alt-C Alt-C T w \"out.txt\" Enter q";

class ArmEdition : public ::testing::Test {
protected:
  void SetUp() override {
    if (!OCTAVO_ARM_READER_CARRIED) GTEST_SKIP() << "this octavo carries no linux-arm64 reader";
    if (!fs::exists(Qemu)) GTEST_SKIP() << "no " << Qemu << " (Debian's qemu-user-static)";
    writeTextFile(dir.at("two.md"), Book);
  }
  // Runs a book with the tour in a folder of its own; its screens and export come back.
  CommandRun tour(const std::string& program, const std::string& folder,
                  const std::string& more = "") {
    fs::create_directories(dir.at(folder));
    return runCommand("cd " + dir.at(folder) + " && OCTAVO_ROWS=" + rows + " " + more +
                      " OCTAVO_SCRIPT='" + Tour + "' OCTAVO_SCREEN=screens " + program);
  }
  ScratchFolder dir;
  std::string rows = "25";
};

TEST_F(ArmEdition, ShowsTheSameScreensAndExportsTheSameBytesAsTheNativeBook) {
  const CommandRun native = runCommand(tool("build " + dir.at("two.md") + " -o " + dir.at("x86")));
  ASSERT_EQ(native.exitCode, 0) << native.output;
  const CommandRun arm =
      runCommand(tool("build " + dir.at("two.md") + " --for linux-arm64 -o " + dir.at("arm")));
  ASSERT_EQ(arm.exitCode, 0) << arm.output;
  EXPECT_EQ(readTextFile(dir.at("arm")).substr(0, 4), "\x7f"
                                                      "ELF");
  EXPECT_EQ(runCommand(tool("check " + dir.at("arm"))).exitCode, 0);
  EXPECT_EQ(runCommand(tool("extract " + dir.at("arm"))).output,
            runCommand(tool("extract " + dir.at("x86"))).output);

  for (const char* size : {"25", "50"}) {
    rows = size;
    for (const char* charset : {"cp437", "utf-8"}) {
      const std::string env = std::string("OCTAVO_EXPORT=") + charset;
      const std::string n = std::string(size) + charset;
      ASSERT_EQ(tour(dir.at("x86"), "x86-" + n, env).exitCode, 0);
      ASSERT_EQ(tour(std::string(Qemu) + " " + dir.at("arm"), "arm-" + n, env).exitCode, 0);
      const std::string screens = readTextFile(dir.at("x86-" + n) + "/screens");
      ASSERT_NE(screens.find("Two Machines"), std::string::npos);
      EXPECT_EQ(readTextFile(dir.at("arm-" + n) + "/screens"), screens) << n;
      const std::string exported = readTextFile(dir.at("x86-" + n) + "/out.txt");
      ASSERT_NE(exported.find("The lamp at the end of the mole"), std::string::npos) << n;
      EXPECT_EQ(readTextFile(dir.at("arm-" + n) + "/out.txt"), exported) << n;
    }
  }
}

TEST_F(ArmEdition, CtrlBreakEndsWith255AsOnTheNativeBook) {
  ASSERT_EQ(runCommand(tool("build " + dir.at("two.md") + " --for linux-arm64 -o " + dir.at("arm")))
                .exitCode,
            0);
  EXPECT_EQ(
      runCommand("OCTAVO_SCRIPT='PgDn Break' " + std::string(Qemu) + " " + dir.at("arm")).exitCode,
      255);
}

} // namespace
