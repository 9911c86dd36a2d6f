// The image writer: block layout, the limits of the format, and writing a book into
// a built reader.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "authoring/book_blocks.h"
#include "book/book_header.h"
#include "book/text_block.h"

namespace {

// Checks the image writer from three sides. A BookSpec goes through buildBlocks, and the resulting
// header and text bytes are compared with values written out by hand. A table of specs then breaks
// one limit after another and expects a refusal with a telling message. Last, two patterned blocks
// are written into a built reader's bytes and read back. Header fields are seen by casting the
// vector's bytes, so the reference holds only while that vector keeps its storage.
const BookHeader& headerOf(const BookBlocks& b) {
  return *reinterpret_cast<const BookHeader*>(b.header.data());
}

TEST(BuildBlocks, LaysOutHeaderAndText) {
  BookSpec spec;
  spec.title = "Twenty character tit";
  spec.titleLines = {"One", "Two"};
  spec.infoLines = {"Info"};
  spec.leftMargin = 5;
  spec.colourScheme = 12;
  spec.outputOptions = 2;
  spec.lines = {"~Intro", "Hello", "", "World"};
  spec.sections = {{"Intro", 2}, {"Second", 4}};
  BookBlocks b;
  std::string error;
  ASSERT_TRUE(buildBlocks(spec, b, error)) << error;
  ASSERT_EQ(b.header.size(), HeaderBlockSize);
  ASSERT_EQ(b.text.size(), TextBlockSize);
  const BookHeader& h = headerOf(b);
  EXPECT_EQ(h.reserved0, 1);
  EXPECT_EQ(h.leftMargin, 5);
  EXPECT_EQ(h.colourScheme, 12);
  EXPECT_EQ(h.title.text(), "Twenty character tit");
  EXPECT_EQ(h.title.chars[20], 0x49) << "filler after the counted characters";
  EXPECT_EQ(h.titleLineCount, 2);
  EXPECT_EQ(h.menuItemCount, 2);
  EXPECT_EQ(h.sectionCount, 2);
  EXPECT_EQ(menuItem(h, 2).text(), "Second");
  EXPECT_EQ(sectionStart(h, 2), 4);
  EXPECT_EQ(h.lineCount.value(), 4);
  EXPECT_EQ(h.reserved1[0], 4);
  // Line numbers count from 1, offsets from 0, and each line's closing \r counts: "~Intro\r" takes
  // 7 bytes, "Hello\r" 6 more, and the empty line just its \r, giving 7, 13 and 14.
  EXPECT_EQ(lineOffset(h, 1), 0);
  EXPECT_EQ(lineOffset(h, 2), 7);
  EXPECT_EQ(lineOffset(h, 3), 13);
  EXPECT_EQ(lineOffset(h, 4), 14);
  const std::string text(b.text.begin(), b.text.begin() + 20);
  EXPECT_EQ(text, "~Intro\rHello\r\rWorld\r");
  EXPECT_EQ(b.text[20], ' ') << "the rest of the block is blanks";
  EXPECT_EQ(h.outputOptions, 2);
}

TEST(BuildBlocks, RefusesWhatDoesNotFit) {
  // Long texts are counted with their line ends: 400 lines of 200 characters need 400 * 201 =
  // 80400 bytes, well over 64512.
  const struct {
    const char* what;
    void (*change)(BookSpec&);
    const char* message;
  } cases[] = {
      {"title", [](BookSpec& s) { s.title = std::string(31, 't'); }, "at most 30"},
      {"title lines", [](BookSpec& s) { s.titleLines.assign(4, "x"); }, "at most 3"},
      {"info line", [](BookSpec& s) { s.infoLines = {std::string(59, 'i')}; }, "at most 58"},
      {"menu item",
       [](BookSpec& s) {
         s.sections = {{std::string(41, 'm'), 1}};
       },
       "at most 40"},
      {"margin", [](BookSpec& s) { s.leftMargin = 81; }, "more than 80"},
      {"sections",
       [](BookSpec& s) {
         for (int i = 0; i < 57; ++i) s.sections.push_back({"s", static_cast<std::uint16_t>(1)});
       },
       "56"},
      {"section order",
       [](BookSpec& s) {
         // Equal starts are refused as well: each section must begin on a later line than the one
         // before.
         s.sections = {{"a", 2}, {"b", 2}};
       },
       "not after"},
      {"line end", [](BookSpec& s) { s.lines = {"a\rb"}; }, "byte 13"},
      {"long line", [](BookSpec& s) { s.lines = {std::string(32, '\t')}; }, "255"},
      {"text block", [](BookSpec& s) { s.lines.assign(400, std::string(200, 'x')); },
       "more than the 64512"},
  };
  for (const auto& c : cases) {
    BookSpec spec;
    // A valid small book, so that the refusal comes from the change alone.
    spec.lines = {"one", "two"};
    c.change(spec);
    BookBlocks b;
    std::string error;
    EXPECT_FALSE(buildBlocks(spec, b, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

std::vector<std::uint8_t> readAll(const char* path) {
  // A file that cannot be opened gives an empty vector, which the caller must check for.
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(ProgramImage, BlocksGoIntoTheReaderAndComeBackOut) {
  std::vector<std::uint8_t> program = readAll(OCTAVO_READER_PATH);
  ASSERT_FALSE(program.empty());
  BookBlocks b;
  // Different fill bytes, so that swapped blocks would not compare equal.
  b.header.assign(HeaderBlockSize, 0xA5);
  b.text.assign(TextBlockSize, 0x5A);
  std::string error;
  // Copied first, because the write changes program in place.
  const std::vector<std::uint8_t> original = program;
  ASSERT_TRUE(writeBlocksIntoProgram(program, b, error)) << error;
  EXPECT_EQ(program.size(), original.size());
  BookBlocks back;
  ASSERT_TRUE(readBlocksFromProgram(program, back, error)) << error;
  EXPECT_EQ(back.header, b.header);
  EXPECT_EQ(back.text, b.text);
  std::size_t changed = 0;
  // Bytes that already held the pattern don't count, hence an upper bound below.
  for (std::size_t i = 0; i < program.size(); ++i) changed += program[i] != original[i];
  EXPECT_LE(changed, HeaderBlockSize + TextBlockSize) << "only the two blocks change";
  std::vector<std::uint8_t> notAProgram(1000, 0);
  EXPECT_FALSE(writeBlocksIntoProgram(notAProgram, b, error));
}

} // namespace
