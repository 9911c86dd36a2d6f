// The book as text, for `octavo extract`: what the header holds and every line as
// the reader expands it, in the markup a book source uses.
#include "authoring/book_extract.h"

#include <yaml-cpp/yaml.h>

#include <cctype>
#include <vector>

#include "authoring/book_lines.h"
#include "authoring/book_source.h"
#include "book/book_header.h"
#include "book/text_block.h"
#include "host/cp437.h"

namespace {

template <std::size_t N> std::string utf8(const BookString<N>& s) {
  return lineAsText(s.text());
}

// Any value outside the three named ones becomes "none", so the name alone does not always give
// the byte back; extractBook adds the byte as a comment when it is above OutputBoth.
const char* outputName(std::uint8_t o) {
  switch (o) {
  case OutputPrintOnly:
    return "print";
  case OutputFileOnly:
    return "file";
  case OutputBoth:
    return "both";
  default:
    return "none";
  }
}

} // namespace

std::string lineAsText(std::string_view expanded) {
  std::string out;
  for (const char ch : expanded) {
    // The cast to unsigned matters for the table lookup below: where char is signed, PC codes from
    // 128 up would be negative indexes.
    const auto b = static_cast<std::uint8_t>(ch);
    switch (b) {
    // Markdown opens and closes bold with the same asterisks, so on and off give the same text,
    // and likewise for italic. Only underline keeps its direction.
    case BoldOn:
    case BoldOff:
      out += "**";
      break;
    case ItalicOn:
    case ItalicOff:
      out += "*";
      break;
    case UnderlineOn:
      out += "<u>";
      break;
    case UnderlineOff:
      out += "</u>";
      break;
    case TabCode:
      out += '\t';
      break;
    default:
      // Byte 0 becomes a blank, so no NUL character gets into the text.
      appendUtf8(out, b == 0 ? U' ' : Cp437ToUnicode[b]);
      break;
    }
  }
  return out;
}

// Shows a header that breaks the format as far as it can: counts are cut to the slots that exist,
// where extractSource refuses. A title line count of 9 lists just the slots there are.
std::string extractBook(const BookBlocks& blocks) {
  const BookHeader& h = headerOf(blocks);
  YAML::Emitter y;
  y << YAML::BeginMap;
  y << YAML::Key << "title" << YAML::Value << YAML::DoubleQuoted << utf8(h.title);
  y << YAML::Key << "title-lines" << YAML::Value << YAML::BeginSeq;
  for (unsigned k = 1; k <= h.titleLineCount && k <= MaxTitleLines; ++k)
    y << YAML::DoubleQuoted << utf8(titleLine(h, k));
  y << YAML::EndSeq;
  y << YAML::Key << "info" << YAML::Value << YAML::BeginSeq;
  for (unsigned k = 1; k <= h.infoLineCount && k <= MaxInfoLines; ++k)
    y << YAML::DoubleQuoted << utf8(infoLine(h, k));
  y << YAML::EndSeq;
  y << YAML::Key << "colour-scheme" << YAML::Value << static_cast<int>(h.colourScheme);
  y << YAML::Key << "menu-scheme" << YAML::Value << static_cast<int>(h.menuScheme);
  y << YAML::Key << "left-margin" << YAML::Value << static_cast<int>(h.leftMargin);
  y << YAML::Key << "output" << YAML::Value << outputName(h.outputOptions);
  if (h.outputOptions > OutputBoth)
    y << YAML::Comment("output options byte " + std::to_string(h.outputOptions));
  y << YAML::Key << "dictionary-used" << YAML::Value << (h.dictionaryUsed != 0);
  y << YAML::Key << "line-count" << YAML::Value << h.lineCount.value();
  y << YAML::Key << "sections" << YAML::Value << YAML::BeginSeq;
  const unsigned sections = h.sectionCount < MaxSections ? h.sectionCount : MaxSections;
  for (unsigned k = 1; k <= sections; ++k) {
    y << YAML::Flow << YAML::BeginMap << YAML::Key << "line" << YAML::Value << sectionStart(h, k);
    // The two counts may differ in a damaged header, so a section without a menu item is still
    // listed, with its line alone.
    if (k <= MaxMenuItems && k <= h.menuItemCount)
      y << YAML::Key << "item" << YAML::Value << YAML::DoubleQuoted << utf8(menuItem(h, k));
    y << YAML::EndMap;
  }
  y << YAML::EndSeq << YAML::EndMap;

  std::string out = "---\n";
  out += y.c_str();
  out += "\n---\n";
  const unsigned lines = h.lineCount.value() < MaxLines ? h.lineCount.value() : MaxLines;
  for (unsigned n = 1; n <= lines; ++n) {
    std::string bytes;
    storedLine(blocks, n, bytes);
    out += lineAsText(expandStored(bytes, h.dictionaryUsed != 0, false));
    out += '\n';
  }
  return out;
}

