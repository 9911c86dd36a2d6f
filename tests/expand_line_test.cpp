// Line expansion: every byte class, both settings of keepFormat, raw lines.
#include <gtest/gtest.h>

#include "book/book_image.h"
#include "book/dictionary.h"
#include "book/expand_line.h"
#include "reader/reader_state.h"
#include "tests/support/reader_harness.h"

namespace {

// Drives expandLine through the reader's shared state. Each test loads a book with prepareReader,
// then points state.header and state.textBlock at that book's blocks and sets state.lineCount, all
// before the call. The table cases compare both results, the text in the output string and the
// flag state.rawLine. The limit tests also change the loaded blocks or ask for a line past the
// count, to reach conditions that the table does not cover.
struct ExpandCase {
  const char* name;
  std::string stored; // the line's stored bytes
  bool dictionaryUsed;
  bool keepFormat;
  std::string expected;
  bool raw;
};

// Takes the expected text from the dictionary itself, so the case checks that a code is replaced
// by its entry, whatever the wording. The cast matters where char is signed: '\xC8' is negative
// there, and becomes 200.
std::string entryText(char code) {
  return std::string(dictionaryEntry(static_cast<std::uint8_t>(code)).text());
}

class ExpandLine : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandLine, GivesPlainText) {
  const ExpandCase& c = GetParam();
  BookSpec book;
  book.dictionaryUsed = c.dictionaryUsed;
  book.lines = {c.stored};
  prepareReader(book);
  state.header = &bookHeader();
  state.textBlock = &bookText();
  state.lineCount = 1;
  // Starts as the opposite of the expected value, so a call that leaves the flag alone fails the
  // case.
  state.rawLine = !c.raw;
  // The old content must vanish: in the case Empty, text that was appended to or left alone would
  // show.
  ShortString out = makeString("previous content");
  expandLine(1, out, c.keepFormat);
  EXPECT_EQ(text(out), c.expected);
  EXPECT_EQ(state.rawLine, c.raw);
}

const std::string B200 = "\xC8";

// Literals are split after some escapes because a hex escape takes in every hex digit that
// follows: "\x06A" would be one escape, not byte 6 and an A. OtherBytesPlain gives its length of
// 4, since its first byte is zero and would end a C string.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandLine,
    ::testing::Values(ExpandCase{"Empty", "", true, true, "", false},
                      ExpandCase{"TabOnly", "\t", false, true, std::string(8, ' '), false},
                      ExpandCase{"TabsNotAligned", "\tA\t", false, true,
                                 std::string(8, ' ') + "A" + std::string(8, ' '), false},
                      ExpandCase{"RawLine", "\x01" + B200, true, true, B200, true},
                      ExpandCase{"DictionaryCode", B200, true, true, entryText('\xC8'), false},
                      ExpandCase{"NoDictionary", B200, false, true, B200, false},
                      ExpandCase{"LeadingOneWithoutDictionary", "\x01" + B200, false, true,
                                 "\x01" + B200, false},
                      ExpandCase{"FormatKept",
                                 "\x06"
                                 "A\x05",
                                 false, true,
                                 "\x06"
                                 "A\x05",
                                 false},
                      ExpandCase{"FormatDropped",
                                 "\x06"
                                 "A\x05",
                                 false, false, "A", false},
                      ExpandCase{"AllFormatCodesDropped",
                                 "\x03"
                                 "a\x04\x10"
                                 "b\x11\x06"
                                 "c\x05",
                                 false, false, "abc", false},
                      ExpandCase{"SectionMarkStays", "~Intro", true, false, "~Intro", false},
                      ExpandCase{"OtherBytesPlain", std::string("\x00\x02\x7f\xff", 4), false,
                                 false, std::string("\x00\x02\x7f\xff", 4), false},
                      ExpandCase{"ByteOneInsideLine",
                                 "A\x01"
                                 "B",
                                 true, true,
                                 "A\x01"
                                 "B",
                                 false}),
    [](const ::testing::TestParamInfo<ExpandCase>& p) { return p.param.name; });

TEST(ExpandLineLimits, LineBeyondCountIsEmptyAndLeavesRawLine) {
  BookSpec book = numberedBook(2);
  prepareReader(book);
  state.header = &bookHeader();
  state.textBlock = &bookText();
  state.lineCount = 2;
  // Set to true because an ordinary line sets the flag to false; only a call that leaves it alone
  // keeps it true.
  state.rawLine = true;
  ShortString out = makeString("x");
  expandLine(3, out, true);
  EXPECT_EQ(out.length, 0);
  EXPECT_TRUE(state.rawLine);
}

TEST(ExpandLineLimits, LineOutsideTheFormatStopsAt255) {
  // 40 tabs would be 320 characters: the text is cut at 255 and nothing overflows.
  prepareReader(numberedBook(1));
  state.header = &bookHeader();
  state.textBlock = &bookText();
  state.lineCount = 1;
  for (int i = 0; i < 40; ++i) bookText().bytes[i] = '\t';
  bookText().bytes[40] = 13;
  ShortString out;
  expandLine(1, out, true);
  EXPECT_EQ(out.length, 255);
}

TEST(ExpandLineLimits, LineRunningToTheBlockEndStopsThere) {
  prepareReader(numberedBook(1));
  state.header = &bookHeader();
  state.textBlock = &bookText();
  state.lineCount = 1;
  bookHeader().lineOffsets[0].set(TextBlockSize - 3);
  for (std::size_t i = TextBlockSize - 3; i < TextBlockSize; ++i) bookText().bytes[i] = 'z';
  ShortString out;
  expandLine(1, out, true);
  EXPECT_EQ(text(out), "zzz");
}

} // namespace
