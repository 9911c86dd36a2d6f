// A place on the text screen, as the mouse clicks it and a screen reader looks at it.
#pragma once

#include <cstdint>

// 1-based column and row.
struct ScreenPoint {
  std::uint8_t column = 0, row = 0;
};
