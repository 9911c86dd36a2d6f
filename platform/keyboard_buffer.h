// The BIOS keyboard buffer: keys the host has received, waiting to be read, as the
// PC's character code and scan code pairs (character 0 for an extended key).
#pragma once

#include <cstdint>

struct PcKey {
  std::uint8_t character; // 0 for an extended key
  std::uint8_t scan;
};

void keyboardPush(PcKey key);
bool keyboardHasKey();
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
