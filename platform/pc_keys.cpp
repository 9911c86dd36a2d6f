// PC key codes and their names.
#include "platform/pc_keys.h"

#include <cstring>

namespace {

struct NamedKey {
  const char* name;
  PcKey key;
};

// Searched in both directions, by exact name (case counts) in keyFromName and by character and
// scan code together in nameOfKey. Both codes matter: {9, scan::Tab} is Tab, while {9, 23} is not
// in the table and comes out as Ctrl-I.
constexpr NamedKey NamedKeys[] = {
    {"Esc", {27, scan::Esc}},
    {"Enter", {13, scan::Enter}},
    {"Tab", {9, scan::Tab}},
    {"Backspace", {8, scan::Backspace}},
    {"Space", {32, scan::Space}},
    {"Shift-Tab", {0, 15}},
    {"Up", {0, scan::Up}},
    {"Down", {0, scan::Down}},
    {"Left", {0, scan::Left}},
    {"Right", {0, scan::Right}},
    {"Home", {0, scan::Home}},
    {"End", {0, scan::End}},
    {"PgUp", {0, scan::PgUp}},
    {"PgDn", {0, scan::PgDn}},
    {"Ins", {0, scan::Ins}},
    {"Del", {0, scan::Del}},
    {"Ctrl-PgUp", {0, scan::CtrlPgUp}},
    {"Ctrl-PgDn", {0, scan::CtrlPgDn}},
    {"Ctrl-Home", {0, scan::CtrlHome}},
    {"Ctrl-End", {0, scan::CtrlEnd}},
    {"Ctrl-Left", {0, scan::CtrlLeft}},
    {"Ctrl-Right", {0, scan::CtrlRight}},
    {"Ctrl-Up", {0, scan::CtrlUp}},
    {"Ctrl-Down", {0, scan::CtrlDown}},
    {"Ctrl-Ins", {0, scan::CtrlIns}},
    {"Ctrl-Del", {0, scan::CtrlDel}},
    {"Alt-Home", {0, scan::AltHome}},
    {"Alt-End", {0, scan::AltEnd}},
    {"Alt-Up", {0, scan::AltUp}},
    {"Alt-Down", {0, scan::AltDown}},
    {"Alt-Left", {0, scan::AltLeft}},
    {"Alt-Right", {0, scan::AltRight}},
    {"Alt-PgUp", {0, scan::AltPgUp}},
    {"Alt-PgDn", {0, scan::AltPgDn}},
    {"Alt-Ins", {0, scan::AltIns}},
    {"Alt-Del", {0, scan::AltDel}},
};

// Scan codes of the main keyboard's keys in US layout, by the unshifted character.
struct CharScan {
  char c;
  std::uint8_t scan;
};
// Letters stand here in lower case only; scanCodeOfChar turns a shifted character into its
// unshifted one before it searches.
constexpr CharScan CharScans[] = {
    {'1', 2},  {'2', 3},  {'3', 4},   {'4', 5},  {'5', 6},   {'6', 7},  {'7', 8},  {'8', 9},
    {'9', 10}, {'0', 11}, {'-', 12},  {'=', 13}, {'q', 16},  {'w', 17}, {'e', 18}, {'r', 19},
    {'t', 20}, {'y', 21}, {'u', 22},  {'i', 23}, {'o', 24},  {'p', 25}, {'[', 26}, {']', 27},
    {'a', 30}, {'s', 31}, {'d', 32},  {'f', 33}, {'g', 34},  {'h', 35}, {'j', 36}, {'k', 37},
    {'l', 38}, {';', 39}, {'\'', 40}, {'`', 41}, {'\\', 43}, {'z', 44}, {'x', 45}, {'c', 46},
    {'v', 47}, {'b', 48}, {'n', 49},  {'m', 50}, {',', 51},  {'.', 52}, {'/', 53}, {' ', 57},
};
// This string and the next run in parallel: the same index is the same key, so a character added
// to one needs its partner at the same place in the other.
constexpr const char* ShiftedChars = "!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>?";
constexpr const char* UnshiftedChars = "1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./";

// Function keys F1..F12 with a modifier: base scan codes for F1..F10 and F11..F12.
struct FunctionRow {
  const char* prefix;
  std::uint8_t f1;
  std::uint8_t f11;
};
// F11 and F12 have a base of their own because their codes are not reckoned from F1's.
constexpr FunctionRow FunctionRows[] = {
    {"", scan::F1, scan::F11},
    {"Shift-", scan::ShiftF1, scan::ShiftF11},
    {"Ctrl-", scan::CtrlF1, scan::CtrlF11},
    {"Alt-", scan::AltF1, scan::AltF11},
};

} // namespace

