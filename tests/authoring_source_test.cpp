// The book source reader: wrapping, markup, sections, the PC character set, the front
// matter, and every fault with its place. Expected lines are the documented result,
// written byte by byte (6/5 bold, 16/17 italic, 3/4 underline, 9 tab, 1 raw mark).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/book_source.h"
#include "book/text_block.h"

namespace {

// These four lines put line n of the body on source line n + 4, which is how the expected error
// places further down are worked out. A width of 20 is the smallest the reader accepts, so short
// texts are enough to make it wrap.
const std::string Front = "---\ntitle: T\nwidth: 20\n---\n"; // the body starts on line 5

// Holds the return value and both output arguments of one parseBookSource call, so that a test can
// look at the book and the errors after either outcome.
struct Parsed {
  bool ok = false;
  SourceBook book;
  std::vector<SourceError> errors;
};

// Hands back the result even when reading fails, since the error tests need the list. A test of
// good input has to check ok itself before it looks at the book.
Parsed parse(const std::string& source) {
  Parsed p;
  p.ok = parseBookSource(source, p.book, p.errors);
  return p;
}

// Joins the errors, one to a line, as the message of a failed assertion. The name "b.md" is just a
// label for the formatter; no file is opened. The assertion macros evaluate the streamed message
// on failure, so a passing test does not pay for it.
std::string allErrors(const Parsed& p) {
  std::string s;
  for (const SourceError& e : p.errors) s += formatSourceError("b.md", e) + "\n";
  return s;
}

// One row of the wrapping and markup table: body is put after Front, and lines is the whole text
// expected from it.
struct LinesCase {
  // Becomes the last part of the test's name, so it must be unique within the table and hold just
  // letters, digits and underscores.
  const char* name;
  std::string body;
  std::vector<std::string> lines;
};

// Carries no state of its own; it ties the LinesCase rows to the test body below.
class SourceLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(SourceLines, BecomeTheseBookLines) {
  const Parsed p = parse(Front + GetParam().body);
  // Stops the test here when reading failed, so that the reader's own errors are shown and not a
  // confusing difference between lines.
  ASSERT_TRUE(p.ok) << allErrors(p);
  // Compares the whole vector, so a missing line, an extra one or a blank one out of place fails
  // as well as a wrong text.
  EXPECT_EQ(p.book.text, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceLines,
    ::testing::Values(
        LinesCase{"WrapsAtWidth",
                  "one two three four five six seven\n",
                  {"one two three four", "five six seven"}},
        LinesCase{"JoinsSourceLines", "one two\nthree\n", {"one two three"}},
        LinesCase{
            "FillsExactlyToWidth", "abcde fghij klmno pqrst\n", {"abcde fghij klmno", "pqrst"}},
        LinesCase{"LongWordStandsAlone",
                  "a abcdefghijklmnopqrstuvw b\n",
                  {"a", "abcdefghijklmnopqrstuvw", "b"}},
        LinesCase{"BlankRunsBecomeOne", "a    b\n", {"a b"}},
        LinesCase{"HardBreakEndsLine", "a  \nb\\\nc\n", {"a", "b", "c"}},
        LinesCase{"BlankLinesKept", "p1\n\n\np2\n", {"p1", "", "", "p2"}},
        LinesCase{"Bold",
                  "a **b c** d\n",
                  {"a \x06"
                   "b c\x05 d"}},
        LinesCase{"Italic",
                  "*a*\n",
                  {"\x10"
                   "a\x11"}},
        LinesCase{"Underline", "x <u>y</u> z\n", {"x \x03y\x04 z"}},
        LinesCase{"EmphasisClosedAndReopenedAtWrap",
                  "**one two three four five**\n",
                  {"\x06one two three four\x05", "\x06"
                                                 "five\x05"}},
        LinesCase{"InnermostEmphasisStored",
                  "**a *b* c**\n",
                  {"\x06"
                   "a \x05\x10"
                   "b\x11\x06 c\x05"}},
        LinesCase{"TabKeptInParagraph", "a\tb\n", {"a\tb"}},
        LinesCase{"IndentedBlockKeptAsItStands",
                  "    |  a  |   long line beyond the width\n    +--+\n",
                  {"|  a  |   long line beyond the width", "+--+"}},
        LinesCase{"FencedBlockKeepsMarkup", "```\n**x**  \t y\n```\n", {"**x**  \t y"}},
        LinesCase{"BulletItemsHangUnderTheirText",
                  "- one two three four five six\n- b\n",
                  {"- one two three four", "  five six", "- b"}},
        LinesCase{"NumberedItems", "3. a\n4. b\n", {"3. a", "4. b"}},
        LinesCase{"TildeIsAboutSign",
                  "a~b\n",
                  {"a\xF7"
                   "b"}},
        LinesCase{"TildeInLinkAddressIsPercentCoded",
                  "see [a](http://x/~u) b\n",
                  {"see a", "(http://x/%7Eu) b"}},
        LinesCase{"EntityForTildeIsAboutSign", "a&#126;\n", {"a\xF7"}},
        LinesCase{"TildeInCodeBlockIsAboutSign", "x\n\n    a ~\n", {"x", "", "a \xF7"}},
        LinesCase{"UnknownHtmlLeftOut", "as in <this one> here\n", {"as in here"}},
        LinesCase{"ImageIsItsAltTextInBrackets", "see ![a map](y.png)\n", {"see [a map]"}},
        LinesCase{"CommentLeftOut", "a <!-- note --> b\n", {"a b"}},
        LinesCase{"LinkKeepsItsAddress", "[site](http://x.y)\n", {"site (http://x.y)"}},
        LinesCase{"SubheadingIsBoldLine", "## Sub\n", {"\x06Sub\x05"}},
        LinesCase{"PcCharacters", "Caf\xC3\xA9 \xC2\xBD \xE2\x96\x91\n", {"Caf\x82 \xAB \xB0"}},
        LinesCase{"BoxDrawing", "    \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n", {"\xDA\xC4\xBF"}}),
    [](const auto& p) { return std::string(p.param.name); });

// The source has blank lines before both headings, yet the book has none before a "~": the mark
// line takes their place. The blank line after "# One" is kept, and "# Two", which has none, gets
// none.
TEST(SourceSections, MarkLineThenBoldHeadingStartEachSection) {
  const Parsed p = parse(Front + "lead\n\n# One\n\ntext\n\n# Two\ntext2\n");
  ASSERT_TRUE(p.ok) << allErrors(p);
  const std::vector<std::string> lines = {"lead", "~", "\x06One\x05", "",
                                          "text", "~", "\x06Two\x05", "text2"};
  EXPECT_EQ(p.book.text, lines);
  // Must be an ASSERT: the lines below index into the vector, and reading past its end would be
  // undefined.
  ASSERT_EQ(p.book.spec.sections.size(), 2u);
  EXPECT_EQ(p.book.spec.sections[0].menuItem, "One");
  // firstLine counts from 1 and names the bold heading, not the mark before it: "lead" is 1, "~"
  // is 2, the heading is 3.
  EXPECT_EQ(p.book.spec.sections[0].firstLine, 3);
  EXPECT_EQ(p.book.spec.sections[1].menuItem, "Two");
  // By the same count "text" is 5, the second "~" is 6 and the heading is 7.
  EXPECT_EQ(p.book.spec.sections[1].firstLine, 7);
  // Book lines remember where they came from.
  EXPECT_EQ(p.book.sourceLines[0], 5);
  // The index counts from 0 while the stored source line counts from 1. Entry 7 is "text2", the
  // eighth book line, and it is also the eighth line of the body, so 4 + 8 = 12.
  EXPECT_EQ(p.book.sourceLines[7], 12);
}

// Emphasis nested 50,000 deep (100,000 asterisks on each side of an x) is walked
// without recursion: the innermost kind, bold, is stored.
TEST(SourceNesting, DeepEmphasisIsReadWithoutRunningOutOfStack) {
  // The parentheses matter: they choose the constructor that takes a count and a character, where
  // braces would make a string of two characters.
  const Parsed p = parse(Front + std::string(100000, '*') + "x" + std::string(100000, '*') + "\n");
  ASSERT_TRUE(p.ok) << allErrors(p);
  // One pair of codes is expected for all the levels, because the codes do not nest in a book
  // line.
  EXPECT_EQ(p.book.text, (std::vector<std::string>{"\x06x\x05"}));
}

// One heading, alone in the body, with the line and the menu item it should give.
struct HeadingCase {
  const char* name;
  std::string heading;  // the source line
  std::string line;     // the book's heading line, without its bold codes
  std::string menuItem; // "" for a bold line that starts no section
};

// The table's tests run under the prefix "Cases/", so the plain TEST with the same suite name
// further down does not clash with this fixture.
class SourceHeadings : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(SourceHeadings, TrailingAttributesGiveTheMenuNameAndAreLeftOut) {
  const HeadingCase& c = GetParam();
  const Parsed p = parse(Front + c.heading + "\n");
  ASSERT_TRUE(p.ok) << allErrors(p);
  // Guards the call of back() below, which is undefined on an empty vector.
  ASSERT_FALSE(p.book.text.empty());
  // Takes the last line because a section heading comes after its "~" line while a subheading
  // stands alone; the heading is last in both.
  EXPECT_EQ(p.book.text.back(), "\x06" + c.line + "\x05");
  // An empty menuItem asks for no section at all, not for a section with an empty name; an empty
  // menu name is an error of its own.
  if (c.menuItem.empty()) {
    EXPECT_TRUE(p.book.spec.sections.empty());
  } else {
    ASSERT_EQ(p.book.spec.sections.size(), 1u);
    EXPECT_EQ(p.book.spec.sections[0].menuItem, c.menuItem);
  }
}

// The heading of the first case has 41 characters, one more than a menu item holds, so it is
// accepted thanks to its menu name. It also shows that a heading is not wrapped: it stays one book
// line at width 20. A block in braces is taken off when it follows a blank and reads as
// attributes; "{1, 2}" does not read so, and "Sets{#a}" has no blank before it, so both stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceHeadings,
    ::testing::Values(
        HeadingCase{"MenuName",
                    "# The rights of a reader under this licence {menu=\"Legal rights\"}",
                    "The rights of a reader under this licence", "Legal rights"},
        HeadingCase{"MenuNameInSingleQuotes", "# Chapter One {menu='One'}", "Chapter One", "One"},
        // pandoc writes ids and classes after headings; they mean nothing in a book.
        HeadingCase{"IdAndClassLeftOut", "# Chapter One {#chapter-one .unnumbered}", "Chapter One",
                    "Chapter One"},
        HeadingCase{"IdAndMenuName", "# Chapter One {#c1 menu=\"I\"}", "Chapter One", "I"},
        HeadingCase{"BracesOfTheTextKept", "# The set {1, 2}", "The set {1, 2}", "The set {1, 2}"},
        HeadingCase{"BracesWithoutBlankKept", "# Sets{#a}", "Sets{#a}", "Sets{#a}"},
        HeadingCase{"SubheadingIdLeftOut", "## Part two {#part-two}", "Part two", ""}),
    [](const auto& p) { return std::string(p.param.name); });

// Text before a first heading belongs to no section, so a book with nothing else has an empty list
// and no section is made up for it.
TEST(SourceSections, BookWithoutHeadingsHasNoSections) {
  const Parsed p = parse(Front + "just text\n");
  ASSERT_TRUE(p.ok) << allErrors(p);
  EXPECT_TRUE(p.book.spec.sections.empty());
}

// Checks spec.lines, the form in which lines are stored, where the tests above look at the
// readable text.
TEST(SourceStorage, PcCodesAbove126MakeRawLinesOthersAreCompressed) {
  const Parsed p = parse(Front + "Caf\xC3\xA9\n\n\xE2\x98\xBA hi\n\nthe\n");
  ASSERT_TRUE(p.ok) << allErrors(p);
  // Three paragraphs and the two blank lines between them, so the texts stand at 0, 2 and 4.
  ASSERT_EQ(p.book.spec.lines.size(), 5u);
  // The é becomes code 82 hex, 130, which is above 126: the line gets the raw mark in front and
  // its characters are stored as they are.
  EXPECT_EQ(p.book.spec.lines[0], "\x01"
                                  "Caf\x82");
  // Code 1 first in a line would read as the raw mark: such a line is raw too.
  EXPECT_EQ(p.book.spec.lines[2], "\x01\x01 hi");
  EXPECT_TRUE(p.book.spec.dictionaryUsed);
  // "the" has three characters, so fewer than three stored bytes show that it was compressed and
  // carries no raw mark.
  EXPECT_LT(p.book.spec.lines[4].size(), 3u) << "plain text goes through the dictionary";
}

// The numbers 18, 3 and 80 are the highest the reader allows for their keys, so this also tests
// the upper ends of the ranges; the error cases try 19 and 81.
TEST(SourceFrontMatter, EveryKeyReachesTheHeader) {
  const Parsed p = parse(
      "---\ntitle: \"Caf\xC3\xA9 Book\"\ntitle-lines: [One, Two]\ninfo:\n  - Press Q: the end\n"
      "  - \"\"\ncolour-scheme: 18\nmenu-scheme: 3\nleft-margin: 80\noutput: print\nwidth: "
      "30\n---\nx\n");
  ASSERT_TRUE(p.ok) << allErrors(p);
  const BookSpec& s = p.book.spec;
  // Front matter goes through the same change to PC codes as the body, so é is one byte here.
  EXPECT_EQ(s.title, "Caf\x82 Book");
  EXPECT_EQ(s.titleLines, (std::vector<std::string>{"One", "Two"}));
  // Unquoted, "Press Q: the end" is a map of one pair to YAML, yet it has to come back as the text
  // the author typed; a map written in braces is refused as an info line. The empty second entry
  // must stay as a blank line and not be dropped.
  EXPECT_EQ(s.infoLines, (std::vector<std::string>{"Press Q: the end", ""}));
  EXPECT_EQ(s.colourScheme, 18);
  EXPECT_EQ(s.menuScheme, 3);
  EXPECT_EQ(s.leftMargin, 80);
  EXPECT_EQ(s.outputOptions, 1);
  // The width is kept beside the spec, not in it.
  EXPECT_EQ(p.book.width, 30u);
}

// Follows YAML's quoting: \" gives a quotation mark inside double quotes, '' gives one apostrophe
// inside single quotes, and a line break with its indent inside quotes folds to one blank.
TEST(SourceFrontMatter, QuotedTextsMayRunOverLinesAndHoldTheirQuotes) {
  const Parsed p =
      parse("---\ntitle: \"a \\\" b\"\ninfo:\n  - 'it''s'\n  - \"one\n    two\"\n---\n");
  ASSERT_TRUE(p.ok) << allErrors(p);
  EXPECT_EQ(p.book.spec.title, "a \" b");
  EXPECT_EQ(p.book.spec.infoLines, (std::vector<std::string>{"it's", "one two"}));
}

TEST(SourceFrontMatter, Defaults) {
  // The title is the one key that must be given, and an empty body is no error.
  const Parsed p = parse("---\ntitle: T\n---\n");
  ASSERT_TRUE(p.ok) << allErrors(p);
  EXPECT_EQ(p.book.spec.colourScheme, 0);
  EXPECT_EQ(p.book.spec.menuScheme, 1);
  EXPECT_EQ(p.book.spec.leftMargin, 0);
  EXPECT_EQ(p.book.spec.outputOptions, 3);
  EXPECT_EQ(p.book.width, 76u);
  EXPECT_TRUE(p.book.spec.lines.empty());
}

// One faulty source with the place and the words its first error must have. The source is
// complete, front matter included, because many cases have their fault in the front matter itself.
struct ErrorCase {
  const char* name;
  std::string source;
  // Counts from 1 over the whole file, front matter included. When a book is too big, it is the
  // line from which the text no longer fits.
  int line;
  // Counts characters from 1, not bytes: after two é, which take four bytes, the next character is
  // in column 3. An entity counts as it is written, so after "&amp; " the next one starts in
  // column 7. Column 0 stands for a fault of the book's size, which has no place within a line.
  int column;
  // Need only occur somewhere in the message, so a case can name the part that matters.
  std::string says;
};

class SourceErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SourceErrors, AreReportedWithTheirPlace) {
  const ErrorCase& c = GetParam();
  const Parsed p = parse(c.source);
  ASSERT_FALSE(p.ok);
  ASSERT_FALSE(p.errors.empty());
  // Only the first error is compared; a source may give more, and the failure message then lists
  // them all.
  const SourceError& e = p.errors.front();
  EXPECT_EQ(e.line, c.line) << allErrors(p);
  EXPECT_EQ(e.column, c.column) << allErrors(p);
  EXPECT_NE(e.message.find(c.says), std::string::npos) << allErrors(p);
}

