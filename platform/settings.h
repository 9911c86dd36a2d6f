// The machine's settings: the environment variables a book reads, in one table, all
// read by the same rules.
//
// - A value is taken exactly as written: no blanks are taken away around it.
// - A word is one of the setting's names, in any case ("VGA", "vga", "UTF-8").
// - A number is decimal digits, with no sign and no exponent; a setting that takes
//   parts of a second also takes a decimal point with digits after it ("2.5").
// - A text (a path, a key script) is taken as it is.
// - Unset or empty, a word or a number has its default.
// A value outside these rules, or outside the setting's range, stops the book before
// anything is drawn, with a message that names the variable, the value and what the
// value may be (a control character in the value shown as \xHH).
//
// A new setting is a row of Settings (settings.cpp) and a name in SettingName; the
// start-up check, the refusal message and the man page's test then cover it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class SettingName : std::uint8_t {
  Display,     // OCTAVO_DISPLAY
  Rows,        // OCTAVO_ROWS
  Printer,     // OCTAVO_PRINTER
  PrinterIdle, // OCTAVO_PRINTER_IDLE
  Export,      // OCTAVO_EXPORT
  Mouse,       // OCTAVO_MOUSE
  EscDelay,    // ESCDELAY
  Script,      // OCTAVO_SCRIPT
  Screen,      // OCTAVO_SCREEN
  Resume,      // OCTAVO_RESUME
  State,       // OCTAVO_STATE
};

enum class SettingKind : std::uint8_t { Word, Number, Text };

// One name a word setting takes and what it stands for.
struct SettingWord {
  std::string_view name; // lower case; matched in any case
  int value;
};

struct Setting {
  SettingName id;
  std::string_view variable;
  SettingKind kind;
  // What the value must be, in the refusal "VARIABLE=VALUE is not <what>": for a
  // word the names are added in brackets, for a number " from LOW to HIGH".
  std::string_view what;
  std::span<const SettingWord> words; // Word: its names
  long low = 0, high = 0;             // Number: the range, both ends included
  bool fraction = false;              // Number: a decimal point with digits after it
};

// Every setting, in SettingName's order.
std::span<const Setting> settingsTable();
const Setting& setting(SettingName id);

// Reads a word or a number from the environment: Unset (also when empty; the default
// holds), Taken with the value, or Refused with the message in `error` (the value is
// not changed).
enum class SettingRead : std::uint8_t { Unset, Taken, Refused };
SettingRead readWord(SettingName id, int& value, std::string& error);
SettingRead readNumber(SettingName id, double& value, std::string& error);
// A text: false when the variable is unset; set and empty, it is the empty text.
bool readText(SettingName id, std::string& value);

// The same rules on a value given: for the table's tests and for the hosts that take
// settings from elsewhere than the environment.
bool wordFrom(const Setting& s, std::string_view text, int& value, std::string& error);
bool numberFrom(const Setting& s, std::string_view text, double& value, std::string& error);

// Every setting of the table that is set is read; false with the first refusal.
bool checkSettings(std::string& error);
