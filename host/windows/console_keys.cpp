// The console's key events as PC keys.
#include "host/windows/console_keys.h"

#include <string>

#include "host/cp437.h"
#include "platform/pc_keys.h"

namespace {

// Virtual-key codes (winuser.h).
constexpr std::uint16_t VkBack = 0x08, VkTab = 0x09, VkReturn = 0x0D, VkShift = 0x10,
                        VkControl = 0x11, VkMenu = 0x12, VkPause = 0x13, VkCapital = 0x14,
                        VkEscape = 0x1B, VkSpace = 0x20, VkLeftWin = 0x5B, VkApps = 0x5D,
                        VkNumLock = 0x90, VkScroll = 0x91, VkLeftShift = 0xA0, VkRightMenu = 0xA5,
                        VkCancel = 0x03, VkOemMinus = 0xBD, VkOemPlus = 0xBB;

// Keys that type nothing: the cursor block, the function keys. Each by the name key
// scripts use; with a modifier it is "Alt-", "Ctrl-" or "Shift-" and the name, where
// the PC has such a key (Shift leaves the cursor keys as they are).
struct NamedVirtualKey {
  std::uint16_t virtualKey;
  const char* name;
};
constexpr NamedVirtualKey NamedVirtualKeys[] = {
    {0x21, "PgUp"},  {0x22, "PgDn"}, {0x23, "End"}, {0x24, "Home"}, {0x25, "Left"}, {0x26, "Up"},
    {0x27, "Right"}, {0x28, "Down"}, {0x2D, "Ins"}, {0x2E, "Del"},  {0x70, "F1"},   {0x71, "F2"},
    {0x72, "F3"},    {0x73, "F4"},   {0x74, "F5"},  {0x75, "F6"},   {0x76, "F7"},   {0x77, "F8"},
    {0x78, "F9"},    {0x79, "F10"},  {0x7A, "F11"}, {0x7B, "F12"},
};

// Keys that are only modifiers or locks, and the Windows keys: nothing for the PC's buffer.
bool modifierOnly(std::uint16_t vk) {
  return vk == VkShift || vk == VkControl || vk == VkMenu || vk == VkCapital || vk == VkNumLock ||
         vk == VkScroll || vk == VkPause || (vk >= VkLeftWin && vk <= VkApps) ||
         (vk >= VkLeftShift && vk <= VkRightMenu);
}

struct Held {
  bool shift, ctrl, alt;
};

// AltGr is reported as right Alt with left Ctrl: it types characters, it is not Alt.
Held heldOf(const ConsoleKeyEvent& e) {
  const bool ctrl = e.controlKeys & (ConsoleLeftCtrl | ConsoleRightCtrl);
  const bool alt = e.controlKeys & (ConsoleLeftAlt | ConsoleRightAlt);
  const bool altGr = (e.controlKeys & ConsoleRightAlt) && (e.controlKeys & ConsoleLeftCtrl);
  if (altGr && e.character >= 0x20) return {(e.controlKeys & ConsoleShift) != 0, false, false};
  return {(e.controlKeys & ConsoleShift) != 0, ctrl, alt};
}

std::optional<PcKey> namedKey(const char* name, Held h) {
  const char* prefix = h.alt ? "Alt-" : h.ctrl ? "Ctrl-" : h.shift ? "Shift-" : "";
  if (auto key = keyFromName(std::string(prefix) + name)) return key;
  return keyFromName(name);
}

// Enter, Esc, Backspace and Tab, which type control codes of their own.
std::optional<PcKey> editingKey(std::uint16_t vk, Held h) {
  switch (vk) {
  case VkReturn:
    return h.alt ? PcKey{0, scan::Enter}
                 : PcKey{h.ctrl ? std::uint8_t{10} : std::uint8_t{13}, scan::Enter};
  case VkEscape:
    return h.alt ? PcKey{0, scan::Esc} : PcKey{27, scan::Esc};
  case VkBack:
    return h.alt ? PcKey{0, scan::Backspace}
                 : PcKey{h.ctrl ? std::uint8_t{127} : std::uint8_t{8}, scan::Backspace};
  case VkTab:
    return h.shift || h.alt ? PcKey{0, scan::Tab} : PcKey{9, scan::Tab};
  default:
    return std::nullopt;
  }
}

// Alt with a key of the main keyboard: 0 and the key's scan code; Alt with a digit and
// Alt with - and = have codes of their own.
std::optional<PcKey> altKey(const ConsoleKeyEvent& e) {
  const std::uint16_t vk = e.virtualKey;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
    return PcKey{0, altScanCode(static_cast<char>(vk))};
  if (vk == VkOemMinus) return PcKey{0, 130};
  if (vk == VkOemPlus) return PcKey{0, 131};
  if (e.scanCode > 0 && e.scanCode < 0x59) return PcKey{0, static_cast<std::uint8_t>(e.scanCode)};
  return std::nullopt;
}

// The CP437 code of a character typed (codes 128 to 255 only: nothing typed becomes a
// control code).
std::optional<std::uint8_t> cp437Of(char16_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
  for (int c = 128; c < 256; ++c)
    if (Cp437ToUnicode[c] == ch) return static_cast<std::uint8_t>(c);
  return std::nullopt;
}

} // namespace

std::optional<ConsoleKey> pcKeyOfConsoleEvent(const ConsoleKeyEvent& e) {
  if (!e.down || modifierOnly(e.virtualKey)) return std::nullopt;
  const Held h = heldOf(e);
  if (e.virtualKey == VkCancel || (h.ctrl && !h.alt && e.virtualKey == 'C'))
    return ConsoleKey{{0, 0}, true};
  for (const NamedVirtualKey& n : NamedVirtualKeys)
    if (n.virtualKey == e.virtualKey) {
      if (auto key = namedKey(n.name, h)) return ConsoleKey{*key, false};
      return std::nullopt;
    }
  if (auto key = editingKey(e.virtualKey, h)) return ConsoleKey{*key, false};
  if (h.alt) {
    if (auto key = altKey(e)) return ConsoleKey{*key, false};
    return std::nullopt;
  }
  const auto scanOf = [&](std::uint8_t c) {
    return e.scanCode ? static_cast<std::uint8_t>(e.scanCode)
                      : scanCodeOfChar(static_cast<char>(c));
  };
  if (h.ctrl) {
    // Ctrl with a letter types its control code even where the console reports none.
    if (e.virtualKey >= 'A' && e.virtualKey <= 'Z') {
      const auto code = static_cast<std::uint8_t>(e.virtualKey - 'A' + 1);
      return ConsoleKey{{code, scanCodeOfChar(static_cast<char>(e.virtualKey - 'A' + 'a'))}, false};
    }
    if (e.character > 0 && e.character < 0x20) {
      const auto code = static_cast<std::uint8_t>(e.character);
      return ConsoleKey{{code, scanOf(code)}, false};
    }
    if (e.virtualKey == VkSpace) return ConsoleKey{{32, scan::Space}, false};
  }
  if (e.character == 0) return std::nullopt;
  const auto code = cp437Of(e.character);
  if (!code) return std::nullopt;
  return ConsoleKey{{*code, *code < 0x80 ? scanOf(*code) : static_cast<std::uint8_t>(e.scanCode)},
                    false};
}
