// The Windows console's key events as the BIOS keyboard buffer would have them: what
// ReadConsoleInput reports for each key the reader uses (virtual-key code, the
// keyboard's scan code, the character typed, Shift, Ctrl and Alt), and the PC key.
#include <gtest/gtest.h>

#include "host/windows/console_keys.h"

namespace {

constexpr std::uint32_t Shift = ConsoleShift, Ctrl = ConsoleLeftCtrl, Alt = ConsoleLeftAlt,
                        AltGr = ConsoleRightAlt | ConsoleLeftCtrl;

struct Case {
  const char* key;
  std::uint16_t virtualKey, scanCode;
  char16_t character;
  std::uint32_t held;
  std::uint8_t pcCharacter, pcScan;
};

// What a US keyboard reports (the PC's scan codes), and the key the BIOS would give.
// clang-format off
const Case Cases[] = {
    {"a",            'A',  30, u'a',  0,     'a', 30},
    {"Shift-A",      'A',  30, u'A',  Shift, 'A', 30},
    {"5",            '5',   6, u'5',  0,     '5',  6},
    {"keypad 5",     0x65, 76, u'5',  0,     '5', 76},
    {"space",        0x20, 57, u' ',  0,     ' ', 57},
    {"Enter",        0x0D, 28, u'\r', 0,      13, 28},
    {"Ctrl-Enter",   0x0D, 28, u'\n', Ctrl,   10, 28},
    {"Esc",          0x1B,  1, 0x1B,  0,      27,  1},
    {"Backspace",    0x08, 14, u'\b', 0,       8, 14},
    {"Tab",          0x09, 15, u'\t', 0,       9, 15},
    {"Shift-Tab",    0x09, 15, u'\t', Shift,   0, 15},
    {"PgDn",         0x22, 81, 0,     0,       0, 81},
    {"PgUp",         0x21, 73, 0,     0,       0, 73},
    {"Home",         0x24, 71, 0,     0,       0, 71},
    {"End",          0x23, 79, 0,     0,       0, 79},
    {"Up",           0x26, 72, 0,     0,       0, 72},
    {"Shift-Up",     0x26, 72, 0,     Shift,   0, 72},
    {"Down",         0x28, 80, 0,     0,       0, 80},
    {"Left",         0x25, 75, 0,     0,       0, 75},
    {"Right",        0x27, 77, 0,     0,       0, 77},
    {"Ins",          0x2D, 82, 0,     0,       0, 82},
    {"Del",          0x2E, 83, 0,     0,       0, 83},
    {"Ctrl-PgUp",    0x21, 73, 0,     Ctrl,    0, 132},
    {"Ctrl-PgDn",    0x22, 81, 0,     Ctrl,    0, 118},
    {"Ctrl-Home",    0x24, 71, 0,     Ctrl,    0, 119},
    {"Ctrl-End",     0x23, 79, 0,     Ctrl,    0, 117},
    {"Ctrl-Left",    0x25, 75, 0,     Ctrl,    0, 115},
    {"Ctrl-Right",   0x27, 77, 0,     Ctrl,    0, 116},
    {"Alt-PgDn",     0x22, 81, 0,     Alt,     0, 161},
    {"F1",           0x70, 59, 0,     0,       0, 59},
    {"F10",          0x79, 68, 0,     0,       0, 68},
    {"F11",          0x7A, 87, 0,     0,       0, 133},
    {"Shift-F3",     0x72, 61, 0,     Shift,   0, 86},
    {"Ctrl-F1",      0x70, 59, 0,     Ctrl,    0, 94},
    {"Alt-F2",       0x71, 60, 0,     Alt,     0, 105},
    {"Alt-F12",      0x7B, 88, 0,     Alt,     0, 140},
    {"Alt-C",        'C',  46, u'c',  Alt,     0, 46},
    {"Alt-Shift-C",  'C',  46, u'C',  Alt | Shift, 0, 46},
    {"Alt-1",        '1',   2, u'1',  Alt,     0, 120},
    {"Alt-0",        '0',  11, u'0',  Alt,     0, 129},
    {"Alt--",        0xBD, 12, u'-',  Alt,     0, 130},
    {"Alt-=",        0xBB, 13, u'=',  Alt,     0, 131},
    {"Ctrl-A",       'A',  30, 0x01,  Ctrl,    1, 30},
    {"Ctrl-Z",       'Z',  44, 0,     Ctrl,   26, 44}, // a console that reports no character
    {"é",            0xDE, 40, u'é',  0,     130, 40},
    {"AltGr-@",      'Q',  16, u'@',  AltGr, '@', 16}, // a German keyboard's @
};
// clang-format on

TEST(ConsoleKeys, EachKeyEventIsThePcKeyTheBiosWouldBuffer) {
  for (const Case& c : Cases) {
    const auto key = pcKeyOfConsoleEvent({true, c.virtualKey, c.scanCode, c.character, c.held});
    ASSERT_TRUE(key.has_value()) << c.key;
    EXPECT_FALSE(key->isBreak) << c.key;
    EXPECT_EQ(key->key.character, c.pcCharacter) << c.key;
    EXPECT_EQ(key->key.scan, c.pcScan) << c.key;
  }
}

TEST(ConsoleKeys, CtrlCAndCtrlBreakAreTheBreak) {
  const auto ctrlC = pcKeyOfConsoleEvent({true, 'C', 46, 0x03, Ctrl});
  const auto ctrlBreak = pcKeyOfConsoleEvent({true, 0x03, 70, 0, Ctrl});
  ASSERT_TRUE(ctrlC && ctrlBreak);
  EXPECT_TRUE(ctrlC->isBreak);
  EXPECT_TRUE(ctrlBreak->isBreak);
}

TEST(ConsoleKeys, ReleasesModifiersAndCharactersCp437LacksGiveNothing) {
  const ConsoleKeyEvent nothing[] = {
      {false, 'A', 30, u'a', 0},     // a key released
      {true, 0x10, 42, 0, Shift},    // Shift alone
      {true, 0x11, 29, 0, Ctrl},     // Ctrl alone
      {true, 0x12, 56, 0, Alt},      // Alt alone
      {true, 0x14, 58, 0, 0},        // Caps Lock
      {true, 0x5B, 91, 0, 0},        // the Windows key
      {true, 0xDE, 40, u'€', 0},     // a character code page 437 does not have
      {true, 0x00, 0, u'\u0007', 0}, // a control code that is no key of the PC's
  };
  for (const ConsoleKeyEvent& e : nothing)
    EXPECT_FALSE(pcKeyOfConsoleEvent(e).has_value()) << e.virtualKey;
}

} // namespace
