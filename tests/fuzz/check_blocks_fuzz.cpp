// Fuzz target: octavo check on arbitrary blocks, and the reader on every pair of
// blocks the check finds no fault in.
//
// Input: the first byte chooses the base (bit 0 clear: one of a few well-formed books,
// by the second byte; set: blocks of filler bytes), then every four bytes change one
// byte of the blocks: three bytes of place (header, then text) and the new value.
//
// Checked: the check itself does not fail; and blocks it passes are safe for the
// reader: a run over a fixed walk through every command (menu, moves, search,
// sideways scroll, Info box, export, printing) keeps every invariant of
// reader_runner.h and ends with exit code 0 or 255.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "authoring/book_blocks.h"
#include "authoring/book_check.h"
#include "book/book_header.h"
#include "book/text_block.h"
#include "host/script_host.h"
#include "tests/fuzz/reader_runner.h"

namespace {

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
  const unsigned sections = kind & 4 ? 31 : 2;
  for (unsigned k = 0; k < sections && k < lines; ++k)
    b.sections.push_back(
        {"Part " + std::to_string(k + 1), static_cast<std::uint16_t>(1 + k * lines / sections)});
  return b;
}

const BookBlocks& base(unsigned kind) {
  static BookBlocks books[8];
  BookBlocks& b = books[kind & 7];
  if (b.header.empty()) {
    std::string error;
    if (!buildBlocks(baseBook(kind & 7), b, error)) fuzzBroken("base book: " + error);
  }
  return b;
}

std::vector<ScriptStep> walk() {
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzReaderSetUp(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  BookBlocks blocks;
  if (data[0] & 1) {
    blocks.header.assign(HeaderBlockSize, data[1]);
    blocks.text.assign(TextBlockSize, LineEnd);
  } else {
    blocks = base(data[1]);
  }
  for (std::size_t at = 2; at + 4 <= size; at += 4) {
    const std::size_t place = (static_cast<std::size_t>(data[at]) << 16 |
                               static_cast<std::size_t>(data[at + 1]) << 8 | data[at + 2]) %
                              (HeaderBlockSize + TextBlockSize);
    if (place < HeaderBlockSize)
      blocks.header[place] = data[at + 3];
    else
      blocks.text[place - HeaderBlockSize] = data[at + 3];
  }
  const BlockReport report = checkBlocks(blocks);
  if (report.faults.empty()) fuzzReaderRun(blocks, nullptr, nullptr, MachineConfig{}, {}, walk());
  return 0;
}
