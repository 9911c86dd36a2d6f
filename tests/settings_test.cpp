// The machine's settings all read by the same rules: words in any case, numbers as
// plain digits, nothing taken away around a value, and one form of refusal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/machine.h"
#include "platform/settings.h"

namespace {

// Sets the variables for one test and takes them away again.
class SettingsEnvironment : public ::testing::Test {
protected:
  // Runs after a failed ASSERT as well, so a value set by one test cannot reach the next. It walks
  // the whole settings table, whichever variables the test used.
  void TearDown() override {
    for (const Setting& s : settingsTable()) unsetenv(std::string(s.variable).c_str());
  }
  // setenv needs a terminated C string, which a string_view does not promise, hence the copy. The
  // final 1 replaces a value that is already set.
  static void set(std::string_view variable, const std::string& value) {
    setenv(std::string(variable).c_str(), value.c_str(), 1);
  }
};

// One value for one variable. The refusal is the whole message, compared exactly, so a change of
// wording in the settings table has to be made here too.
struct SettingCase {
  SettingName name;
  const char* value;
  const char* refusal; // nullptr: taken
};

TEST_F(SettingsEnvironment, EverySettingFollowsTheSameRules) {
  // The limits belong to the range: 200 rows are taken, 24 and 201 refused. A fraction needs
  // digits after its point, so 2.5 seconds pass and "5." does not; 0.5 is well formed but below
  // the minimum of 1. Blanks in a value show up in the message as they were given, which is why
  // "30 " is followed by two spaces.
  const SettingCase cases[] = {
      // Words: any case, nothing around them, only their names.
      {SettingName::Display, "mono", nullptr},
      {SettingName::Display, "MONO", nullptr},
      {SettingName::Display, "Ega", nullptr},
      {SettingName::Export, "UTF-8", nullptr},
      {SettingName::Export, "Cp437", nullptr},
      {SettingName::Display, " vga",
       "OCTAVO_DISPLAY= vga is not a display adapter (vga, ega, cga or mono)"},
      {SettingName::Display, "vga ",
       "OCTAVO_DISPLAY=vga  is not a display adapter (vga, ega, cga or mono)"},
      {SettingName::Export, "utf8",
       "OCTAVO_EXPORT=utf8 is not a way to write text (cp437 or utf-8)"},
      {SettingName::Export, "latin1",
       "OCTAVO_EXPORT=latin1 is not a way to write text (cp437 or utf-8)"},
      {SettingName::Mouse, "Yes", nullptr},
      {SettingName::Mouse, "no", nullptr},
      {SettingName::Mouse, "on", "OCTAVO_MOUSE=on is not a mouse setting (no or yes)"},
      // Numbers: digits only, in range, a fraction only where parts of a second count.
      {SettingName::Rows, "30", nullptr},
      {SettingName::Rows, "200", nullptr},
      {SettingName::Rows, "+30", "OCTAVO_ROWS=+30 is not a number of text rows from 25 to 200"},
      {SettingName::Rows, " 30", "OCTAVO_ROWS= 30 is not a number of text rows from 25 to 200"},
      {SettingName::Rows, "30 ", "OCTAVO_ROWS=30  is not a number of text rows from 25 to 200"},
      {SettingName::Rows, "30.0", "OCTAVO_ROWS=30.0 is not a number of text rows from 25 to 200"},
      {SettingName::Rows, "0x20", "OCTAVO_ROWS=0x20 is not a number of text rows from 25 to 200"},
      {SettingName::Rows, "24", "OCTAVO_ROWS=24 is not a number of text rows from 25 to 200"},
      {SettingName::Rows, "201", "OCTAVO_ROWS=201 is not a number of text rows from 25 to 200"},
      {SettingName::PrinterIdle, "2.5", nullptr},
      {SettingName::PrinterIdle, "86400", nullptr},
      {SettingName::PrinterIdle, " 5",
       "OCTAVO_PRINTER_IDLE= 5 is not a number of seconds from 1 to 86400"},
      {SettingName::PrinterIdle, "+5",
       "OCTAVO_PRINTER_IDLE=+5 is not a number of seconds from 1 to 86400"},
      {SettingName::PrinterIdle, "5.",
       "OCTAVO_PRINTER_IDLE=5. is not a number of seconds from 1 to 86400"},
      {SettingName::PrinterIdle, "1e3",
       "OCTAVO_PRINTER_IDLE=1e3 is not a number of seconds from 1 to 86400"},
      {SettingName::PrinterIdle, "0.5",
       "OCTAVO_PRINTER_IDLE=0.5 is not a number of seconds from 1 to 86400"},
      {SettingName::EscDelay, "0", nullptr},
      {SettingName::EscDelay, "-1", "ESCDELAY=-1 is not a number of milliseconds from 0 to 10000"},
      {SettingName::EscDelay, "25ms",
       "ESCDELAY=25ms is not a number of milliseconds from 0 to 10000"},
      // A value is quoted with its control characters escaped.
      {SettingName::Rows, "\x1b]0;x\a",
       "OCTAVO_ROWS=\\x1b]0;x\\x07 is not a number of text rows from 25 to 200"},
      // Texts are taken as they are.
      {SettingName::Printer, " print.prn ", nullptr},
  };
  for (const SettingCase& c : cases) {
    // The case names the setting and the table supplies its variable, so ESCDELAY, which lacks the
    // usual prefix, needs no special handling.
    const Setting& s = setting(c.name);
    set(s.variable, c.value);
    std::string error;
    // checkSettings is not told which variable to look at; it reads the environment. A value that
    // is taken must give true and leave the message empty.
    EXPECT_EQ(checkSettings(error), c.refusal == nullptr) << s.variable << "=" << c.value;
    EXPECT_EQ(error, c.refusal ? c.refusal : "") << s.variable << "=" << c.value;
    // Cleared within the loop, not just in TearDown: a refused value left behind would still be
    // there when the next case is checked, and a good value would then seem to be refused.
    unsetenv(std::string(s.variable).c_str());
  }
}

TEST_F(SettingsEnvironment, WordsInAnyCaseConfigureTheMachine) {
  set("OCTAVO_DISPLAY", "EGA");
  set("OCTAVO_EXPORT", "UTF-8");
  set("OCTAVO_ROWS", "43");
  MachineConfig config;
  std::string error;
  // ASSERT, since the fields below mean nothing if the configuration was refused. The first
  // argument is 0 here, and the 43 rows come from the variable.
  ASSERT_TRUE(machineConfigFromEnvironment(0, config, error)) << error;
  EXPECT_EQ(config.adapter, Adapter::Ega);
  EXPECT_TRUE(config.exportUtf8);
  EXPECT_EQ(config.rows, 43);
}

TEST_F(SettingsEnvironment, EmptyIsTheDefault) {
  // Every variable is set but empty, which must count as not set, not as a bad word or number.
  for (const Setting& s : settingsTable()) set(s.variable, "");
  MachineConfig config;
  std::string error;
  // With OCTAVO_ROWS empty, the 30 passed as first argument becomes the number of rows. The
  // adapter falls back to VGA and the export to something other than UTF-8.
  ASSERT_TRUE(machineConfigFromEnvironment(30, config, error)) << error;
  EXPECT_EQ(config.adapter, Adapter::Vga);
  EXPECT_FALSE(config.exportUtf8);
  EXPECT_EQ(config.rows, 30);
}

// 50 lies within 25 to 200 and CGA is a known adapter, so each value passes alone; it is the pair
// that is refused. The message quotes the rows and names both adapters with fixed rows, whichever
// one was chosen.
TEST_F(SettingsEnvironment, TheFixedRowsOfCgaAndMonoAreNamed) {
  set("OCTAVO_DISPLAY", "CGA");
  set("OCTAVO_ROWS", "50");
  MachineConfig config;
  std::string error;
  EXPECT_FALSE(machineConfigFromEnvironment(0, config, error));
  EXPECT_EQ(error, "OCTAVO_ROWS=50: the cga and mono adapters show 25 rows only");
}

} // namespace
