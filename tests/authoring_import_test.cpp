// Documents nobody here wrote, as converters (pandoc) and READMEs give them: each
// fault in a small fixture, with the book's words counted against the source's
// (stand-ins aside), and the messages the author reads.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "authoring/book_source.h"
#include "authoring/cp437_map.h"
#include "book/text_block.h"

namespace {

const std::string Front = "---\ntitle: T\n---\n"; // the body starts on line 4

struct Parsed {
  bool ok = false;
  SourceBook book;
  std::vector<SourceError> errors;
  std::string messages; // errors and warnings, one a line
};

Parsed parse(const std::string& source, bool strict = false) {
  Parsed p;
  SourceOptions options;
  options.strict = strict;
  p.ok = parseBookSource(source, p.book, p.errors, options);
  for (const SourceError& e : p.errors) p.messages += formatSourceError("b.md", e) + "\n";
  for (const SourceError& w : p.book.warnings) p.messages += formatSourceError("b.md", w) + "\n";
  return p;
}

// The book's lines as UTF-8, format codes left out, the section mark lines too.
std::vector<std::string> bookText(const Parsed& p) {
  std::vector<std::string> lines;
  for (const std::string& l : p.book.text) {
    if (l == "~") continue;
    std::string plain;
    // Format codes left out; the shades and box drawing of tables are no words.
    for (const char c : l) {
      const auto b = static_cast<std::uint8_t>(c);
      if (!isFormatCode(b)) plain += b >= 0xB0 && b <= 0xDF ? ' ' : c;
    }
    lines.push_back(pcToUtf8(plain));
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// Words: runs of letters and digits (any script), as a reader counts them.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> w;
  std::string cur;
  for (std::size_t k = 0; k <= text.size(); ++k) {
    const unsigned char c = k < text.size() ? static_cast<unsigned char>(text[k]) : ' ';
    if (std::isalnum(c) || c >= 0x80) {
      cur += static_cast<char>(c);
    } else if (!cur.empty()) {
      w.push_back(cur);
      cur.clear();
    }
  }
  return w;
}

TEST(ImportMessages, BookTextInAMessageIsUtf8NotPcCodes) {
  // Three no-break spaces (pandoc's section numbers) and an é in a heading too long
  // for the menu.
  const Parsed p = parse(Front + "# 1\xC2\xA0\xC2\xA0\xC2\xA0Introduction to the caf\xC3\xA9 and "
                                 "its long history\n");
  ASSERT_FALSE(p.ok);
  EXPECT_NE(
      p.messages.find("the heading \"1\xC2\xA0\xC2\xA0\xC2\xA0Introduction to the caf\xC3\xA9"),
      std::string::npos)
      << p.messages;
  for (const char c : p.messages)
    EXPECT_NE(static_cast<unsigned char>(c), 0xFF) << "a raw PC no-break space in " << p.messages;
}

// A README as GitHub shows it: badges, a logo, HTML blocks and tags in the text.
const std::string Readme =
    Front + "# Project\n"
            "\n"
            "[![Build status](https://ci.example.org/b.svg)](https://ci.example.org) "
            "![](logo.png)\n"
            "\n"
            "<div id=\"intro\" align=\"center\">\n"
            "<p>Fast text for old screens.</p>\n"
            "</div>\n"
            "\n"
            "Read <a href=\"guide.html\">the guide</a> first.<br>Then build.\n";

TEST(ImportReadme, ImagesAreTheirAltTextAndHtmlIsLeftOutWithOneWarningEach) {
  const Parsed p = parse(Readme);
  ASSERT_TRUE(p.ok) << p.messages;
  EXPECT_EQ(bookText(p),
            (std::vector<std::string>{"Project", "", "[Build status] (https://ci.example.org)", "",
                                      "Fast text for old screens.", "", "Read the guide first.",
                                      "Then build."}));
  // The words a browser shows, and the link's address the book adds.
  EXPECT_EQ(words(joined(bookText(p))),
            words("Project Build status https://ci.example.org Fast text for old screens. Read "
                  "the guide first. Then build."));
  EXPECT_EQ(p.messages,
            "b.md:6:2: warning: 2 \xC3\x97 image shown as its alt text in brackets: a book shows "
            "no pictures\n"
            "b.md:8:1: warning: 6 \xC3\x97 HTML tag left out: a book shows the text around it, not "
            "the HTML\n");
}

TEST(ImportReadme, UnderStrictEachKindIsOneError) {
  const Parsed p = parse(Readme, true);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.errors.size(), 2u) << p.messages;
}

// pandoc's Markdown from a web page (commonmark_x): fenced divs around sections and
// code, bracketed spans, attribute blocks after headings, spans, code and links, a
// table-of-contents link to a place in the document, and a definition list.
const std::string PandocPage = Front + "::: {#introduction .section}\n"
                                       "# Introduction[]{#chapter-1}\n"
                                       "\n"
                                       "Some [important]{.mark} words, and `x = 1`{.python} code.\n"
                                       "\n"
                                       "::: {.highlight}\n"
                                       "    int main() { return 0; }\n"
                                       ":::\n"
                                       "\n"
                                       "See [the start](#introduction){.toc-backref} again.\n"
                                       ":::\n"
                                       "\n"
                                       "Term\n"
                                       ":   The meaning of the term,\n"
                                       "    on two lines.\n"
                                       "\n"
                                       "    A second paragraph.\n";

TEST(ImportPandoc, DivsSpansAndAttributesAreUnwrappedAndADefinitionIsSetIn) {
  const Parsed p = parse(PandocPage);
  ASSERT_TRUE(p.ok) << p.messages;
  EXPECT_EQ(bookText(p),
            (std::vector<std::string>{"Introduction", "", "Some important words, and x = 1 code.",
                                      "", "int main() { return 0; }", "", "See the start again.",
                                      "", "Term", "    The meaning of the term, on two lines.", "",
                                      "    A second paragraph."}));
  EXPECT_EQ(words(joined(bookText(p))),
            words("Introduction Some important words, and x = 1 code. int main() { return 0; } "
                  "See the start again. Term The meaning of the term, on two lines. A second "
                  "paragraph."));
  EXPECT_EQ(p.book.spec.sections.size(), 1u);
  EXPECT_EQ(p.book.spec.sections[0].menuItem, "Introduction");
  EXPECT_EQ(p.messages,
            "b.md:4:1: warning: 4 \xC3\x97 fenced div line (:::) left out: what it wraps reads as "
            "without it\n"
            "b.md:5:17: warning: 4 \xC3\x97 attribute block ({#id .class}) left out\n"
            "b.md:13:5: warning: 1 \xC3\x97 link to a place in the document (#...) shown as its "
            "text alone\n"
            "b.md:17:1: warning: 1 \xC3\x97 definition (\":   text\" under its term) set in under "
            "its term\n");
}

TEST(ImportCharacters, GreekAndCyrillicAreWrittenAndInvisibleMarksLeftOut) {
  // "Привет, мир: a μm, β-test, ∑ and λόγος.↩︎" (the arrow's U+FE0E after
  // it).
  const Parsed p =
      parse(Front + "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "
                    "\xD0\xBC\xD0\xB8\xD1\x80: a \xCE\xBCm, \xCE\xB2-test, \xE2\x88\x91 "
                    "and \xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82.\xEF\xB8\x8E\n");
  ASSERT_TRUE(p.ok) << p.messages;
  EXPECT_EQ(p.book.text,
            (std::vector<std::string>{"Privet, mir: a \xE6m, \xE1-test, \xE4 and logo\xE5."}));
  EXPECT_EQ(words(joined(bookText(p))).size(), 9u) << joined(bookText(p));
  EXPECT_EQ(p.messages,
            "b.md:4:1: warning: 9 \xC3\x97 Cyrillic letter written in Latin letters (\xD0\x96 as "
            "Zh, \xD0\xAF as Ya)\n"
            "b.md:4:16: warning: 1 \xC3\x97 \xCE\xBC (U+03BC) written as \xC2\xB5\n"
            "b.md:4:20: warning: 1 \xC3\x97 \xCE\xB2 (U+03B2) written as \xC3\x9F\n"
            "b.md:4:28: warning: 1 \xC3\x97 \xE2\x88\x91 (U+2211) written as \xCE\xA3\n"
            "b.md:4:34: warning: 4 \xC3\x97 Greek letter the PC lacks written in Latin letters "
            "(\xCE\xBB as l, \xCE\xB8 as th)\n"
            "b.md:4:38: warning: 1 \xC3\x97 \xCF\x82 (U+03C2) written as \xCF\x83\n"
            "b.md:4:40: warning: 1 \xC3\x97 (U+FE0E) left out\n");
}

TEST(ImportCharacters, APageOfChineseIsOneError) {
  // 中文中文中文。 and a snowman twice: two kinds, each once with its count.
  const Parsed p = parse(Front + "\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD"
                                 "\xE6\x96\x87\xE3\x80\x82 \xE2\x98\x83 \xE2\x98\x83\n");
  ASSERT_FALSE(p.ok);
  ASSERT_EQ(p.errors.size(), 2u) << p.messages;
  EXPECT_TRUE(formatSourceError("b.md", p.errors[0])
                  .starts_with("b.md:4:1: 7 \xC3\x97 Chinese or Japanese character (the first "
                               "\xE4\xB8\xAD (U+4E2D)) has no code in code page 437"))
      << p.messages;
  EXPECT_TRUE(formatSourceError("b.md", p.errors[1])
                  .starts_with("b.md:4:9: 2 \xC3\x97 \xE2\x98\x83 (U+2603) has no code"))
      << p.messages;
}

// A tilde in a reference definition (as a README writes a user's page) and one in
// the text: each reported where it is written, the address still one that works.
TEST(ImportTilde, IsAStandInReportedWhereItIsWritten) {
  const Parsed p = parse(Front + "See [zstd][1], about ~5 km away.\n"
                                 "\n"
                                 "[1]: http://example.org/~user/zstd\n");
  ASSERT_TRUE(p.ok) << p.messages;
  EXPECT_EQ(bookText(p), (std::vector<std::string>{
                             "See zstd (http://example.org/%7Euser/zstd), about \xE2\x89\x88"
                             "5 km away."}));
  // The same words, the stand-ins aside ("~user" and "%7Euser" are one word each).
  EXPECT_EQ(words(joined(bookText(p))).size(),
            words("See zstd http://example.org/~user/zstd, about ~5 km away.").size());
  EXPECT_EQ(p.messages,
            "b.md:4:22: warning: 1 \xC3\x97 tilde (~) written as \xE2\x89\x88: the reader keeps ~ "
            "to mark its sections\n"
            "b.md:6:25: warning: 1 \xC3\x97 tilde (~) in an address written as %7E, which means "
            "the same there: the reader keeps ~ to mark its sections\n");
}

// A table narrower than a book line in characters (246), but wider once the 24
// emphasis codes of its bold words are counted: narrowed and wrapped, as a table too
// wide in characters is, every word kept.
TEST(ImportTable, AWideTableWithEmphasisIsNarrowedToFit) {
  std::string left, right;
  for (int k = 0; k < 12; ++k) left += "**bold** word ";
  for (int k = 0; k < 11; ++k) right += "plain text ";
  const std::string source = Front + "| A | B |\n|---|---|\n| " + left + "| " + right + "|\n";
  const Parsed p = parse(source);
  ASSERT_TRUE(p.ok) << p.messages;
  for (const std::string& l : p.book.text) EXPECT_LE(l.size(), 255u) << l;
  EXPECT_GT(p.book.text.size(), 5u) << "the row's cells are wrapped";
  EXPECT_EQ(words(joined(bookText(p))).size(), words("A B " + left + right).size());
}

} // namespace
