// What a click of the mouse presses, read from the screen's text: on the bottom row
// the key of the key-help word or question letter under it ("<F>ind", "PgUp", "Esc",
// the Y of "(Y/N)"), on the top row the key of a "<I>nfo"-like word. Anywhere else a
// click stays a click (the contents menu chooses the entry under it).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard_buffer.h"

// `memory` is video memory (160 bytes a row) of a screen of `rows` rows; `at` is 1-based.
std::optional<PcKey> keyOfClick(const std::uint8_t* memory, int rows, ScreenPoint at);
