// Keyboard start-up (monochrome flag, the console's retrace option) and readKey's
// two kinds of key.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "tests/support/reader_harness.h"
#include "toolkit/keyboard.h"

namespace {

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
