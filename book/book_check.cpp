// The rules of a book image, checked in one pass over its two blocks.
#include "book/book_check.h"

#include <cstddef>
#include <cstring>

#include "book/dictionary.h"

namespace {

// Walks the header block and then the text block it points into, and hands each broken rule to a
// caller's sink as a finding with its place and numbers. A Check carries the sink, its context and
// the stop flag through three passes: strings and counts, the line table, then the section table.
// No pass trusts a count from the image: loops are bounded by the table's slots as well, so a
// damaged count cannot lead a read past its table. The passes share nothing but the Check, and
// severity is judged afterwards from the finding alone.
constexpr unsigned MaxExpandedLine = 255;
constexpr unsigned TabWidth = 8;

struct Check {
  ImageFindingSink sink;
  void* context;
  // Once set it stays set: report then calls the sink no more, and the line and section loops end
  // early.
  bool stopped;
};

// Reports a finding; false once the sink has asked to stop.
bool report(Check& c, BlockRule rule, BlockField field, unsigned index, std::size_t offset,
            unsigned value, unsigned limit = 0) {
  if (c.stopped) return false;
  const ImageFinding f{
      rule,  field, static_cast<std::uint16_t>(index), static_cast<std::uint32_t>(offset),
      value, limit};
  if (!c.sink(f, c.context)) c.stopped = true;
  return !c.stopped;
}

template <std::size_t N>
void checkString(Check& c, const BookString<N>& s, BlockField field, unsigned index,
                 std::size_t offset) {
  if (s.length > N) report(c, BlockRule::StringTooLong, field, index, offset, s.length, N);
}

void checkCount(Check& c, unsigned value, unsigned limit, BlockField field, std::size_t offset) {
  if (value > limit) report(c, BlockRule::CountTooHigh, field, 0, offset, value, limit);
}

// Where entry k (1-based) of a header table lies.
template <typename Entry> std::size_t entryOffset(std::size_t table, unsigned k) {
  return table + sizeof(Entry) * (k - 1);
}

// What each byte of a stored line adds to its expanded length: in a line with
// dictionary codes (a book with the dictionary, not a raw line), and in any other.
struct ByteWidths {
  std::uint8_t coded[256];
  std::uint8_t plain[256];
};

// Without the dictionary both tables come out the same, so scanLine may use coded for a line that
// is not raw. With it, code 127 (" the ") counts 5. A tab counts a flat 8 wherever it stands in
// the line.
void makeWidths(ByteWidths& w, bool dictionary) {
  for (unsigned b = 0; b < 256; ++b) {
    w.plain[b] = b == TabCode ? TabWidth : 1;
    w.coded[b] = dictionary && isDictionaryByte(static_cast<std::uint8_t>(b))
                     ? dictionaryEntry(static_cast<std::uint8_t>(b)).length
                     : w.plain[b];
  }
}

// A stored line read from its offset: whether byte 13 ends it inside the block, and
// how long it is once expanded (tabs as eight blanks).
struct LineScan {
  bool ended;
  std::size_t end; // where byte 13 is
  unsigned expandedLength;
};

// The offset must be below TextBlockSize: the subtraction that bounds the search would wrap round
// for a larger one.
LineScan scanLine(const BookHeader& h, const TextBlock& t, const ByteWidths& w, unsigned offset) {
  const std::uint8_t* begin = t.bytes + offset;
  const auto* end =
      static_cast<const std::uint8_t*>(std::memchr(begin, LineEnd, TextBlockSize - offset));
  if (!end) return {false, 0, 0};
  // An empty line has begin == end, and its first byte is the 13 itself, not a mark.
  const bool raw = h.dictionaryUsed != 0 && begin < end && *begin == RawLineMark;
  const std::uint8_t* widths = raw ? w.plain : w.coded;
  unsigned length = 0;
  // The raw mark is skipped because it is not part of the line's text.
  for (const std::uint8_t* p = raw ? begin + 1 : begin; p < end; ++p) length += widths[*p];
  return {true, static_cast<std::size_t>(end - t.bytes), length};
}

void checkStrings(Check& c, const BookHeader& h) {
  if (h.leftMargin > MaxLeftMargin)
    report(c, BlockRule::MarginTooWide, BlockField::leftMargin, 0, offsetof(BookHeader, leftMargin),
           h.leftMargin, MaxLeftMargin);
  checkString(c, h.title, BlockField::title, 0, offsetof(BookHeader, title));
  checkCount(c, h.titleLineCount, MaxTitleLines, BlockField::titleLineCount,
             offsetof(BookHeader, titleLineCount));
  // The count is a whole byte and may say 255, so the slot limit ends the loop at 3 even after
  // CountTooHigh was reported.
  for (unsigned k = 1; k <= MaxTitleLines && k <= h.titleLineCount; ++k)
    checkString(c, titleLine(h, k), BlockField::titleLines, k,
                entryOffset<BookString<40>>(offsetof(BookHeader, titleLines), k));
  if (h.menuScheme == 0)
    report(c, BlockRule::MenuSchemeZero, BlockField::menuScheme, 0,
           offsetof(BookHeader, menuScheme), 0);
  checkCount(c, h.menuItemCount, MaxMenuItems, BlockField::menuItemCount,
             offsetof(BookHeader, menuItemCount));
  for (unsigned k = 1; k <= MaxMenuItems && k <= h.menuItemCount; ++k)
    checkString(c, menuItem(h, k), BlockField::menuItems, k,
                entryOffset<BookString<40>>(offsetof(BookHeader, menuItems), k));
  // Together with the 56 menu slots this keeps a book to 56 sections, although the section table
  // has room for 140.
  if (h.menuItemCount != h.sectionCount)
    report(c, BlockRule::ItemsNotSections, BlockField::menuItemCount, 0,
           offsetof(BookHeader, menuItemCount), h.menuItemCount, h.sectionCount);
  checkCount(c, h.sectionCount, MaxSections, BlockField::sectionCount,
             offsetof(BookHeader, sectionCount));
  checkCount(c, h.infoLineCount, MaxInfoLines, BlockField::infoLineCount,
             offsetof(BookHeader, infoLineCount));
  for (unsigned k = 1; k <= MaxInfoLines && k <= h.infoLineCount; ++k)
    checkString(c, infoLine(h, k), BlockField::infoLines, k,
                entryOffset<BookString<58>>(offsetof(BookHeader, infoLines), k));
}

void checkLines(Check& c, const BookHeader& h, const TextBlock& t) {
  const unsigned lines = h.lineCount.value();
  checkCount(c, lines, MaxLines, BlockField::lineCount, offsetof(BookHeader, lineCount));
  ByteWidths widths;
  makeWidths(widths, h.dictionaryUsed != 0);
  std::size_t expectedOffset = 0;
  bool backToBack = true;
  for (unsigned n = 1; n <= lines && n <= MaxLines && !c.stopped; ++n) {
    const std::size_t at = entryOffset<Le16>(offsetof(BookHeader, lineOffsets), n);
    const unsigned offset = lineOffset(h, n);
    if (offset >= TextBlockSize) {
      report(c, BlockRule::OffsetOutside, BlockField::lineOffsets, n, at, offset);
      backToBack = false;
      // scanLine must not see this offset. The expected offset may go stale here, since backToBack
      // is already false for good.
      continue;
    }
    const LineScan s = scanLine(h, t, widths, offset);
    if (!s.ended) {
      report(c, BlockRule::LineUnended, BlockField::lineOffsets, n, at, offset);
      backToBack = false;
      continue;
    }
    // 31 tabs and 7 letters make 255 and pass; 32 tabs make 256 and are reported. The limit field
    // carries the length found, not 255.
    if (s.expandedLength > MaxExpandedLine)
      report(c, BlockRule::LineTooLong, BlockField::textLine, n, offset, offset, s.expandedLength);
    if (offset != expectedOffset) backToBack = false;
    expectedOffset = s.end + 1;
  }
  // One note stands for the whole table. With more lines than slots it is left out, as the loop
  // has seen only part of the lines.
  if (!backToBack && lines <= MaxLines)
    report(c, BlockRule::LinesNotBackToBack, BlockField::lineOffsets, 0,
           offsetof(BookHeader, lineOffsets), 0);
}

// Whether line n is stored, ended by its 13, and its text begins with ~.
bool isMarkLine(const BookHeader& h, const TextBlock& t, unsigned n) {
  if (n < 1 || n > MaxLines) return false;
  std::size_t p = lineOffset(h, n);
  // A 13 further on also keeps the step past a raw mark inside the block.
  if (p >= TextBlockSize || !std::memchr(t.bytes + p, LineEnd, TextBlockSize - p)) return false;
  const bool dictionary = h.dictionaryUsed != 0;
  const bool raw = dictionary && t.bytes[p] == RawLineMark;
  if (raw) ++p;
  const std::uint8_t b = t.bytes[p];
  // A code is judged by the first character of its group. No group in the present table begins
  // with ~, so a mark line there starts with a plain ~.
  if (dictionary && !raw && isDictionaryByte(b)) {
    const DictionaryEntry& e = dictionaryEntry(b);
    return e.length > 0 && e.chars[0] == SectionMark;
  }
  return b == SectionMark;
}

void checkSections(Check& c, const BookHeader& h, const TextBlock& t) {
  const unsigned lines = h.lineCount.value();
  unsigned previous = 0;
  // A section gets at most one finding, the first that applies, so isMarkLine is asked only about
  // a start that is in range and ascending.
  for (unsigned k = 1; k <= h.sectionCount && k <= MaxSections && !c.stopped; ++k) {
    const std::size_t at = entryOffset<Le16>(offsetof(BookHeader, sectionStarts), k);
    const unsigned first = sectionStart(h, k);
    if (first < 1 || first > lines)
      report(c, BlockRule::SectionOutside, BlockField::sectionStarts, k, at, first, lines);
    else if (first <= previous)
      report(c, BlockRule::SectionNotAfter, BlockField::sectionStarts, k, at, first, previous);
    else if (!isMarkLine(h, t, first - 1))
      report(c, BlockRule::NoMarkLine, BlockField::sectionStarts, k, at, first);
    // Keeps the highest start so far. With starts 1, 50, 40, 60 only the third is reported,
    // against 50, and 60 passes. A start beyond the last line raises it too, so lower starts after
    // it are reported as well.
    if (first > previous) previous = first;
  }
}

// The context is the bool of bookImageSound. It is only ever cleared, so lesser findings leave it
// true and let the check go on.
bool stopAtDamage(const ImageFinding& f, void* context) {
  if (severityOf(f) != BlockSeverity::Damage) return true;
  *static_cast<bool*>(context) = false;
  return false;
}

} // namespace

BlockSeverity severityOf(const ImageFinding& f) {
  switch (f.rule) {
  case BlockRule::LinesNotBackToBack:
  case BlockRule::NoMarkLine:
    return BlockSeverity::Note;
  case BlockRule::MenuSchemeZero:
    return BlockSeverity::OutsideFormat;
  case BlockRule::CountTooHigh:
    return f.field == BlockField::titleLineCount || f.field == BlockField::infoLineCount
               ? BlockSeverity::OutsideFormat
               : BlockSeverity::Damage;
  // A rule added without a case of its own counts as Damage, and makes bookImageSound refuse the
  // book.
  default:
    return BlockSeverity::Damage;
  }
}

void checkBookImage(const BookHeader& header, const TextBlock& text, ImageFindingSink sink,
                    void* context) {
  // The passes are called without a test between them: after a stop the later ones still run, but
  // report nothing.
  Check c{sink, context, false};
  checkStrings(c, header);
  checkLines(c, header, text);
  checkSections(c, header, text);
}

bool bookImageSound(const BookHeader& header, const TextBlock& text) {
  bool sound = true;
  checkBookImage(header, text, stopAtDamage, &sound);
  return sound;
}
