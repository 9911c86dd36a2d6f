// The octavo tool as an author uses it: build, blocks, link, extract, check and dict
// run as commands, their exit codes and messages, the files they refuse to read or
// replace, a built book started in the script host, and the block checks on each
// broken invariant.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/book_blocks.h"
#include "authoring/book_check.h"
#include "authoring/tool_files.h"
#include "book/book_header.h"
#include "book/book_image.h"
#include "book/text_block.h"
#include "tests/support/tool_run.h"

namespace fs = std::filesystem;

namespace {

// Commands go through a shell: the tests below put umask, ulimit, redirections and variables in
// front of or around the tool. The output that comes back holds the error messages too, even where
// a test sends the tool's standard output elsewhere.
const auto run = runCommand;

// The whole file in one read: a reader program is megabytes, and byte by byte through a
// stream iterator that takes seconds in the sanitizer build.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
  // Opened at its end, so that tellg gives the size before the one read from the start. A file
  // that cannot be opened gives an empty vector, which equals the one of any other such file; a
  // comparison of two files therefore means something only once the commands that made them have
  // succeeded.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are in the file before the next command runs. A std::string is taken so
// that blocks with zero bytes in them pass whole.
void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every test gets a fixture object of its own and with it a scratch folder of its own, so no test
// sees another's files. tool() makes a command line and at() a path in the folder for it.
class OctavoTool : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running. With an empty path, dir / "b.md" would
  // be plain "b.md", and the tests would write into the current directory.
  void SetUp() override { ASSERT_FALSE(dir.empty()) << "no scratch folder"; }
  // The arguments are put in as they are, with no quoting, so a test can add redirections or shell
  // quotes of its own. An argument with blanks in it must be quoted by the caller.
  std::string tool(const std::string& args) const {
    return std::string(OCTAVO_TOOL_PATH) + " " + args;
  }
  std::string at(const std::string& file) const { return scratch.at(file); }
  ScratchFolder scratch;
  // Refers into scratch, so it must stay declared after it: members are initialised in the order
  // of their declaration.
  const fs::path& dir = scratch.path;
};

// One small source with a case of each kind: text before the first section, an empty info line,
// the three emphases, a paragraph that wraps at 30, verbatim text with box drawing and a tab, and
// a heading with an accented letter directly followed by its text. Many tests below build it, and
// the first one compares its whole listing, so a change here changes the expected text there.
const char* const SmallBook = "---\n"
                              "title: Small Book\n"
                              "title-lines: [Small, \"by a test\"]\n"
                              "info: [First info line, \"\"]\n"
                              "colour-scheme: 5\n"
                              "menu-scheme: 2\n"
                              "left-margin: 2\n"
                              "output: file\n"
                              "width: 30\n"
                              "---\n"
                              "The lead-in line.\n"
                              "\n"
                              "# Start\n"
                              "\n"
                              "Some **bold** words, *italic* ones and <u>underlined</u> ones too.\n"
                              "\n"
                              "    \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\ttab\n"
                              "\n"
                              "# Caf\xC3\xA9\n"
                              "The end.\n";

// Takes the long way round, source to two block files, blocks to book, book to listing, and then
// compares the result with a book built in one step. The second half takes the blocks out of the
// book again and compares them with those that went in.
TEST_F(OctavoTool, SourceToBlocksToExtractGivesTheSameLinesAndHeader) {
  writeBytes(dir / "b.md", SmallBook);
  ASSERT_EQ(
      run(tool("blocks " + at("b.md") + " --header " + at("h") + " --text " + at("t"))).exitCode,
      0);
  // The block files have their full fixed size however short the book is; the unused rest is part
  // of them.
  EXPECT_EQ(fs::file_size(dir / "h"), HeaderBlockSize);
  EXPECT_EQ(fs::file_size(dir / "t"), TextBlockSize);
  ASSERT_EQ(
      run(tool("link --header " + at("h") + " --text " + at("t") + " -o " + at("book"))).exitCode,
      0);
  const CommandRun extracted = run(tool("extract " + at("book")));
  ASSERT_EQ(extracted.exitCode, 0) << extracted.output;
  // Wrapped at 30: "Some bold words, italic ones" is 28 visible characters, with
  // " and" it would be 32.
  const std::string expected = "---\n"
                               "title: \"Small Book\"\n"
                               "title-lines:\n"
                               "  - \"Small\"\n"
                               "  - \"by a test\"\n"
                               "info:\n"
                               "  - \"First info line\"\n"
                               "  - \"\"\n"
                               "colour-scheme: 5\n"
                               "menu-scheme: 2\n"
                               "left-margin: 2\n"
                               "output: file\n"
                               "dictionary-used: true\n"
                               "line-count: 11\n"
                               "sections:\n"
                               "  - {line: 3, item: \"Start\"}\n"
                               "  - {line: 10, item: \"Caf\xC3\xA9\"}\n"
                               "---\n"
                               "The lead-in line.\n"
                               "~\n"
                               "**Start**\n"
                               "\n"
                               "Some **bold** words, *italic* ones\n"
                               "and <u>underlined</u> ones too.\n"
                               "\n"
                               "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\ttab\n"
                               "~\n"
                               "**Caf\xC3\xA9**\n"
                               "The end.\n";
  EXPECT_EQ(extracted.output, expected);
  // The built book and the linked one are the same bytes.
  ASSERT_EQ(run(tool("build " + at("b.md") + " -o " + at("built"))).exitCode, 0);
  EXPECT_EQ(readBytes(dir / "built"), readBytes(dir / "book"));
  // extract --header/--text gives the blocks back exactly.
  ASSERT_EQ(
      run(tool("extract " + at("book") + " --header " + at("h2") + " --text " + at("t2"))).exitCode,
      0);
  EXPECT_EQ(readBytes(dir / "h2"), readBytes(dir / "h"));
  EXPECT_EQ(readBytes(dir / "t2"), readBytes(dir / "t"));
}

