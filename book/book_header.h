// The book header block: one fixed-layout record of 36,946 bytes carried in the
// program image (title, contents menu, line table, section table, Info lines and
// options). Read in place; 16-bit numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A 16-bit little-endian number at any byte offset.
struct Le16 {
  std::uint8_t bytes[2];
  std::uint16_t value() const { return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)); }
  void set(std::uint16_t v) {
    bytes[0] = static_cast<std::uint8_t>(v & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(v >> 8);
  }
};

// A string of at most N characters: one length byte and N character bytes.
template <std::size_t N> struct BookString {
  std::uint8_t length;
  std::uint8_t chars[N];
  std::string_view text() const {
    return {reinterpret_cast<const char*>(chars), length <= N ? length : N};
  }
};

constexpr unsigned MaxTitleLines = 3;
constexpr unsigned MaxMenuItems = 56;
constexpr unsigned MaxLines = 16800;
constexpr unsigned MaxSections = 140;
constexpr unsigned MaxInfoLines = 10;
constexpr unsigned MaxLeftMargin = 80;

struct BookHeader {
  std::uint8_t reserved0;
  std::uint8_t leftMargin;
  std::uint8_t colourScheme;
  BookString<30> title;
  std::uint8_t titleLineCount;
  BookString<40> titleLines[MaxTitleLines];
  std::uint8_t menuScheme;
  std::uint8_t menuItemCount;
  BookString<40> menuItems[MaxMenuItems];
  std::uint8_t reserved1[14];
  Le16 lineCount;
  Le16 lineOffsets[MaxLines];
  std::uint8_t sectionCount;
  Le16 sectionStarts[MaxSections];
  std::uint8_t dictionaryUsed;
  std::uint8_t infoLineCount;
  BookString<58> infoLines[MaxInfoLines];
  std::uint8_t outputOptions;
};

constexpr std::size_t HeaderBlockSize = 36946;

static_assert(sizeof(BookHeader) == HeaderBlockSize);
static_assert(offsetof(BookHeader, leftMargin) == 1);
static_assert(offsetof(BookHeader, colourScheme) == 2);
static_assert(offsetof(BookHeader, title) == 3);
static_assert(offsetof(BookHeader, titleLineCount) == 34);
static_assert(offsetof(BookHeader, titleLines) == 35);
static_assert(offsetof(BookHeader, menuScheme) == 158);
static_assert(offsetof(BookHeader, menuItemCount) == 159);
static_assert(offsetof(BookHeader, menuItems) == 160);
static_assert(offsetof(BookHeader, reserved1) == 2456);
static_assert(offsetof(BookHeader, lineCount) == 2470);
static_assert(offsetof(BookHeader, lineOffsets) == 2472);
static_assert(offsetof(BookHeader, sectionCount) == 36072);
static_assert(offsetof(BookHeader, sectionStarts) == 36073);
static_assert(offsetof(BookHeader, dictionaryUsed) == 36353);
static_assert(offsetof(BookHeader, infoLineCount) == 36354);
static_assert(offsetof(BookHeader, infoLines) == 36355);
static_assert(offsetof(BookHeader, outputOptions) == 36945);

// The 1-based tables of the header, as the book numbers them.
inline std::uint16_t lineOffset(const BookHeader& h, unsigned n) {
  return h.lineOffsets[n - 1].value();
}
inline std::uint16_t sectionStart(const BookHeader& h, unsigned k) {
  return h.sectionStarts[k - 1].value();
}
inline BookString<40>& menuItem(BookHeader& h, unsigned k) {
  return h.menuItems[k - 1];
}
inline const BookString<40>& menuItem(const BookHeader& h, unsigned k) {
  return h.menuItems[k - 1];
}
inline const BookString<40>& titleLine(const BookHeader& h, unsigned k) {
  return h.titleLines[k - 1];
}
inline const BookString<58>& infoLine(const BookHeader& h, unsigned k) {
  return h.infoLines[k - 1];
}

// Output options: which of printing and export the book offers.
constexpr std::uint8_t OutputPrintOnly = 1;
constexpr std::uint8_t OutputFileOnly = 2;
constexpr std::uint8_t OutputBoth = 3;
