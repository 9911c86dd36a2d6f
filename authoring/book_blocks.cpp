// Building the two book blocks and placing them in a reader program.
#include "authoring/book_blocks.h"

#include <algorithm>
#include <cstring>

#include "authoring/cp437_map.h"
#include "book/book_image.h"
#include "book/dictionary.h"

namespace {

// Fills the unused tail of each string field. extractSource compares rebuilt blocks byte for byte,
// so another value here would make it refuse books whose fields carry this one.
constexpr std::uint8_t Filler = 0x49;

// Lengths are in PC bytes, one per character, which is why size() can be reported as characters
// while the quoted text is turned into UTF-8. A value that is too long leaves the field untouched.
template <std::size_t N>
bool putString(BookString<N>& field, const std::string& value, const char* what,
               std::string& error) {
  if (value.size() > N) {
    error = std::string(what) + " \"" + pcToUtf8(value) + "\" has " + std::to_string(value.size()) +
            " characters; at most " + std::to_string(N) + " fit";
    return false;
  }
  field.length = static_cast<std::uint8_t>(value.size());
  // The whole field is filled before the text goes over its start: "AB" in a field of 30 gives
  // length 2, the two letters and 28 filler bytes. An empty value gives length 0 and filler
  // throughout.
  std::memset(field.chars, Filler, N);
  std::memcpy(field.chars, value.data(), value.size());
  return true;
}

// Width of a stored line once expanded, format codes counted.
std::size_t expandedLength(const std::string& line, bool dictionaryUsed) {
  std::size_t i = 0, n = 0;
  const bool raw = dictionaryUsed && !line.empty() && line[0] == RawLineMark;
  if (raw) i = 1;
  for (; i < line.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(line[i]);
    // A tab counts a fixed 8 wherever it stands, as in expandStored. With the dictionary on, a
    // tab, a plain letter and a code for a 5-character entry count 8 + 1 + 5 = 14.
    if (b == TabCode)
      n += 8;
    else if (dictionaryUsed && !raw && isDictionaryByte(b))
      n += dictionaryEntry(b).length;
    else
      ++n;
  }
  return n;
}

// Tries every byte position and takes the first where both markers stand at their set distance, so
// a chance copy of the header marker alone is passed over. The size bound keeps a whole image
// inside the program from the position returned.
std::size_t findImage(const std::vector<std::uint8_t>& program) {
  const std::size_t need = sizeof(BookImage);
  if (program.size() < need) return std::string::npos;
  for (std::size_t p = 0; p + need <= program.size(); ++p) {
    if (std::memcmp(&program[p], HeaderMarker, BookMarkerSize) != 0) continue;
    if (std::memcmp(&program[p + TextMarkerOffset], TextMarker, BookMarkerSize) == 0) return p;
  }
  return std::string::npos;
}

} // namespace

