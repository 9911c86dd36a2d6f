// A book image damaged after it was built: every kind of damage that could make the
// reader read outside its blocks is refused at start-up, before anything is drawn;
// values outside the format that the reader answers itself still start the book.
#include <gtest/gtest.h>

#include <cstring>

#include "book/book_image.h"
#include "platform/ports.h"
#include "reader/startup.h"
#include "tests/support/reader_harness.h"

namespace {

// 40 lines; sections at lines 2, 12 and 22, each after its mark line.
BookSpec soundBook() {
  BookSpec b;
  b.title = "Damaged";
  b.titleLines = {"A", "B", "C"};
  b.infoLines = {"Info"};
  for (unsigned i = 1; i <= 40; ++i) b.lines.push_back("Line " + std::to_string(i));
  b.lines[0] = b.lines[10] = b.lines[20] = "~";
  b.sections = {{"One", 2}, {"Two", 12}, {"Three", 22}};
  return b;
}

struct DamageCase {
  const char* name;
  void (*damage)(BookHeader&, TextBlock&);
  // Keys that would go wrong in a reader that took the damage as it is.
  const char* keys;
  bool refused;
};

class DamagedBook : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedBook, IsRefusedBeforeAnythingIsDrawn) {
  const DamageCase& c = GetParam();
  prepareReader(soundBook(), c.keys);
  c.damage(bookHeader(), bookText());
  const int code = catchHalt(runProgram);
  if (!c.refused) {
    EXPECT_EQ(code, 0) << renderScreen();
    return;
  }
  EXPECT_EQ(code, 2);
  // The message on fresh lines at the console's cursor; the rest as the machine
  // started: blank, nothing of the book drawn.
  EXPECT_EQ(screenText(2), "This book is damaged and cannot be read." + std::string(40, ' '));
  EXPECT_EQ(screenText(3), "For details, run: octavo check reader" + std::string(43, ' '));
  for (int row : {1, 4, 24, 25}) EXPECT_EQ(screenText(row), std::string(80, ' ')) << row;
  EXPECT_EQ(screenAttr(1, 1), 0x07);
  EXPECT_TRUE(timerPortWrites().empty()) << "the timer was never programmed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBook,
    ::testing::Values(
        // A section at line 0: a local search and a section export read line 0's
        // offset, before the line table.
        DamageCase{"SectionAtLineZero",
                   [](BookHeader& h, TextBlock&) { h.sectionStarts[0].set(0); },
                   "Esc F \"Line\" Enter L Esc T S \"out.txt\" Enter Esc q", true},
        DamageCase{"LineCountOutOfRange", [](BookHeader& h, TextBlock&) { h.lineCount.set(65535); },
                   "Esc End q", true},
        DamageCase{"MenuItemsBeyondTheirSlots",
                   [](BookHeader& h, TextBlock&) { h.menuItemCount = h.sectionCount = 57; },
                   "End Enter q", true},
        DamageCase{"SectionsBeyondTheirSlots",
                   [](BookHeader& h, TextBlock&) { h.sectionCount = 141; }, "Esc End q", true},
        DamageCase{"LineOffsetOutsideTheTextBlock",
                   [](BookHeader& h, TextBlock&) { h.lineOffsets[4].set(64600); }, "Esc q", true},
        DamageCase{"LineWithoutItsEnd",
                   [](BookHeader& h, TextBlock& text) {
                     std::memset(text.bytes + TextBlockSize - 10, 'x', 10);
                     h.lineOffsets[4].set(TextBlockSize - 10);
                   },
                   "Esc q", true},
        DamageCase{"LinePastItsLength",
                   [](BookHeader& h, TextBlock& text) {
                     std::memset(text.bytes + 60000, '\t', 40); // 320 characters
                     text.bytes[60040] = 13;
                     h.lineOffsets[4].set(60000);
                   },
                   "Esc q", true},
        DamageCase{"MarginPastTheScreen", [](BookHeader& h, TextBlock&) { h.leftMargin = 200; },
                   "Esc q", true},
        DamageCase{"MenuItemPastItsLength",
                   [](BookHeader& h, TextBlock&) { h.menuItems[1].length = 200; }, "q", true},
        DamageCase{"TitlePastItsLength", [](BookHeader& h, TextBlock&) { h.title.length = 255; },
                   "Esc q", true},
        DamageCase{"SectionsOutOfOrder",
                   [](BookHeader& h, TextBlock&) { h.sectionStarts[2].set(3); }, "q", true},
        DamageCase{"SectionPastTheBook",
                   [](BookHeader& h, TextBlock&) { h.sectionStarts[2].set(41); }, "q", true},
        DamageCase{"MenuItemsNotSections", [](BookHeader& h, TextBlock&) { h.sectionCount = 2; },
                   "q", true},
        // Outside the format, but the reader has its own answer: the book starts.
        DamageCase{"MenuSchemeZero", [](BookHeader& h, TextBlock&) { h.menuScheme = 0; }, "Esc q",
                   false},
        DamageCase{"TitleLinesBeyondTheirSlots",
                   [](BookHeader& h, TextBlock&) { h.titleLineCount = 200; }, "Esc q", false},
        DamageCase{"InfoLinesBeyondTheirSlots",
                   [](BookHeader& h, TextBlock&) { h.infoLineCount = 200; }, "Esc I Esc q", false}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
