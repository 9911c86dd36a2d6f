// The memory record's text: a record written and read back, every kind of text that is
// not a record refused whole, and the merge of two readers' records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/memory_record.h"

namespace {

// Checks the text form of a reader's memory, meaning the place left and the bookmarks of one book,
// and the rules for changing and merging it. Records are built with addMark, written by recordText
// and parsed by readRecord, which accepts a text only if it fits this identity and line count.
// mergedRecord then combines three such records into one.
constexpr std::uint64_t Identity = 0x3f2a9c0d11e4b7a6u;
constexpr std::uint16_t Lines = 300;

MemoryRecord withMarks(std::vector<std::uint16_t> marks, Place left = {}) {
  MemoryRecord r;
  r.identity = Identity;
  r.left = left;
  for (std::uint16_t m : marks) EXPECT_TRUE(addMark(r, m));
  return r;
}

// Only the first markCount entries of the array are in use, so the rest are left out of the
// comparison.
std::vector<std::uint16_t> marksOf(const MemoryRecord& r) {
  return {r.marks, r.marks + r.markCount};
}

// Supplies the words recordText puts after a mark. The second text tests the cleaning: the codes
// 0x82, 0x01 and 0x8B each become a question mark and the trailing blanks are dropped, which gives
// "Caf? ? na?ve".
std::string words(std::uint16_t line) {
  return line == 17 ? "Chapter 2: It was a dark and" : "Caf\x82 \x01 na\x8bve  ";
}

TEST(MemoryRecord, WrittenAsDocumentedAndReadBack) {
  const MemoryRecord r = withMarks({240, 17}, {34, 8});
  const std::string text = recordText(r, words);
  EXPECT_EQ(text, "octavo-state 1\n"
                  "book 3f2a9c0d11e4b7a6\n"
                  "left 34 8\n"
                  "mark 17 Chapter 2: It was a dark and\n"
                  "mark 240 Caf? ? na?ve\n");
  // Reused for all three reads, so the shorter record after this one also shows that a read clears
  // the earlier place and bookmarks.
  MemoryRecord back;
  ASSERT_TRUE(readRecord(text, Identity, Lines, back));
  EXPECT_EQ(back.identity, Identity);
  EXPECT_EQ(back.left, (Place{34, 8}));
  EXPECT_EQ(marksOf(back), (std::vector<std::uint16_t>{17, 240}));

  // No place and no bookmarks; the words are the book's, not the file's.
  ASSERT_TRUE(readRecord("octavo-state 1\nbook 3f2a9c0d11e4b7a6\n", Identity, Lines, back));
  EXPECT_EQ(back.left.line, 0);
  EXPECT_EQ(back.markCount, 0);
  // Marks out of order, a mark without words and the place after the marks are all valid; 193 is
  // the highest column accepted.
  ASSERT_TRUE(
      readRecord("octavo-state 1\nbook 3f2a9c0d11e4b7a6\nmark 300\nmark 1 x\nleft 300 193\n",
                 Identity, Lines, back));
  EXPECT_EQ(marksOf(back), (std::vector<std::uint16_t>{1, 300}));
  EXPECT_EQ(back.left, (Place{300, 193}));
}

TEST(MemoryRecord, AnyTextThatIsNotExactlyARecordIsRefusedWhole) {
  // Valid as it stands, so a case that appends to it is refused for the appended part alone.
  const std::string head = "octavo-state 1\nbook 3f2a9c0d11e4b7a6\n";
  std::string twentyOne = head;
  for (int i = 1; i <= 21; ++i) twentyOne += "mark " + std::to_string(i) + "\n";
  // The texts with NUL bytes are given an explicit length, as a plain literal would end at the
  // first NUL. "ELF" is a separate literal because E would otherwise be read as a further hex
  // digit of \x7f.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"cut short inside the version line", "octavo-sta"},
      {"cut short: no line feed at the end", head + "left 5 0"},
      {"another version", "octavo-state 2\nbook 3f2a9c0d11e4b7a6\n"},
      {"another book", "octavo-state 1\nbook 3f2a9c0d11e4b7a7\n"},
      {"the book in capitals", "octavo-state 1\nbook 3F2A9C0D11E4B7A6\n"},
      {"no book line", "octavo-state 1\nleft 5 0\n"},
      {"CR LF line ends", "octavo-state 1\r\nbook 3f2a9c0d11e4b7a6\r\n"},
      {"line 0", head + "left 0 0\n"},
      {"a line after the book's last", head + "mark 301\n"},
      {"column past the sideways limit", head + "left 5 194\n"},
      {"two places left", head + "left 5 0\nleft 6 0\n"},
      {"left without a column", head + "left 5\n"},
      {"left with more", head + "left 5 0 1\n"},
      {"a sign", head + "mark +5\n"},
      {"six digits", head + "mark 000005\n"},
      {"not a number", head + "mark five\n"},
      {"two blanks", head + "mark  5\n"},
      {"the same line twice", head + "mark 5\nmark 5 again\n"},
      {"twenty-one bookmarks", twentyOne},
      {"an unknown line", head + "note 5\n"},
      {"an empty line", head + "\n"},
      {"a NUL", head + std::string("mark 5\0\n", 8)},
      {"binary", std::string("\x7f"
                             "ELF\x02\x01\x01\0\0\0",
                             10)},
  };
  for (const auto& [name, text] : cases) {
    // Filled beforehand, so that the zeros below prove a refused read empties the record and does
    // not just leave it alone.
    MemoryRecord r = withMarks({1, 2}, {3, 4});
    EXPECT_FALSE(readRecord(text, Identity, Lines, r)) << name;
    EXPECT_EQ(r.markCount, 0) << name;
    EXPECT_EQ(r.left.line, 0) << name;
  }
}

