// The output range: the section that holds the top line, and the Whole / Section /
// sCreen question with its answers turned into rangeFirst and rangeLast.
#include <gtest/gtest.h>

#include "reader/output_range.h"
#include "reader/reader_state.h"
#include "tests/support/case_name.h"
#include "tests/support/key_wait_snapshots.h"
#include "tests/support/reader_harness.h"

namespace {

BookSpec sectionedBook(unsigned lines, std::vector<std::uint16_t> starts) {
  BookSpec b = numberedBook(lines);
  for (std::size_t i = 0; i < starts.size(); ++i)
    b.sections.push_back({"Part " + std::to_string(i + 1), starts[i]});
  return b;
}

// Starts the reader on the book (leaving the contents menu with Esc when the book
// opens on it) and puts the view at topLine.
void startAt(const BookSpec& b, std::uint16_t topLine, const std::string& keys) {
  startOnly(b, (b.sections.size() > 1 ? "Esc " : "") + keys);
  state.topLine = topLine;
  state.linesAbove = static_cast<std::uint16_t>(topLine - 1);
}

struct SectionCase {
  std::vector<std::uint16_t> starts;
  std::uint16_t topLine;
  std::uint16_t first, last;
};

void PrintTo(const SectionCase& c, std::ostream* os) {
  *os << "top line " << c.topLine << " sections at";
  for (const std::uint16_t s : c.starts) *os << ' ' << s;
}

class SectionOfTopLine : public ::testing::TestWithParam<SectionCase> {};

TEST_P(SectionOfTopLine, GivesFirstAndLastLine) {
  const SectionCase& c = GetParam();
  startAt(sectionedBook(50, c.starts), c.topLine, "");
  EXPECT_EQ(sectionFirstLine(), c.first);
  EXPECT_EQ(sectionLastLine(), c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SectionOfTopLine,
    ::testing::Values(SectionCase{{}, 25, 1, 50},            // no sections: the whole book
                      SectionCase{{10}, 3, 10, 50},          // lead-in, one section
                      SectionCase{{10}, 45, 10, 50},         //
                      SectionCase{{10, 20, 30}, 3, 10, 19},  // lead-in counts as section 1
                      SectionCase{{10, 20, 30}, 19, 10, 19}, // last line of a section
                      SectionCase{{10, 20, 30}, 20, 20, 29}, // first line of the next
                      SectionCase{{10, 20, 30}, 35, 30, 50}  // last section runs to the end
                      ),
    CaseName());

struct ChoiceCase {
  std::vector<std::uint16_t> starts;
  std::uint16_t topLine;
  const char* keys;
  std::uint8_t choiceKey;
  std::uint8_t escaped;
  std::uint16_t first, last; // 7, 8: the range set beforehand, untouched
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << c.keys << " at " << c.topLine << " of " << c.starts.size() << " sections";
}

class RangeQuestion : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(RangeQuestion, SetsRangeFromAnswer) {
  const ChoiceCase& c = GetParam();
  startAt(sectionedBook(50, c.starts), c.topLine, c.keys);
  state.rangeFirst = 7;
  state.rangeLast = 8;
  chooseRange();
  EXPECT_EQ(state.choiceKey, c.choiceKey);
  EXPECT_EQ(state.escaped, c.escaped);
  EXPECT_EQ(state.rangeFirst, c.first);
  EXPECT_EQ(state.rangeLast, c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RangeQuestion,
    ::testing::Values(ChoiceCase{{10, 20, 30}, 20, "w", 'W', 0, 1, 50},
                      ChoiceCase{{10, 20, 30}, 20, "s", 'S', 0, 20, 29},
                      ChoiceCase{{10, 20, 30}, 20, "Enter", 'S', 0, 20, 29},
                      ChoiceCase{{10, 20, 30}, 5, "S", 'S', 0, 10, 19},
                      ChoiceCase{{10, 20, 30}, 20, "c", 'C', 0, 20, 42}, // 23 text rows
                      ChoiceCase{{10, 20, 30}, 45, "c", 'C', 0, 45, 50}, // short last page
                      ChoiceCase{{10, 20, 30}, 20, "x Down F1 Esc", KeyEsc, KeyEsc, 7, 8},
                      ChoiceCase{{}, 20, "s", 'W', 0, 1, 50}, // no sections: Section is Whole
                      ChoiceCase{{}, 20, "Enter", 'W', 0, 1, 50}),
    CaseName());

TEST(RangeQuestion, AsksOnBottomRowWithCursorOnDefault) {
  startAt(sectionedBook(50, {}), 1, "w");
  recordKeyWaits();
  chooseRange();
  ASSERT_EQ(keyWaits().size(), 1u);
  const KeyWaitSnapshot& w = keyWaits()[0];
  const std::string question =
      " <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S ";
  EXPECT_EQ(w.textAt(1, 25, static_cast<int>(question.size())), question);
  EXPECT_EQ(w.attrAt(1, 25), state.promptAttr);
  EXPECT_EQ(w.cursorColumn, 66);
  EXPECT_EQ(w.cursorRow, 25);
  // Afterwards the key help is back.
  EXPECT_NE(screenText(25).substr(0, question.size()), question);
}

} // namespace
