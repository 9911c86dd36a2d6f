// The BIOS keyboard buffer: keys the host has received, waiting to be read, as the
// PC's character code and scan code pairs (character 0 for an extended key). Like the
// PC's it holds 15 keys; a key that finds it full is dropped with a beep. Besides keys
// it carries what a modern terminal adds: a text pasted as a whole (one entry, however
// long) and a mouse click (one entry, the key scan::Click with its place).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen_point.h"

struct PcKey {
  std::uint8_t character; // 0 for an extended key
  std::uint8_t scan;
};

// Entries the buffer holds: keys, pastes and clicks alike.
constexpr unsigned KeyboardBufferSize = 15;
// Characters of a paste that are kept: as many as the longest text a prompt takes.
constexpr unsigned PasteLimit = 255;

// False when the buffer was full: the key is dropped and the bell sounds.
bool keyboardPush(PcKey key);
// A pasted text (CP437 characters, beyond PasteLimit dropped): read as typed characters
// only while a text entry takes pastes (keyboardTakePastes), dropped unread by every
// other reader of keys, so that a paste never acts as commands.
bool keyboardPushPaste(std::string_view text);
// A click of the mouse at `at`: read as the extended key scan::Click, whose place
// keyboardClickPoint then gives.
bool keyboardPushClick(ScreenPoint at);
// Whether pastes are read as typed characters (a text entry is open) or dropped.
void keyboardTakePastes(bool on);
ScreenPoint keyboardClickPoint();

bool keyboardHasKey();
// Whether a key pushed now would be dropped: a host whose keys come from a queue of its
// own (the browser page's) leaves them there until there is room.
bool keyboardFull();
// Whether the key is among those waiting, without taking any.
bool keyboardHolds(PcKey key);
PcKey keyboardPop();
void keyboardClear();

// Set by the host when the user asks for a break (Ctrl-C, SIGINT); the console acts
// on it the next time the program waits for or tests for a key.
void keyboardRequestBreak();
bool keyboardBreakRequested();

// Back to power-on: an empty buffer, no break asked (called by the machine's reset).
void resetKeyboard();
