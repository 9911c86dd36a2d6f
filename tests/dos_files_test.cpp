// The file services on the real file system: pipes and devices never hang or end the
// program, a directory is not a file, a buffered failure shows at the close, an old
// file is replaced only by a complete new one, and a discard removes an ordinary
// file it created but never a device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "platform/dos_files.h"
#include "platform/keyboard_buffer.h"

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

TEST_F(DosFiles, DiscardDeletesTheFileItWroteButNotADevice) {
  const std::string name = at("out.txt");
  const std::uint8_t bytes[3] = {'a', 'b', 'c'};
  DosFile f;
  ASSERT_TRUE(dosCreate(name.c_str(), f));
  ASSERT_TRUE(dosWrite(f, bytes, 3));
  dosDiscard(f);
  EXPECT_FALSE(fs::exists(name));

  // Created through a link that pointed nowhere: the file goes, the link stays.
  fs::create_symlink("target.txt", at("dangling"));
  ASSERT_TRUE(dosCreate(at("dangling").c_str(), f));
  ASSERT_TRUE(fs::exists(at("target.txt")));
  dosDiscard(f);
  EXPECT_FALSE(fs::exists(at("target.txt")));
  EXPECT_TRUE(fs::is_symlink(at("dangling")));

  DosFile device;
  ASSERT_TRUE(dosCreate("/dev/null", device));
  dosDiscard(device);
  EXPECT_TRUE(fs::exists("/dev/null"));
}

// An ordinary file that is there already is written beside and takes the old one's
// place only at a close after which all of it is written.
TEST_F(DosFiles, OldFileIsUntouchedUntilTheNewOneIsComplete) {
  const std::uint8_t bytes[3] = {'n', 'e', 'w'};
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  enum class End { Close, Discard, FailedWrite };
  const struct {
    const char* typed;
    End end;
    const char* after;
  } cases[] = {
      {"old.txt", End::Close, "new"},       {"link.txt", End::Close, "new"},
      {"old.txt", End::Discard, "old"},     {"link.txt", End::Discard, "old"},
      {"old.txt", End::FailedWrite, "old"}, {"link.txt", End::FailedWrite, "old"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir);
    fs::create_directory(dir);
    std::ofstream(at("old.txt")) << "old";
    fs::permissions(at("old.txt"), mode);
    fs::create_symlink("old.txt", at("link.txt"));
    DosFile f;
    ASSERT_TRUE(dosCreate(at(c.typed).c_str(), f)) << c.typed;
    if (c.end == End::FailedWrite) {
      // A file-size limit of one byte below what is written: the write fails (EFBIG).
      rlimit before{};
      getrlimit(RLIMIT_FSIZE, &before);
      const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
      rlimit small = before;
      small.rlim_cur = 2;
      setrlimit(RLIMIT_FSIZE, &small);
      EXPECT_FALSE(dosWrite(f, bytes, 3)) << c.typed;
      setrlimit(RLIMIT_FSIZE, &before);
      std::signal(SIGXFSZ, oldHandler);
    } else {
      ASSERT_TRUE(dosWrite(f, bytes, 3));
    }
    {
      std::ifstream in(at("old.txt"));
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old")
          << c.typed << ": touched while written";
    }
    if (c.end == End::Discard)
      dosDiscard(f);
    else
      EXPECT_EQ(dosClose(f), c.end == End::Close) << c.typed;
    std::ifstream in(at("old.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.after) << c.typed;
    EXPECT_EQ(fs::status(at("old.txt")).permissions(), mode) << c.typed;
    EXPECT_TRUE(fs::is_symlink(at("link.txt"))) << c.typed;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
        << c.typed << ": something left beside";
  }
}

// However the program ends while files are written (a signal, Ctrl-Break), what they
// began is taken away: a new file, and the hidden file beside an old one, which stays.
// A new file that has been replaced meanwhile by another is not the program's to remove.
TEST_F(DosFiles, UnfinishedFilesAreRemovedAtTheEnd) {
  std::ofstream(at("old.txt")) << "old";
  const std::uint8_t bytes[3] = {'n', 'e', 'w'};
  DosFile fresh, replacing, moved;
  ASSERT_TRUE(dosCreate(at("new.txt").c_str(), fresh));
  ASSERT_TRUE(dosCreate(at("old.txt").c_str(), replacing));
  ASSERT_TRUE(dosCreate(at("moved.txt").c_str(), moved));
  for (DosFile* f : {&fresh, &replacing, &moved}) ASSERT_TRUE(dosWrite(*f, bytes, 3));
  fs::remove(at("moved.txt"));
  std::ofstream(at("moved.txt")) << "someone else's";
  dosRemoveUnfinished();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"moved.txt", "old.txt"}));
  std::ifstream in(at("old.txt"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_FALSE(dosClose(replacing)) << "its new file is gone: the old one stays";
  dosDiscard(fresh);
  dosDiscard(moved);
  EXPECT_TRUE(fs::exists(at("moved.txt")));
  EXPECT_TRUE(fs::exists(at("old.txt")));
}

// A name so long that a hidden name beside it would pass the folder's longest name
// (a link to it is typed): the hidden file takes as much of it as fits.
TEST_F(DosFiles, FileWithTheLongestNameIsStillReplacedWhole) {
  const std::string longest(255, 'y');
  std::ofstream(at(longest.c_str())) << "old";
  fs::create_symlink(longest, at("l"));
  const std::uint8_t bytes[3] = {'n', 'e', 'w'};
  const auto text = [&] {
    std::ifstream in(at(longest.c_str()));
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  DosFile f;
  ASSERT_TRUE(dosCreate(at("l").c_str(), f));
  ASSERT_TRUE(dosWrite(f, bytes, 3));
  EXPECT_EQ(text(), "old") << "untouched while written";
  dosDiscard(f);
  EXPECT_EQ(text(), "old") << "a discard leaves it as it was";
  ASSERT_TRUE(dosCreate(at("l").c_str(), f));
  ASSERT_TRUE(dosWrite(f, bytes, 3));
  EXPECT_TRUE(dosClose(f));
  EXPECT_EQ(text(), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// A terminal or device that takes nothing is waited for only a short time, and not
// at all once Esc is waiting in the keyboard.
TEST_F(DosFiles, DeviceThatTakesNothingDoesNotHoldTheProgram) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  DosFile f;
  ASSERT_TRUE(dosCreate(ttyname(slave), f));
  const std::vector<std::uint8_t> block(4096, 'x');
  keyboardClear();
  keyboardPush({0x1B, 0x01}); // Esc
  bool failed = false;
  for (int i = 0; i < 1000 && !failed; ++i) failed = !dosWrite(f, block.data(), block.size());
  EXPECT_TRUE(failed) << "nobody reads the terminal";
  EXPECT_TRUE(keyboardHasKey()) << "the Esc stays for the cancel check";
  keyboardClear();
  // Without Esc the write gives up after the device has taken nothing for a while.
  EXPECT_FALSE(dosWrite(f, block.data(), block.size()));
  dosDiscard(f);
  EXPECT_TRUE(fs::exists(ttyname(slave)));
  close(slave);
  close(master);
}

} // namespace
