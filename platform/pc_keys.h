// The PC keyboard's keys as the BIOS reports them: character code and scan code
// (character 0 for an extended key), with a name for each, as key scripts and the
// terminal's key decoder use them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard_buffer.h"

namespace scan {
constexpr std::uint8_t Esc = 1, Backspace = 14, Tab = 15, Enter = 28, Space = 57;
constexpr std::uint8_t F1 = 59, F10 = 68, F11 = 133, F12 = 134;
constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                       PgDn = 81, Ins = 82, Del = 83;
constexpr std::uint8_t ShiftF1 = 84, CtrlF1 = 94, AltF1 = 104;
constexpr std::uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118,
                       CtrlHome = 119, CtrlPgUp = 132;
constexpr std::uint8_t ShiftF11 = 135, CtrlF11 = 137, AltF11 = 139;
constexpr std::uint8_t CtrlUp = 141, CtrlDown = 145, CtrlIns = 146, CtrlDel = 147;
constexpr std::uint8_t AltHome = 151, AltUp = 152, AltPgUp = 153, AltLeft = 155, AltRight = 157,
                       AltEnd = 159, AltDown = 160, AltPgDn = 161, AltIns = 162, AltDel = 163;
// No PC key has this code: a click of the mouse (keyboard_buffer.h), which only the
// contents menu acts on; every other reader of keys takes it as an unknown key.
constexpr std::uint8_t Click = 240;
} // namespace scan

// Scan code of a letter key (A to Z) or digit key (0 to 9) as Alt gives it; 0 if none.
std::uint8_t altScanCode(char letterOrDigit);
// Scan code of the key that types this ASCII character on a US keyboard; 0 if none.
std::uint8_t scanCodeOfChar(char c);

// Key names: "Esc", "Enter", "PgDn", "Ctrl-PgUp", "Alt-C", "Shift-F3", "F10", a single
// character, ... Case of the name matters only for single characters.
std::optional<PcKey> keyFromName(std::string_view name);
std::string nameOfKey(PcKey key);
