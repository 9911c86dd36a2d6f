// The line editor (not yet built).
#include "toolkit/line_editor.h"

ShortString editLine(std::uint8_t, std::uint8_t, std::uint16_t, const ShortString& defaultText,
                     std::uint8_t& exitKey) {
  exitKey = 27;
  return defaultText;
}
void editField(std::uint8_t, std::uint8_t, std::uint8_t, const ShortString&, ShortString&,
               std::uint8_t& exitKey) {
  exitKey = 27;
}
void writeTextAt(std::uint8_t, std::uint8_t, const ShortString&) {}
void setEditCursor() {}