// Fills the blocks while it checks, the header first and then the text line by line, so after a
// false return they are partly written and must not be used.
bool buildBlocks(const BookSpec& spec, BookBlocks& blocks, std::string& error) {
  // Both blocks are reset in full, so nothing survives from an earlier use of the same object:
  // unused line offsets stay 0 and the text after the last line stays blanks.
  blocks.header.assign(HeaderBlockSize, 0);
  blocks.text.assign(TextBlockSize, ' ');
  // The header is written in place through this reference, so the vector must not be resized while
  // it is in use.
  auto& h = *reinterpret_cast<BookHeader*>(blocks.header.data());
  h.reserved0 = 1;
  if (spec.leftMargin > MaxLeftMargin) {
    error = "left margin " + std::to_string(spec.leftMargin) + " is more than 80";
    return false;
  }
  h.leftMargin = spec.leftMargin;
  h.colourScheme = spec.colourScheme;
  h.menuScheme = spec.menuScheme;
  h.outputOptions = spec.outputOptions;
  h.dictionaryUsed = spec.dictionaryUsed ? 1 : 0;
  if (!putString(h.title, spec.title, "title", error)) return false;
  if (spec.titleLines.size() > MaxTitleLines) {
    error = std::to_string(spec.titleLines.size()) + " title lines; at most 3 fit";
    return false;
  }
  h.titleLineCount = static_cast<std::uint8_t>(spec.titleLines.size());
  // The loop runs over every slot, not just the used ones, so that unused slots also get length 0
  // and filler.
  for (unsigned k = 0; k < MaxTitleLines; ++k)
    if (!putString(h.titleLines[k], k < spec.titleLines.size() ? spec.titleLines[k] : "",
                   "title line", error))
      return false;
  if (spec.infoLines.size() > MaxInfoLines) {
    error = std::to_string(spec.infoLines.size()) + " Info lines; at most 10 fit";
    return false;
  }
  h.infoLineCount = static_cast<std::uint8_t>(spec.infoLines.size());
  for (unsigned k = 0; k < MaxInfoLines; ++k)
    if (!putString(h.infoLines[k], k < spec.infoLines.size() ? spec.infoLines[k] : "", "Info line",
                   error))
      return false;

  if (spec.sections.size() > MaxMenuItems) {
    error = std::to_string(spec.sections.size()) + " sections; the contents menu holds 56";
    return false;
  }
  // Each section brings its own menu item, so one number serves both counts; checkBlocks reports a
  // header where they differ.
  h.menuItemCount = h.sectionCount = static_cast<std::uint8_t>(spec.sections.size());
  for (unsigned k = 0; k < MaxMenuItems; ++k)
    if (!putString(h.menuItems[k], k < spec.sections.size() ? spec.sections[k].menuItem : "",
                   "menu item", error))
      return false;
  // Starts must rise strictly and lie inside the book: with starts 1, 12, 12 the third section is
  // refused. A book without lines can therefore have no sections.
  for (std::size_t k = 0; k < spec.sections.size(); ++k) {
    const unsigned first = spec.sections[k].firstLine;
    if (first < 1 || first > spec.lines.size() ||
        (k > 0 && first <= spec.sections[k - 1].firstLine)) {
      error = "section " + std::to_string(k + 1) + " starts at line " + std::to_string(first) +
              ", outside the book or not after the section before it";
      return false;
    }
    h.sectionStarts[k].set(static_cast<std::uint16_t>(first));
  }

  // Must come before the loop below, which uses the line number as an index into the header's
  // offset table.
  if (spec.lines.size() > MaxLines) {
    error = std::to_string(spec.lines.size()) + " lines; at most 16800 fit";
    return false;
  }
  h.lineCount.set(static_cast<std::uint16_t>(spec.lines.size()));
  // The line count is stored a second time, byte for byte, in this reserved field.
  h.reserved1[0] = h.lineCount.bytes[0];
  h.reserved1[1] = h.lineCount.bytes[1];
  std::size_t offset = 0;
  for (std::size_t n = 0; n < spec.lines.size(); ++n) {
    const std::string& line = spec.lines[n];
    if (line.find(static_cast<char>(LineEnd)) != std::string::npos) {
      error = "line " + std::to_string(n + 1) + " holds byte 13, which ends a line";
      return false;
    }
    // The limit applies to the expanded line, not its stored size: 31 tabs count 248 and pass, 32
    // count 256 and are refused.
    if (expandedLength(line, spec.dictionaryUsed) > 255) {
      error = "line " + std::to_string(n + 1) + " expands to more than 255 characters";
      return false;
    }
    // The extra 1 is the line end. At offset 64500 a line of 11 bytes fills the block exactly and
    // passes; one of 12 does not.
    if (offset + line.size() + 1 > TextBlockSize) {
      // Adds up the remaining lines as well, so the message gives the excess of the whole book and
      // not just of this line.
      std::size_t total = offset;
      for (std::size_t m = n; m < spec.lines.size(); ++m) total += spec.lines[m].size() + 1;
      error = "the text needs " + std::to_string(total) + " bytes, " +
              std::to_string(total - TextBlockSize) + " more than the 64512 of the text block";
      return false;
    }
    // Fits in 16 bits: each line takes at least its end byte, so a line that passed the check
    // above starts at 64511 or lower.
    h.lineOffsets[n].set(static_cast<std::uint16_t>(offset));
    std::memcpy(&blocks.text[offset], line.data(), line.size());
    offset += line.size();
    blocks.text[offset++] = LineEnd;
  }
  return true;
}

bool writeBlocksIntoProgram(std::vector<std::uint8_t>& program, const BookBlocks& blocks,
                            std::string& error) {
  // The copies below take their length from the blocks, so a wrong size would overwrite other
  // parts of the program.
  if (blocks.header.size() != HeaderBlockSize || blocks.text.size() != TextBlockSize) {
    error = "the blocks must be 36946 and 64512 bytes";
    return false;
  }
  const std::size_t at = findImage(program);
  if (at == std::string::npos) {
    error = "the program carries no book image";
    return false;
  }
  // Copying starts behind each marker. The markers stay in place, so the same program can be
  // found, read or written again.
  std::copy(blocks.header.begin(), blocks.header.end(),
            program.begin() + static_cast<std::ptrdiff_t>(at + BookMarkerSize));
  std::copy(blocks.text.begin(), blocks.text.end(),
            program.begin() + static_cast<std::ptrdiff_t>(at + TextMarkerOffset + BookMarkerSize));
  return true;
}

// Copies the blocks out as they are without judging their content; checkBlocks does that.
bool readBlocksFromProgram(const std::vector<std::uint8_t>& program, BookBlocks& blocks,
                           std::string& error) {
  const std::size_t at = findImage(program);
  if (at == std::string::npos) {
    error = "the program carries no book image";
    return false;
  }
  const auto h = program.begin() + static_cast<std::ptrdiff_t>(at + BookMarkerSize);
  const auto t =
      program.begin() + static_cast<std::ptrdiff_t>(at + TextMarkerOffset + BookMarkerSize);
  blocks.header.assign(h, h + HeaderBlockSize);
  blocks.text.assign(t, t + TextBlockSize);
  return true;
}
