// A book's lines read from its blocks, expanded as the reader expands them.
#include "authoring/book_lines.h"

#include "book/dictionary.h"
#include "book/text_block.h"

// Gives access to a book's lines in two steps: the line's offset is looked up in the header and
// its bytes copied from the text block, then its codes are expanded separately. The header is a
// view into the blocks, not a copy, so it holds only while they live and keep their size.
const BookHeader& headerOf(const BookBlocks& blocks) {
  return *reinterpret_cast<const BookHeader*>(blocks.header.data());
}

bool storedLine(const BookBlocks& blocks, unsigned n, std::string& bytes) {
  bytes.clear();
  std::size_t p = lineOffset(headerOf(blocks), n);
  // An offset beyond the block copies nothing and returns false.
  while (p < blocks.text.size() && blocks.text[p] != LineEnd)
    bytes += static_cast<char>(blocks.text[p++]);
  return p < blocks.text.size();
}

std::string expandStored(std::string_view stored, bool dictionaryUsed, bool tabsAsBlanks,
                         bool* raw) {
  std::string out;
  const bool isRaw =
      dictionaryUsed && !stored.empty() && static_cast<std::uint8_t>(stored[0]) == RawLineMark;
  if (raw) *raw = isRaw;
  for (std::size_t i = isRaw ? 1 : 0; i < stored.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(stored[i]);
    if (b == TabCode && tabsAsBlanks)
      out.append(8, ' ');
    else if (dictionaryUsed && !isRaw && isDictionaryByte(b))
      out += dictionaryEntry(b).text();
    else
      out += static_cast<char>(b);
  }
  return out;
}
