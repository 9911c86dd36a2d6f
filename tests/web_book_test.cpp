// Web books as octavo writes them: the blocks reach the page byte for byte (packed and
// unpacked again by octavo extract and check), the title is the page's, and a missing
// or wrong reader page is named. What the page does with them is the browser test's
// (tests/web/browser_test.js).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/tool_run.h"

namespace fs = std::filesystem;

namespace {

const auto run = runCommand;

const auto readText = readTextFile;
const auto writeText = writeTextFile;

// The least a reader page holds: the places of the title and of the book.
const char* const MinimalPage =
    "<!DOCTYPE html>\n<title><!--OCTAVO:TITLE--></title>\n"
    "<script type=\"application/octet-stream\" id=\"octavo-book\"><!--OCTAVO:BOOK--></script>\n";

// Runs of every length around the packing's limits (2, 3, 130, 131 and 300 equal
// bytes), long stretches without a run, and a title with HTML's own characters.
std::string sourceWithRuns() {
  std::string s = "---\ntitle: \"Fish & <Chips>\"\nwidth: 255\n---\n\n```\n";
  for (const int n : {2, 3, 130, 131, 300 - 45})
    s += std::string(static_cast<std::size_t>(n), '=') + "\n";
  for (int i = 0; i < 40; ++i) {
    for (int c = 0; c < 200; ++c)
      s += static_cast<char>('!' + (c * 7 + i) % 90 == '~' ? '#' : '!' + (c * 7 + i) % 90);
    s += "\n";
  }
  return s + "```\n";
}

class WebBook : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_FALSE(dir.empty()) << "no scratch folder"; }
  std::string tool(const std::string& args) const {
    return std::string(OCTAVO_TOOL_PATH) + " " + args;
  }
  std::string at(const std::string& file) const { return scratch.at(file); }
  ScratchFolder scratch;
  const fs::path& dir = scratch.path;
};

TEST_F(WebBook, CarriesTheBlocksByteForByteAndTheTitle) {
  writeText(at("book.md"), sourceWithRuns());
  writeText(at("page.html"), MinimalPage);
  ASSERT_EQ(run(tool("build " + at("book.md") + " -o " + at("book"))).exitCode, 0);
  const CommandRun web = run(tool("build " + at("book.md") + " --web --reader " + at("page.html") +
                                  " -o " + at("book.html")));
  ASSERT_EQ(web.exitCode, 0) << web.output;
  const std::string page = readText(at("book.html"));
  EXPECT_NE(page.find("<title>Fish &amp; &lt;Chips&gt;</title>"), std::string::npos) << page;

  for (const char* book : {"book", "book.html"}) {
    const std::string b = book;
    ASSERT_EQ(
        run(tool("extract " + at(b) + " --header " + at(b + ".h") + " --text " + at(b + ".t")))
            .exitCode,
        0);
  }
  EXPECT_EQ(readText(at("book.html.h")), readText(at("book.h")));
  EXPECT_EQ(readText(at("book.html.t")), readText(at("book.t")));
  // link --web writes the same page from the blocks.
  const CommandRun link =
      run(tool("link --header " + at("book.h") + " --text " + at("book.t") + " --web --reader " +
               at("page.html") + " -o " + at("linked.html")));
  ASSERT_EQ(link.exitCode, 0) << link.output;
  EXPECT_EQ(readText(at("linked.html")), page);
  const CommandRun check = run(tool("check " + at("book.html")));
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.output, at("book.html") + ": no faults\n");
}

