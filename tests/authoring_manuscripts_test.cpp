// Manuscripts as authors have them: a plain-text chapter, a novel too long for one
// volume split into two and three, and a document converted by pandoc from HTML. Each
// is built by the octavo tool and read back with octavo extract.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/tool_run.h"

namespace {

std::string tool(const std::string& args) {
  return std::string(OCTAVO_TOOL_PATH) + " " + args;
}

// The lines of an extract listing after its header block.
std::vector<std::string> bodyOf(const std::string& listing) {
  const std::vector<std::string> all = textLines(listing);
  std::size_t dashes = 0, k = 0;
  while (k < all.size() && dashes < 2)
    if (all[k++] == "---") ++dashes;
  return {all.begin() + static_cast<std::ptrdiff_t>(k), all.end()};
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const std::string Chapter = std::string(OCTAVO_SOURCE_DIR) + "/tests/manuscripts/chapter.txt";

TEST(PlainText, ChapterIsReflowedWithItsHeadingsItalicsAndMarkupCharactersAsText) {
  ScratchFolder dir;
  const CommandRun built = runCommand(tool("build " + Chapter + " -o " + dir.at("book") +
                                           " --title 'The Lighthouse Keeper' --info 'A story.'"));
  ASSERT_EQ(built.exitCode, 0) << built.output;
  const CommandRun listing = runCommand(tool("extract " + dir.at("book")));
  ASSERT_EQ(listing.exitCode, 0) << listing.output;
  EXPECT_TRUE(contains(listing.output, "title: \"The Lighthouse Keeper\"\n")) << listing.output;
  // The title is shown above the contents menu too.
  EXPECT_TRUE(contains(listing.output, "title-lines:\n  - \"The Lighthouse Keeper\"\n"))
      << listing.output;
  EXPECT_TRUE(contains(listing.output, "info:\n  - \"A story.\"\n")) << listing.output;
  // The long heading is named in the menu by its first two words.
  EXPECT_TRUE(contains(listing.output, "sections:\n  - {line: 3, item: \"CHAPTER I.\"}\n"
                                       "  - {line: 13, item: \"CHAPTER II\"}\n"))
      << listing.output;
  // Runs of blank lines are one; the indented lines and the "1984." and "- " lines
  // are words of their paragraphs; the first line fills the 76 columns exactly; the
  // line of stars is a break; &amp; is text.
  const std::vector<std::string> expected = {
      "THE LIGHTHOUSE KEEPER",
      "~",
      "**CHAPTER I.**",
      "",
      "The lamp at Gull Point had burned for *ninety* years, and Tom Avery had tended",
      "it for thirty.",
      "",
      "\"Fog again,\" he wrote in the log, \"and the bell rang all night.\"",
      "",
      "1984. That was the year the cottage got a telephone. - Tom did not answer",
      "it.",
      "~",
      "**CHAPTER II. THE STORM THAT CAME IN FROM THE WEST**",
      "",
      std::string(35, ' ') + "* * *",
      "",
      "It came at four o'clock: wind &amp; rain, as the log says.",
  };
  EXPECT_EQ(bodyOf(listing.output), expected) << listing.output;

  // From standard input, the same book.
  const CommandRun piped =
      runCommand(tool("build - --from text -o " + dir.at("piped") +
                      " --title 'The Lighthouse Keeper' --info 'A story.' < " + Chapter));
  ASSERT_EQ(piped.exitCode, 0) << piped.output;
  EXPECT_EQ(readTextFile(dir.at("piped")), readTextFile(dir.at("book")));
}

TEST(PlainText, FrontMatterHeadingPatternAndPlacesInTheText) {
  ScratchFolder dir;
  writeTextFile(dir.at("play.txt"), "---\ntitle: A Play\n---\nScene 1\n\nEnter Anna.\n\n"
                                    "Scene 2\n\nExit Anna.\n");
  const CommandRun play = runCommand(
      tool("build " + dir.at("play.txt") + " -o " + dir.at("play") + " --heading 'Scene [0-9]+'"));
  ASSERT_EQ(play.exitCode, 0) << play.output;
  const CommandRun listing = runCommand(tool("extract " + dir.at("play")));
  EXPECT_TRUE(contains(listing.output, "title: \"A Play\"")) << listing.output;
  // The text's own front matter says what stands above the menu.
  EXPECT_TRUE(contains(listing.output, "title-lines:\n  []\n")) << listing.output;
  EXPECT_TRUE(contains(listing.output, "item: \"Scene 1\"}\n  - {line: 6, item: \"Scene 2\"}"))
      << listing.output;

  // A fault is placed in the text, not in the source it is turned into: the blanks
  // taken off the line and the escapes put before < > [ ] do not move the column.
  writeTextFile(dir.at("bad.txt"), "CHAPTER 1\n\nok\n    <b> [x] a\xE4\xB8\xAD\n");
  const CommandRun bad =
      runCommand(tool("build " + dir.at("bad.txt") + " -o " + dir.at("bad") + " --title T"));
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_TRUE(contains(bad.output, dir.at("bad.txt") + ":4:14: ")) << bad.output;
  EXPECT_TRUE(contains(bad.output, "U+4E2D")) << bad.output;

  // Lines ended by a lone CR, as old Macintosh texts have them, are lines too.
  writeTextFile(dir.at("mac.txt"), "CHAPTER 1\r\rok\r<b> a\xE4\xB8\xAD\r");
  const CommandRun mac =
      runCommand(tool("build " + dir.at("mac.txt") + " -o " + dir.at("bad") + " --title T"));
  EXPECT_EQ(mac.exitCode, 1);
  EXPECT_TRUE(contains(mac.output, dir.at("mac.txt") + ":4:6: ")) << mac.output;

  const CommandRun untitled =
      runCommand(tool("build " + dir.at("bad.txt") + " -o " + dir.at("bad")));
  EXPECT_EQ(untitled.exitCode, 2);
  EXPECT_TRUE(contains(untitled.output, "a plain-text book needs a title: give it with --title"))
      << untitled.output;
  const CommandRun badPattern = runCommand(
      tool("build " + dir.at("play.txt") + " -o " + dir.at("play") + " --heading 'Scene ('"));
  EXPECT_EQ(badPattern.exitCode, 2);
  EXPECT_TRUE(contains(badPattern.output, "--heading Scene (: not a regular expression"))
      << badPattern.output;
  EXPECT_FALSE(std::filesystem::exists(dir.at("bad")));

  // A pattern that matches no whole line (it is not searched for within a line) leaves
  // the book without a contents menu: said as a warning, an error with --strict.
  const std::string partial = " --heading '^Scene'";
  const CommandRun unmatched =
      runCommand(tool("build " + dir.at("play.txt") + " -o " + dir.at("part") + partial));
  EXPECT_EQ(unmatched.exitCode, 0) << unmatched.output;
  EXPECT_EQ(unmatched.output, dir.at("play.txt") +
                                  ": warning: --heading ^Scene matches no line of the text (the "
                                  "whole line must match): the book has no sections\n");
  const CommandRun strict = runCommand(
      tool("build " + dir.at("play.txt") + " -o " + dir.at("strict") + partial + " --strict"));
  EXPECT_EQ(strict.exitCode, 1) << strict.output;
  EXPECT_TRUE(contains(strict.output, "--heading ^Scene matches no line")) << strict.output;
  EXPECT_FALSE(std::filesystem::exists(dir.at("strict")));

  // The heading pattern of plain text is not taken silently for a Markdown book.
  writeTextFile(dir.at("book.md"), "---\ntitle: A Play\n---\ntext\n");
  const CommandRun markdown = runCommand(
      tool("build " + dir.at("book.md") + " -o " + dir.at("play") + " --heading '^Scene'"));
  EXPECT_EQ(markdown.exitCode, 2);
  EXPECT_EQ(markdown.output, "octavo: " + dir.at("book.md") +
                                 ": --heading is for plain text (a .txt file, or --from text)\n");
}

// A heading pattern of the author's runs in time bounded by the text, whatever it is:
// one that backtracks without end in a backtracking matcher ends at once, and one
// nested too deeply to compile is refused with a message.
TEST(PlainText, AnyHeadingPatternEndsOrIsRefused) {
  ScratchFolder dir;
  const std::string prose =
      "The harbour lamp burned all night and the bell rang in the mist again\n";
  writeTextFile(dir.at("prose.txt"), "Harbour:\n\n" + prose);
  const CommandRun backtracking =
      runCommand("timeout 20 " + tool("build " + dir.at("prose.txt") + " -o " + dir.at("p") +
                                      " --title T --heading '([A-Za-z]+ ?)+:'"));
  EXPECT_EQ(backtracking.exitCode, 0) << backtracking.output;
  const CommandRun listing = runCommand(tool("extract " + dir.at("p")));
  EXPECT_TRUE(contains(listing.output, "sections:\n  - {line: 2, item: \"Harbour:\"}\n---"))
      << listing.output;

  const std::string deep = std::string(30000, '(') + "a" + std::string(30000, ')');
  const CommandRun nested =
      runCommand("timeout 20 " + tool("build " + dir.at("prose.txt") + " -o " + dir.at("q") +
                                      " --title T --heading '" + deep + "'"));
  EXPECT_EQ(nested.exitCode, 2) << nested.output.substr(0, 300);
  EXPECT_EQ(nested.output, "octavo: " + dir.at("prose.txt") +
                               ": --heading (((((((((((((((((((("
                               "...: groups nested 30000 deep; a heading pattern may nest them 100 "
                               "deep\n");
  EXPECT_FALSE(std::filesystem::exists(dir.at("q")));
}

// A line longer than a book line holds is never a heading, whatever the pattern: it is
// a paragraph, wrapped, and not matched at all (a regular expression on a line of
// thousands of characters overflowed the stack).
TEST(PlainText, LineLongerThanAHeadingCanBeIsAParagraph) {
  ScratchFolder dir;
  std::string words;
  for (int k = 0; k < 12000; ++k) words += " ab";
  writeTextFile(dir.at("long.txt"), "CHAPTER 1\n\nChapter 2" + words + "\n");
  for (const std::string pattern : {"", " --heading '.*'"}) {
    const CommandRun built = runCommand(
        tool("build " + dir.at("long.txt") + " -o " + dir.at("long") + " --title T" + pattern));
    ASSERT_EQ(built.exitCode, 0) << pattern << built.output;
    const CommandRun listing = runCommand(tool("extract " + dir.at("long")));
    EXPECT_TRUE(contains(listing.output, "sections:\n  - {line: 2, item: \"CHAPTER 1\"}\n---"))
        << pattern << listing.output.substr(0, 600);
    EXPECT_TRUE(contains(listing.output, "\nChapter 2 ab ab ab")) << pattern;
  }
}

// A novel of chapters whose paragraphs are each one line of the book, so that the
// whole book's lines are known: mark line, heading, then the paragraphs with an empty
// line between them.
struct Novel {
  std::string source;
  std::vector<std::string> lines; // the book's lines, as one volume would hold them
};

Novel novel(const std::vector<int>& paragraphsPerChapter) {
  static const char* const Words[] = {"harbour", "rope",  "gull", "lamp",   "tide",  "stone",
                                      "window",  "bread", "salt", "kettle", "north", "boat",
                                      "evening", "mist",  "bell", "ladder"};
  Novel n;
  n.source = "---\ntitle: The Long Novel\ninfo: [A novel in chapters.]\n---\n";
  std::uint32_t seed = 12345;
  for (std::size_t c = 0; c < paragraphsPerChapter.size(); ++c) {
    const std::string heading = "Chapter " + std::to_string(c + 1);
    n.source += "\n# " + heading + "\n";
    n.lines.insert(n.lines.end(), {"~", "**" + heading + "**"});
    for (int p = 0; p < paragraphsPerChapter[c]; ++p) {
      std::string text = std::to_string(c + 1) + "." + std::to_string(p + 1);
      while (text.size() < 60) {
        seed = seed * 1103515245u + 12345u;
        text += std::string(" ") + Words[(seed >> 16) % 16];
      }
      n.source += "\n" + text + "\n";
      n.lines.insert(n.lines.end(), {"", text});
    }
  }
  return n;
}

struct VolumeCase {
  const char* name;
  std::vector<int> chapters; // paragraphs in each
  std::size_t volumes;
  bool continued; // a chapter is too long for one volume
};

class Volumes : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(Volumes, AreWholeBooksThatTogetherHoldTheWholeManuscript) {
  const VolumeCase& c = GetParam();
  const Novel book = novel(c.chapters);
  ScratchFolder dir;
  writeTextFile(dir.at("novel.md"), book.source);

  const CommandRun one = runCommand(tool("build " + dir.at("novel.md") + " -o " + dir.at("one")));
  EXPECT_EQ(one.exitCode, 1);
  EXPECT_TRUE(contains(one.output, "the book does not fit in one volume: it needs ")) << one.output;
  EXPECT_TRUE(contains(one.output, "build it with --volumes to make several books")) << one.output;

  const CommandRun built =
      runCommand(tool("build " + dir.at("novel.md") + " --volumes -o " + dir.at("novel")));
  ASSERT_EQ(built.exitCode, 0) << built.output;
  EXPECT_FALSE(std::filesystem::exists(dir.at("novel-" + std::to_string(c.volumes + 1))));
  std::vector<std::string> together;
  std::size_t fewest = SIZE_MAX, most = 0;
  bool continued = false;
  for (std::size_t v = 1; v <= c.volumes; ++v) {
    const std::string file = dir.at("novel-" + std::to_string(v));
    const CommandRun check = runCommand(tool("check " + file));
    EXPECT_EQ(check.exitCode, 0) << check.output;
    const CommandRun listing = runCommand(tool("extract " + file));
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    const std::string n = std::to_string(v), of = std::to_string(c.volumes);
    EXPECT_TRUE(contains(listing.output, "title: \"The Long Novel, vol. " + n + "\"\n"));
    EXPECT_TRUE(contains(listing.output, "info:\n  - \"A novel in chapters.\"\n  - \"\"\n"
                                         "  - \"Volume " +
                                             n + " of " + of + "\"\n"))
        << listing.output;
    std::vector<std::string> body = bodyOf(listing.output);
    ASSERT_GE(body.size(), 2u);
    // Each volume but the last ends with a line that names the next one.
    if (v < c.volumes) {
      EXPECT_EQ(body.back(), "Continued in novel-" + std::to_string(v + 1));
      EXPECT_EQ(body[body.size() - 2], "");
      body.resize(body.size() - 2);
    }
    // Each volume begins with a section: a chapter, or one continued from the volume
    // before, under its heading.
    EXPECT_EQ(body[0], "~");
    ASSERT_TRUE(body[1].starts_with("**Chapter ")) << body[1];
    if (body[1].ends_with(" (continued)**")) {
      continued = true;
      EXPECT_GT(v, 1u);
      EXPECT_TRUE(contains(listing.output, " (continued)\"}")) << listing.output;
      body.erase(body.begin(), body.begin() + 2);
    }
    fewest = std::min(fewest, body.size());
    most = std::max(most, body.size());
    together.insert(together.end(), body.begin(), body.end());
  }
  EXPECT_EQ(continued, c.continued);
  EXPECT_TRUE(together == book.lines) << "the volumes do not hold the manuscript, line for line";
  // Balanced: not full ones and a short last one.
  EXPECT_LE(most, fewest + fewest / 4) << fewest << " to " << most << " lines";
  EXPECT_TRUE(contains(built.output, std::to_string(c.volumes) + " volumes")) << built.output;
}

TEST(Volumes, NeedARoomInTheInfoBoxForTheirNumber) {
  Novel book = novel(std::vector<int>(20, 100));
  const std::string full = "info: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]";
  book.source.replace(
      book.source.find("info: "),
      book.source.find('\n', book.source.find("info: ")) - book.source.find("info: "), full);
  ScratchFolder dir;
  writeTextFile(dir.at("novel.md"), book.source);
  const CommandRun built =
      runCommand(tool("build " + dir.at("novel.md") + " --volumes -o " + dir.at("novel")));
  EXPECT_EQ(built.exitCode, 1);
  EXPECT_TRUE(contains(built.output, "the Info box has 10 lines, and a book in volumes needs one "
                                     "of the 10 for \"Volume 1 of 2\": leave one out"))
      << built.output;
  EXPECT_FALSE(std::filesystem::exists(dir.at("novel-1")));
}

// A paragraph line takes about 40 bytes stored, with its empty line: some 1,500 fill a
// volume of 64,512 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Volumes,
    ::testing::Values(
        VolumeCase{"TwoOfWholeChapters", std::vector<int>(20, 100), 2, false},
        VolumeCase{"ThreeWithAChapterLongerThanOne", {300, 300, 300, 2000, 300, 300}, 3, true}),
    [](const auto& p) { return std::string(p.param.name); });

// pandoc's Markdown from a page of HTML, made as the handbook says: headings with ids
// (and a menu name from data-menu), emphasis, a quotation of two paragraphs, a list, a
// hard break, a link, and dashes. pandoc's smart punctuation would write a dash as
// hyphens the book shows as they are (--- for an em dash, -- for an en dash), so the
// handbook turns it off and the dashes reach octavo, which writes its own stand-ins.
TEST(Pandoc, ConvertedHtmlBuildsAndReadsRight) {
  ScratchFolder dir;
  writeTextFile(
      dir.at("harbour.html"),
      "<html><head><title>Harbour Notes</title></head><body>\n"
      "<h1 id=\"harbour\">The Harbour</h1>\n"
      "<p>Boats come in <em>early</em> and leave <strong>late</strong>. The caf\xC3\xA9 "
      "opens at six &mdash; or seven, 1914&ndash;1918.</p>\n"
      "<blockquote><p>First quoted paragraph.</p><p>Second one.</p></blockquote>\n"
      "<ul><li>nets</li><li>ropes</li></ul>\n"
      "<h1 id=\"keeper\" data-menu=\"Keeper's year\">The Keeper's Year at the Lighthouse</h1>\n"
      "<p>Line one<br>line two.</p>\n"
      "<h2 id=\"sub\">A smaller part</h2>\n"
      "<p>See <a href=\"https://example.org/\">the site</a>.</p>\n"
      "</body></html>\n");
  for (const char* format : {"commonmark_x-smart", "gfm"}) {
    SCOPED_TRACE(format);
    const CommandRun converted = runCommand("pandoc -s -f html -t " + std::string(format) + " " +
                                            dir.at("harbour.html") + " -o " + dir.at("harbour.md"));
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    const CommandRun built =
        runCommand(tool("build " + dir.at("harbour.md") + " -o " + dir.at("harbour")));
    ASSERT_EQ(built.exitCode, 0) << built.output << readTextFile(dir.at("harbour.md"));
    EXPECT_TRUE(contains(built.output, "warning: 1 \xC3\x97 \xE2\x80\x94 (U+2014) written as --\n"))
        << built.output;
    EXPECT_TRUE(contains(built.output, "warning: 1 \xC3\x97 \xE2\x80\x93 (U+2013) written as -\n"))
        << built.output;
    const CommandRun listing = runCommand(tool("extract " + dir.at("harbour")));
    EXPECT_TRUE(contains(listing.output, "title: \"Harbour Notes\"")) << listing.output;
    const std::string keeper = "The Keeper's Year at the Lighthouse";
    // gfm has no attributes: there the heading is the menu item.
    const std::string item = std::string(format) == "gfm" ? keeper : "Keeper's year";
    EXPECT_TRUE(contains(listing.output, "  - {line: 2, item: \"The Harbour\"}\n"
                                         "  - {line: 14, item: \"" +
                                             item + "\"}\n"))
        << listing.output;
    const std::vector<std::string> expected = {
        "~",
        "**The Harbour**",
        "",
        "Boats come in *early* and leave **late**. The caf\xC3\xA9 opens at six -- or seven,",
        "1914-1918.",
        "",
        "    First quoted paragraph.",
        "",
        "    Second one.",
        "",
        "- nets",
        "- ropes",
        "~",
        "**" + keeper + "**",
        "",
        "Line one",
        "line two.",
        "",
        "**A smaller part**",
        "",
        "See the site (https://example.org/).",
    };
    EXPECT_EQ(bodyOf(listing.output), expected) << readTextFile(dir.at("harbour.md"));
  }
}

} // namespace