TEST_F(OctavoTool, ExtractedSourceBuildsTheSameBook) {
  // Emphasis on wrapped lines, a list with a continued line, an empty section, blank
  // lines before and after verbatim text, markup characters as text, a heading with a
  // menu name of its own.
  const std::string source =
      std::string(SmallBook) +
      "\n- a list item that is long enough to be continued on a second line\n"
      "- *two* \\* stars \\# and <b>\n\n# Empty\n# Last\n\n\n    x\n\nend\n"
      "# The whole heading, *starred* {menu=\"Short: it's *1*\"}\n";
  // The round trip is compared as book bytes, not as source text: the extracted source may be
  // written differently from the first one as long as it builds the same book.
  writeBytes(dir / "b.md", source);
  ASSERT_EQ(run(tool("build " + at("b.md") + " -o " + at("book"))).exitCode, 0);
  const CommandRun extracted = run(tool("extract --source " + at("book")));
  ASSERT_EQ(extracted.exitCode, 0) << extracted.output;
  writeBytes(dir / "again.md", extracted.output);
  const CommandRun again = run(tool("build " + at("again.md") + " -o " + at("again")));
  ASSERT_EQ(again.exitCode, 0) << again.output << extracted.output;
  EXPECT_TRUE(readBytes(dir / "again") == readBytes(dir / "book")) << extracted.output;
  // Blocks with no mark lines before their sections come from no source.
  std::string h(HeaderBlockSize, '\0');
  h[158] = 1;
  h[159] = h[36072] = 1; // one section ...
  h[2470] = 1;           // ... in a one-line book
  h[36073] = 1;          // starting at line 1
  writeBytes(dir / "h", h);
  writeBytes(dir / "t", "x\r");
  ASSERT_EQ(
      run(tool("link --header " + at("h") + " --text " + at("t") + " -o " + at("hand"))).exitCode,
      0);
  // The blocks are sound, as link took them without --force. Only the way back to a source fails,
  // and that is exit code 1, with the section named.
  const CommandRun refused = run(tool("extract --source " + at("hand")));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("section 1"), std::string::npos) << refused.output;
}

// The book is itself a program: it is started directly, with its key presses given in
// OCTAVO_SCRIPT, and has to end with exit code 0 by itself.
TEST_F(OctavoTool, BuiltBookRunsInTheScriptHost) {
  writeBytes(dir / "b.md", SmallBook);
  ASSERT_EQ(run(tool("build " + at("b.md") + " -o " + at("book"))).exitCode, 0);
  // Without the owner's execute bit the shell could not start the book in the next step; testing
  // the bit first tells a wrong mode from a reader that fails.
  EXPECT_TRUE((fs::status(dir / "book").permissions() & fs::perms::owner_exec) != fs::perms::none);
  const CommandRun r =
      run("OCTAVO_SCRIPT='Esc q' OCTAVO_SCREEN=" + at("screens") + " " + at("book"));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(run(tool("check " + at("book"))).exitCode, 0);
}

// Blocks written by hand, not by octavo: a two-line book and a text block shorter than
// 64,512 bytes.
std::string handHeader() {
  std::string h(HeaderBlockSize, '\0');
  h[0] = 1;
  h[3] = 4; // title "Hand"
  std::memcpy(&h[4], "Hand", 4);
  h[158] = 1;
  h[2470] = 2; // lineCount 2
  h[2472] = 0; // lineOffsets[1] = 0
  h[2474] = 3; // lineOffsets[2] = 3
  h[36945] = 3;
  return h;
}
const std::string HandText = "Hi\rYo\r";

// Makes the expected book independently of the tool, by patching a copy of the reader in memory,
// and then compares all bytes. A change that link made anywhere outside the two blocks would show.
TEST_F(OctavoTool, LinkWritesExactlyTheGivenBytesIntoTheReader) {
  writeBytes(dir / "h", handHeader());
  writeBytes(dir / "t", HandText);
  const CommandRun r =
      run(tool("link --header " + at("h") + " --text " + at("t") + " -o " + at("book")));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::uint8_t> book = readBytes(dir / "book");
  std::vector<std::uint8_t> reader = readBytes(OCTAVO_READER_PATH);
  // Linking overwrites room the reader already has, so the size stays the same.
  ASSERT_EQ(book.size(), reader.size());
  // Find the image in the reader: the header marker, and one header block later the text marker.
  std::size_t image = 0;
  // Both markers are compared, at their distance from each other, since the bytes of one alone
  // could also stand elsewhere in the program. The bound keeps both comparisons inside the vector.
  // If nothing is found, image ends one past the last possible place and the assertion below
  // fails.
  for (; image + sizeof(BookImage) <= reader.size(); ++image)
    if (std::memcmp(&reader[image], HeaderMarker, BookMarkerSize) == 0 &&
        std::memcmp(&reader[image + TextMarkerOffset], TextMarker, BookMarkerSize) == 0)
      break;
  ASSERT_LT(image + sizeof(BookImage), reader.size());
  const std::string header = handHeader();
  // The text file has only 6 bytes; link is expected to fill the block up with blanks, as is done
  // here.
  std::string text = HandText + std::string(TextBlockSize - HandText.size(), ' ');
  // The copies start after each marker, so the markers themselves stay as they are in the reader.
  std::memcpy(&reader[image + BookMarkerSize], header.data(), header.size());
  std::memcpy(&reader[image + TextMarkerOffset + BookMarkerSize], text.data(), text.size());
  EXPECT_TRUE(book == reader) << "the book is the reader with exactly these blocks in its image";
  const CommandRun extracted = run(tool("extract " + at("book")));
  EXPECT_NE(extracted.output.find("---\nHi\nYo\n"), std::string::npos) << extracted.output;
  EXPECT_EQ(run("OCTAVO_SCRIPT=q " + at("book")).exitCode, 0);
}

TEST_F(OctavoTool, LinkRefusesBrokenBlocksUnlessForced) {
  std::string h = handHeader();
  // The text's own bytes are offsets 0 to 5, so offset 10 lies in the fill.
  h[2474] = 10; // line 2 at offset 10: blanks up to the block's end, no byte 13
  writeBytes(dir / "h", h);
  writeBytes(dir / "t", HandText);
  const std::string args = "link --header " + at("h") + " --text " + at("t") + " -o " + at("book");
  const CommandRun refused = run(tool(args));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("header byte 2474 (lineOffsets[2])"), std::string::npos)
      << refused.output;
  EXPECT_FALSE(fs::exists(dir / "book"));
  // With --force the same faulty blocks are linked and the exit code is 0. The check that follows
  // reads the two block files directly and needs no book.
  EXPECT_EQ(run(tool(args + " --force")).exitCode, 0);
  const CommandRun checked = run(tool("check --header " + at("h") + " --text " + at("t")));
  EXPECT_EQ(checked.exitCode, 1);
  EXPECT_NE(checked.output.find("no byte 13"), std::string::npos) << checked.output;
}

