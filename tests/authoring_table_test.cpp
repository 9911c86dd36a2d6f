// Markdown that authors write beyond the basics: pipe tables drawn with box-drawing
// characters (each alignment, emphasis in cells, a table wider than the page, one wider
// than a book line), block quotations with blank lines, addresses as links,
// strikethrough, and the warnings for what a book shows otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/book_source.h"

namespace {

const std::string Front = "---\ntitle: T\nwidth: 20\n---\n"; // the body starts on line 5

// Code page 437 box drawing.
const std::string H = "\xC4", V = "\xB3";
std::string rule(const char* left, const char* cross, const char* right,
                 const std::vector<int>& widths) {
  std::string s = left;
  for (std::size_t k = 0; k < widths.size(); ++k)
    s += [&] {
      std::string r;
      for (int i = 0; i < widths[k] + 2; ++i) r += H;
      return r;
    }() + (k + 1 < widths.size() ? cross : right);
  return s;
}
std::string top(const std::vector<int>& w) {
  return rule("\xDA", "\xC2", "\xBF", w);
}
std::string middle(const std::vector<int>& w) {
  return rule("\xC3", "\xC5", "\xB4", w);
}
std::string bottom(const std::vector<int>& w) {
  return rule("\xC0", "\xC1", "\xD9", w);
}

struct Built {
  bool ok = false;
  SourceBook book;
  std::vector<SourceError> errors;
  std::string messages;
};

Built build(const std::string& source) {
  Built b;
  b.ok = parseBookSource(source, b.book, b.errors);
  for (const SourceError& e : b.errors) b.messages += formatSourceError("b.md", e) + "\n";
  for (const SourceError& e : b.book.warnings) b.messages += formatSourceError("b.md", e) + "\n";
  return b;
}

TEST(PipeTables, ColumnsAreAlignedAsTheAlignmentRowSays) {
  const Built b =
      build(Front + "| a | bb | c |\n|:--|:--:|--:|\n| xxx | y | z |\n| | *i* | **b** |\n");
  ASSERT_TRUE(b.ok) << b.messages;
  const std::vector<int> w = {3, 2, 1};
  EXPECT_EQ(b.book.text, (std::vector<std::string>{
                             top(w),
                             V + " a   " + V + " bb " + V + " c " + V,
                             middle(w),
                             V + " xxx " + V + " y  " + V + " z " + V,
                             V + "     " + V + " \x10i\x11  " + V +
                                 " \x06"
                                 "b\x05 " +
                                 V,
                             bottom(w),
                         }));
  EXPECT_TRUE(b.book.warnings.empty()) << b.messages;
}

TEST(PipeTables, WiderThanThePageTheTableStaysWide) {
  // 34 columns on a page of 20: the reader scrolls sideways.
  const std::string cell(30, 'a');
  const Built b = build(Front + "| " + cell + " |\n|---|\n");
  ASSERT_TRUE(b.ok) << b.messages;
  EXPECT_EQ(b.book.text,
            (std::vector<std::string>{top({30}), V + " " + cell + " " + V, bottom({30})}));
}

TEST(PipeTables, WiderThanABookLineTheCellsWrap) {
  // Two cells of 200 letters make 407 columns; narrowed to 124 each, the table is 255
  // wide and each cell takes two lines.
  const std::string cell(200, 'a');
  const Built b = build(Front + "| " + cell + " | " + cell + " |\n|---|---|\n| x | y |\n");
  ASSERT_TRUE(b.ok) << b.messages;
  const std::vector<int> w = {124, 124};
  const std::string a124(124, 'a'), a76(76, 'a'), pad48(48, ' '), pad123(123, ' ');
  EXPECT_EQ(b.book.text, (std::vector<std::string>{
                             top(w),
                             V + " " + a124 + " " + V + " " + a124 + " " + V,
                             V + " " + a76 + pad48 + " " + V + " " + a76 + pad48 + " " + V,
                             middle(w),
                             V + " x" + pad123 + " " + V + " y" + pad123 + " " + V,
                             bottom(w),
                         }));
  for (const std::string& l : b.book.text) EXPECT_EQ(l.size(), 255u);
}

TEST(PipeTables, CellsBeyondTheHeaderRowAreRefusedNotDropped) {
  const Built b = build(Front + "| a | b |\n|---|---|\n| 1 | 2 | 3 |\n| 4 \\| 5 | 6 |\n");
  ASSERT_FALSE(b.ok);
  EXPECT_EQ(b.messages, "b.md:7:1: this table row has 3 cells, 1 more than the 2 columns of the "
                        "header row; add them to the header row, or join the cells\n");
}

TEST(PipeTables, MoreColumnsThanALineCanHoldAreRefused) {
  std::string header, rule;
  for (int k = 0; k < 64; ++k) {
    header += "| x ";
    rule += "|---";
  }
  const Built b = build(Front + header + "|\n" + rule + "|\n");
  ASSERT_FALSE(b.ok);
  EXPECT_EQ(b.messages, "b.md:5:1: this table has 64 columns; at most 63 fit in a book line, even "
                        "with one character in each\n");
}

struct MarkdownCase {
  const char* name;
  std::string body;
  std::vector<std::string> lines;
  std::string warnings;
};

class MarkdownBecomes : public ::testing::TestWithParam<MarkdownCase> {};

TEST_P(MarkdownBecomes, TheseLinesWithTheseWarnings) {
  const Built b = build(Front + GetParam().body);
  ASSERT_TRUE(b.ok) << b.messages;
  EXPECT_EQ(b.book.text, GetParam().lines);
  EXPECT_EQ(b.messages, GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownBecomes,
    ::testing::Values(
        MarkdownCase{"QuotationKeepsItsBlankLines", "> a\n>\n> b\n", {"    a", "", "    b"}, ""},
        MarkdownCase{"ListInQuotationKeepsItsBlankLines",
                     "> - a\n>\n> - b\n",
                     {"    - a", "", "    - b"},
                     ""},
        // A comment is left out, but not the text after it in the same HTML block.
        MarkdownCase{"TextAfterACommentKept",
                     "<!-- note -->text\n\n<!--\nx\n--> after\n",
                     {"text", "", " after"},
                     ""},
        // Footnotes: numbered where the text refers to them, the notes after the text
        // in a section "Notes" of their own; the definition lines between paragraphs
        // take no room. One never referred to is a warning, as the parser leaves it out.
        MarkdownCase{"FootnotesAfterTheText",
                     "Text[^1] and[^n] *x*.\n\n[^1]: First note.\n\nMiddle.\n\n[^n]: Second\n    "
                     "more.\n\n[^u]: Never.\n",
                     {"Text[1] and[2] \x10x\x11.", "", "Middle.", "~", "\x06Notes\x05", "",
                      "[1] First note.", "", "[2] Second more."},
                     "b.md:14:1: warning: the footnote [^u] is never referred to in the text, so "
                     "the book leaves it out\n"},
        MarkdownCase{"AddressesShownOnce",
                     "www.ex.com <http://a.b> x@y.z\n",
                     {"www.ex.com", "http://a.b x@y.z"},
                     ""},
        MarkdownCase{"StruckTextShownPlainWithAWarning",
                     "~~old~~ new ~~gone~~\n",
                     {"old new gone"},
                     "b.md:5:1: warning: 2 \xC3\x97 struck-out text (~~...~~) shown as plain "
                     "text: the reader has no strikethrough\n"},
        MarkdownCase{"LinkTitleLeftOutWithAWarning",
                     "[t](http://u \"about\")\n",
                     {"t (http://u)"},
                     "b.md:5:1: warning: the link's title \"about\" is left out: a book shows a "
                     "link's text and its address\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PageWidth, MarginAndWidthBeyondTheScreenAreAWarning) {
  const Built b = build("---\ntitle: T\nleft-margin: 10\nwidth: 75\n---\nx\n");
  ASSERT_TRUE(b.ok) << b.messages;
  EXPECT_EQ(b.messages, "b.md:4:1: warning: left-margin 10 and width 75 make lines of up to 85 "
                        "columns, wider than the 80 of the screen: the reader scrolls sideways\n");
  EXPECT_TRUE(build("---\ntitle: T\nleft-margin: 4\n---\nx\n").book.warnings.empty());
}

TEST(PageWidth, OneTildeIsTextAndAStandIn) {
  const Built b = build(Front + "a ~x~ b\n");
  ASSERT_TRUE(b.ok) << b.messages;
  EXPECT_NE(b.messages.find("b.md:5:3: warning: 2 \xC3\x97 tilde (~) written as \xE2\x89\x88"),
            std::string::npos)
      << b.messages;
}

} // namespace
