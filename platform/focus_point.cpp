// Where a screen reader should look while the cursor is hidden.
#include "platform/focus_point.h"

namespace {
ScreenPoint focus;
} // namespace

void setFocusPoint(ScreenPoint at) {
  focus = at;
}

ScreenPoint focusPoint() {
  return focus;
}

void resetFocusPoint() {
  focus = {};
}