// One run reports both faults, not only the first. Columns count characters, not bytes: "say "
// takes 1 to 4, the first sign is 5, "hi" 6 and 7, and the second sign 8, though its first byte is
// the tenth of the line. The messages differ because the second sign does have a code in the code
// page, 6, which is the byte that opens bold text in a book.
TEST_F(OctavoTool, FaultsOfTheSourceAreNamedAndNothingIsWritten) {
  writeBytes(dir / "b.md", "---\ntitle: T\n---\nsay \xE4\xB8\xADhi\xE2\x99\xA0\n");
  const CommandRun r = run(tool("build " + at("b.md") + " -o " + at("book")));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find(at("b.md") + ":4:5: \xE4\xB8\xAD (U+4E2D) has no code in code page 437"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(at("b.md") + ":4:8: \xE2\x99\xA0 (U+2660) cannot stand in a book"),
            std::string::npos)
      << r.output;
  EXPECT_FALSE(fs::exists(dir / "book"));
}

// Word-processor punctuation: each kind one warning with its count and first place, and
// the book is made; --strict refuses it.
TEST_F(OctavoTool, StandInsAreWarnedOnceEachAndStrictRefusesThem) {
  writeBytes(dir / "b.md", "---\ntitle: T\n---\nsay \xE2\x80\x9Chi\xE2\x80\x9D \xE2\x80\x94 "
                           "it\xE2\x80\x99s\n\nit\xE2\x80\x99s\n");
  const CommandRun r = run(tool("build " + at("b.md") + " -o " + at("book")));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output,
            at("b.md") + ":4:5: warning: 1 \xC3\x97 \xE2\x80\x9C (U+201C) written as \"\n" +
                at("b.md") + ":4:8: warning: 1 \xC3\x97 \xE2\x80\x9D (U+201D) written as \"\n" +
                at("b.md") + ":4:10: warning: 1 \xC3\x97 \xE2\x80\x94 (U+2014) written as --\n" +
                at("b.md") + ":4:14: warning: 2 \xC3\x97 \xE2\x80\x99 (U+2019) written as '\n");
  EXPECT_TRUE(fs::exists(dir / "book"));

  const CommandRun strict = run(tool("build --strict " + at("b.md") + " -o " + at("strict")));
  EXPECT_EQ(strict.exitCode, 1);
  EXPECT_NE(strict.output.find(at("b.md") +
                               ":4:14: 2 \xC3\x97 \xE2\x80\x99 (U+2019) has no code in "
                               "code page 437 (without --strict: written as ')\n"),
            std::string::npos)
      << strict.output;
  EXPECT_EQ(strict.output.find("warning"), std::string::npos) << strict.output;
  EXPECT_FALSE(fs::exists(dir / "strict"));
}

// Exit code 2 stands for a command that could not be carried out as given: a missing or unknown
// subcommand, missing arguments, a file that cannot be read or is no book. Faults found in what a
// source or block contains give 1, as the tests above show.
TEST_F(OctavoTool, ExitCodes) {
  writeBytes(dir / "plain", "not a book");
  struct Case {
    std::string args;
    int exitCode;
  };
  const Case cases[] = {
      {"", 2},
      {"frobnicate", 2},
      {"build", 2},
      {"build " + at("missing.md") + " -o " + at("x"), 2},
      {"link --header " + at("missing") + " --text " + at("missing") + " -o " + at("x"), 2},
      {"check", 2},
      {"check " + at("plain"), 2},
      {"extract " + at("plain"), 2},
      {"--help", 0},
      {"build --help", 0},
      {"blocks --help", 0},
      {"link --help", 0},
      {"extract --help", 0},
      {"check --help", 0},
      {"dict --help", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(tool(c.args)).exitCode, c.exitCode) << "octavo " << c.args;
  EXPECT_NE(run(tool("build --help")).output.find("colour-scheme"), std::string::npos)
      << "build --help describes the source format";
}

// The codes run from 127 to 254, which makes 254 - 127 + 1 = 128 lines, each a code, a tab and the
// quoted text. rfind with position 0 only looks at the start of the output, so it tests that 127
// comes first; the line break before 254 ties that code to the start of a line.
TEST_F(OctavoTool, DictListsEveryCodeWithItsText) {
  const CommandRun r = run(tool("dict"));
  ASSERT_EQ(r.exitCode, 0);
  std::size_t lines = 0;
  for (const char c : r.output) lines += c == '\n';
  EXPECT_EQ(lines, 128u);
  EXPECT_EQ(r.output.rfind("127\t\"", 0), 0u);
  EXPECT_NE(r.output.find("\n254\t\""), std::string::npos);
}

// --- the files a command reads and writes --------------------------------------------

// Names in the test's folder that octavo's temporary files would have.
std::vector<std::string> temporaries(const fs::path& dir) {
  // Looks in subfolders as well, because an output may go to a file below the scratch folder, as
  // in the test with the shelf. rfind with position 0 tests for a name that begins with the
  // prefix.
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().rfind(".octavo-", 0) == 0) found.push_back(e.path());
  return found;
}