// A book too long for one volume: every volume as a page, holding the very book of the
// same volume as an executable, but for the last line of each volume before the last,
// which names the next page ("Continued in novel-2.html").
TEST_F(WebBook, VolumesAreWebBooksToo) {
  std::string source = "---\ntitle: Volumes\n---\n";
  std::uint32_t seed = 7;
  for (int chapter = 1; chapter <= 12; ++chapter) {
    source += "\n# Chapter " + std::to_string(chapter) + "\n";
    for (int p = 0; p < 250; ++p) {
      std::string text = std::to_string(chapter) + "." + std::to_string(p);
      while (text.size() < 70) {
        seed = seed * 1103515245u + 12345u;
        text += " w" + std::to_string((seed >> 16) % 997);
      }
      source += "\n" + text + "\n";
    }
  }
  writeText(at("novel.md"), source);
  writeText(at("page.html"), MinimalPage);
  const CommandRun pages = run(tool("build " + at("novel.md") + " --volumes --web --reader " +
                                    at("page.html") + " -o " + at("novel.html")));
  ASSERT_EQ(pages.exitCode, 0) << pages.output;
  const CommandRun programs = run(tool("build " + at("novel.md") + " --volumes -o " + at("novel")));
  ASSERT_EQ(programs.exitCode, 0) << programs.output;
  ASSERT_TRUE(fs::exists(at("novel-2.html"))) << pages.output;
  for (int v = 1; fs::exists(at("novel-" + std::to_string(v))); ++v) {
    const std::string n = std::to_string(v), next = "Continued in novel-" + std::to_string(v + 1);
    const CommandRun page = run(tool("extract " + at("novel-" + n + ".html")));
    CommandRun program = run(tool("extract " + at("novel-" + n)));
    ASSERT_EQ(page.exitCode, 0) << page.output;
    ASSERT_EQ(program.exitCode, 0) << program.output;
    if (fs::exists(at("novel-" + std::to_string(v + 1)))) {
      const std::size_t line = program.output.rfind("\n" + next + "\n");
      ASSERT_NE(line, std::string::npos) << program.output.substr(program.output.size() - 200);
      EXPECT_EQ(line + next.size() + 2, program.output.size());
      program.output.insert(line + 1 + next.size(), ".html");
    }
    EXPECT_EQ(page.output, program.output) << v;
  }
}

TEST_F(WebBook, ADamagedPageIsNamed) {
  writeText(at("book.md"), sourceWithRuns());
  writeText(at("page.html"), MinimalPage);
  ASSERT_EQ(run(tool("build " + at("book.md") + " --web --reader " + at("page.html") + " -o " +
                     at("book.html")))
                .exitCode,
            0);
  std::string page = readText(at("book.html"));
  const std::size_t book = page.find("id=\"octavo-book\">") + 17;
  page.erase(book, 8); // two packed runs' worth of base64 gone: the image comes out short
  writeText(at("cut.html"), page);
  const CommandRun check = run(tool("check " + at("cut.html")));
  EXPECT_EQ(check.exitCode, 2);
  EXPECT_EQ(check.output, "octavo: " + at("cut.html") + ": the page's book image is damaged\n");
}

TEST_F(WebBook, AReaderPageThatIsMissingOrWrongIsNamed) {
  writeText(at("book.md"), "---\ntitle: A\n---\ntext\n");
  writeText(at("other.html"), "<!DOCTYPE html>\n<title>no places</title>\n");
  const std::string build = "build " + at("book.md") + " --web -o " + at("book.html");
  const struct {
    std::string reader, message;
  } cases[] = {
      {at("missing.html"),
       "octavo: " + at("missing.html") + ": cannot read: No such file or directory\n"},
      {at("other.html"),
       "octavo: " + at("other.html") + ": not a reader page: it has no place for a book\n"},
  };
  for (const auto& c : cases) {
    const CommandRun r = run(tool(build + " --reader " + c.reader));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output, c.message);
  }
  EXPECT_FALSE(fs::exists(at("book.html")));
}

TEST_F(WebBook, OctavoSaysWhenItCarriesNoReaderPage) {
  writeText(at("book.md"), "---\ntitle: A\n---\ntext\n");
  const CommandRun r = run(tool("build " + at("book.md") + " --web -o " + at("book.html")));
  if (OCTAVO_WEB_PAGE_CARRIED) {
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(readText(at("book.html")).find("<title>A</title>"), std::string::npos);
  } else {
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output, "octavo: this octavo was built without the reader page (emscripten was not "
                        "installed where it was built), so it cannot make web books; name a reader "
                        "page with --reader\n");
  }
}

} // namespace
