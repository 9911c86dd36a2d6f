// Books split into volumes, straight from the source reader: the shapes of text that
// run past one volume (no headings, one heading, a lead-in, one huge paragraph, the
// line limit, lines of the greatest width, a book just at the limit). Every volume
// must be a sound book, the volumes together must hold every line of the book, a
// section goes on under its heading with "(continued)", and each volume but the last
// ends with a line naming the next one's file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/book_check.h"
#include "authoring/book_lines.h"
#include "authoring/book_source.h"
#include "authoring/volumes.h"
#include "book/book_header.h"
#include "book/text_block.h"

namespace {

// A paragraph of words from a small list, about `length` characters, one of its own.
std::string paragraph(std::uint32_t& seed, std::size_t length) {
  static const char* const Words[] = {"harbour", "rope", "gull",  "lamp", "tide",
                                      "stone",   "mist", "bread", "salt", "bell"};
  std::string text;
  while (text.size() < length) {
    seed = seed * 1103515245u + 12345u;
    if (!text.empty()) text += ' ';
    text += Words[(seed >> 16) % 10];
  }
  return text;
}

std::string paragraphs(std::size_t count, std::size_t length, std::uint32_t seed = 7) {
  std::string body;
  for (std::size_t k = 0; k < count; ++k) body += paragraph(seed, length) + "\n\n";
  return body;
}

// The source read without the limit of one volume; an empty book when it is refused.
SourceBook parsed(const std::string& source) {
  SourceBook book;
  std::vector<SourceError> errors;
  SourceOptions options;
  options.oneVolume = false;
  if (!parseBookSource(source, book, errors, options)) return {};
  return book;
}

std::vector<std::string> expanded(const std::vector<std::string>& stored) {
  std::vector<std::string> lines;
  for (const std::string& s : stored) lines.push_back(expandStored(s, true, false));
  return lines;
}

struct SplitCase {
  const char* name;
  // Made when the case runs, not when the cases are registered: every test process
  // registers every case, and some of these sources take a while to make.
  std::string (*source)();
  std::size_t leastVolumes, mostVolumes;
  // The heading of the section that runs past a volume ("" for a lead-in or none),
  // and its menu item when that is another.
  std::string continuedHeading, menuItem = "";
};

class VolumeSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(VolumeSplit, GivesSoundVolumesThatHoldEveryLineAndNameTheNext) {
  const SplitCase& c = GetParam();
  const SourceBook book = parsed(c.source());
  ASSERT_FALSE(book.spec.lines.empty()) << "the source is refused";
  std::vector<BookSpec> volumes;
  std::string why;
  ASSERT_TRUE(splitIntoVolumes(book, "shelf/novel", volumes, why)) << why;
  EXPECT_GE(volumes.size(), c.leastVolumes);
  EXPECT_LE(volumes.size(), c.mostVolumes);
  SourceError fault;
  EXPECT_EQ(fitsOneVolume(book, fault), volumes.size() == 1);

  std::vector<std::string> together;
  bool continued = false;
  for (std::size_t v = 0; v < volumes.size(); ++v) {
    const std::string number = std::to_string(v + 1);
    BookBlocks blocks;
    ASSERT_TRUE(buildBlocks(volumes[v], blocks, why)) << "volume " << number << ": " << why;
    const BlockReport report = checkBlocks(blocks);
    EXPECT_TRUE(report.faults.empty())
        << "volume " << number << ": " << report.faults[0].place << report.faults[0].message;
    std::vector<std::string> lines = expanded(volumes[v].lines);
    if (v + 1 < volumes.size()) {
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines.back(), "Continued in novel-" + std::to_string(v + 2));
      EXPECT_EQ(lines[lines.size() - 2], "");
      lines.resize(lines.size() - 2);
    }
    const std::vector<BookSection>& sections = volumes[v].sections;
    if (lines.size() >= 2 && lines[1].ends_with(" (continued)\x05")) {
      continued = true;
      EXPECT_GT(v, 0u);
      EXPECT_EQ(lines[0], "~");
      EXPECT_EQ(lines[1], "\x06" + c.continuedHeading + " (continued)\x05"); // in bold
      ASSERT_FALSE(sections.empty());
      EXPECT_EQ(sections[0].menuItem,
                (c.menuItem.empty() ? c.continuedHeading : c.menuItem) + " (continued)");
      EXPECT_EQ(sections[0].firstLine, 2);
      lines.erase(lines.begin(), lines.begin() + 2);
    }
    for (const BookSection& s : sections) {
      EXPECT_FALSE(s.menuItem.empty() || s.menuItem.starts_with(" ")) << s.menuItem;
      ASSERT_LE(s.firstLine, lines.size() + 2);
    }
    together.insert(together.end(), lines.begin(), lines.end());
  }
  EXPECT_EQ(continued, !c.continuedHeading.empty() && volumes.size() > 1);
  EXPECT_TRUE(together == expanded(book.spec.lines)) << "the volumes do not hold the book";
}