// Each refused command has to leave the whole folder as it was. The set-up makes one file of each
// kind that an output name could wrongly hit; the loop then checks all of them after every
// command.
TEST_F(OctavoTool, OutputsThatAreInputsOrNotRegularFilesAreRefusedAndLeftAlone) {
  writeBytes(dir / "b.md", SmallBook);
  ASSERT_EQ(run(tool("build " + at("b.md") + " -o " + at("book"))).exitCode, 0);
  ASSERT_EQ(
      run(tool("blocks " + at("b.md") + " --header " + at("h") + " --text " + at("t"))).exitCode,
      0);
  // A second name for the source's own file. Comparing names would not notice it; the tool has to
  // compare the files themselves.
  fs::create_hard_link(dir / "b.md", dir / "same.md");
  fs::create_symlink(dir / "b.md", dir / "to-source");
  fs::create_symlink(dir / "missing", dir / "dangling");
  fs::copy_file(OCTAVO_READER_PATH, dir / "reader");
  fs::create_directory(dir / "sub");
  writeBytes(dir / "old", "old");
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
  // Binding a socket to a path creates the socket file the case needs; nothing ever connects to
  // it. The address is zeroed and at most one byte less than its room is copied, so the path
  // always ends in a zero byte.
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, at("sock").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // The contents before the first command, against which each later state is compared.
  const auto book = readBytes(dir / "book");
  const auto header = readBytes(dir / "h");
  const auto text = readBytes(dir / "t");
  const auto reader = readBytes(dir / "reader");

  struct Case {
    std::string args, message;
  };
  const std::string build = "build " + at("b.md") + " -o ";
  // The message repeats the input's name only where the output was given under another one: b.md
  // over itself goes without, same.md and the link to the source name b.md as well.
  const Case cases[] = {
      {build + at("b.md"), at("b.md") + ": cannot write: it is the same file as the book source"},
      {build + at("same.md"),
       at("same.md") + ": cannot write: it is the same file as the book source " + at("b.md")},
      {build + at("to-source"),
       at("to-source") + ": cannot write: it is the same file as the book source " + at("b.md")},
      {"build " + at("b.md") + " --reader " + at("reader") + " -o " + at("reader"),
       at("reader") + ": cannot write: it is the same file as the reader program"},
      {build + at("fifo"), at("fifo") + ": cannot write: it is a FIFO, not a regular file"},
      {build + at("sock"), at("sock") + ": cannot write: it is a socket, not a regular file"},
      {build + at("sub"), at("sub") + ": cannot write: it is a directory, not a regular file"},
      {build + at("dangling"),
       at("dangling") + ": cannot write: it is a symbolic link to a file that does not exist"},
      // Two outputs to one file, even one that does not exist yet.
      {"blocks " + at("b.md") + " --header " + at("new") + " --text " + at("new"),
       at("new") + ": cannot write: the header block goes to the same file"},
      // Both outputs or neither: the header block is not written either.
      {"blocks " + at("b.md") + " --header " + at("old") + " --text " + at("b.md"),
       at("b.md") + ": cannot write: it is the same file as the book source"},
      {"extract " + at("book") + " --header " + at("old") + " --text " + at("book"),
       at("book") + ": cannot write: it is the same file as the book executable"},
      {"link --header " + at("h") + " --text " + at("t") + " -o " + at("t"),
       at("t") + ": cannot write: it is the same file as the text block"},
  };
  // The checks are inside the loop so that a damaged file is reported with the command that
  // damaged it.
  for (const Case& c : cases) {
    const CommandRun r = run(tool(c.args));
    EXPECT_EQ(r.exitCode, 2) << "octavo " << c.args;
    EXPECT_EQ(r.output, "octavo: " + c.message + "\n") << "octavo " << c.args;
    // The two names share one file. If the source were replaced by a new file, same.md would keep
    // the old one and the contents could differ; if it were written in place, both would change
    // together, which the size check below is there to notice.
    EXPECT_EQ(readBytes(dir / "b.md"), readBytes(dir / "same.md"));
    EXPECT_EQ(std::string(SmallBook).size(), fs::file_size(dir / "b.md")) << c.args;
    EXPECT_TRUE(fs::is_symlink(dir / "to-source") && fs::is_symlink(dir / "dangling")) << c.args;
    // exists follows links, so this also fails if a command created the file the dangling link
    // points to.
    EXPECT_FALSE(fs::exists(dir / "missing") || fs::exists(dir / "new")) << c.args;
    EXPECT_TRUE(fs::is_fifo(dir / "fifo") && fs::is_socket(dir / "sock") &&
                fs::is_directory(dir / "sub"))
        << c.args;
    EXPECT_TRUE(readBytes(dir / "book") == book && readBytes(dir / "h") == header &&
                readBytes(dir / "t") == text && readBytes(dir / "reader") == reader)
        << c.args;
    // This file is the first output of two commands whose second output is refused. It must still
    // hold its old bytes, so both outputs have to be checked before either is written.
    EXPECT_EQ(readBytes(dir / "old"), std::vector<std::uint8_t>({'o', 'l', 'd'})) << c.args;
    EXPECT_EQ(temporaries(dir), std::vector<std::string>()) << c.args;
  }
  close(sock);
}

// The link is relative, so its target is found from the folder the link is in. The new book has to
// land in that file: a tool that put its output in place of the link itself would leave the shelf
// with the old book and fail the checks below.
TEST_F(OctavoTool, ALinkIsFollowedToItsFileWhichIsReplaced) {
  writeBytes(dir / "b.md", SmallBook);
  ASSERT_EQ(run(tool("build " + at("b.md") + " -o " + at("fresh"))).exitCode, 0);
  fs::create_directory(dir / "shelf");
  writeBytes(dir / "shelf" / "book", "an older book");
  fs::create_symlink("shelf/book", dir / "book");
  const CommandRun r = run(tool("build " + at("b.md") + " -o " + at("book")));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "");
  ASSERT_TRUE(fs::is_symlink(dir / "book"));
  EXPECT_EQ(fs::read_symlink(dir / "book"), "shelf/book");
  EXPECT_TRUE(readBytes(dir / "shelf" / "book") == readBytes(dir / "fresh"));
  // The search covers the shelf too, the folder where the replaced file lies.
  EXPECT_EQ(temporaries(dir), std::vector<std::string>());
}

