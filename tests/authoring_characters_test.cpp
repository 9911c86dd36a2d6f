// Characters code page 437 lacks: each stand-in, the letters found by decomposition,
// the characters the book format keeps for itself, and the warnings a source with
// stand-ins gives (one for each kind, with its count and first place).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/book_source.h"
#include "authoring/char_substitution.h"
#include "authoring/cp437_map.h"

namespace {

struct StandInCase {
  char32_t cp;
  std::string standIn; // PC codes
};

// Every entry of the stand-in table, and letters whose marks the PC lacks.
const StandInCase StandInCases[] = {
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
    {0x2014, "--"},
    {0x2015, "--"},
    {0x2013, "-"},
    {0x2012, "-"},
    {0x2010, "-"},
    {0x2011, "-"},
    {0x2212, "-"},
    {0x2026, "..."},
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
    {0x20AC, "EUR"},
    {0x2122, "(TM)"},
    {0x00A9, "(c)"},
    {0x00AE, "(R)"},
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
    // By decomposition: the nearest mark the PC has, else the bare letter.
    {0x0151, "\x94"}, // ő: ö
    {0x0171, "\x81"}, // ű: ü
    {0x0150, "\x99"}, // Ő: Ö
    {0x010D, "c"},    // č
    {0x0160, "S"},    // Š
    {0x1EBF, "\x88"}, // ế: ê
    {0x0105, "a"},    // ą
    // Compatibility forms made of PC characters.
    {0xFB01, "fi"},
    {0xFF21, "A"},
    {0x2474, "(1)"},
};

TEST(CharacterStandIns, EachCharacterHasItsStandIn) {
  for (const StandInCase& c : StandInCases) {
    const PcCharacter pc = pcCharacter(c.cp);
    EXPECT_EQ(pc.fate, CharFate::StandIn) << std::hex << static_cast<unsigned>(c.cp);
    EXPECT_EQ(pc.standIn, c.standIn) << std::hex << static_cast<unsigned>(c.cp);
  }
}

// The Greek and Cyrillic table, every entry: each text is written one character at
// a time and compared with its stand-ins as the table should give them.
TEST(CharacterStandIns, GreekAndCyrillicLettersArePcLettersOrLatinOnes) {
  struct Case {
    const char* text; // UTF-8
    std::string standIns;
    LetterGroup group;
  };
  const Case cases[] = {
      // μ β ϐ ∑ ς ϕ ϵ ∅: letters and signs the PC has under another code.
      {"\xCE\xBC\xCE\xB2\xCF\x90\xE2\x88\x91\xCF\x82\xCF\x95\xCF\xB5\xE2\x88\x85",
       "\xE6\xE1\xE1\xE4\xE5\xED\xEE\xED", LetterGroup::None},
      // ΑΒΔΕΖΗΙΚΛΜΝΞΟΠΡΤΥΧΨ
      {"\xCE\x91\xCE\x92\xCE\x94\xCE\x95\xCE\x96\xCE\x97\xCE\x99\xCE\x9A\xCE\x9B\xCE\x9C"
       "\xCE\x9D\xCE\x9E\xCE\x9F\xCE\xA0\xCE\xA1\xCE\xA4\xCE\xA5\xCE\xA7\xCE\xA8",
       "ABDEZEIKLMNXOPRTYChPs", LetterGroup::Greek},
      // γζηθικλνξορυχψωϑ
      {"\xCE\xB3\xCE\xB6\xCE\xB7\xCE\xB8\xCE\xB9\xCE\xBA\xCE\xBB\xCE\xBD\xCE\xBE\xCE\xBF"
       "\xCF\x81\xCF\x85\xCF\x87\xCF\x88\xCF\x89\xCF\x91",
       "gzethiklnxorychpsoth", LetterGroup::Greek},
      // ή (η with an accent): η's stand-in.
      {"\xCE\xAE", "e", LetterGroup::Greek},
      // АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ
      {"\xD0\x90\xD0\x91\xD0\x92\xD0\x93\xD0\x94\xD0\x95\xD0\x81\xD0\x96\xD0\x97\xD0\x98"
       "\xD0\x99\xD0\x9A\xD0\x9B\xD0\x9C\xD0\x9D\xD0\x9E\xD0\x9F\xD0\xA0\xD0\xA1\xD0\xA2"
       "\xD0\xA3\xD0\xA4\xD0\xA5\xD0\xA6\xD0\xA7\xD0\xA8\xD0\xA9\xD0\xAA\xD0\xAB\xD0\xAC"
       "\xD0\xAD\xD0\xAE\xD0\xAF",
       "ABVGDEYoZhZIYKLMNOPRSTUFKhTsChShShch\"Y'EYuYa", LetterGroup::Cyrillic},
      // абвгдеёжзийклмнопрстуфхцчшщъыьэюя
      {"\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5\xD1\x91\xD0\xB6\xD0\xB7\xD0\xB8"
       "\xD0\xB9\xD0\xBA\xD0\xBB\xD0\xBC\xD0\xBD\xD0\xBE\xD0\xBF\xD1\x80\xD1\x81\xD1\x82"
       "\xD1\x83\xD1\x84\xD1\x85\xD1\x86\xD1\x87\xD1\x88\xD1\x89\xD1\x8A\xD1\x8B\xD1\x8C"
       "\xD1\x8D\xD1\x8E\xD1\x8F",
       "abvgdeyozhziyklmnoprstufkhtschshshch\"y'eyuya", LetterGroup::Cyrillic},
      // ЄєІіЇїҐґЎў
      {"\xD0\x84\xD1\x94\xD0\x86\xD1\x96\xD0\x87\xD1\x97\xD2\x90\xD2\x91\xD0\x8E\xD1\x9E",
       "YeyeIiYiyiGgUu", LetterGroup::Cyrillic},
      // Invisible marks: variation selectors, direction marks, invisible operators,
      // the grapheme joiner, the Mongolian vowel separator.
      {"\xEF\xB8\x8E\xEF\xB8\x8F\xF3\xA0\x84\x80\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C\xE2\x81\xA1"
       "\xE2\x81\xA4\xCD\x8F\xE1\xA0\x8E",
       "", LetterGroup::None},
  };
  for (const Case& c : cases) {
    const std::string_view text = c.text;
    std::string standIns;
    for (std::size_t at = 0; at < text.size();) {
      char32_t cp = 0;
      ASSERT_TRUE(decodeUtf8(text, at, cp));
      const PcCharacter pc = pcCharacter(cp);
      EXPECT_EQ(pc.fate, CharFate::StandIn) << std::hex << static_cast<unsigned>(cp);
      EXPECT_EQ(pc.group, c.group) << std::hex << static_cast<unsigned>(cp);
      standIns += pc.standIn;
    }
    EXPECT_EQ(standIns, c.standIns) << c.text;
  }
}

TEST(CharacterStandIns, PcCharactersAreStoredAndOthersRefused) {
  struct Case {
    char32_t cp;
    CharFate fate;
    int code;
  };
  const Case cases[] = {
      {U'A', CharFate::Stored, 'A'},
      {0x00E9, CharFate::Stored, 130},
      {0x00A0, CharFate::Stored, 255},
      {0x2022, CharFate::Stored, 7},
      {0x2665, CharFate::Reserved, 3},
      {0x2666, CharFate::Reserved, 4},
      {0x2663, CharFate::Reserved, 5},
      {0x2660, CharFate::Reserved, 6},
      {0x25CB, CharFate::Reserved, 9},
      {0x266A, CharFate::Reserved, 13},
      {0x25BA, CharFate::Reserved, 16},
      {0x25C4, CharFate::Reserved, 17},
      {0x4E2D, CharFate::NoCode, 0},
      {0x1F600, CharFate::NoCode, 0},
      // Not a letter: a mark taken off would change the meaning (≠ is not =).
      {0x2260, CharFate::NoCode, 0},
  };
  for (const Case& c : cases) {
    const PcCharacter pc = pcCharacter(c.cp);
    EXPECT_EQ(pc.fate, c.fate) << std::hex << static_cast<unsigned>(c.cp);
    if (c.fate != CharFate::NoCode) {
      EXPECT_EQ(pc.code, c.code) << std::hex << static_cast<unsigned>(c.cp);
    }
  }
}

TEST(CharacterStandIns, ReservedCharactersSayWhatTheirCodeDoesAndWhatToWrite) {
  EXPECT_EQ(reservedAdvice(0x266A, 13),
            "\xE2\x99\xAA (U+266A) cannot stand in a book: the book uses its code, 13, to mark "
            "the end of a line; write \xE2\x99\xAB (U+266B) instead");
  EXPECT_EQ(reservedAdvice(0x25BA, 16),
            "\xE2\x96\xBA (U+25BA) cannot stand in a book: the book uses its code, 16, to mark "
            "the start of italic text; write \">\" or \xE2\x86\x92 (U+2192) instead");
}

const std::string Front = "---\ntitle: T\n---\n"; // the body starts on line 4

std::string messages(const std::vector<SourceError>& list) {
  std::string s;
  for (const SourceError& e : list) s += formatSourceError("b.md", e) + "\n";
  return s;
}

TEST(CharacterStandIns, EachKindIsOneWarningWithCountAndFirstPlace) {
  // Places: the title's ’ (line 2), then in the body: an entity, a letter, a dash in a
  // code block, a no-break space, a soft hyphen. The book text has the stand-ins.
  const std::string source = "---\ntitle: \"It\xE2\x80\x99s\"\n---\n"
                             "A &rsquo; and \xC5\x91 and it\xE2\x80\x99s\n"
                             "\n"
                             "    x \xE2\x80\x94 y\n"
                             "\n"
                             "1\xE2\x80\xAF"
                             "000 soft\xC2\xAD"
                             "ly \xC5\x91\n";
  SourceBook book;
  std::vector<SourceError> errors;
  ASSERT_TRUE(parseBookSource(source, book, errors)) << messages(errors);
  EXPECT_EQ(book.spec.title, "It's");
  EXPECT_EQ(book.text, (std::vector<std::string>{"A ' and \x94 and it's", "", "x -- y", "",
                                                 "1\xFF"
                                                 "000 softly \x94"}));
  EXPECT_EQ(messages(book.warnings),
            "b.md:2:11: warning: 3 \xC3\x97 \xE2\x80\x99 (U+2019) written as '\n"
            "b.md:4:15: warning: 2 \xC3\x97 \xC5\x91 (U+0151) written as \xC3\xB6\n"
            "b.md:6:7: warning: 1 \xC3\x97 \xE2\x80\x94 (U+2014) written as --\n"
            "b.md:8:2: warning: 1 \xC3\x97 (U+202F) written as a no-break blank\n"
            "b.md:8:11: warning: 1 \xC3\x97 (U+00AD) left out\n");

  SourceBook strictBook;
  ASSERT_FALSE(parseBookSource(source, strictBook, errors, SourceOptions{true}));
  EXPECT_EQ(errors.size(), 5u) << messages(errors);
  EXPECT_EQ(errors[1].message,
            "2 \xC3\x97 \xC5\x91 (U+0151) has no code in code page 437 (without --strict: written "
            "as \xC3\xB6)");
  EXPECT_TRUE(strictBook.warnings.empty());
}

TEST(CharacterStandIns, DecomposedTextIsComposedFirst) {
  // e + combining acute is é (130); o + combining double acute is ő, written as ö.
  SourceBook book;
  std::vector<SourceError> errors;
  ASSERT_TRUE(parseBookSource(Front + "caf"
                                      "e\xCC\x81 o\xCC\x8B\n",
                              book, errors))
      << messages(errors);
  EXPECT_EQ(book.text, (std::vector<std::string>{"caf\x82 \x94"}));
  ASSERT_EQ(book.warnings.size(), 1u);
  EXPECT_EQ(formatSourceError("b.md", book.warnings[0]),
            "b.md:4:6: warning: 1 \xC3\x97 \xC5\x91 (U+0151) written as \xC3\xB6");
}

} // namespace
