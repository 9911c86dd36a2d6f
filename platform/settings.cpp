// The machine's settings table and the one reader of its values.
#include "platform/settings.h"

#include <cstdio>
#include <cstdlib>

#include "platform/machine.h"

namespace {

constexpr SettingWord AdapterWords[] = {{"vga", static_cast<int>(Adapter::Vga)},
                                        {"ega", static_cast<int>(Adapter::Ega)},
                                        {"cga", static_cast<int>(Adapter::Cga)},
                                        {"mono", static_cast<int>(Adapter::Mono)}};

// How exported text is written: the PC's bytes and line ends (0), or UTF-8 text for
// today's editors (1).
constexpr SettingWord ExportWords[] = {{"cp437", 0}, {"utf-8", 1}};

// Whether the book opens at the place where it was left (1), and whether places and
// bookmarks are kept at all (0: nothing read or written, for a shared machine).
constexpr SettingWord ResumeWords[] = {{"yes", 1}, {"no", 0}};
constexpr SettingWord StateWords[] = {{"on", 1}, {"off", 0}};

// Whether the machine has a mouse: with one (1) the terminal reports its clicks and
// wheel instead of selecting text.
constexpr SettingWord MouseWords[] = {{"no", 0}, {"yes", 1}};

constexpr Setting Settings[] = {
    {SettingName::Display, "OCTAVO_DISPLAY", SettingKind::Word, "a display adapter", AdapterWords},
    {SettingName::Rows,
     "OCTAVO_ROWS",
     SettingKind::Number,
     "a number of text rows",
     {},
     MinRows,
     MaxRows},
    {SettingName::Printer, "OCTAVO_PRINTER", SettingKind::Text, "a printer", {}},
    {SettingName::PrinterIdle,
     "OCTAVO_PRINTER_IDLE",
     SettingKind::Number,
     "a number of seconds",
     {},
     1,
     86400,
     true},
    {SettingName::Export, "OCTAVO_EXPORT", SettingKind::Word, "a way to write text", ExportWords},
    {SettingName::Mouse, "OCTAVO_MOUSE", SettingKind::Word, "a mouse setting", MouseWords},
    {SettingName::EscDelay,
     "ESCDELAY",
     SettingKind::Number,
     "a number of milliseconds",
     {},
     0,
     10000},
    {SettingName::Script, "OCTAVO_SCRIPT", SettingKind::Text, "a key script", {}},
    {SettingName::Screen, "OCTAVO_SCREEN", SettingKind::Text, "a file for screens", {}},
    {SettingName::Resume, "OCTAVO_RESUME", SettingKind::Word, "a way to open the book",
     ResumeWords},
    {SettingName::State, "OCTAVO_STATE", SettingKind::Word, "a way to keep the reading",
     StateWords},
};

constexpr bool inOrder() {
  for (std::size_t i = 0; i < std::size(Settings); ++i)
    if (static_cast<std::size_t>(Settings[i].id) != i) return false;
  return true;
}
static_assert(inOrder(), "the rows of Settings follow SettingName");

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameWord(std::string_view text, std::string_view name) {
  if (text.size() != name.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (lower(text[i]) != name[i]) return false;
  return true;
}

bool allDigits(std::string_view d) {
  return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
}

// The value as a message shows it: a control character or a byte above 126 as \xHH,
// so that nothing in it reaches the terminal as a command.
std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
      continue;
    }
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", b);
    out += hex;
  }
  return out;
}

std::string refusal(const Setting& s, std::string_view text) {
  std::string message =
      std::string(s.variable) + "=" + shown(text) + " is not " + std::string(s.what);
  if (s.kind == SettingKind::Word) {
    message += " (";
    for (std::size_t i = 0; i < s.words.size(); ++i) {
      if (i > 0) message += i + 1 == s.words.size() ? " or " : ", ";
      message += s.words[i].name;
    }
    message += ")";
  } else if (s.kind == SettingKind::Number) {
    message += " from " + std::to_string(s.low) + " to " + std::to_string(s.high);
  }
  return message;
}

// The variable's value, or empty when it is unset.
std::string_view environmentValue(const Setting& s) {
  const char* v = std::getenv(std::string(s.variable).c_str());
  return v ? std::string_view(v) : std::string_view();
}

} // namespace

std::span<const Setting> settingsTable() {
  return Settings;
}

const Setting& setting(SettingName id) {
  return Settings[static_cast<std::size_t>(id)];
}

bool wordFrom(const Setting& s, std::string_view text, int& value, std::string& error) {
  for (const SettingWord& w : s.words)
    if (sameWord(text, w.name)) {
      value = w.value;
      return true;
    }
  error = refusal(s, text);
  return false;
}

bool numberFrom(const Setting& s, std::string_view text, double& value, std::string& error) {
  const std::size_t point = s.fraction ? text.find('.') : std::string_view::npos;
  const std::string_view whole = text.substr(0, point);
  const bool wellFormed =
      allDigits(whole) && (point == std::string_view::npos || allDigits(text.substr(point + 1)));
  // Digits only: strtod reads nothing it should not (no blanks, sign, "inf" or hex).
  const double number = wellFormed ? std::strtod(std::string(text).c_str(), nullptr) : -1;
  if (!wellFormed || number < static_cast<double>(s.low) || number > static_cast<double>(s.high)) {
    error = refusal(s, text);
    return false;
  }
  value = number;
  return true;
}

SettingRead readWord(SettingName id, int& value, std::string& error) {
  const std::string_view text = environmentValue(setting(id));
  if (text.empty()) return SettingRead::Unset;
  return wordFrom(setting(id), text, value, error) ? SettingRead::Taken : SettingRead::Refused;
}

SettingRead readNumber(SettingName id, double& value, std::string& error) {
  const std::string_view text = environmentValue(setting(id));
  if (text.empty()) return SettingRead::Unset;
  return numberFrom(setting(id), text, value, error) ? SettingRead::Taken : SettingRead::Refused;
}

bool readText(SettingName id, std::string& value) {
  const char* v = std::getenv(std::string(setting(id).variable).c_str());
  if (!v) return false;
  value = v;
  return true;
}

bool checkSettings(std::string& error) {
  for (const Setting& s : Settings) {
    const std::string_view text = environmentValue(s);
    if (text.empty()) continue;
    int word = 0;
    double number = 0;
    if (s.kind == SettingKind::Word && !wordFrom(s, text, word, error)) return false;
    if (s.kind == SettingKind::Number && !numberFrom(s, text, number, error)) return false;
  }
  return true;
}
