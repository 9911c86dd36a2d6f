// The web book's page. The blocks travel as text in the page and are copied into the
// reader's book image before it starts: runs of a repeated byte (the header's empty
// tables, the text block's blank tail) are shortened, so that a page carries little
// more than its lines. Packed form: a byte N below 128 is followed by N + 1 bytes as
// they are; a byte N of 128 or more is followed by one byte that stands N - 125 times.
#include "authoring/web_page.h"

#include <cstdint>
#include <vector>

#include "book/book_header.h"
#include "book/text_block.h"
#include "host/cp437.h"

namespace {

// The reader page must hold each marker exactly once, or makeWebPage refuses it.
constexpr std::string_view TitleMarker = "<!--OCTAVO:TITLE-->";
constexpr std::string_view BookMarker = "<!--OCTAVO:BOOK-->";
// The tag readBlocksFromWebPage searches for, compared character by character. makeWebPage does
// not write it: the reader page has to carry it, spelled the same, just before the book marker.
constexpr std::string_view BookElement =
    "<script type=\"application/octet-stream\" id=\"octavo-book\">";
// A run's tag is 128 for the shortest run (3 + 125) and 255 for the longest (130 + 125). A run of
// two would get 127, which reads as a literal tag, and would save nothing.
constexpr std::size_t MinRun = 3;
constexpr std::size_t MaxRun = 130;
constexpr std::size_t MaxLiteral = 128;
constexpr std::uint8_t RunTag = 125; // a run's tag is its length plus this

constexpr char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 300 equal bytes become runs of 130, 130 and 40, six bytes in all: 255, b, 255, b, 165, b.
std::vector<std::uint8_t> pack(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> literal;
  auto flush = [&] {
    if (literal.empty()) return;
    out.push_back(static_cast<std::uint8_t>(literal.size() - 1));
    out.insert(out.end(), literal.begin(), literal.end());
    literal.clear();
  };
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t run = 1;
    while (i + run < bytes.size() && run < MaxRun && bytes[i + run] == bytes[i]) ++run;
    if (run >= MinRun) {
      // Pending literals precede the run in the book, so they must go out first.
      flush();
      out.push_back(static_cast<std::uint8_t>(run + RunTag));
      out.push_back(bytes[i]);
      i += run;
      continue;
    }
    literal.push_back(bytes[i++]);
    // A full literal gets tag 127, the highest that unpack still takes for a literal.
    if (literal.size() == MaxLiteral) flush();
  }
  flush();
  return out;
}

bool unpack(const std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < packed.size();) {
    const std::uint8_t tag = packed[i++];
    if (tag < MaxLiteral) {
      // Checked before copying, as a cut-off literal would otherwise be read past the end.
      if (i + tag + 1 > packed.size()) return false;
      bytes.insert(bytes.end(), packed.begin() + static_cast<std::ptrdiff_t>(i),
                   packed.begin() + static_cast<std::ptrdiff_t>(i + tag + 1));
      i += tag + 1u;
    } else {
      if (i >= packed.size()) return false;
      bytes.insert(bytes.end(), tag - RunTag, packed[i++]);
    }
  }
  return true;
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Missing bytes of the last group count as zero: the single byte 77 gives "TQ==".
    const unsigned n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += Base64Digits[n >> 18 & 63];
    out += Base64Digits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? Base64Digits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? Base64Digits[n & 63] : '=';
  }
  return out;
}

bool fromBase64(std::string_view text, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=' || c == ' ' || c == '\n' || c == '\r') continue;
    // The view ends before the array's terminating zero, so a zero byte in the text is refused,
    // not found as digit 64.
    const std::string_view digits = Base64Digits;
    const std::size_t v = digits.find(c);
    if (v == std::string_view::npos) return false;
    bits = (bits << 6 | static_cast<unsigned>(v)) & 0xFFFFFF;
    // At most 12 bits wait here. For "TQ==", 19 and 16 make 1232 in 12 bits; shifted right by 4
    // that is 77, and the 4 padding bits left over are dropped.
    if ((count += 6) >= 8) {
      count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return true;
}

// The book's title as HTML text: PC characters as their Unicode glyphs.
std::string titleHtml(const BookBlocks& blocks) {
  const auto& header = *reinterpret_cast<const BookHeader*>(blocks.header.data());
  std::string out;
  for (const char c : header.title.text()) {
    // Unsigned, since a character above 127 may be negative as a char and would index before the
    // table.
    const auto code = static_cast<std::uint8_t>(c);
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      appendUtf8(out, Cp437ToUnicode[code]);
  }
  return out;
}

// On false the page is unchanged by this call.
bool replaceOnce(std::string& page, std::string_view marker, const std::string& text) {
  const std::size_t at = page.find(marker);
  if (at == std::string::npos || page.find(marker, at + 1) != std::string::npos) return false;
  page.replace(at, marker.size(), text);
  return true;
}

} // namespace

bool makeWebPage(std::string_view readerPage, const BookBlocks& blocks, std::string& page,
                 std::string& error) {
  // Header first, then text: readBlocksFromWebPage splits the image at HeaderBlockSize.
  std::vector<std::uint8_t> image = blocks.header;
  image.insert(image.end(), blocks.text.begin(), blocks.text.end());
  page = readerPage;
  // The title's "<" is escaped, so it cannot bring in a second book marker.
  if (!replaceOnce(page, TitleMarker, titleHtml(blocks)) ||
      !replaceOnce(page, BookMarker, base64(pack(image)))) {
    error = "not a reader page: it has no place for a book";
    return false;
  }
  return true;
}

bool readBlocksFromWebPage(std::string_view page, BookBlocks& blocks, std::string& error) {
  const std::size_t start = page.find(BookElement);
  // Base64 has no "<", so the next one ends the data. Without a start the sum wraps around, and
  // the test below refuses the result.
  const std::size_t end = page.find('<', start + BookElement.size());
  std::vector<std::uint8_t> packed, image;
  if (start == std::string_view::npos || end == std::string_view::npos) {
    error = "not a book: it carries no book image";
    return false;
  }
  const std::size_t from = start + BookElement.size();
  if (!fromBase64(page.substr(from, end - from), packed) || !unpack(packed, image) ||
      image.size() != HeaderBlockSize + TextBlockSize) {
    error = "the page's book image is damaged";
    return false;
  }
  // Reached only after the size check, so the split stays within the image and a failure leaves
  // blocks untouched.
  blocks.header.assign(image.begin(), image.begin() + HeaderBlockSize);
  blocks.text.assign(image.begin() + HeaderBlockSize, image.end());
  return true;
}
