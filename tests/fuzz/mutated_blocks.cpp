// Base books, the input's byte changes and the walk of the block fuzz targets.
#include "tests/fuzz/mutated_blocks.h"

#include <string>

#include "book/book_header.h"
#include "book/text_block.h"
#include "tests/fuzz/reader_runner.h"

namespace {

// The low three bits of kind each switch one feature: bit 0 the dictionary, bit 1 120 lines
// instead of 40, bit 2 31 sections instead of 2. Kind 5 is thus a dictionary book of 40 lines in
// 31 sections.
BookSpec baseBook(unsigned kind) {
  BookSpec b;
  b.title = "Checked book";
  b.titleLines = {"Checked", "blocks"};
  b.infoLines = {"One", "Two"};
  b.dictionaryUsed = kind & 1;
  const unsigned lines = kind & 2 ? 120 : 40;
  for (unsigned i = 1; i <= lines; ++i) {
    std::string line = "Line " + std::to_string(i) +
                       " \x06"
                       "bold\x05 \t"
                       "end";
    if (b.dictionaryUsed && i % 3 == 0) line = std::string(1, '\x01') + "\xc8\xc9 raw";
    if (b.dictionaryUsed && i % 3 == 1) line += "\x80\x81\xfe";
    if (i % 7 == 0) line = std::string(200, 'w');
    b.lines.push_back(line);
  }
  // Lines outnumber sections in both sizes, so the integer division below gives no two sections
  // the same start: 31 over 40 lines begin at 1, 2, 3, 4, 6 and so on up to 39.
  const unsigned sections = kind & 4 ? 31 : 2;
  for (unsigned k = 0; k < sections && k < lines; ++k)
    b.sections.push_back(
        {"Part " + std::to_string(k + 1), static_cast<std::uint16_t>(1 + k * lines / sections)});
  return b;
}

// Built on first use, an empty header marking a slot not yet filled. The reference is into the
// shared cache, so a caller must copy before changing bytes.
const BookBlocks& base(unsigned kind) {
  static BookBlocks books[8];
  BookBlocks& b = books[kind & 7];
  if (b.header.empty()) {
    std::string error;
    if (!buildBlocks(baseBook(kind & 7), b, error)) fuzzBroken("base book: " + error);
  }
  return b;
}

} // namespace

bool mutatedBlocks(const std::uint8_t* data, std::size_t size, BookBlocks& blocks) {
  if (size < 2) return false;
  if (data[0] & 1) {
    blocks.header.assign(HeaderBlockSize, data[1]);
    blocks.text.assign(TextBlockSize, LineEnd);
  } else {
    blocks = base(data[1]);
  }
  // One to three bytes left over at the end are ignored, and a later change to the same place
  // overrides an earlier one.
  for (std::size_t at = 2; at + 4 <= size; at += 4) {
    const std::size_t place = (static_cast<std::size_t>(data[at]) << 16 |
                               static_cast<std::size_t>(data[at + 1]) << 8 | data[at + 2]) %
                              (HeaderBlockSize + TextBlockSize);
    if (place < HeaderBlockSize)
      blocks.header[place] = data[at + 3];
    else
      blocks.text[place - HeaderBlockSize] = data[at + 3];
  }
  return true;
}

std::vector<ScriptStep> walkThroughEveryCommand() {
  std::vector<ScriptStep> steps;
  std::string error;
  parseKeyScript("Down Enter End Home PgDn PgDn PgUp Ctrl-PgDn Ctrl-PgUp "
                 "Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab "
                 "Tab Tab Tab Tab Tab Tab Tab Tab Right Right Shift-Tab Left "
                 "M End Right Left Enter M \"p\" Esc I Esc F \"e\" Enter G R R "
                 "F \"w\" Enter L Alt-C T B Enter \"out.txt\" Enter P Enter Enter Esc Q",
                 steps, error);
  if (!error.empty()) fuzzBroken("walk: " + error);
  return steps;
}
