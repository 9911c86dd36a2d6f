// The Windows console's key events turned into the PC's character and scan codes.
// ReadConsoleInput reports each key with its virtual-key code, the keyboard's own
// scan code, the character it types and the state of Shift, Ctrl and Alt; this is the
// PC keyboard again, and what the BIOS would have put into its buffer follows from it.
// Written without the Windows headers, so that the tests on Linux check it too.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard_buffer.h"

// The fields of a KEY_EVENT_RECORD that matter, as the console reports them.
struct ConsoleKeyEvent {
  bool down = true;
  std::uint16_t virtualKey = 0;  // VK_...
  std::uint16_t scanCode = 0;    // the keyboard's scan code
  char16_t character = 0;        // UTF-16 of what the key types, 0 for none
  std::uint32_t controlKeys = 0; // dwControlKeyState: ConsoleRightAlt, ConsoleShift, ...
};

// dwControlKeyState's bits.
constexpr std::uint32_t ConsoleRightAlt = 0x0001, ConsoleLeftAlt = 0x0002,
                        ConsoleRightCtrl = 0x0004, ConsoleLeftCtrl = 0x0008, ConsoleShift = 0x0010;

struct ConsoleKey {
  PcKey key;
  bool isBreak; // Ctrl-C or Ctrl-Break: the PC's Ctrl-Break
};

// The PC key an event stands for; none for a key released, a modifier alone, or a
// character code page 437 lacks.
std::optional<ConsoleKey> pcKeyOfConsoleEvent(const ConsoleKeyEvent& event);