const std::string Front = "---\ntitle: The Long Novel\n---\n";

// The largest number of 70-character paragraphs that one volume holds, found as the
// tool finds it: the book just at the limit, and one paragraph more.
std::size_t mostParagraphsInOne() {
  static std::size_t found = 0;
  if (found != 0) return found;
  std::size_t low = 1, high = 4000;
  while (low + 1 < high) {
    const std::size_t mid = (low + high) / 2;
    SourceError fault;
    (fitsOneVolume(parsed(Front + paragraphs(mid, 70)), fault) ? low : high) = mid;
  }
  return found = low;
}

// Some 1,300 paragraphs of 70 characters fill a volume of 64,512 bytes; a line of the
// book is at most 16,800.
INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeSplit,
    ::testing::Values(
        SplitCase{"NoHeadings", [] { return Front + paragraphs(3000, 70); }, 2, 4, ""},
        SplitCase{"NoHeadingsAsPlainTextGives", [] { return Front + paragraphs(6000, 70); }, 4, 8,
                  ""},
        SplitCase{"OneHeading", [] { return Front + "# Harbour\n\n" + paragraphs(3000, 70); }, 2, 4,
                  "Harbour"},
        SplitCase{"OneHeadingWithAMenuName",
                  [] {
                    return Front + "# The Harbour at Night {menu=\"Harbour\"}\n\n" +
                           paragraphs(3000, 70);
                  },
                  2, 4, "The Harbour at Night", "Harbour"},
        SplitCase{"ALeadInPastAVolumeThenAHeading",
                  [] { return Front + paragraphs(3000, 70) + "# After\n\n" + paragraphs(10, 70); },
                  2, 4, ""},
        SplitCase{"OneHugeParagraph", [] { return Front + paragraphs(1, 200000); }, 2, 5, ""},
        SplitCase{"ManyShortParagraphsPastTheLineLimit",
                  [] {
                    std::string s = Front + "# Short\n\n";
                    for (int k = 0; k < 10000; ++k) s += "a\n\n";
                    return s;
                  },
                  2, 2, "Short"},
        SplitCase{
            "LinesOfTheGreatestWidth",
            [] { return "---\ntitle: Wide\nwidth: 255\n---\n# Wide\n\n" + paragraphs(800, 255); },
            2, 6, "Wide"},
        SplitCase{"JustAtTheLimit", [] { return Front + paragraphs(mostParagraphsInOne(), 70); }, 1,
                  1, ""},
        SplitCase{"OneParagraphPastTheLimit",
                  [] { return Front + paragraphs(mostParagraphsInOne() + 1, 70); }, 2, 2, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(VolumeSplit, NamesTheNextWebPageAndFallsBackToItsNumber) {
  const SourceBook book = parsed(Front + paragraphs(3000, 70));
  std::vector<BookSpec> volumes;
  std::string why;
  ASSERT_TRUE(splitIntoVolumes(book, "novel.html", volumes, why)) << why;
  ASSERT_GE(volumes.size(), 2u);
  EXPECT_EQ(expanded(volumes[0].lines).back(), "Continued in novel-2.html");
  // A name the book cannot show as it is, or one wider than the page.
  for (const std::string& name : {std::string("r\xC3\xA9"
                                              "cit"),
                                  std::string(80, 'n'), std::string("a\x1b[2Jb")}) {
    ASSERT_TRUE(splitIntoVolumes(book, "shelf/" + name, volumes, why)) << why;
    EXPECT_EQ(expanded(volumes[0].lines).back(), "Continued in volume 2") << name;
  }
}

// A book of very many sections would be hundreds of programs of a megabyte each.
TEST(VolumeSplit, AreAtMostTwoHundred) {
  std::string source = Front;
  for (int k = 0; k < 12000; ++k) source += "# S" + std::to_string(k) + "\n\nx\n\n";
  std::vector<BookSpec> volumes;
  std::string why;
  EXPECT_FALSE(splitIntoVolumes(parsed(source), "novel", volumes, why));
  EXPECT_EQ(why, "the book needs 215 volumes, and octavo writes at most 200 (each holds 64512 "
                 "bytes, 16800 lines and 56 sections): make it several books, or join its "
                 "sections");
}

} // namespace