// An output, new or replacing a file, gets the mode a compiler gives its output: a
// book is a program (0777 less the umask), a block or a web page a file (0666 less
// the umask). What the old file had is not carried over: not a mode that keeps a book
// from running, and never a set-user-id or set-group-id bit.
TEST_F(OctavoTool, AnOutputGetsTheModeOfANewFileOfItsKind) {
  writeBytes(dir / "b.md", SmallBook);
  struct Case {
    const char* args; // the output is OUT
    mode_t old;       // the file OUT was before; 0: none
    const char* umask;
    mode_t mode;
  };
  // The expected modes follow from the umask alone: 0777 less 022 is 0755, less 002 is 0775, less
  // 077 is 0700, and for a block 0666 less 027 is 0640. The old modes are chosen so that carrying
  // over any of their bits would show, among them set-user-id in 04755 and set-group-id in 02775.
  const Case cases[] = {
      {"build b.md -o OUT", 0, "022", 0755},
      {"build b.md -o OUT", 0644, "022", 0755},
      {"build b.md -o OUT", 04755, "022", 0755},
      {"build b.md -o OUT", 02775, "002", 0775},
      {"build b.md -o OUT", 0600, "077", 0700},
      {"blocks b.md --header OUT --text t", 06666, "027", 0640},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // A web book where this octavo carries the reader page (not in the sanitizer build).
  if (OCTAVO_WEB_PAGE_CARRIED) all.push_back({"build b.md --web -o OUT", 0755, "022", 0644});
  for (const Case& c : all) {
    // Removed each time, so that a case without an older file really starts with none and no mode
    // is left from the case before.
    fs::remove(dir / "OUT");
    if (c.old != 0) {
      writeBytes(dir / "OUT", "an older file");
      // The mode is set by chmod after the file is made, because the mode of a new file is cut by
      // the umask of the test program, while chmod sets exactly what it is given.
      ASSERT_EQ(chmod(at("OUT").c_str(), c.old), 0);
    }
    std::string args;
    // Only whole words are exchanged for paths in the scratch folder, so the subcommand and the
    // options pass unchanged.
    std::istringstream words(c.args);
    for (std::string w; words >> w;)
      args += (w == "b.md" || w == "OUT" || w == "t" ? at(w) : w) + " ";
    // The umask is set in the command's own shell and does not reach the test program or the next
    // case.
    const CommandRun r = run(std::string("umask ") + c.umask + "; " + tool(args));
    ASSERT_EQ(r.exitCode, 0) << c.args << r.output;
    struct stat st {};
    ASSERT_EQ(stat(at("OUT").c_str(), &st), 0);
    // The mask 07777 keeps the set-id and sticky bits beside the nine permission bits; with 0777 a
    // leftover set-user-id bit would not be seen.
    EXPECT_EQ(st.st_mode & 07777, c.mode)
        << c.args << " over " << std::oct << c.old << " with umask " << c.umask;
  }
  // touch old; octavo build b.md -o old; ./old
  writeBytes(dir / "old", "");
  ASSERT_EQ(run(tool("build " + at("b.md") + " -o " + at("old"))).exitCode, 0);
  const CommandRun runs =
      run("OCTAVO_SCRIPT='Esc q' OCTAVO_SCREEN=" + at("screens") + " " + at("old"));
  EXPECT_EQ(runs.exitCode, 0) << runs.output;
}

TEST_F(OctavoTool, UnreadableInputsGiveOneLineAndNothingIsWritten) {
  writeBytes(dir / "b.md", SmallBook);
  ASSERT_EQ(
      run(tool("blocks " + at("b.md") + " --header " + at("h") + " --text " + at("t"))).exitCode,
      0);
  fs::create_directory(dir / "sub");
  // A source larger than octavo reads, without the bytes being there (a sparse file).
  fs::resize_file(dir / "b.md", (std::uintmax_t{3} << 20) + 1);
  // b.md has just been made too large, so the case with a bad reader needs a second source that is
  // good: its message must be about the reader, not the source.
  writeBytes(dir / "small.md", SmallBook);
  const std::string sub = at("sub");
  const std::string isDir = ": cannot read: Is a directory";
  struct Case {
    std::string args, message;
  };
  const Case cases[] = {
      {"check " + sub, sub + isDir},
      {"extract " + sub, sub + isDir},
      {"build " + sub + " -o " + at("x"), sub + isDir},
      {"build " + at("small.md") + " --reader " + sub + " -o " + at("x"), sub + isDir},
      {"blocks " + sub + " --header " + at("x") + " --text " + at("y"), sub + isDir},
      {"link --header " + sub + " --text " + at("t") + " -o " + at("x"), sub + isDir},
      {"check --header " + at("h") + " --text " + sub, sub + isDir},
      {"build " + at("missing.md") + " -o " + at("x"),
       at("missing.md") + ": cannot read: No such file or directory"},
      // Endless or huge inputs end at the most the command can use.
      {"check /dev/zero",
       "/dev/zero: cannot read: more than 64 MB, too large for a book executable"},
      {"build /dev/zero -o " + at("x"),
       "/dev/zero: cannot read: more than 3 MB, too large for a book source"},
      {"build - -o " + at("x") + " </dev/zero",
       "stdin: cannot read: more than 3 MB, too large for a book source"},
      {"check --header /dev/zero --text " + at("t"),
       "/dev/zero: cannot read: more than 1 MB, too large for a block file"},
      {"build " + at("b.md") + " -o " + at("x"),
       at("b.md") + ": cannot read: more than 3 MB, too large for a book source"},
  };
  // Every case gives exit code 2 and exactly one line, so a second message following from the
  // first would fail. x and y are the only output names used in the cases.
  for (const Case& c : cases) {
    const CommandRun r = run(tool(c.args));
    EXPECT_EQ(r.exitCode, 2) << "octavo " << c.args;
    EXPECT_EQ(r.output, "octavo: " + c.message + "\n") << "octavo " << c.args;
    EXPECT_FALSE(fs::exists(dir / "x") || fs::exists(dir / "y")) << c.args;
  }
}

// Covers the ways standard output can fail: a full device, a limit reached in the middle of a
// listing, and a descriptor closed from the start.
TEST_F(OctavoTool, AFailedWriteToStandardOutputIsExitCode1WithAMessage) {
  writeBytes(dir / "b.md", SmallBook);
  ASSERT_EQ(run(tool("build " + at("b.md") + " -o " + at("book"))).exitCode, 0);
  const std::string full = "octavo: standard output: cannot write: No space left on device\n";
  for (const std::string& args :
       std::vector<std::string>{"dict", "check " + at("book"), "extract " + at("book"),
                                "extract --source " + at("book"), "--help", "--version"}) {
    // On Linux each write to /dev/full fails for lack of space. The redirection inside the braces
    // takes only the tool's standard output, so the message on the error output still reaches the
    // test.
    const CommandRun r = run("{ " + tool(args) + " >/dev/full; }");
    EXPECT_EQ(r.exitCode, 1) << "octavo " << args;
    EXPECT_EQ(r.output, full) << "octavo " << args;
  }
  // A write that fails part of the way, not only at the end: a listing of some 12 KB
  // under a file-size limit of 4 KB (the shell counts in blocks of 512 or 1,024 bytes).
  std::string longBook = "---\ntitle: Long\n---\n";
  for (int k = 0; k < 200; ++k) longBook += "Line " + std::to_string(k) + " of a longer book.\n\n";
  writeBytes(dir / "long.md", longBook);
  ASSERT_EQ(run(tool("build " + at("long.md") + " -o " + at("long"))).exitCode, 0);
  const CommandRun r =
      run("ulimit -f 4; { " + tool("extract " + at("long")) + " >" + at("listing") + "; }");
  // Passing the file-size limit also raises a signal that by default ends the process. Exit code 1
  // with a message is only possible if that signal is ignored and the failed write is seen as an
  // error.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.output, "octavo: standard output: cannot write: File too large\n");
  // Standard output closed from the start: a fault only for a command that prints.
  const CommandRun closed = run("{ " + tool("dict") + " >&-; }");
  EXPECT_EQ(closed.exitCode, 1);
  EXPECT_EQ(closed.output, "octavo: standard output: cannot write: Bad file descriptor\n");
  // build prints nothing here, so the closed output is no fault. A file opened while descriptor 1
  // is free may be given that number, so anything printed by mistake could end up in the book;
  // comparing the bytes with the earlier book covers that.
  EXPECT_EQ(run("{ " + tool("build " + at("b.md") + " -o " + at("again")) + " >&-; }").exitCode, 0);
  EXPECT_TRUE(readBytes(dir / "again") == readBytes(dir / "book"));
}

TEST_F(OctavoTool, AWriteThatFailsLeavesTheEarlierFileAndNoTemporaryFile) {
  writeBytes(dir / "b.md", SmallBook);
  writeBytes(dir / "book", "an older book");
  // The book executable is megabytes; the limit is 100 blocks of the shell's.
  const CommandRun r = run("ulimit -f 100; " + tool("build " + at("b.md") + " -o " + at("book")));
  // A failed write to a named file is exit code 2, unlike the 1 for standard output in the test
  // above.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.output, "octavo: " + at("book") + ": cannot write: File too large\n");
  // The size is enough to tell: the old content has 13 bytes, while a book cut off at the limit
  // would have tens of thousands.
  EXPECT_EQ(readBytes(dir / "book").size(), std::string("an older book").size());
  EXPECT_EQ(temporaries(dir), std::vector<std::string>());
}

TEST_F(OctavoTool, WithoutOutputTheBookIsWrittenBesideTheSourceUnderItsName) {
  fs::create_directory(dir / "shelf");
  writeBytes(dir / "shelf" / "b.md", SmallBook);
  ASSERT_EQ(run(tool("build " + at("shelf/b.md"))).exitCode, 0);
  ASSERT_EQ(run(tool("build " + at("shelf/b.md") + " -o " + at("named"))).exitCode, 0);
  EXPECT_TRUE(readBytes(dir / "shelf" / "b") == readBytes(dir / "named"));
  // Without an extension to leave out, the book's name would be the source's own, so the tool asks
  // for one instead of choosing.
  writeBytes(dir / "notes", SmallBook);
  const CommandRun r = run(tool("build " + at("notes")));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.output, "octavo: " + at("notes") +
                          ": the book needs a name given with -o (the source's name has no "
                          "extension to leave out)\n");
  const CommandRun fromInput = run(tool("build - <" + at("notes")));
  EXPECT_EQ(fromInput.exitCode, 2);
  EXPECT_EQ(fromInput.output,
            "octavo: a book read from standard input needs a name given with -o\n");
  struct Case {
    const char *source, *suffix, *name;
  };
  // Calls the naming function directly. Only the last extension goes, the folder stays, and the
  // suffix is put on: b.v2.md becomes b.v2. With a suffix even a name without extension works, as
  // notes.html differs from notes. An empty result means that no name can be made; ".md" has
  // nothing before its dot and "-" is standard input.
  const Case cases[] = {
      {"b.md", "", "b"},
      {"shelf/b.md", "", "shelf/b"},
      {"b.v2.md", "", "b.v2"},
      {"b.md", ".html", "b.html"},
      {"notes", ".html", "notes.html"},
      {"notes", "", ""},
      {".md", "", ""},
      {"-", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bookNameBeside(c.source, c.suffix), c.name) << c.source << " " << c.suffix;
}

TEST_F(OctavoTool, VersionIsTheProjectsVersionAndNamesTheLicence) {
  const CommandRun r = run(tool("--version"));
  EXPECT_EQ(r.exitCode, 0);
  // Compares the whole first line with its line break. If the output had no line break, npos + 1
  // wraps to 0, the substring is empty and the test fails.
  EXPECT_EQ(r.output.substr(0, r.output.find('\n') + 1),
            std::string("octavo ") + OCTAVO_VERSION + "\n");
  EXPECT_NE(r.output.find("MIT licence"), std::string::npos) << r.output;
}

// What a message quotes of the author's text (or names, or arguments) reaches the
// terminal with its control characters escaped, in every message of the tool.
TEST(MessageText, ControlCharactersAndBrokenUtf8AreEscaped) {
  struct Case {
    std::string text, shown;
  };
  // Control characters of one byte are shown as \x and two digits, those of U+0080 to U+009F by
  // their code point, and each byte of broken UTF-8 on its own; whole printable characters stay.
  // The second text would set a terminal's title and clear its screen if it got through. The
  // literal with "31m" is split because a hex escape takes in all hex digits that follow, here the
  // 3 and the 1.
  const Case cases[] = {
      {"plain words", "plain words"},
      {"\x1b]0;PWNED\x07\x1b[2J", "\\x1b]0;PWNED\\x07\\x1b[2J"},
      {"tab\tand\nline\r", "tab\\x09and\\x0aline\\x0d"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xC2\x9B"
       "31m",
       "c1 \\u009b31m"},                                                    // U+009B, the 8-bit CSI
      {"\xC3\xA9 \xC3\x97 \xE2\x80\x99", "\xC3\xA9 \xC3\x97 \xE2\x80\x99"}, // é × ’ kept
      {"bad \xFF \xC3 \x80", "bad \\xff \\xc3 \\x80"},
      {"cut \xE2\x80", "cut \\xe2\\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(escapedForTerminal(c.text), c.shown) << c.shown;
}

TEST_F(OctavoTool, EveryMessageShowsTheAuthorsControlCharactersEscaped) {
  // The file itself holds no control characters: \e and \a are escapes of a double-quoted YAML
  // string and become the characters 27 and 7 only when the key is parsed. Escaping must therefore
  // come after the parsing, when the message is written.
  writeBytes(dir / "esc.md", "---\ntitle: T\n\"\\e]0;PWNED\\a\\e[2J\": 1\n---\ntext\n");
  struct Case {
    std::string args, message;
  };
  // Three ways for such text to reach a message: a key in the source, a file name, and an option's
  // value. The last message is worded by the command-line parser and has no "octavo: " before it,
  // so it shows that those messages are escaped too.
  const Case cases[] = {
      {"build " + at("esc.md") + " -o " + at("x"),
       at("esc.md") + ":3:1: unknown key \"\\x1b]0;PWNED\\x07\\x1b[2J\" (known: title, "
                      "title-lines, info, author, date, colour-scheme, menu-scheme, left-margin, "
                      "output, width)\n"},
      {"build " + at("\x1b[2J.md") + " -o " + at("x"),
       "octavo: " + at("\\x1b[2J.md") + ": cannot read: No such file or directory\n"},
      {"build " + at("esc.md") + " --from \"$(printf '\\033[2J')\"",
       "--from: not a format's name: \\x1b[2J\nRun with --help or --help-all for more "
       "information.\n"},
  };
  for (const Case& c : cases) {
    const CommandRun r = run(tool(c.args));
    EXPECT_NE(r.exitCode, 0) << c.args;
    EXPECT_EQ(r.output, c.message) << c.args;
  }
}

// An empty name is refused, not taken as no name (which would write beside the source).
TEST_F(OctavoTool, AnEmptyFileNameIsRefused) {
  writeBytes(dir / "b.md", SmallBook);
  const std::string book = at("b.md");
  // The quotes make the shell pass an argument that is there but empty. In the link command the
  // files h and t do not exist, and the message must still be the one about the name, so names are
  // checked before inputs are read.
  for (const std::string& args : {"build " + book + " -o ''", "build " + book + " --reader ''",
                                  "blocks " + book + " --header '' --text " + at("t"),
                                  "link --header " + at("h") + " --text " + at("t") + " -o ''"}) {
    const CommandRun r = run(tool(args));
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.output.find(": an empty file name\n"), std::string::npos) << args << r.output;
  }
  // The name that build would have chosen by itself for b.md.
  EXPECT_FALSE(fs::exists(dir / "b"));
}

// What an author needs to hand out a book: every library a static program carries is
// named with its licence, and the package's copyright file names the same ones.
TEST_F(OctavoTool, LicencesNameEveryLibraryTheProgramsCarry) {
  const CommandRun r = run(tool("licences"));
  EXPECT_EQ(r.exitCode, 0);
  const std::string copyright =
      readTextFile(std::string(OCTAVO_SOURCE_DIR) + "/cmake/deb/copyright");
  // The same names are looked for in both texts, so neither can lose one unnoticed. A library
  // newly linked into the programs has to be added to this list as well, since the test knows only
  // the names written here.
  for (const char* library : {"GNU C Library", "GNU C++ Library", "GCC run time", "ncurses",
                              "cmark-gfm", "utf8proc", "yaml-cpp", "RE2"}) {
    EXPECT_NE(r.output.find(library), std::string::npos) << library;
    EXPECT_NE(copyright.find(library), std::string::npos) << library;
  }
  EXPECT_NE(r.output.find("MIT licence"), std::string::npos);
  EXPECT_NE(copyright.find("License: Expat"), std::string::npos);
}

TEST_F(OctavoTool, VersionIsTheProjectsVersionWithTheSystemsItWritesBooksFor) {
  const CommandRun r = run(tool("--version"));
  EXPECT_EQ(r.exitCode, 0);
  // What is expected depends on how this octavo was built. The text for a reader that is not
  // carried ends after the colon, so the reason that follows is not compared; for linux-arm64
  // below, only the start of the line is.
  const std::string windows = OCTAVO_WINDOWS_READER_CARRIED ? "  windows-x86_64: carried\n"
                                                            : "  windows-x86_64: not carried: ";
  EXPECT_NE(r.output.find("Books for (--for):\n"
                          "  linux-x86_64 (this machine's, the default): carried\n"
                          "  linux-arm64: "),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(windows), std::string::npos) << r.output;
}

// --- the checks, one broken invariant at a time --------------------------------------

BookBlocks soundBlocks() {
  // Four lines, two sections at lines 2 and 4, each after its mark line.
  BookSpec spec;
  // The text becomes "~", "one", "~", "two", each followed by byte 13: 2 + 4 + 2 + 4 = 12 bytes,
  // with the lines at offsets 0, 2, 6 and 8 and the last byte 13 at offset 11. The cases below
  // rely on these numbers.
  spec.title = "Sound";
  spec.titleLines = {"a"};
  spec.infoLines = {"i"};
  spec.lines = {"~", "one", "~", "two"};
  spec.sections = {{"One", 2}, {"Two", 4}};
  BookBlocks b;
  std::string error;
  // EXPECT and not ASSERT, which returns without a value and so cannot be used in a function that
  // returns one.
  EXPECT_TRUE(buildBlocks(spec, b, error)) << error;
  return b;
}

// One way to break sound blocks: breakIt changes them in place, and place is where the first fault
// has to be reported. The lambdas in the cases capture nothing, so they convert to the plain
// function pointer.
struct BreakCase {
  const char* name;
  void (*breakIt)(BookBlocks&);
  std::string place;
};

// A view of the header bytes, not a copy: setting a field changes the block itself. The block must
// have its full size for this, and the reference must not be kept across a change of the block's
// size.
BookHeader& hdr(BookBlocks& b) {
  return *reinterpret_cast<BookHeader*>(b.header.data());
}

class CheckFaults : public ::testing::TestWithParam<BreakCase> {};

TEST_P(CheckFaults, NameThePlace) {
  BookBlocks b = soundBlocks();
  // Shows that the blocks are sound to begin with, so that a fault found afterwards comes from the
  // change.
  ASSERT_TRUE(checkBlocks(b).faults.empty());
  GetParam().breakIt(b);
  const BlockReport r = checkBlocks(b);
  ASSERT_FALSE(r.faults.empty());
  // Only the first fault is compared, as one broken value may lead to others. This makes the order
  // in which the checks report part of what is tested.
  EXPECT_EQ(r.faults.front().place, GetParam().place) << r.faults.front().message;
}

// Most values are just past a limit. A title is a length byte and 30 characters, bytes 3 to 33, so
// 31 is refused. Places give the byte and count entries from 1: menu items take 41 bytes from 160,
// so the second is at 201, and section starts take two from 36073, so the second is at 36075.
// Setting that one to 2 makes it equal to the first, which shows that equal starts are refused
// too.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckFaults,
    ::testing::Values(
        BreakCase{"HeaderSize", [](BookBlocks& b) { b.header.pop_back(); }, "header block"},
        BreakCase{"TextSize", [](BookBlocks& b) { b.text.push_back(' '); }, "text block"},
        BreakCase{"LeftMargin", [](BookBlocks& b) { hdr(b).leftMargin = 81; },
                  "header byte 1 (leftMargin)"},
        BreakCase{"TitleLength", [](BookBlocks& b) { hdr(b).title.length = 31; },
                  "header byte 3 (title)"},
        BreakCase{"TitleLineCount", [](BookBlocks& b) { hdr(b).titleLineCount = 4; },
                  "header byte 34 (titleLineCount)"},
        BreakCase{"TitleLineLength", [](BookBlocks& b) { hdr(b).titleLines[0].length = 41; },
                  "header byte 35 (titleLines[1])"},
        BreakCase{"MenuSchemeZero", [](BookBlocks& b) { hdr(b).menuScheme = 0; },
                  "header byte 158 (menuScheme)"},
        BreakCase{"MenuItemCount", [](BookBlocks& b) { hdr(b).menuItemCount = 57; },
                  "header byte 159 (menuItemCount)"},
        BreakCase{"MenuItemLength", [](BookBlocks& b) { hdr(b).menuItems[1].length = 41; },
                  "header byte 201 (menuItems[2])"},
        BreakCase{"ItemsNotSections", [](BookBlocks& b) { hdr(b).sectionCount = 1; },
                  "header byte 159 (menuItemCount)"},
        BreakCase{"SectionCount",
                  [](BookBlocks& b) { hdr(b).sectionCount = hdr(b).menuItemCount = 141; },
                  "header byte 159 (menuItemCount)"},
        BreakCase{"InfoLineCount", [](BookBlocks& b) { hdr(b).infoLineCount = 11; },
                  "header byte 36354 (infoLineCount)"},
        BreakCase{"InfoLineLength", [](BookBlocks& b) { hdr(b).infoLines[0].length = 59; },
                  "header byte 36355 (infoLines[1])"},
        BreakCase{"LineCount", [](BookBlocks& b) { hdr(b).lineCount.set(16801); },
                  "header byte 2470 (lineCount)"},
        BreakCase{"OffsetOutsideBlock", [](BookBlocks& b) { hdr(b).lineOffsets[2].set(64512); },
                  "header byte 2476 (lineOffsets[3])"},
        BreakCase{"NoLineEnd", [](BookBlocks& b) { b.text[11] = ' '; }, // the last line's 13
                  "header byte 2478 (lineOffsets[4])"},
        BreakCase{"LineTooLong",
                  [](BookBlocks& b) {
                    const std::string wide(250, '\t'); // over 2,000 characters once expanded
                    std::memcpy(&b.text[0], wide.data(), wide.size());
                    b.text[250] = LineEnd;
                    b.text[251] = LineEnd;
                    hdr(b).lineOffsets[1].set(251);
                    hdr(b).lineOffsets[2].set(251);
                    hdr(b).lineCount.set(2);
                    hdr(b).sectionCount = hdr(b).menuItemCount = 1;
                  },
                  "text byte 0 (line 1)"},
        BreakCase{"SectionOutsideBook", [](BookBlocks& b) { hdr(b).sectionStarts[1].set(5); },
                  "header byte 36075 (sectionStarts[2])"},
        BreakCase{"SectionZero", [](BookBlocks& b) { hdr(b).sectionStarts[0].set(0); },
                  "header byte 36073 (sectionStarts[1])"},
        BreakCase{"SectionsNotAscending", [](BookBlocks& b) { hdr(b).sectionStarts[1].set(2); },
                  "header byte 36075 (sectionStarts[2])"}),
    [](const auto& p) { return std::string(p.param.name); });

// Keeps the two kinds of finding apart: notes for blocks that are unusual but can be read, faults
// for those that link refuses. The first half has two oddities and expects two notes and no fault.
TEST(CheckNotes, UnusualButSoundBlocksPassWithNotes) {
  BookBlocks b = soundBlocks();
  hdr(b).sectionStarts[0].set(1); // no mark line before section 1
  hdr(b).lineOffsets[1].set(3);   // line 2 is "ne": the lines are not back to back
  BlockReport r = checkBlocks(b);
  EXPECT_TRUE(r.faults.empty());
  EXPECT_EQ(r.notes.size(), 2u);
  // The reader handles these values itself: no fault.
  b = soundBlocks();
  hdr(b).colourScheme = 200;
  hdr(b).menuScheme = 9;
  hdr(b).outputOptions = 7;
  // The title "Sound" uses 5 of its 30 characters, so the last one lies beyond its length, and
  // what stands there does not matter.
  hdr(b).title.chars[29] = 0xFF;
  EXPECT_TRUE(checkBlocks(b).faults.empty());
}

} // namespace
