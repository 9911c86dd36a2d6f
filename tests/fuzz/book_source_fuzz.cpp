// Fuzz target: the book source parser on any bytes, and what octavo builds from it.
//
// Checked: a source refused comes with at least one message, each with a line and a
// column that are not negative; a source accepted fits the book format (the image
// writer takes it) and the blocks built from it pass octavo check without a fault,
// as a book built by octavo always must.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/book_blocks.h"
#include "authoring/book_check.h"
#include "authoring/book_source.h"

namespace {

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "book source: %s\n", what.c_str());
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  SourceBook book;
  std::vector<SourceError> errors;
  if (!parseBookSource(source, book, errors)) {
    if (errors.empty()) broken("refused without a message");
    for (const SourceError& e : errors) {
      if (e.line < 0 || e.column < 0 || e.message.empty())
        broken("a message without its place: " + formatSourceError("source", e));
      (void)formatSourceError("source", e);
    }
    return 0;
  }
  BookBlocks blocks;
  std::string error;
  if (!buildBlocks(book.spec, blocks, error)) broken("accepted, but it does not fit: " + error);
  const BlockReport report = checkBlocks(blocks);
  if (!report.faults.empty())
    broken("built blocks fail the check: " + report.faults[0].place + ": " +
           report.faults[0].message);
  return 0;
}
