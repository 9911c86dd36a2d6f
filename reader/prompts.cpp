// Bottom-line prompts (not yet built).
#include "reader/prompts.h"

#include "reader/reader_state.h"

KeySet makeKeySet(std::initializer_list<std::uint8_t> keys) {
  KeySet s{};
  for (std::uint8_t k : keys) s.member[k] = true;
  return s;
}
void writeAtCursor(const ShortString&) {}
std::uint8_t askChoice(std::uint8_t, const ShortString&, const KeySet&) { return 27; }
bool askYesNo(const ShortString&) { return false; }
void showMessageWaitEsc(const ShortString&) {}
ShortString editPrompt(const ShortString&, const ShortString& defaultText) {
  state.escaped = 27;
  return defaultText;
}
