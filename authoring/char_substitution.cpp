// The stand-ins for characters code page 437 lacks: a short table for punctuation,
// spaces, symbols and letters without a decomposition, then Unicode decomposition
// (utf8proc) for letters with marks: the letter with the nearest mark the PC has, else
// the bare letter, else a compatibility form (ﬁ as fi) made of characters it has.
#include "authoring/char_substitution.h"

#include <utf8proc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "authoring/cp437_map.h"
#include "book/text_block.h"
#include "host/cp437.h"

namespace {

constexpr std::uint8_t NoBreakBlank = 255;

struct StandIn {
  char32_t cp;
  const char* text; // ASCII, or "\xFF" for the no-break blank
};

constexpr StandIn StandIns[] = {
    // Quotation marks and primes.
    {0x201C, "\""},
    {0x201D, "\""},
    {0x201E, "\""},
    {0x201F, "\""},
    {0x2033, "\""},
    {0x2018, "'"},
    {0x2019, "'"},
    {0x201A, "'"},
    {0x201B, "'"},
    {0x2032, "'"},
    {0x02BC, "'"},
    {0x2039, "<"},
    {0x203A, ">"},
    // Dashes, hyphens, the ellipsis.
    {0x2014, "--"},
    {0x2015, "--"},
    {0x2013, "-"},
    {0x2012, "-"},
    {0x2010, "-"},
    {0x2011, "-"},
    {0x2212, "-"},
    {0x2026, "..."},
    // Spaces: the no-break ones stay unbreakable; invisible ones are left out.
    {0x2000, " "},
    {0x2001, " "},
    {0x2002, " "},
    {0x2003, " "},
    {0x2004, " "},
    {0x2005, " "},
    {0x2006, " "},
    {0x2008, " "},
    {0x2009, " "},
    {0x200A, " "},
    {0x205F, " "},
    {0x3000, " "},
    {0x2007, "\xFF"},
    {0x202F, "\xFF"},
    {0x00AD, ""},
    {0x200B, ""},
    {0x200C, ""},
    {0x200D, ""},
    {0x2060, ""},
    {0xFEFF, ""},
    // Symbols.
    {0x20AC, "EUR"},
    {0x2122, "(TM)"},
    {0x00A9, "(c)"},
    {0x00AE, "(R)"},
    // Letters that have no decomposition into a letter and a mark.
    {0x0152, "OE"},
    {0x0153, "oe"},
    {0x00D8, "O"},
    {0x00F8, "o"},
    {0x0141, "L"},
    {0x0142, "l"},
    {0x0110, "D"},
    {0x0111, "d"},
    {0x0126, "H"},
    {0x0127, "h"},
    {0x0131, "i"},
    {0x00DE, "Th"},
    {0x00FE, "th"},
};

// Marks that show nothing and change no letter: variation selectors (the U+FE0E that
// pandoc writes after its footnote arrow), direction marks, invisible operators, the
// combining grapheme joiner. A book leaves them out.
bool invisibleMark(char32_t cp) {
  return (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF) || cp == 0x200E ||
         cp == 0x200F || cp == 0x061C || (cp >= 0x2061 && cp <= 0x2064) || cp == 0x034F ||
         cp == 0x180E;
}

// Marks the PC lacks on a letter, and the nearest one it has (ő as ö, ű as ü).
constexpr char32_t NearestMarks[][2] = {{0x030B, 0x0308}};

bool storable(char32_t cp, std::uint8_t& code) {
  return unicodeToCp437(cp, code) && !isFormatCode(code) && code != TabCode && code != LineEnd &&
         cp >= 32 && cp != '~' && cp != 127;
}

bool isLetter(char32_t cp) {
  const utf8proc_category_t c = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
  return c >= UTF8PROC_CATEGORY_LU && c <= UTF8PROC_CATEGORY_LO;
}

bool isMark(char32_t cp) {
  const utf8proc_category_t c = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
  return c == UTF8PROC_CATEGORY_MN || c == UTF8PROC_CATEGORY_MC || c == UTF8PROC_CATEGORY_ME;
}

// The decomposition of cp (canonical, or with compat also compatibility forms).
int decompose(char32_t cp, bool compat, utf8proc_int32_t (&out)[32]) {
  int boundclass = 0;
  const auto options =
      static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | (compat ? UTF8PROC_COMPAT : 0));
  const utf8proc_ssize_t n =
      utf8proc_decompose_char(static_cast<utf8proc_int32_t>(cp), out, 32, options, &boundclass);
  return n < 0 || n > 32 ? 0 : static_cast<int>(n);
}

// A letter and one mark composed into one character, if Unicode has it.
char32_t compose(char32_t letter, char32_t mark) {
  std::string s;
  appendUtf8(s, letter);
  appendUtf8(s, mark);
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> nfc(
      utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(s.c_str())), &std::free);
  if (!nfc) return 0;
  const std::string_view r(reinterpret_cast<const char*>(nfc.get()));
  std::size_t at = 0;
  char32_t cp = 0;
  return !r.empty() && decodeUtf8(r, at, cp) && at == r.size() ? cp : 0;
}

