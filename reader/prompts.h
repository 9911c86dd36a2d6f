// Bottom-line prompts and messages: one-key questions, yes/no questions, messages
// that wait for Esc and one-line text entry, all on the bottom row.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "toolkit/short_string.h"

// A set of 8-bit key codes (letters as capitals).
struct KeySet {
  bool member[256];
};
KeySet makeKeySet(std::initializer_list<std::uint8_t> keys);

void writeAtCursor(const ShortString& text);
std::uint8_t askChoice(std::uint8_t attr, const ShortString& text, const KeySet& accepted);
bool askYesNo(const ShortString& question);
void showMessageWaitEsc(const ShortString& text);
ShortString editPrompt(const ShortString& prompt, const ShortString& defaultText);
