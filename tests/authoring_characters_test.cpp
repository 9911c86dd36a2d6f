// Characters code page 437 lacks: each stand-in, the letters found by decomposition,
// the characters the book format keeps for itself, and the warnings a source with
// stand-ins gives (one for each kind, with its count and first place).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/book_source.h"
#include "authoring/char_substitution.h"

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