// The footnotes are a section of their own, "Notes", after the last one; the menu
// names it.
TEST(SourceSections, FootnotesAreASectionCalledNotes) {
  // The reference becomes "[1]" in the text, and the note is moved under a heading that the source
  // does not have.
  const Parsed p = parse(Front + "# A\n\nText[^1].\n\n[^1]: The note.\n");
  ASSERT_TRUE(p.ok) << allErrors(p);
  EXPECT_EQ(p.book.text,
            (std::vector<std::string>{"~",
                                      "\x06"
                                      "A\x05",
                                      "", "Text[1].", "~", "\x06Notes\x05", "", "[1] The note."}));
  ASSERT_EQ(p.book.spec.sections.size(), 2u);
  EXPECT_EQ(p.book.spec.sections[1].menuItem, "Notes");
  EXPECT_EQ(p.book.spec.sections[1].firstLine, 6);
}

// A binary file is a screenful of errors, not one for every byte: the first hundred,
// then how many more.
TEST(SourceErrors, AreAtMostAHundredThenCounted) {
  std::string body;
  // Each round adds a paragraph with one control character and a blank line, so the faults are two
  // source lines apart.
  for (int k = 0; k < 150; ++k) body += "a\x01\n\n";
  const Parsed p = parse(Front + body);
  ASSERT_FALSE(p.ok);
  // A hundred errors and one closing entry that holds the count.
  ASSERT_EQ(p.errors.size(), 101u) << allErrors(p);
  EXPECT_EQ(p.errors[99].line, 5 + 99 * 2);
  // The closing entry is printed without a line or column, and its figure is 150 - 100 = 50.
  EXPECT_EQ(formatSourceError("b.md", p.errors[100]),
            "b.md: and 50 more errors (the first 100 are shown)");
}

