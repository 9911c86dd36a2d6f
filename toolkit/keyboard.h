// Keyboard input: readKey waits for a key (calling the DOS idle service meanwhile)
// and tells ordinary characters from extended keys, whose code is the scan code.
#pragma once

#include <cstdint>

extern bool extendedKey; // the last key read was an extended (two-byte) key
extern bool insertMode;  // the line editor inserts (true) or overwrites
extern bool monoScreen;  // video mode 7

void keyboardStart();
std::uint8_t readKey();
// Whether a key is waiting, without reading it.
bool keyWaiting();
