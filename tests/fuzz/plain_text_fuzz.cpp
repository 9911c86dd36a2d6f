// Fuzz target: any bytes as a plain-text book, and as a Markdown book split into
// volumes.
//
// Checked: the plain text becomes a source whose every message is placed in the text
// (a line and a column that are not negative and not past the text's lines), and an
// accepted one fits the book format with blocks that pass octavo check; the Markdown
// book, read without the limit of one volume, splits into volumes that each fit the
// format and pass the check, one volume exactly when it fits in one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/book_blocks.h"
#include "authoring/book_check.h"
#include "authoring/book_source.h"
#include "authoring/plain_text_source.h"
#include "authoring/volumes.h"

namespace {

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "plain text: %s\n", what.c_str());
  std::abort();
}

void mustBuild(const BookSpec& spec, const std::string& what) {
  BookBlocks blocks;
  std::string error;
  if (!buildBlocks(spec, blocks, error)) broken(what + " does not fit: " + error);
  const BlockReport report = checkBlocks(blocks);
  if (!report.faults.empty())
    broken(what + " fails the check: " + report.faults[0].place + ": " + report.faults[0].message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int textLines = 1; // ended by LF, CR LF or a lone CR
  for (std::size_t k = 0; k < text.size(); ++k)
    textLines +=
        text[k] == '\n' || (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'));

  PlainTextOptions options;
  options.title = "Plain";
  options.info = {"from the fuzzer"};
  PlainTextSource converted;
  std::string why;
  if (!plainTextToSource(text, options, converted, why)) broken("refused: " + why);
  SourceBook book;
  std::vector<SourceError> errors;
  if (!parseBookSource(converted.source, book, errors)) {
    if (errors.empty()) broken("refused without a message");
    for (const SourceError& e : errors) {
      const SourceError t = converted.toText(e);
      if (t.line < 0 || t.column < 0 || t.line > textLines || t.message.empty())
        broken("a message without its place in the text: " + formatSourceError("text", t));
    }
  } else {
    mustBuild(book.spec, "an accepted plain text");
  }

  SourceOptions any;
  any.oneVolume = false;
  if (!parseBookSource(text, book, errors, any)) return 0;
  SourceError tooLong;
  const bool fits = fitsOneVolume(book, tooLong);
  std::vector<BookSpec> volumes;
  if (!splitIntoVolumes(book, "plain", volumes, why)) return 0; // no room in the Info box
  if (volumes.empty() || fits != (volumes.size() == 1))
    broken(std::to_string(volumes.size()) + " volumes for a book that " +
           (fits ? "fits in one" : "does not fit in one"));
  for (const BookSpec& v : volumes) mustBuild(v, "a volume");
  return 0;
}
