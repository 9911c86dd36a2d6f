// The file services on the real file system: pipes never hang or end the program,
// a directory is not a file, a buffered failure shows at the close, and a delete
// after writing removes an ordinary file but never a device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/cp437.h"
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

// Text for today's editors: each byte through the glyph encoder, CR LF as LF also when
// the two come in separate writes or across a full buffer; an LF without a CR and a CR
// without an LF are characters.
TEST_F(DosFiles, Utf8TextTurnsCrLfIntoLfAndEveryOtherByteIntoItsGlyph) {
  dosSetTextGlyphs([](std::uint8_t b, std::string& text) { appendUtf8(text, Cp437ToUnicode[b]); });
  struct Case {
    std::vector<std::string> writes;
    std::string file;
  };
  const Case cases[] = {
      {{"ab\r\n", "\xC4\r", "\n"}, "ab\n─\n"},
      {{"\n\x82\r"}, "◙é♪"},
      {{"\r", "x", "\r\r\n"}, "♪x♪\n"},
      {{std::string(7, 'a') + "\r", "\n"}, "aaaaaaa\n"}, // the CR fills the buffer
  };
  for (const Case& c : cases) {
    std::uint8_t buffer[8];
    DosFile f;
    ASSERT_TRUE(dosCreate(at("text").c_str(), f));
    dosSetBuffer(f, buffer, sizeof buffer);
    for (const std::string& w : c.writes)
      EXPECT_TRUE(dosWrite(f, reinterpret_cast<const std::uint8_t*>(w.data()), w.size()));
    EXPECT_TRUE(dosClose(f));
    std::ifstream in(at("text"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.file) << c.file;
  }
  dosSetTextGlyphs(nullptr);
  DosFile f;
  ASSERT_TRUE(dosCreate(at("bytes").c_str(), f));
  EXPECT_TRUE(dosWrite(f, reinterpret_cast<const std::uint8_t*>("\xC4\r\n"), 3));
  EXPECT_TRUE(dosClose(f));
  std::ifstream in(at("bytes"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\xC4\r\n") << "the PC's bytes";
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
