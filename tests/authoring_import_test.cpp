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
    for (const char c : l)
      if (!isFormatCode(static_cast<std::uint8_t>(c))) plain += c;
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

} // namespace