// A NUL is one fault, at its place: the parser's U+FFFD for it is not a second one.
TEST(SourceErrors, ANulIsOneFaultAtItsPlace) {
  // The length has to be given: without it the string would end at the NUL and the fault would not
  // be in the source at all.
  const Parsed p = parse(Front + std::string("ab\0cd\n", 6));
  ASSERT_FALSE(p.ok);
  ASSERT_EQ(p.errors.size(), 1u) << allErrors(p);
  EXPECT_EQ(p.errors[0].line, 5);
  EXPECT_EQ(p.errors[0].column, 3);
  EXPECT_EQ(p.errors[0].message, "control character U+0000 in the text");
}

// Braces that are the heading's own text stay in it, "{menu}" too.
TEST(SourceHeadings, BracesOfTheHeadingsOwnStayInIt) {
  const Parsed p = parse(Front + "# The {menu} key\n\ntext\n");
  ASSERT_TRUE(p.ok) << allErrors(p);
  ASSERT_EQ(p.book.spec.sections.size(), 1u);
  // The braces stand in the middle of the heading, not at its end, so they are not read as
  // attributes although the word in them is a known one.
  EXPECT_EQ(p.book.spec.sections[0].menuItem, "The {menu} key");
}

std::string headings(int n) {
  std::string s;
  for (int k = 1; k <= n; ++k) s += "# S" + std::to_string(k) + "\n";
  return s;
}