namespace {

// Decides in extractSource whether a line goes into a paragraph, where emphasis works, or into a
// fenced block, where markup would be shown as plain characters.
bool hasFormatCode(std::string_view line) {
  for (const char c : line)
    if (isFormatCode(static_cast<std::uint8_t>(c))) return true;
  return false;
}

// A line with emphasis as one paragraph line: every ASCII punctuation character
// escaped, so that only the emphasis is markup.
std::string markedLine(std::string_view line) {
  std::string out;
  for (const char ch : line) {
    const auto b = static_cast<std::uint8_t>(ch);
    // The test for ASCII comes first so that no locale can count PC letters or line-drawing
    // characters as punctuation. "a*b" becomes "a\*b", while a bold code still becomes a bare
    // "**".
    if (b < 128 && std::ispunct(b)) out += '\\';
    out += lineAsText(std::string_view(&ch, 1));
  }
  return out;
}

// Double quotes keep values such as "12" or "yes" as text when the YAML is read again.
template <std::size_t N> void emitText(YAML::Emitter& y, const BookString<N>& s) {
  y << YAML::DoubleQuoted << lineAsText(s.text());
}

} // namespace

// Writes the front matter, finds each section's mark and heading lines, writes the body, and then
// rebuilds the blocks from the result. The source may already be filled when this returns false,
// so callers must go by the return value.
bool extractSource(const BookBlocks& blocks, std::string& source, std::string& error) {
  const BookHeader& h = headerOf(blocks);
  // The loops below use these counts without cutting them, and read one menu item per section, so
  // a header outside the limits is refused here first.
  if (h.lineCount.value() > MaxLines || h.sectionCount > MaxMenuItems ||
      h.menuItemCount != h.sectionCount || h.titleLineCount > MaxTitleLines ||
      h.infoLineCount > MaxInfoLines) {
    error = "the header breaks the book format (see octavo check)";
    return false;
  }
  YAML::Emitter y;
  y << YAML::BeginMap;
  y << YAML::Key << "title" << YAML::Value;
  emitText(y, h.title);
  if (h.titleLineCount > 0) {
    y << YAML::Key << "title-lines" << YAML::Value << YAML::BeginSeq;
    for (unsigned k = 1; k <= h.titleLineCount; ++k) emitText(y, titleLine(h, k));
    y << YAML::EndSeq;
  }
  if (h.infoLineCount > 0) {
    y << YAML::Key << "info" << YAML::Value << YAML::BeginSeq;
    for (unsigned k = 1; k <= h.infoLineCount; ++k) emitText(y, infoLine(h, k));
    y << YAML::EndSeq;
  }
  y << YAML::Key << "colour-scheme" << YAML::Value << static_cast<int>(h.colourScheme);
  y << YAML::Key << "menu-scheme" << YAML::Value << static_cast<int>(h.menuScheme);
  y << YAML::Key << "left-margin" << YAML::Value << static_cast<int>(h.leftMargin);
  y << YAML::Key << "output" << YAML::Value << outputName(h.outputOptions);
  y << YAML::Key << "width" << YAML::Value << 255;
  y << YAML::EndMap;
  source = "---\n";
  source += y.c_str();
  source += "\n---\n";

  // Book lines as expanded text, 1-based; the heading lines of sections marked.
  const unsigned count = h.lineCount.value();
  std::vector<std::string> lines(count + 1);
  for (unsigned n = 1; n <= count; ++n) {
    std::string bytes;
    storedLine(blocks, n, bytes);
    lines[n] = expandStored(bytes, h.dictionaryUsed != 0, false);
  }
  std::vector<int> heading(count + 2, 0); // line number -> section number, at its mark line
  std::vector<std::string> headingSource(h.sectionCount + 1);
  for (unsigned k = 1; k <= h.sectionCount; ++k) {
    const unsigned s = sectionStart(h, k);
    const std::string item(menuItem(h, k).text());
    // A start outside the book gives an empty view, which fails the bold test below. The view
    // points into lines, so that vector must not change while it is used.
    const std::string_view line = s >= 1 && s <= count ? std::string_view(lines[s]) : "";
    const bool bold = line.size() > 2 && line.front() == static_cast<char>(BoldOn) &&
                      line.back() == static_cast<char>(BoldOff) &&
                      !hasFormatCode(line.substr(1, line.size() - 2));
    // The order of the tests guards the index: a start of 0 would wrap around in s - 1, and a
    // start beyond the book has already made bold false.
    if (s < 2 || !bold || lines[s - 1] != "~") {
      error =
          "section " + std::to_string(k) + " does not start with a mark line and its bold heading";
      return false;
    }
    const std::string text(line.substr(1, line.size() - 2));
    headingSource[k] = markedLine(text);
    // The menu attribute is written only when the menu name differs from the heading, compared as
    // PC characters before any escaping.
    if (text != item) { // a menu name of its own
      // An item that contains a double quote is put in single quotes, so its own quote does not
      // match the enclosing ones.
      const char quote = item.find('"') == std::string::npos ? '"' : '\'';
      headingSource[k] += std::string(" {menu=") + quote + markedLine(item) + quote + "}";
    }
    // Entered at the mark line, the first of the section's two lines, so the loop below meets the
    // section before its heading text.
    heading[s - 1] = static_cast<int>(k);
  }
  // A Markdown fence is closed only by a run at least as long, so a book line of three backticks
  // stays text inside it.
  const std::string fence = "````````";
  bool inFence = false, inParagraph = false;
  for (unsigned n = 1; n <= count; ++n) {
    const bool isHeading = heading[n] != 0;
    const bool marked = !isHeading && hasFormatCode(lines[n]);
    // An open fence must be closed before a heading or paragraph is written, or that markup would
    // be taken as fenced text.
    if (inFence && (isHeading || marked)) {
      source += fence + "\n";
      inFence = false;
    }
    if (inParagraph && !marked) { // a fence or a heading ends the paragraph
      source += "\n";
      inParagraph = false;
    }
    if (isHeading) {
      source += "# " + headingSource[static_cast<unsigned>(heading[n])] + "\n";
      ++n; // the heading line itself
    } else if (marked) {
      // A paragraph line is written without its newline. The next one adds a backslash and
      // newline, a hard break, without which Markdown would join the two lines into one.
      if (inParagraph) source += "\\\n";
      source += markedLine(lines[n]);
      inParagraph = true;
    } else {
      if (!inFence) source += fence + "\n";
      inFence = true;
      source += lineAsText(lines[n]) + "\n";
    }
  }
  // At most one of the two is still open here, since the loop closes one before it opens the
  // other.
  if (inFence) source += fence + "\n";
  if (inParagraph) source += "\n";

  // The proof: the source builds exactly these blocks.
  SourceBook book;
  std::vector<SourceError> errors;
  BookBlocks again;
  std::string buildError;
  // Each step runs only if the one before it succeeded. The comparison covers whole blocks, so it
  // also catches differences in reserved bytes, string filler and whatever follows the last line.
  if (!parseBookSource(source, book, errors) || !buildBlocks(book.spec, again, buildError) ||
      again.header != blocks.header || again.text != blocks.text) {
    error = "the book cannot be written as a source that builds it again byte for byte";
    if (!errors.empty()) error += " (" + formatSourceError("source", errors.front()) + ")";
    return false;
  }
  return true;
}
