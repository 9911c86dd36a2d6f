// The file services on the real file system: pipes never hang or end the program,
// a directory is not a file, a buffered failure shows at the close, and a delete
// after writing removes an ordinary file but never a device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/dos_files.h"

namespace fs = std::filesystem;

namespace {

class DosFiles : public ::testing::Test {
protected:
  void SetUp() override {
    char name[] = "/tmp/octavo-files-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string at(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(DosFiles, PipesNeitherWaitNorEndTheProgram) {
  const std::string pipe = at("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
  DosFile f;
  EXPECT_FALSE(dosCreate(pipe.c_str(), f)) << "nobody reads the pipe";
  EXPECT_TRUE(dosOpenRead(pipe.c_str(), f)) << "opened at once, without a writer";
  dosClose(f);

  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(dosCreate(pipe.c_str(), f));
  close(reader);
  const std::uint8_t bytes[3] = {'a', 'b', 'c'};
  EXPECT_FALSE(dosWrite(f, bytes, 3)) << "the reader has gone";
  EXPECT_FALSE(dosClose(f));
  // Still running: the broken pipe was a failed write, not a signal.
}

TEST_F(DosFiles, DirectoryIsNotAFile) {
  DosFile f;
  EXPECT_FALSE(dosOpenRead(dir.c_str(), f));
  EXPECT_FALSE(dosExists(dir.c_str()));
  EXPECT_FALSE(dosCreate(dir.c_str(), f));
  std::ofstream(at("file")) << "x";
  EXPECT_TRUE(dosExists(at("file").c_str()));
  EXPECT_FALSE(dosExists(at("none").c_str()));
}

TEST_F(DosFiles, CloseReportsAFailureStillInTheBuffer) {
  std::uint8_t buffer[1024];
  DosFile f;
  ASSERT_TRUE(dosCreate("/dev/full", f));
  dosSetBuffer(f, buffer, sizeof buffer);
  const std::uint8_t bytes[10] = {};
  EXPECT_TRUE(dosWrite(f, bytes, sizeof bytes)) << "only in the buffer so far";
  EXPECT_FALSE(dosClose(f));
}

TEST_F(DosFiles, DeletesTheFileItWroteButNotADevice) {
  const std::string name = at("out.txt");
  DosFile f;
  ASSERT_TRUE(dosCreate(name.c_str(), f));
  ASSERT_TRUE(dosClose(f));
  EXPECT_TRUE(dosDeleteCreated(name.c_str(), f));
  EXPECT_FALSE(fs::exists(name));

  DosFile device;
  ASSERT_TRUE(dosCreate("/dev/null", device));
  dosClose(device);
  EXPECT_FALSE(dosDeleteCreated("/dev/null", device));
  EXPECT_TRUE(fs::exists("/dev/null"));
}

} // namespace
