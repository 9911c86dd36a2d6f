// The two status lines: title and section name on row 1, the position field and the
// key help on the bottom row, and the small text helpers they use.
#include <gtest/gtest.h>

#include "reader/reader_state.h"
#include "reader/status_lines.h"
#include "tests/support/case_name.h"
#include "tests/support/reader_harness.h"

namespace {

// The bottom row around a position field, with the given 19-character option text.
std::string bottomRow(const std::string& field, const std::string& options) {
  return " L:" + field + " \x18/\x19, PgUp/Dn,Hm,End, <F>ind, <R>epeat, " + options + " <Q>uit ";
}

// A book whose sections have names of one length, so that the menu preparation at
// start-up (padding to the longest) leaves them as they are.
BookSpec sectionedBook(const std::string& title, const std::vector<std::string>& names) {
  BookSpec b = numberedBook(60);
  b.title = title;
  const std::uint16_t starts[] = {5, 10, 20, 30};
  for (std::size_t i = 0; i < names.size(); ++i) b.sections.push_back({names[i], starts[i]});
  return b;
}

TEST(StatusLines, TopRowWithoutMenuAndBothRowsInStatusColour) {
  BookSpec book = numberedBook(295);
  book.title = "Field Guide";
  book.colourScheme = 4; // status line yellow on blue
  startOnly(book);
  EXPECT_EQ(screenText(1), "Field Guide" + std::string(53, ' ') + "         <I>nfo ");
  EXPECT_EQ(screenText(25), bottomRow("   23   8%", "<P>rint, <T>o file,"));
  EXPECT_EQ(screenAttrs(1), std::string(80, '\x1E'));
  EXPECT_EQ(screenAttrs(25), std::string(80, '\x1E'));
}

struct OptionCase {
  std::uint8_t outputOptions;
  std::string text;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
  *os << "output options " << int(c.outputOptions);
}

class OutputOptionText : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OutputOptionText, FillsNineteenColumns) {
  BookSpec book = numberedBook(8);
  book.outputOptions = GetParam().outputOptions;
  startOnly(book);
  EXPECT_EQ(screenText(25), bottomRow("    8 100%", GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputOptionText,
                         ::testing::Values(OptionCase{0, std::string(19, ' ')},
                                           OptionCase{1, "<P>rint,           "},
                                           OptionCase{2, "<T>o file,         "},
                                           OptionCase{3, "<P>rint, <T>o file,"},
                                           OptionCase{4, std::string(19, ' ')}),
                         CaseName());

struct PositionCase {
  unsigned lines;
  int rows;
  std::uint16_t linesAbove;
  std::string field; // columns 4 to 13
};

void PrintTo(const PositionCase& c, std::ostream* os) {
  *os << c.lines << " lines " << c.rows << " rows " << c.linesAbove << " above";
}

class PositionField : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionField, ShowsLastLineOnScreenAndPercentage) {
  const PositionCase& c = GetParam();
  RunOptions o;
  o.machine.rows = c.rows;
  BookSpec book;
  book.title = "Position";
  book.lines.assign(c.lines, "x");
  startOnly(book, "", o);
  state.linesAbove = c.linesAbove;
  state.topLine = static_cast<std::uint16_t>(c.linesAbove + 1);
  drawPosition();
  EXPECT_EQ(screenTextAt(1, c.rows, 14), " L:" + c.field + " ");
  EXPECT_EQ(screenAttrs(c.rows), std::string(80, '\x70'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionField,
    ::testing::Values(PositionCase{295, 25, 0, "   23   8%"},   // 7.8 rounds up
                      PositionCase{295, 25, 272, "  295 100%"}, // the last page
                      PositionCase{200, 25, 2, "   25  13%"},   // 12.5: half away from zero
                      PositionCase{64, 50, 0, "   48  75%"},    // a 50-row screen
                      PositionCase{8, 25, 0, "    8 100%"},     // shorter than the page
                      PositionCase{0, 25, 0, "    0   0%"},     // an empty book
                      PositionCase{16800, 25, 16000, "16023  95%"}),
    CaseName());

TEST(StatusLines, MenuHelpFromOneItemAndSectionNameCentred) {
  // One item: the Menu help shows and the name, 12 characters with its prefix, is
  // centred between columns 23 and 64, starting at column 38.
  startOnly(sectionedBook("Guide", {"Chapter  A"}));
  drawStatusLines();
  EXPECT_EQ(screenText(1), "Guide" + std::string(32, ' ') + "\x15-Chapter  A" +
                               std::string(15, ' ') + " <I>nfo, <M>enu ");
}

TEST(StatusLines, SectionNameFollowsTopLine) {
  startOnly(sectionedBook("Guide", {"First part", "Other part", "Third part"}), "Esc");
  const struct {
    std::uint16_t topLine;
    std::string name;
  } cases[] = {{1, "First part"},  {4, "First part"},  {9, "First part"}, {10, "Other part"},
               {19, "Other part"}, {20, "Third part"}, {55, "Third part"}};
  for (const auto& c : cases) {
    state.topLine = c.topLine;
    state.linesAbove = static_cast<std::uint16_t>(c.topLine - 1);
    drawPosition();
    EXPECT_EQ(screenTextAt(38, 1, 12), "\x15-" + c.name) << "top line " << c.topLine;
  }
}

TEST(StatusLines, LongSectionNameCoversTitleFromColumn23) {
  const std::string title = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"; // 30 characters
  const std::string a(40, 'a'), b(40, 'b');
  startOnly(sectionedBook(title, {a, b}), "Esc");
  drawStatusLines();
  EXPECT_EQ(screenText(1), title.substr(0, 22) + "\x15-" + a + " <I>nfo, <M>enu ");
  state.topLine = 10;
  state.linesAbove = 9;
  drawPosition();
  EXPECT_EQ(screenText(1), title.substr(0, 22) + "\x15-" + b + " <I>nfo, <M>enu ");
}

TEST(StatusLines, ClearBottomRowUsesNormalAttr) {
  BookSpec book = numberedBook(3);
  book.colourScheme = 10; // normal text white on blue
  startOnly(book);
  clearBottomRow();
  EXPECT_EQ(screenText(25), std::string(80, ' '));
  EXPECT_EQ(screenAttrs(25), std::string(80, '\x1F'));
}

TEST(WriteCentered, StartsAtLeftWhenTooWideAndOtherwiseCentres) {
  startOnly(numberedBook(30));
  writeCentered(23, 64, 10, 0x4E, makeString("abcdefghijkl"));
  EXPECT_EQ(screenTextAt(37, 10, 14), " abcdefghijkl ");
  EXPECT_EQ(screenAttr(38, 10), 0x4E);
  writeCentered(10, 12, 11, 0x07, makeString("wider"));
  EXPECT_EQ(screenTextAt(9, 11, 7), " wider ") << "not cut at the right edge";
  writeCentered(1, 80, 12, 0x07, makeString(std::string(79, 'x')));
  EXPECT_EQ(screenTextAt(1, 12, 2), "xx") << "79 in 80: the odd column is dropped on the left";
  EXPECT_EQ(screenChar(80, 12), ' ');
}

TEST(IntToText, PadsWithBlanksAndNeverCuts) {
  const struct {
    std::uint16_t value;
    std::int16_t width;
    std::string text;
  } cases[] = {{0, 5, "    0"},     {23, 5, "   23"}, {65535, 5, "65535"},
               {12345, 3, "12345"}, {7, 0, "7"},      {7, -2, "7"}};
  for (const auto& c : cases) EXPECT_EQ(text(intToText(c.value, c.width)), c.text);
}

} // namespace