// Gives the key's scan code whether or not Shift is needed: '?' becomes '/' and gives 53, just as
// '/' does. A character on none of these keys gives 0.
std::uint8_t scanCodeOfChar(char c) {
  // strchr also finds the terminating zero of the string, so the test on c keeps character 0 from
  // counting as a shifted one.
  if (const char* p = std::strchr(ShiftedChars, c); p && c) c = UnshiftedChars[p - ShiftedChars];
  for (const auto& cs : CharScans)
    if (cs.c == c) return cs.scan;
  return 0;
}

// Letters in either case keep the scan code of the plain key (Alt-A is 30). Digits have a range of
// their own, in keyboard order: '1' is 120, '9' is 128 and '0' follows as 129. Everything else
// gives 0, which callers take as no such key.
std::uint8_t altScanCode(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
  if (c == '0') return 129;
  if (c < 'a' || c > 'z') return 0;
  return scanCodeOfChar(c);
}

std::optional<PcKey> keyFromName(std::string_view name) {
  // A single character stands for itself and is settled before any table: "5" gives {53, 6}.
  if (name.size() == 1) {
    const char c = name[0];
    return PcKey{static_cast<std::uint8_t>(c), scanCodeOfChar(c)};
  }
  for (const auto& nk : NamedKeys)
    if (name == nk.name) return nk.key;
  for (const auto& row : FunctionRows) {
    const std::string_view prefix = row.prefix;
    // The row without a modifier has an empty prefix and matches every name; "Shift-F3" gets past
    // it only because what follows must begin with F.
    if (name.substr(0, prefix.size()) != prefix) continue;
    std::string_view rest = name.substr(prefix.size());
    if (rest.size() < 2 || rest[0] != 'F') continue;
    int n = 0;
    for (char c : rest.substr(1)) {
      if (c < '0' || c > '9') {
        // No function key has the number -1, so a name like "F1x" fails both range tests below, as
        // F0 and F13 do, and the search goes on.
        n = -1;
        break;
      }
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 10) return PcKey{0, static_cast<std::uint8_t>(row.f1 + n - 1)};
    if (n >= 11 && n <= 12) {
      return PcKey{0, static_cast<std::uint8_t>(row.f11 + (n - 11))};
    }
  }
  if (name.size() == 5 && name.substr(0, 4) == "Alt-") {
    // A scan code of 0 means the character has no Alt key; the name then falls through to nullopt.
    if (std::uint8_t s = altScanCode(name[4])) return PcKey{0, s};
  }
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl-") {
    char c = name[5];
    // Both cases mean the same key: "Ctrl-c" becomes 'C', which gives character 3 and, through 'c'
    // again, scan code 46.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c >= 'A' && c <= 'Z')
      return PcKey{static_cast<std::uint8_t>(c - 'A' + 1),
                   scanCodeOfChar(static_cast<char>(c + 32))};
  }
  return std::nullopt;
}

std::string nameOfKey(PcKey key) {
  // Comes first so that Enter, Tab or Esc gets its own name rather than the Ctrl letter with the
  // same character code.
  for (const auto& nk : NamedKeys)
    if (nk.key.character == key.character && nk.key.scan == key.scan) return nk.name;
  if (key.character == 0) {
    for (const auto& row : FunctionRows) {
      // Ten codes from the row's base: f1 + 9 is still F10, and f1 + 10 is outside.
      if (key.scan >= row.f1 && key.scan < row.f1 + 10)
        return std::string(row.prefix) + "F" + std::to_string(key.scan - row.f1 + 1);
      if (key.scan >= row.f11 && key.scan < row.f11 + 2)
        return std::string(row.prefix) + "F" + std::to_string(key.scan - row.f11 + 11);
    }
    // Runs altScanCode backwards by trying each letter: scan code 30 is found at 'A' and gives
    // "Alt-A".
    for (char c = 'A'; c <= 'Z'; ++c)
      if (altScanCode(c) == key.scan) return std::string("Alt-") + c;
    return "Scan" + std::to_string(key.scan);
  }
  // Characters 1 to 26 are the Ctrl letters: 3 gives 'A' + 2, "Ctrl-C".
  if (key.character < 32) return std::string("Ctrl-") + static_cast<char>('A' + key.character - 1);
  return std::string(1, static_cast<char>(key.character));
}