TEST(MemoryRecord, TwoReadersKeepWhatEachAddedAndLoseWhatEachRemoved) {
  struct Case {
    const char* name;
    // A bookmark survives if both sides have it or if one side added it since base. With base 5
    // and 9, mine 9 and onDisk 5 and 9, the missing 5 counts as removed here, leaving 9.
    std::vector<std::uint16_t> base, mine, onDisk, merged;
  };
  const std::vector<Case> cases = {
      {"nobody changed anything", {5, 9}, {5, 9}, {5, 9}, {5, 9}},
      {"the other added one", {5}, {5}, {5, 7}, {5, 7}},
      {"both added one", {5}, {3, 5}, {5, 7}, {3, 5, 7}},
      {"both added the same", {}, {4}, {4}, {4}},
      {"this one removed one the other kept", {5, 9}, {9}, {5, 9}, {9}},
      {"the other removed one this one kept", {5, 9}, {5, 9}, {9}, {9}},
      {"one removed, the other added", {5}, {}, {5, 6}, {6}},
      {"no file yet", {}, {2}, {}, {2}},
  };
  for (const Case& c : cases) {
    const MemoryRecord out =
        mergedRecord(withMarks(c.base), withMarks(c.mine, {40, 2}), withMarks(c.onDisk, {80, 0}));
    EXPECT_EQ(marksOf(out), c.merged) << c.name;
    EXPECT_EQ(out.left, (Place{40, 2})) << c.name << ": the place left is this reader's";
  }
  // Twenty of this reader's and three new ones of the other's: the other's give way.
  std::vector<std::uint16_t> mine, theirs{1, 2, 3};
  for (std::uint16_t i = 0; i < MaxBookmarks; ++i)
    mine.push_back(static_cast<std::uint16_t>(10 + i));
  EXPECT_EQ(marksOf(mergedRecord(withMarks({}), withMarks(mine), withMarks(theirs))), mine);
}

TEST(MemoryRecord, BookmarksStayInBookOrderUpToTwenty) {
  MemoryRecord r = withMarks({30, 10, 20});
  EXPECT_EQ(marksOf(r), (std::vector<std::uint16_t>{10, 20, 30}));
  EXPECT_TRUE(addMark(r, 20));
  EXPECT_EQ(r.markCount, 3) << "a line is bookmarked once";
  unsigned at = 0;
  EXPECT_TRUE(findMark(r, 30, at));
  EXPECT_EQ(at, 2u);
  removeMark(r, 0);
  EXPECT_EQ(marksOf(r), (std::vector<std::uint16_t>{20, 30}));
  for (std::uint16_t i = 1; r.markCount < MaxBookmarks; ++i) EXPECT_TRUE(addMark(r, i));
  EXPECT_FALSE(addMark(r, 299));
  EXPECT_EQ(r.markCount, MaxBookmarks);
}

} // namespace
