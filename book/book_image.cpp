// The book image of this program. A built reader carries an empty book here; the
// authoring tool writes a real one into the same bytes of a copy of the program.
#include "book/book_image.h"

namespace {
// The empty book is a sound one: no lines, no sections, menu scheme 1.
constexpr BookHeader emptyBook() {
  BookHeader h{};
  h.menuScheme = 1;
  return h;
}

// Initialised (not zero) so that the whole image is stored in the program file.
BookImage image = {
    {'\x7f', 'O', 'C', 'T', 'A', 'V', 'O', '-', 'H', 'E', 'A', 'D', 'E', 'R', '\x01', '\0'},
    emptyBook(),
    {'\x7f', 'O', 'C', 'T', 'A', 'V', 'O', '-', 'T', 'E', 'X', 'T', '-', '-', '\x01', '\0'},
    {},
};
} // namespace

BookHeader& bookHeader() {
  return image.header;
}
TextBlock& bookText() {
  return image.text;
}
