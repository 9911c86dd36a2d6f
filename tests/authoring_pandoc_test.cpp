// Documents of other formats built with one command: octavo runs pandoc on a web page,
// a word processor's file and an e-book that pandoc itself made, and every word of the
// document arrives in the book. Also the child process's bounds, and --title and --info
// for a Markdown file without a front matter.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/book_source.h"
#include "authoring/given_front_matter.h"
#include "authoring/pandoc_import.h"
#include "tests/support/tool_run.h"

namespace {

std::string tool(const std::string& args) {
  return std::string(OCTAVO_TOOL_PATH) + " " + args;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool pandocInstalled() {
  return runCommand("command -v pandoc").exitCode == 0;
}

// The lines of an extract listing after its header block, and the header block.
std::string bodyOf(const std::string& listing) {
  const std::size_t close = listing.find("\n---\n", 3);
  return close == std::string::npos ? std::string() : listing.substr(close + 5);
}
std::string headerOf(const std::string& listing) {
  return listing.substr(0, listing.find("\n---\n", 3));
}

// The words of a text: runs of letters and digits (Latin letters with accents too), so
// that markup, box drawing and punctuation are no words.
std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    length = std::min(length, text.size() - at);
    // Two-byte sequences from U+00C0 to U+02FF: Latin letters with marks.
    const bool letter = c < 0x80 ? std::isalnum(c) != 0 : (c >= 0xC3 && c <= 0xCB);
    if (letter)
      word += text.substr(at, length);
    else if (!word.empty())
      words.push_back(std::move(word)), word.clear();
    at += length;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// A document made of these paragraphs, headings first in each section, as Markdown for
// pandoc to write in another format.
const char* const HarbourMarkdown = "---\n"
                                    "title: Harbour Notes from Gull Point Light\n"
                                    "author: Ann Writer\n"
                                    "date: 2024-05-01\n"
                                    "---\n"
                                    "\n"
                                    "The lead-in paragraph comes first.\n"
                                    "\n"
                                    "# The Harbour\n"
                                    "\n"
                                    "Boats come in *early* and leave **late**. The caf\xC3\xA9 "
                                    "opens at six.\n"
                                    "\n"
                                    "- nets\n"
                                    "- ropes\n"
                                    "\n"
                                    "> A quoted line.\n"
                                    "\n"
                                    "# The Keeper\n"
                                    "\n"
                                    "Line one  \n"
                                    "line two.\n"
                                    "\n"
                                    "| Boat | Crew |\n"
                                    "|------|------|\n"
                                    "| Gull | 3    |\n";

// The book that document makes, whatever pandoc carried it in: the lead-in, two
// sections, the list, the quotation set in, the hard break, the table drawn.
const char* const HarbourBook = "The lead-in paragraph comes first.\n"
                                "~\n"
                                "**The Harbour**\n"
                                "\n"
                                "Boats come in *early* and leave **late**. The caf\xC3\xA9 opens "
                                "at six.\n"
                                "\n"
                                "- nets\n"
                                "- ropes\n"
                                "\n"
                                "    A quoted line.\n"
                                "~\n"
                                "**The Keeper**\n"
                                "\n"
                                "Line one\n"
                                "line two.\n"
                                "\n"
                                "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2"
                                "\x94\x80\xE2\x94\x80\xE2\x94\xAC\xE2\x94\x80\xE2\x94\x80\xE2\x94"
                                "\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90\n"
                                "\xE2\x94\x82 Boat \xE2\x94\x82 Crew \xE2\x94\x82\n"
                                "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2"
                                "\x94\x80\xE2\x94\x80\xE2\x94\xBC\xE2\x94\x80\xE2\x94\x80\xE2\x94"
                                "\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\xA4\n"
                                "\xE2\x94\x82 Gull \xE2\x94\x82 3    \xE2\x94\x82\n"
                                "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2"
                                "\x94\x80\xE2\x94\x80\xE2\x94\xB4\xE2\x94\x80\xE2\x94\x80\xE2\x94"
                                "\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x98\n";

class PandocRoad : public ::testing::Test {
protected:
  void SetUp() override {
    if (!pandocInstalled()) GTEST_SKIP() << "pandoc is not installed (Debian package pandoc)";
  }
  // Builds the document with octavo alone and returns the book's listing.
  std::string built(const std::string& document, const std::string& options = "") {
    const CommandRun build =
        runCommand(tool("build " + dir.at(document) + " -o " + dir.at("book") + options));
    EXPECT_EQ(build.exitCode, 0) << build.output;
    buildOutput = build.output;
    const CommandRun listing = runCommand(tool("extract " + dir.at("book")));
    EXPECT_EQ(listing.exitCode, 0) << listing.output;
    return listing.output;
  }
  ScratchFolder dir;
  std::string buildOutput;
};

// The same words in as out, counted and compared word for word.
void expectSameWords(const std::string& in, const std::string& out) {
  const std::vector<std::string> a = wordsOf(in), b = wordsOf(out);
  ::testing::Test::RecordProperty("words_in", static_cast<int>(a.size()));
  ::testing::Test::RecordProperty("words_out", static_cast<int>(b.size()));
  EXPECT_EQ(a.size(), b.size()) << "words in " << a.size() << ", out " << b.size();
  EXPECT_EQ(a, b);
}

// A word processor's file and an e-book, each made by pandoc itself from the same
// Markdown, become the same book, every word of the text in it.
TEST_F(PandocRoad, DocxAndEpubMadeByPandocBuildIntoTheSameBook) {
  writeTextFile(dir.at("harbour.md"), HarbourMarkdown);
  for (const char* kind : {"docx", "epub"}) {
    SCOPED_TRACE(kind);
    const std::string document = std::string("harbour.") + kind;
    const CommandRun made =
        runCommand("pandoc " + dir.at("harbour.md") + " -s -o " + dir.at(document));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string listing = built(document);
    // The title, the author and the date arrive through pandoc's metadata; the title
    // is shortened for the status line.
    EXPECT_EQ(buildOutput, dir.at(document) +
                               ": warning: the title is 35 characters long and the status line "
                               "shows at most 30: it shows \"Harbour Notes from Gull Point\"; the "
                               "whole title is in the title lines and the Info box\n");
    const std::string about = "  - \"Harbour Notes from Gull Point Light\"\n"
                              "  - \"by Ann Writer\"\n"
                              "  - \"2024-05-01\"\n";
    EXPECT_TRUE(contains(headerOf(listing), "---\ntitle: \"Harbour Notes from Gull Point\"\n"
                                            "title-lines:\n" +
                                                about + "info:\n" + about))
        << listing;
    // The e-book's title page is a section of its own, as it is in the e-book.
    const bool epub = std::string(kind) == "epub";
    const std::string titlePage = epub ? "~\n**Harbour Notes from Gull Point Light**\n\n" : "";
    EXPECT_TRUE(contains(
        listing, std::string(epub ? "  - {line: 2, item: \"Harbour Notes from Gull Point Light\"}\n"
                                    "  - {line: 6, item: \"The Harbour\"}\n"
                                    "  - {line: 15, item: \"The Keeper\"}\n"
                                  : "  - {line: 3, item: \"The Harbour\"}\n"
                                    "  - {line: 12, item: \"The Keeper\"}\n")))
        << listing;
    EXPECT_EQ(bodyOf(listing), titlePage + HarbourBook);
    const std::string in = HarbourMarkdown;
    expectSameWords((epub ? "Harbour Notes from Gull Point Light\n" : "") +
                        in.substr(in.find("\n---\n") + 5),
                    bodyOf(listing));
  }
}

// A web page written by hand, with what pandoc's CommonMark would otherwise carry into
// the book as text: sections as divs, spans with ids, a heading's link back to the
// contents, a highlighted code block in a div, a definition list, a subscript.
TEST_F(PandocRoad, HandWrittenWebPageArrivesWithoutMarkupAsText) {
  writeTextFile(dir.at("page.html"),
                "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                "<meta name=\"viewport\" content=\"width=device-width\">\n"
                "<meta name=\"generator\" content=\"Handmade 1.0\">\n"
                "<title>Water Notes</title></head><body>\n"
                "<div class=\"section\" id=\"intro\">\n"
                "<h1 id=\"intro-h\" class=\"title\">Introduction</h1>\n"
                "<p>Water is H<sub>2</sub>O, <span id=\"s1\" class=\"x\">plainly</span>.</p>\n"
                "<div class=\"highlight\"><pre>boil water\n  then wait</pre></div>\n"
                "<dl><dt>Kettle</dt><dd>A pot that boils it.</dd></dl>\n"
                "</div>\n"
                "<div class=\"section\" id=\"end\"><h1>The End</h1>\n"
                "<p>Last words here.</p></div>\n"
                "</body></html>\n");
  const std::string listing = built("page.html");
  // pandoc writes the subscript as the character, which the PC lacks.
  EXPECT_EQ(buildOutput, dir.at("page.html") +
                             ":3:11: warning: 1 \xC3\x97 \xE2\x82\x82 (U+2082) written as 2\n" +
                             dir.at("page.html") +
                             ": note: the lines and columns are those of the Markdown pandoc "
                             "makes of it: pandoc --from=html --to=" +
                             PandocMarkdown + " " + dir.at("page.html") + "\n");
  EXPECT_TRUE(contains(headerOf(listing), "\ntitle: \"Water Notes\"\n")) << listing;
  // The code block is kept line for line; the term is a line of its own before its
  // definition (a hard break); the subscript is a plain 2.
  EXPECT_EQ(bodyOf(listing), "~\n"
                             "**Introduction**\n"
                             "\n"
                             "Water is H2O, plainly.\n"
                             "\n"
                             "boil water\n"
                             "  then wait\n"
                             "\n"
                             "Kettle\n"
                             "A pot that boils it.\n"
                             "~\n"
                             "**The End**\n"
                             "\n"
                             "Last words here.\n");
  expectSameWords("Introduction Water is H2O, plainly. boil water then wait Kettle A pot that "
                  "boils it. The End Last words here.",
                  bodyOf(listing));

  // From standard input with --from, the same book.
  const CommandRun piped =
      runCommand(tool("build - --from html -o " + dir.at("piped") + " < " + dir.at("page.html")));
  ASSERT_EQ(piped.exitCode, 0) << piped.output;
  EXPECT_EQ(readTextFile(dir.at("piped")), readTextFile(dir.at("book")));
}

// reStructuredText and LaTeX, by their extensions and by --from; a document's fault is
// placed in the Markdown pandoc makes of it, and the message says how to see that.
TEST_F(PandocRoad, OtherFormatsAndFaultsPlacedInPandocsMarkdown) {
  // Two sections: pandoc takes a lone first heading of reStructuredText as its title.
  const std::string tides = "Tide Tables\n===========\n\nHigh water at *noon*.\n\n"
                            "Moon\n====\n\nFull.\n";
  const std::string book = "~\n**Tide Tables**\n\nHigh water at *noon*.\n~\n**Moon**\n\nFull.\n";
  writeTextFile(dir.at("notes.rst"), tides);
  EXPECT_EQ(bodyOf(built("notes.rst", " --title Tides")), book);
  writeTextFile(dir.at("notes.text"), tides);
  EXPECT_EQ(bodyOf(built("notes.text", " --from rst --title Tides")), book);
  writeTextFile(dir.at("notes.tex"), "\\documentclass{article}\\title{Tides}\\begin{document}\n"
                                     "\\section{Tide Tables}\nHigh water at \\emph{noon}.\n"
                                     "\\section{Moon}\nFull.\n\\end{document}\n");
  EXPECT_EQ(bodyOf(built("notes.tex")), book);

  writeTextFile(dir.at("quote.rst"), "Quote\n=====\n\nOne.\n\nAnd\n===\n\nIt\xE2\x80\x99s here.\n");
  const CommandRun placed =
      runCommand(tool("build " + dir.at("quote.rst") + " --title T -o " + dir.at("quote")));
  EXPECT_EQ(placed.exitCode, 0);
  EXPECT_EQ(placed.output, dir.at("quote.rst") +
                               ":7:3: warning: 1 \xC3\x97 \xE2\x80\x99 (U+2019) written as '\n" +
                               dir.at("quote.rst") +
                               ": note: the lines and columns are those of the Markdown pandoc "
                               "makes of it: pandoc --from=rst --to=" +
                               PandocMarkdown + " " + dir.at("quote.rst") + "\n");
  // That command shows the line.
  const CommandRun shown = runCommand("pandoc --from=rst --to=" + std::string(PandocMarkdown) +
                                      " " + dir.at("quote.rst"));
  EXPECT_EQ(textLines(shown.output).at(6), "It\xE2\x80\x99s here.");
}

TEST_F(PandocRoad, WhatPandocCannotReadIsReportedWithItsMessage) {
  writeTextFile(dir.at("broken.docx"), "not a zip file\n");
  const CommandRun run = runCommand(tool("build " + dir.at("broken.docx") + " -o " + dir.at("x")));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(contains(run.output,
                       "octavo: " + dir.at("broken.docx") + ": pandoc could not read it as docx: "))
      << run.output;
  writeTextFile(dir.at("untitled.html"), "<p>No title.</p>\n");
  const CommandRun untitled =
      runCommand(tool("build " + dir.at("untitled.html") + " -o " + dir.at("x")));
  EXPECT_EQ(untitled.exitCode, 2);
  EXPECT_EQ(untitled.output, "octavo: " + dir.at("untitled.html") +
                                 ": the document has no title; give it with --title \"...\"\n");
  const CommandRun unknown =
      runCommand(tool("build " + dir.at("untitled.html") + " --from nosuch -o " + dir.at("x")));
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_TRUE(contains(unknown.output, "pandoc could not read it as nosuch: ")) << unknown.output;
  EXPECT_FALSE(std::filesystem::exists(dir.at("x")));
}

// Where pandoc is not installed, the message names the package; a Markdown book and a
// plain text need no pandoc.
TEST(PandocMissing, MessageNamesTheDebianPackage) {
  ScratchFolder dir;
  writeTextFile(dir.at("page.html"), "<title>T</title><p>x</p>\n");
  const CommandRun run = runCommand("PATH=/nonexistent " +
                                    tool("build " + dir.at("page.html") + " -o " + dir.at("x")));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.output, "octavo: " + dir.at("page.html") +
                            ": reading a document of this kind (html) needs pandoc, which is not "
                            "installed: install the Debian package pandoc (apt install pandoc)\n");
  writeTextFile(dir.at("book.md"), "---\ntitle: T\n---\nx\n");
  EXPECT_EQ(
      runCommand("PATH=/nonexistent " + tool("build " + dir.at("book.md") + " -o " + dir.at("y")))
          .exitCode,
      0);
}

TEST(DocumentFormat, ExtensionsNameThePandocFormat) {
  struct Case {
    const char* path;
    const char* format;
  };
  const Case cases[] = {
      {"a.html", "html"},  {"dir/a.HTM", "html"}, {"a.xhtml", "html"}, {"a.docx", "docx"},
      {"a.odt", "odt"},    {"a.epub", "epub"},    {"a.rst", "rst"},    {"a.tex", "latex"},
      {"a.md", ""},        {"a.txt", ""},         {"a", ""},           {".html", ""},
      {"x.html/a.md", ""}, {"a.docx.md", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pandocFormatOf(c.path), c.format) << c.path;
}

// The child process: its output collected, its bounds kept, a program that is not there
// told apart from one that fails.
TEST(ChildProcess, RunsWithItsInputAndKeepsItsBounds) {
  using namespace std::chrono_literals;
  const ChildLimits limits{500ms, 1000, 100};
  const std::string big(200000, 'x');
  const ChildRun cat = runChild({"cat"}, "some input\n", limits);
  EXPECT_EQ(cat.end, ChildRun::End::Exited);
  EXPECT_EQ(cat.code, 0);
  EXPECT_EQ(cat.output, "some input\n");
  // A child that stops reading its input early: octavo goes on (no SIGPIPE).
  const ChildRun early = runChild({"sh", "-c", "echo no; exit 3"}, big, limits);
  EXPECT_EQ(early.end, ChildRun::End::Exited);
  EXPECT_EQ(early.code, 3);
  EXPECT_EQ(early.output, "no\n");
  const ChildRun errors = runChild({"sh", "-c", "echo bad >&2; exit 1"}, "", limits);
  EXPECT_EQ(errors.errors, "bad\n");
  EXPECT_EQ(runChild({"cat"}, big, limits).end, ChildRun::End::OutputTooLarge);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(runChild({"sleep", "30"}, "", limits).end, ChildRun::End::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s); // ended, not waited for
  // Closing its output does not let it run on.
  EXPECT_EQ(runChild({"sh", "-c", "exec >&- 2>&-; sleep 30"}, "", limits).end,
            ChildRun::End::TimedOut);
  EXPECT_EQ(runChild({"no-such-program-octavo"}, "", limits).end, ChildRun::End::NotFound);
  // Arguments are words, never a shell line.
  EXPECT_EQ(runChild({"echo", "$HOME; rm -rf x"}, "", limits).output, "$HOME; rm -rf x\n");
}

// --title and --info give a Markdown file without a front matter its block; messages
// keep the file's own lines.
TEST(GivenFrontMatter, MarkdownWithoutFrontMatterTakesTitleAndInfo) {
  ScratchFolder dir;
  writeTextFile(dir.at("readme.md"), "# Usage\n\nRun it.\n\nA <u>here.\n");
  const CommandRun bad = runCommand(tool("build " + dir.at("readme.md") +
                                         " --title Readme --info 'Line one' -o " + dir.at("book")));
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.output, dir.at("readme.md") + ":5:3: <u> without a </u> in the same paragraph\n");
  writeTextFile(dir.at("readme.md"), "# Usage\n\nRun it.\n");
  const CommandRun built =
      runCommand(tool("build " + dir.at("readme.md") +
                      " --title Readme --info 'Line one' --info '' -o " + dir.at("book")));
  ASSERT_EQ(built.exitCode, 0) << built.output;
  const CommandRun listing = runCommand(tool("extract " + dir.at("book")));
  EXPECT_TRUE(contains(listing.output, "info:\n  - \"Line one\"\n  - \"\"\n")) << listing.output;
  EXPECT_EQ(bodyOf(listing.output), "~\n**Usage**\n\nRun it.\n");

  // Without them, the message says both ways.
  const CommandRun untitled =
      runCommand(tool("build " + dir.at("readme.md") + " -o " + dir.at("book")));
  EXPECT_EQ(untitled.exitCode, 2);
  EXPECT_TRUE(contains(untitled.output, "or is given its title with --title")) << untitled.output;

  // With a front matter that has a title too, the title is set twice, at the file's
  // line; --info goes into the file's block.
  writeTextFile(dir.at("titled.md"), "---\nwidth: 40\ntitle: Own\n---\ntext\n");
  const CommandRun twice =
      runCommand(tool("build " + dir.at("titled.md") + " --title T -o " + dir.at("book")));
  EXPECT_EQ(twice.exitCode, 1);
  EXPECT_EQ(twice.output, dir.at("titled.md") + ":3:1: title is set twice\n");
  const CommandRun info =
      runCommand(tool("build " + dir.at("titled.md") + " --info I -o " + dir.at("book")));
  ASSERT_EQ(info.exitCode, 0) << info.output;
}

TEST(GivenFrontMatter, PlacesOfTheGivenLinesAndTheFilesLines) {
  GivenFrontMatter given;
  given.title = "A \"quoted\" title\\";
  given.info = {"one", "tab\there"};
  const SourceWithFrontMatter own = withFrontMatter("# H\ntext\n", given, true);
  EXPECT_EQ(own.source, "---\ntitle: \"A \\\"quoted\\\" title\\\\\"\ninfo:\n  - \"one\"\n"
                        "  - \"tab\\x09here\"\n---\n# H\ntext\n");
  EXPECT_EQ(own.toFile({7, 2, "m", false}).line, 1);
  EXPECT_EQ(own.toFile({8, 2, "m", false}).line, 2);
  EXPECT_EQ(own.toFile({3, 2, "m", false}).line, 0);
  EXPECT_EQ(own.toFile({3, 2, "m", false}).column, 0);
  const SourceWithFrontMatter into = withFrontMatter("\xEF\xBB\xBF---\nwidth: 40\n---\ntext\n",
                                                     GivenFrontMatter{"T", {}, {}, {}}, true);
  EXPECT_EQ(into.source, "\xEF\xBB\xBF---\ntitle: \"T\"\nwidth: 40\n---\ntext\n");
  EXPECT_EQ(into.toFile({1, 1, "m", false}).line, 1);
  EXPECT_EQ(into.toFile({2, 1, "m", false}).line, 0);
  EXPECT_EQ(into.toFile({3, 1, "m", false}).line, 2);
  // A converted document's block always comes first: its text has none of its own.
  EXPECT_EQ(withFrontMatter("---\nx: y\n---\n", GivenFrontMatter{"T", {}, {}, {}}, false).source,
            "---\ntitle: \"T\"\n---\n---\nx: y\n---\n");
}

// The front matter of pandoc's standalone Markdown of a web page, as pandoc -s writes
// it: its own keys and the page's are left out with a warning each, a title too long for
// the status line is shortened there, and the title, the authors and the date fill the
// title lines and the Info box.
TEST(PandocFrontMatter, StandaloneKeysAreWarningsAndTheTitleIsShortened) {
  const std::string source = "---\n"
                             "author:\n"
                             "- Ann Writer\n"
                             "- Bob Other\n"
                             "- Cy Third\n"
                             "date: 2024-05-01\n"
                             "generator: Sphinx 7.2\n"
                             "lang: en\n"
                             "nodejs.org:node-version: v20.1.0\n"
                             "title: \"Unicode HOWTO --- Python 3.12 documentation\"\n"
                             "viewport: width=device-width, initial-scale=1\n"
                             "---\n"
                             "\n"
                             "Text.\n";
  SourceBook book;
  std::vector<SourceError> errors;
  ASSERT_TRUE(parseBookSource(source, book, errors));
  std::vector<std::string> said;
  for (const SourceError& w : book.warnings) said.push_back(formatSourceError("u.md", w));
  EXPECT_EQ(said,
            (std::vector<std::string>{
                "u.md:7:1: warning: pandoc's key \"generator\" is left out: a book has no place "
                "for it",
                "u.md:8:1: warning: pandoc's key \"lang\" is left out: a book has no place for it",
                "u.md:9:1: warning: the document's key \"nodejs.org:node-version\" is left out: a "
                "book has no place for it",
                "u.md:10:1: warning: the title is 43 characters long and the status line shows at "
                "most 30: it shows \"Unicode HOWTO --- Python 3.12\"; the whole title is in the "
                "title lines and the Info box",
                "u.md:11:1: warning: pandoc's key \"viewport\" is left out: a book has no place "
                "for it",
            }));
  EXPECT_EQ(book.spec.title, "Unicode HOWTO --- Python 3.12");
  // Three title lines hold the title's two and the authors; the date is in the Info box.
  EXPECT_EQ(book.spec.titleLines,
            (std::vector<std::string>{"Unicode HOWTO --- Python 3.12", "documentation",
                                      "by Ann Writer, Bob Other and Cy Third"}));
  EXPECT_EQ(book.spec.infoLines,
            (std::vector<std::string>{"Unicode HOWTO --- Python 3.12 documentation",
                                      "by Ann Writer, Bob Other and Cy Third", "2024-05-01"}));

  // With --strict each is an error; a key of the book's own format misspelt stays one.
  ASSERT_FALSE(parseBookSource(source, book, errors, SourceOptions{true, true}));
  EXPECT_EQ(errors.size(), 5u);
  EXPECT_EQ(formatSourceError("u.md", errors[1]),
            "u.md:8:1: pandoc's key \"lang\" is left out: a book has no place for it (an error "
            "with --strict)");
  ASSERT_FALSE(parseBookSource("---\ntitle: T\nlang: en\ncolor-scheme: 2\n---\n", book, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(formatSourceError("u.md", errors[0]),
            "u.md:4:1: unknown key \"color-scheme\"; did you mean \"colour-scheme\"? (known: "
            "title, title-lines, info, author, date, colour-scheme, menu-scheme, left-margin, "
            "output, width)");
}

// Where a long title is cut, and where the whole of it goes.
TEST(PandocFrontMatter, LongTitleIsShortenedAtAWord) {
  struct Case {
    std::string frontMatter;
    std::string title;
    std::vector<std::string> titleLines, infoLines;
    std::string warning; // the end of it
  };
  const std::string thirty = "Thirty characters of title ok";
  const std::string longWord = std::string(35, 'w');
  const std::string veryLong = "one two three four five six seven eight nine ten eleven twelve "
                               "thirteen fourteen fifteen sixteen seventeen eighteen nineteen";
  const Case cases[] = {
      // 29 and 30 characters: as they are, nothing added.
      {"title: " + thirty, thirty, {}, {}, ""},
      {"title: " + thirty + "s", thirty + "s", {}, {}, ""},
      // Cut at the last blank within 30, the comma before it taken off too.
      {"title: \"The Garden Year, a Handbook for Small Gardens\"",
       "The Garden Year, a Handbook",
       {"The Garden Year, a Handbook for Small", "Gardens"},
       {"The Garden Year, a Handbook for Small Gardens"},
       "the whole title is in the title lines and the Info box"},
      {"title: \"A Long Garden Book Title Here: Everything\"",
       "A Long Garden Book Title Here",
       {"A Long Garden Book Title Here:", "Everything"}, // 41 characters: two lines of 40
       {"A Long Garden Book Title Here: Everything"},
       "the whole title is in the title lines and the Info box"},
      // One word longer than 30: cut within it.
      {"title: " + longWord,
       std::string(30, 'w'),
       {longWord},
       {longWord},
       "title lines and the Info box"},
      // Title lines of the author's own: the whole title goes to the Info box only.
      {"title: \"The Garden Year, a Handbook for Small Gardens\"\ntitle-lines: [Garden]",
       "The Garden Year, a Handbook",
       {"Garden"},
       {"The Garden Year, a Handbook for Small Gardens"},
       "the whole title is in the Info box"},
      {"title: \"The Garden Year, a Handbook for Small Gardens\"\ntitle-lines: [G]\ninfo: [I]",
       "The Garden Year, a Handbook",
       {"G"},
       {"I"},
       "(give the whole title in title-lines or info)"},
      // More than three title lines' worth: the first three there, the whole in the box.
      {"title: " + veryLong,
       "one two three four five six",
       {"one two three four five six seven eight", "nine ten eleven twelve thirteen fourteen",
        "fifteen sixteen seventeen eighteen"},
       {"one two three four five six seven eight nine ten eleven",
        "twelve thirteen fourteen fifteen sixteen seventeen", "eighteen nineteen"},
       "the whole title is in the Info box"},
      // A short title with a date: the lines are made, no warning.
      {"title: Notes\ndate: May 2024", "Notes", {"Notes", "May 2024"}, {"Notes", "May 2024"}, ""},
      {"title: Notes\nauthor: A. Writer",
       "Notes",
       {"Notes", "by A. Writer"},
       {"Notes", "by A. Writer"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frontMatter);
    SourceBook book;
    std::vector<SourceError> errors;
    ASSERT_TRUE(parseBookSource("---\n" + c.frontMatter + "\n---\nx\n", book, errors))
        << (errors.empty() ? "" : errors[0].message);
    EXPECT_EQ(book.spec.title, c.title);
    EXPECT_EQ(book.spec.titleLines, c.titleLines);
    EXPECT_EQ(book.spec.infoLines, c.infoLines);
    if (c.warning.empty()) {
      EXPECT_TRUE(book.warnings.empty()) << book.warnings[0].message;
    } else {
      ASSERT_EQ(book.warnings.size(), 1u);
      EXPECT_TRUE(book.warnings[0].message.ends_with(c.warning)) << book.warnings[0].message;
      EXPECT_EQ(book.warnings[0].line, 2);
    }
  }
}

} // namespace
