// The book source reader: the source split into lines and checked as UTF-8, the
// front matter (front_matter.cpp), the Markdown body parsed by cmark and walked into
// book lines (markdown_blocks.cpp, markdown_inlines.cpp), the characters turned into
// the PC's (source_characters.cpp), then the warnings and the limits of the format
// (source_messages.cpp, volumes.cpp).
#include "authoring/book_source.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "authoring/book_format.h"
#include "authoring/front_matter.h"
#include "authoring/line_encoder.h"
#include "authoring/source_reader.h"
#include "authoring/volumes.h"
#include "book/book_header.h"

namespace {

// Text in Unicode's composed form (NFC): an e and a combining accent are é.
std::string composed(std::string_view line) {
  if (std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; }))
    return std::string(line);
  utf8proc_uint8_t* nfc = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(line.data()),
                   static_cast<utf8proc_ssize_t>(line.size()), &nfc,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  std::string r = n >= 0
                      ? std::string(reinterpret_cast<const char*>(nfc), static_cast<std::size_t>(n))
                      : std::string(line);
  std::free(nfc);
  return r;
}

} // namespace

bool parseBookSource(std::string_view source, SourceBook& book, std::vector<SourceError>& errors,
                     const SourceOptions& options) {
  SourceReader r;
  r.book = &book;
  book = SourceBook{};
  book.spec.dictionaryUsed = true;
  book.spec.outputOptions = DefaultOutput.options;
  book.spec.colourScheme = static_cast<std::uint8_t>(ColourSchemeKey.byDefault);
  book.spec.menuScheme = static_cast<std::uint8_t>(MenuSchemeKey.byDefault);
  book.spec.leftMargin = static_cast<std::uint8_t>(LeftMarginKey.byDefault);
  r.width = static_cast<unsigned>(WidthKey.byDefault);
  if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
  for (std::size_t pos = 0; pos <= source.size();) {
    std::size_t end = source.find('\n', pos);
    if (end == std::string_view::npos) end = source.size();
    std::string_view l = source.substr(pos, end - pos);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (end == source.size() && l.empty()) break;
    r.lines.emplace_back(l);
    pos = end + 1;
  }

  // Front matter: "---" on the first line, up to the next "---" (or "...").
  std::size_t closing = 0;
  if (r.lines.empty() || r.lines[0] != "---") {
    r.error(1, 1,
            "a book source begins with a front-matter block: a line \"---\", then \"title: ...\" "
            "and the "
            "other keys, then \"---\"");
    errors = r.reportedErrors();
    return false;
  }
  for (std::size_t k = 1; k < r.lines.size() && closing == 0; ++k)
    if (r.lines[k] == "---" || r.lines[k] == "...") closing = k;
  if (closing == 0) {
    r.error(1, 1, "the front-matter block that starts here has no closing \"---\" line");
    errors = r.reportedErrors();
    return false;
  }
  r.scanCharacters(1, static_cast<int>(r.lines.size()), false);
  if (!r.errors.empty()) {
    errors = r.reportedErrors();
    return false;
  }
  for (std::string& l : r.lines) l = composed(l);
  readFrontMatter(r, closing, book);

  // The body: control characters first, each at its place; every other character is
  // checked where the Markdown puts it into the book.
  r.bodyFirstLine = static_cast<int>(closing) + 2;
  r.scanCharacters(r.bodyFirstLine, static_cast<int>(r.lines.size()), true);
  r.unwrapPandocBlocks(r.bodyFirstLine);
  std::string body;
  for (std::size_t k = closing + 1; k < r.lines.size(); ++k) (body += r.lines[k]) += '\n';
  // GitHub's extensions: pipe tables, ~~strikethrough~~ (two tildes; one is text),
  // addresses that are links without <>, and footnotes ([^1], and "[^1]: the note").
  cmark_gfm_core_extensions_ensure_registered();
  std::unique_ptr<cmark_parser, void (*)(cmark_parser*)> parser(
      cmark_parser_new(CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE | CMARK_OPT_FOOTNOTES),
      cmark_parser_free);
  for (const char* extension : {"table", "strikethrough", "autolink"})
    cmark_parser_attach_syntax_extension(parser.get(), cmark_find_syntax_extension(extension));
  cmark_parser_feed(parser.get(), body.data(), body.size());
  body = std::string();
  std::unique_ptr<cmark_node, void (*)(cmark_node*)> doc(cmark_parser_finish(parser.get()),
                                                         cmark_node_free);
  r.children(doc.get(), "", "", true);
  r.unreferencedFootnotes(static_cast<int>(closing) + 2);
  doc.reset(); // the parsed tree is done with: the book's lines take its room
  parser.reset();

  reportWarnings(r, book, options.strict);
  checkLineWidths(r);
  if (!r.errors.empty()) {
    errors = r.reportedErrors();
    return false;
  }
  book.text.reserve(r.out.size());
  book.sourceLines.reserve(r.out.size());
  book.spec.lines.reserve(r.out.size());
  for (OutLine& l : r.out) {
    book.spec.lines.push_back(storeLine(l.text));
    book.text.push_back(std::move(l.text));
    book.sourceLines.push_back(l.line);
  }
  r.out = {};
  // Lines, bytes and sections against what one book holds (volumes.cpp).
  SourceError tooLong;
  if (options.oneVolume && !fitsOneVolume(book, tooLong)) r.errors.push_back(tooLong);
  errors = r.reportedErrors();
  return errors.empty();
}
