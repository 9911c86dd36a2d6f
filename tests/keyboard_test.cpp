// Keyboard start-up (monochrome flag, the console's retrace option), readKey's two
// kinds of key, and the keyboard buffer: its 15 places, pastes and clicks.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/machine.h"
#include "platform/pc_keys.h"
#include "tests/support/reader_harness.h"
#include "toolkit/keyboard.h"
#include "toolkit/line_editor.h"

namespace {

int bells = 0;
void countBell() {
  ++bells;
}

// A machine just reset, in a host that only counts its bells.
void resetWithBellCount() {
  machineReset(MachineConfig{});
  hostInstall({[](int) {}, [](int, int, int, int, bool) {}, [](unsigned) {}, countBell,
               [](std::string_view) {}, [](int) {}});
  bells = 0;
}

TEST(KeyboardBuffer, HoldsFifteenKeysAndDropsTheRestWithABell) {
  resetWithBellCount();
  for (int k = 0; k < 15; ++k) EXPECT_TRUE(keyboardPush({static_cast<std::uint8_t>('a' + k), 0}));
  EXPECT_EQ(bells, 0);
  EXPECT_TRUE(keyboardFull());
  EXPECT_FALSE(keyboardPush({'z', 44}));
  EXPECT_FALSE(keyboardPushPaste("text"));
  EXPECT_FALSE(keyboardPushClick({5, 5}));
  EXPECT_EQ(bells, 3);
  for (int k = 0; k < 15; ++k) EXPECT_EQ(keyboardPop().character, 'a' + k);
  EXPECT_FALSE(keyboardHasKey()) << "the dropped keys are gone, not waiting";
  EXPECT_FALSE(keyboardFull());
  EXPECT_TRUE(keyboardPush({'z', 44})) << "a place is free again";
}

// A paste is one entry however long, read as typed characters only while a text entry
// takes pastes; any other reader of keys never sees it.
TEST(KeyboardBuffer, APasteIsOneEntryReadOnlyByATextEntry) {
  resetWithBellCount();
  EXPECT_TRUE(keyboardPushPaste(std::string(1000, 'p')));
  EXPECT_TRUE(keyboardPush({'q', 16}));
  EXPECT_TRUE(keyboardHasKey());
  EXPECT_EQ(keyboardPop().character, 'q') << "the paste before it was dropped unread";
  EXPECT_FALSE(keyboardHasKey());

  keyboardTakePastes(true);
  for (int k = 0; k < 14; ++k) keyboardPush({'x', 45});
  EXPECT_TRUE(keyboardPushPaste("Ab " + std::string(1000, 'c')));
  EXPECT_EQ(bells, 0);
  for (int k = 0; k < 14; ++k) keyboardPop();
  const PcKey a = keyboardPop(), b = keyboardPop(), blank = keyboardPop();
  EXPECT_EQ(a.character, 'A');
  EXPECT_EQ(a.scan, 30);
  EXPECT_EQ(b.character, 'b');
  EXPECT_EQ(blank.scan, scan::Space);
  unsigned rest = 0;
  while (keyboardHasKey() && keyboardPop().character == 'c') ++rest;
  EXPECT_EQ(rest, PasteLimit - 3) << "kept up to the longest text a prompt takes";
  keyboardTakePastes(false);
}

TEST(KeyboardBuffer, AClickIsAnExtendedKeyThatKeepsItsPlace) {
  resetWithBellCount();
  keyboardPushClick({12, 7});
  keyboardPush({0, scan::Down});
  const PcKey click = keyboardPop();
  EXPECT_EQ(click.character, 0);
  EXPECT_EQ(click.scan, scan::Click);
  EXPECT_EQ(keyboardClickPoint().column, 12);
  EXPECT_EQ(keyboardClickPoint().row, 7);
  keyboardPop();
  EXPECT_EQ(keyboardClickPoint().column, 12) << "a key is not a click";
}

// The line editor takes a paste as typed text under its own rules: the first character
// replaces the default, the field's width is the limit, untypable characters are
// left out; the paste does not end the edit.
TEST(LineEditor, APasteIsTypedIntoTheFieldUpToItsWidth) {
  startOnly(numberedBook(3), "Enter");
  keyboardPushPaste("report~ of 2026.txt and more");
  std::uint8_t exitKey = 0;
  const ShortString result = editLine(11, 5, 15, makeString("old.txt"), exitKey);
  EXPECT_EQ(text(result), "report of 2026.");
  EXPECT_EQ(exitKey, 13);
}

TEST(KeyboardStart, MonoFlagAndRetraceOptionFollowTheAdapter) {
  const struct {
    Adapter adapter;
    bool mono;
    bool retrace; // only a colour adapter without EGA or VGA waits
  } cases[] = {{Adapter::Vga, false, false},
               {Adapter::Ega, false, false},
               {Adapter::Cga, false, true},
               {Adapter::Mono, true, false}};
  for (const auto& c : cases) {
    RunOptions o;
    o.machine.adapter = c.adapter;
    startOnly(numberedBook(1), "", o);
    EXPECT_EQ(monoScreen, c.mono);
    EXPECT_EQ(consoleRetraceWait(), c.retrace);
    EXPECT_TRUE(insertMode);
  }
}

TEST(ReadKey, TellsCharactersFromScanCodes) {
  startOnly(numberedBook(1), "H Up p Down Esc F10 Alt-C");
  const struct {
    std::uint8_t code;
    bool extended;
  } expected[] = {{'H', false}, {72, true}, {'p', false}, {80, true},
                  {27, false},  {68, true}, {46, true}};
  for (const auto& e : expected) {
    EXPECT_EQ(readKey(), e.code);
    EXPECT_EQ(extendedKey, e.extended);
  }
}

} // namespace