// A letter with marks: the letter with the nearest of its marks the PC has, else the
// bare letter.
bool letterStandIn(char32_t cp, std::string& standIn, LetterGroup& group) {
  utf8proc_int32_t parts[32];
  const int n = decompose(cp, false, parts);
  const auto letter = static_cast<char32_t>(n > 1 ? parts[0] : 0);
  std::uint8_t code = 0;
  if (!letter || !isLetter(letter)) return false;
  if (!storable(letter, code)) {
    // A Greek or Cyrillic letter with marks (ή, ї): the letter's own stand-in.
    const char* bare = alphabetStandIn(letter, group);
    for (int k = 1; k < n && bare; ++k)
      if (!isMark(static_cast<char32_t>(parts[k]))) bare = nullptr;
    if (!bare) return false;
    standIn = bare;
    return true;
  }
  for (int k = 1; k < n; ++k) {
    if (!isMark(static_cast<char32_t>(parts[k]))) return false;
    char32_t mark = static_cast<char32_t>(parts[k]);
    for (const auto& m : NearestMarks)
      if (m[0] == mark) mark = m[1];
    std::uint8_t marked = 0;
    if (const char32_t c = compose(letter, mark); c && storable(c, marked)) {
      standIn.assign(1, static_cast<char>(marked));
      return true;
    }
  }
  standIn.assign(1, static_cast<char>(code));
  return true;
}

// A compatibility form (ﬁ as fi, Ａ as A) made only of characters the PC has.
bool compatibilityStandIn(char32_t cp, std::string& standIn) {
  utf8proc_int32_t parts[32];
  const int n = decompose(cp, true, parts);
  if (n == 0 || (n == 1 && static_cast<char32_t>(parts[0]) == cp)) return false;
  std::string s;
  for (int k = 0; k < n; ++k) {
    const auto part = static_cast<char32_t>(parts[k]);
    std::uint8_t code = 0;
    std::string letter;
    LetterGroup group = LetterGroup::None;
    if (storable(part, code))
      s += static_cast<char>(code);
    else if (letterStandIn(part, letter, group))
      s += letter;
    else
      return false;
  }
  standIn = s;
  return true;
}

std::string hex(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

struct ReservedUse {
  std::uint8_t code;
  const char* use;
  const char* instead;
};

constexpr ReservedUse ReservedUses[] = {
    {UnderlineOn, "the start of underlined text", "\"hearts\" or \"<3\""},
    {UnderlineOff, "the end of underlined text", "\"diamonds\""},
    {BoldOff, "the end of bold text", "\"clubs\""},
    {BoldOn, "the start of bold text", "\"spades\""},
    {TabCode, "a tab", "\"o\" or \xE2\x80\xA2 (U+2022)"},
    {LineEnd, "the end of a line", "\xE2\x99\xAB (U+266B)"},
    {ItalicOn, "the start of italic text", "\">\" or \xE2\x86\x92 (U+2192)"},
    {ItalicOff, "the end of italic text", "\"<\" or \xE2\x86\x90 (U+2190)"},
};

} // namespace

PcCharacter pcCharacter(char32_t cp) {
  PcCharacter r;
  std::uint8_t code = 0;
  if (unicodeToCp437(cp, code)) {
    r.code = code;
    r.fate = isFormatCode(code) || code == TabCode || code == LineEnd ? CharFate::Reserved
                                                                      : CharFate::Stored;
    return r;
  }
  for (const StandIn& s : StandIns) {
    if (s.cp == cp) {
      r.fate = CharFate::StandIn;
      r.standIn = s.text;
      return r;
    }
  }
  if (const char* a = alphabetStandIn(cp, r.group)) {
    r.fate = CharFate::StandIn;
    r.standIn = a;
    return r;
  }
  if (invisibleMark(cp)) {
    r.fate = CharFate::StandIn;
    return r;
  }
  if (letterStandIn(cp, r.standIn, r.group) || compatibilityStandIn(cp, r.standIn)) {
    r.fate = CharFate::StandIn;
    return r;
  }
  return r;
}

std::string standInWords(const std::string& standIn) {
  if (standIn.empty()) return "left out";
  if (standIn == " ") return "written as a blank";
  if (standIn == std::string(1, static_cast<char>(NoBreakBlank)))
    return "written as a no-break blank";
  std::string shown;
  for (const char c : standIn) appendUtf8(shown, Cp437ToUnicode[static_cast<std::uint8_t>(c)]);
  return "written as " + shown;
}

std::string reservedAdvice(char32_t cp, std::uint8_t code) {
  for (const ReservedUse& u : ReservedUses)
    if (u.code == code)
      return describeCharacter(cp) + " cannot stand in a book: the book uses its code, " +
             std::to_string(code) + ", to mark " + u.use + "; write " + u.instead + " instead";
  return describeCharacter(cp) + " cannot stand in a book";
}

std::string describeCharacter(char32_t cp) {
  const utf8proc_category_t c = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
  const bool shows = c != UTF8PROC_CATEGORY_ZS && c != UTF8PROC_CATEGORY_CF &&
                     c != UTF8PROC_CATEGORY_CC && c != UTF8PROC_CATEGORY_CN &&
                     c != UTF8PROC_CATEGORY_CS && c != UTF8PROC_CATEGORY_CO && !isMark(cp);
  std::string s;
  if (shows) {
    appendUtf8(s, cp);
    s += " ";
  }
  return s + "(" + hex(cp) + ")";
}
