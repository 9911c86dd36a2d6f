// The BIOS keyboard buffer.
#include "platform/keyboard_buffer.h"

#include <deque>

namespace {
std::deque<PcKey> keys;
bool breakRequested = false;
} // namespace

void resetKeyboard() {
  keys.clear();
  breakRequested = false;
}

void keyboardPush(PcKey key) {
  keys.push_back(key);
}
bool keyboardHasKey() {
  return !keys.empty();
}

bool keyboardHolds(PcKey key) {
  for (const PcKey& k : keys)
    if (k.character == key.character && k.scan == key.scan) return true;
  return false;
}

PcKey keyboardPop() {
  if (keys.empty()) return {0, 0};
  const PcKey k = keys.front();
  keys.pop_front();
  return k;
}

void keyboardClear() {
  keys.clear();
}
void keyboardRequestBreak() {
  breakRequested = true;
}
bool keyboardBreakRequested() {
  return breakRequested;
}
