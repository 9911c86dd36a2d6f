// Snapshots of the screen taken each time the program waits for the next key of the
// script: what the user sees while a question or an edit waits. Call
// recordKeyWaits() after startOnly or prepareReader (which install a fresh host).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KeyWaitSnapshot {
  std::vector<std::uint8_t> cells; // character and attribute pairs, 80 per row
  int cursorColumn = 0;            // 1-based
  int cursorRow = 0;
  int cursorStart = 0; // scan lines
  int cursorEnd = 0;
  bool cursorHidden = false;

  std::string textAt(int column, int row, int count) const;
  std::uint8_t attrAt(int column, int row) const;
};

// From now on, a snapshot is kept whenever the program asks for a key and none is
// waiting in the keyboard buffer (the moment the user would press the next key).
void recordKeyWaits();
const std::vector<KeyWaitSnapshot>& keyWaits();