std::string repeated(const std::string& line, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += line;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceErrors,
    ::testing::Values(
        // An HTML comment that never closes would take the rest of the book with it.
        ErrorCase{"UnclosedCommentWouldLeaveOutTheRest",
                  Front + "text\n\n  <!-- note\n\nmore\n\nand more\n", 7, 3,
                  "this HTML comment has no closing -->, so the rest of the book (5 lines) would "
                  "be left out with it: close it"},
        ErrorCase{"CharacterWithoutStandIn",
                  Front + "ab\xE4\xB8\xAD"
                          "c\n",
                  5, 3,
                  "\xE4\xB8\xAD (U+4E2D) has no code in code page 437 and no stand-in; the PC "
                  "character set has Latin letters"},
        ErrorCase{"ColumnCountsCharacters", Front + "\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80\n", 5, 3,
                  "\xF0\x9F\x98\x80 (U+1F600) has no code in code page 437"},
        // Decomposed letters are composed first: e and a combining acute accent are one
        // character, so the column after them is 2.
        ErrorCase{"ColumnCountsComposedCharacters", Front + "e\xCC\x81\xE4\xB8\xAD\n", 5, 2,
                  "U+4E2D"},
        ErrorCase{"FormatCodeCharacter", Front + "I \xE2\x99\xA5 it\n", 5, 3,
                  "\xE2\x99\xA5 (U+2665) cannot stand in a book: the book uses its code, 3, to "
                  "mark the start of underlined text; write \"hearts\" or \"<3\" instead"},
        ErrorCase{"ControlCharacter",
                  Front + "a\x07"
                          "b\n",
                  5, 2, "control character"},
        ErrorCase{"NotUtf8", Front + "a\xFF\n", 5, 2, "not UTF-8"},
        ErrorCase{"EntityWithoutPcCode", Front + "a &#20013; b\n", 5, 3,
                  "&#20013;, that is \xE4\xB8\xAD (U+4E2D), has no code in code page 437"},
        // What the author wrote, where they wrote it, after an entity and an escape that
        // each give one character.
        ErrorCase{"EntityForNoCharacterAfterAnEntity", Front + "&amp; &#0; x\n", 5, 7,
                  "&#0; names no character"},
        ErrorCase{"EntityForNoCharacter", Front + "&amp; \\* &#0; x\n", 5, 10,
                  "&#0; names no character a text can hold"},
        ErrorCase{"NamedEntityAfterEntities", Front + "&eacute;&amp;&hearts;\n", 5, 14,
                  "&hearts;: \xE2\x99\xA5 (U+2665) cannot stand in a book"},
        ErrorCase{"HeadingTooLong", Front + "text\n# " + std::string(41, 'h') + "\n", 6, 1,
                  "has 41 characters; a menu item holds at most 40: give the section a shorter "
                  "menu name by ending the heading with {menu=\"Short name\"}"},
        ErrorCase{"MenuNameTooLong", Front + "# Short {menu=\"" + std::string(41, 'm') + "\"}\n", 5,
                  1, "the menu name \"" + std::string(40, 'm') + "...\" has 41 characters"},
        ErrorCase{"MenuNameEmpty", Front + "# Short {menu=\"\"}\n", 5, 1, "is empty"},
        ErrorCase{"MenuNameNotClosed", Front + "# Short {menu=\"Unclosed}\n", 5, 1,
                  "the block {menu=\"Unclosed} does not read as a menu name: write it as "
                  "{menu=\"Short name\"}"},
        ErrorCase{"UnknownHeadingAttribute", Front + "# Short {manu=\"S\"}\n", 5, 1,
                  "unknown heading attribute \"manu\""},
        ErrorCase{"MenuNameOnSubheading", Front + "## Sub {menu=\"S\"}\n", 5, 1,
                  "only a section heading (#)"},
        // The figures, and the last section that fits, at the first that does not.
        ErrorCase{"TooManySections", Front + headings(57), 61, 0,
                  "114 lines in 57 sections, and one holds 64512 bytes and 16800 lines in 56 "
                  "sections; the sections up to \"S56\" fit, and from here on the text does not; "
                  "build it with --volumes to make several books"},
        ErrorCase{"HeadingInList", Front + "- # x\n", 5, 3, "top level"},
        ErrorCase{"LineTooWide", Front + "    " + std::string(256, 'w') + "\n", 5, 5,
                  "1 more than the 255"},
        ErrorCase{"TabsCountEight", Front + "    " + std::string(31, '\t') + "12345678\n", 5, 5,
                  "256 characters"},
        ErrorCase{"TooManyLines", Front + repeated("    a\n", 16801), 16805, 0,
                  "16801 lines, and one holds 64512 bytes and 16800 lines; from here on, book line "
                  "16801, it no longer fits"},
        // Raw lines of 200 characters: 202 bytes each with the raw mark and line end.
        ErrorCase{"TextBlockFull", Front + repeated("    " + repeated("\xC3\xA9", 200) + "\n", 320),
                  324, 0, "it needs 64640 bytes of text and 320 lines, and one holds 64512"},
        ErrorCase{"TextBlockFullAfterASection",
                  Front + "lead\n# One\n" +
                      repeated("    " + repeated("\xC3\xA9", 200) + "\n", 100) + "# Two\n" +
                      repeated("    " + repeated("\xC3\xA9", 200) + "\n", 300),
                  107, 0, "the sections up to \"One\" fit, and from here on the text does not"},
        ErrorCase{"TextBlockFullInTheLeadIn",
                  Front + "lead\n# One\n" +
                      repeated("    " + repeated("\xC3\xA9", 200) + "\n", 320),
                  6, 0, "only the text before the first section fits"},
        ErrorCase{"UnclosedUnderline", Front + "a <u>b\n", 5, 3, "</u>"},
        ErrorCase{"NoFrontMatter", "# Hi\n", 1, 1, "front-matter"},
        ErrorCase{"FrontMatterNotClosed", "---\ntitle: T\n", 1, 1, "closing"},
        ErrorCase{"NoTitle", "---\nwidth: 30\n---\n", 1, 1, "no title"},
        ErrorCase{"TitleLineTooLong",
                  "---\ntitle: T\ntitle-lines:\n  - " + std::string(41, 'l') + "\n---\n", 4, 5,
                  "at most 40"},
        ErrorCase{"TooManyTitleLines", "---\ntitle: T\ntitle-lines: [a, b, c, d]\n---\n", 3, 14,
                  "1 more than the 3"},
        ErrorCase{"InfoLineTooLong", "---\ntitle: T\ninfo: [" + std::string(59, 'i') + "]\n---\n",
                  3, 8, "at most 58"},
        ErrorCase{"TooManyInfoLines", "---\ntitle: T\ninfo: [a,a,a,a,a,a,a,a,a,a,a]\n---\n", 3, 7,
                  "1 more than the 10"},
        ErrorCase{"ColourScheme", "---\ntitle: T\ncolour-scheme: 19\n---\n", 3, 16, "0 to 18"},
        ErrorCase{"MenuScheme", "---\ntitle: T\nmenu-scheme: 0\n---\n", 3, 14, "1 to 3"},
        ErrorCase{"LeftMargin", "---\ntitle: T\nleft-margin: 81\n---\n", 3, 14, "0 to 80"},
        ErrorCase{"Width", "---\ntitle: T\nwidth: wide\n---\n", 3, 8, "20 to 255"},
        ErrorCase{"Output", "---\ntitle: T\noutput: printer\n---\n", 3, 9,
                  "print, file, both or none"},
        // 65 quotation levels indent by 260 blanks: refused at once, however deep.
        ErrorCase{"QuotationsTooDeep", Front + std::string(65, '>') + " x\n", 5, 1,
                  "nested too deeply"},
        ErrorCase{"UnknownKeyNearAKnownOne", "---\ntitle: T\ncolor-scheme: 1\n---\n", 3, 1,
                  "unknown key \"color-scheme\"; did you mean \"colour-scheme\"? (known: title,"},
        ErrorCase{"UnknownKeyNearNone", "---\ntitle: T\nsummary: A\n---\n", 3, 1,
                  "unknown key \"summary\" (known: title,"},
        ErrorCase{"UnknownKeySlipped", "---\ntitle: T\nwidht: 30\n---\n", 3, 1,
                  "did you mean \"width\"?"},
        // A quotation mark that is never closed, an empty title and a map are not titles.
        ErrorCase{"UnclosedQuote", "---\ntitle: \"unclosed\nwidth: 30\n---\n", 2, 8,
                  "title: the quotation mark that opens here is not closed"},
        ErrorCase{"UnclosedSingleQuote", "---\ntitle: 'it''s\n---\n", 2, 8,
                  "the quotation mark that opens here is not closed"},
        ErrorCase{"EmptyTitle", "---\ntitle:\nwidth: 30\n---\n", 2, 1, "the title is empty"},
        ErrorCase{"EmptyQuotedTitle", "---\ntitle: \"\"\n---\n", 2, 8, "the title is empty"},
        ErrorCase{"BlankTitle", "---\ntitle: \"   \"\n---\n", 2, 8, "the title is empty"},
        ErrorCase{"MapAsTitle", "---\ntitle: {a: b}\n---\n", 2, 8, "title must be a text"},
        ErrorCase{"MapAsInfoLine", "---\ntitle: T\ninfo: [{a: b}]\n---\n", 3, 8,
                  "info line 1 must be a text"},
        // Two lists of two title lines would otherwise make four, more than fit.
        ErrorCase{"KeyTwice", "---\ntitle: T\ntitle-lines: [a, b]\ntitle-lines: [c, d]\n---\n", 4,
                  1, "title-lines is set twice"},
        ErrorCase{"TitleWithoutPcCode", "---\ntitle: \"a\xE4\xB8\xAD\"\n---\n", 2, 10,
                  "title: \xE4\xB8\xAD (U+4E2D) has no code"},
        ErrorCase{"BadYaml", "---\ntitle: [a\n---\n", 3, 1, "front matter"}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
