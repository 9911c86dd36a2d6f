// Line expansion for search, export and printing.
#include "book/expand_line.h"

#include "book/dictionary.h"
#include "reader/reader_state.h"

void expandLine(std::uint16_t n, ShortString& result, bool keepFormat) {
  result.length = 0;
  if (n > state.lineCount) return;
  const BookHeader& h = *state.header;
  const std::uint8_t* bytes = state.textBlock->bytes;
  std::size_t p = lineOffset(h, n);
  state.rawLine = h.dictionaryUsed != 0 && p < TextBlockSize && bytes[p] == RawLineMark;
  if (state.rawLine) ++p;
  // A line outside the format may run to the block's end or past 255 characters:
  // stop there rather than read or write beyond either.
  while (p < TextBlockSize && bytes[p] != LineEnd) {
    const std::uint8_t b = bytes[p];
    if (b == TabCode) {
      for (int i = 0; i < 8; ++i) appendChar(result, ' ');
    } else if (h.dictionaryUsed != 0 && isDictionaryByte(b) && !state.rawLine) {
      appendText(result, dictionaryEntry(b).text());
    } else if (keepFormat || !isFormatCode(b)) {
      appendChar(result, b);
    }
    ++p;
  }
}
