// The book as text, for `octavo extract`: what the header holds and every line as
// the reader expands it, in the markup a book source uses.
#include "authoring/book_extract.h"

#include <yaml-cpp/yaml.h>

#include "authoring/book_lines.h"
#include "book/book_header.h"
#include "book/text_block.h"
#include "host/cp437.h"

namespace {

template <std::size_t N> std::string utf8(const BookString<N>& s) {
  return lineAsText(s.text());
}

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
    const auto b = static_cast<std::uint8_t>(ch);
    switch (b) {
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
      appendUtf8(out, b == 0 ? U' ' : Cp437ToUnicode[b]);
      break;
    }
  }
  return out;
}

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
