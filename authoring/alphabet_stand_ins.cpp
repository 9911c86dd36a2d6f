// Letters of the Greek and Cyrillic alphabets in a book: the Greek letters the PC has
// under another code (μ as the PC's µ, β as its ß, ∑ as its Σ), and every other
// Greek and Cyrillic letter in Latin letters, the Greek as scholars spell it (λ as l,
// θ as th), the Cyrillic as English texts commonly do (Ж as Zh, Я as Ya).
#include "authoring/alphabet_stand_ins.h"

namespace {

struct LetterStandIn {
  char32_t cp;
  const char* text; // PC codes
};

// Greek letters the PC has as letters or signs of its own.
constexpr LetterStandIn PcGreek[] = {
    {0x03BC, "\xE6"}, // μ: µ
    {0x03B2, "\xE1"}, // β: ß, the PC's beta
    {0x03D0, "\xE1"}, // ϐ: ß
    {0x2211, "\xE4"}, // ∑: Σ
    {0x03C2, "\xE5"}, // ς: σ
    {0x03D5, "\xED"}, // ϕ: φ
    {0x03F5, "\xEE"}, // ϵ: ε
    {0x2205, "\xED"}, // ∅: φ, as the PC writes the empty set
};

constexpr LetterStandIn GreekLetters[] = {
    {0x0391, "A"},  {0x0392, "B"},  {0x0394, "D"},  {0x0395, "E"}, {0x0396, "Z"},  {0x0397, "E"},
    {0x0399, "I"},  {0x039A, "K"},  {0x039B, "L"},  {0x039C, "M"}, {0x039D, "N"},  {0x039E, "X"},
    {0x039F, "O"},  {0x03A0, "P"},  {0x03A1, "R"},  {0x03A4, "T"}, {0x03A5, "Y"},  {0x03A7, "Ch"},
    {0x03A8, "Ps"}, {0x03B3, "g"},  {0x03B6, "z"},  {0x03B7, "e"}, {0x03B8, "th"}, {0x03B9, "i"},
    {0x03BA, "k"},  {0x03BB, "l"},  {0x03BD, "n"},  {0x03BE, "x"}, {0x03BF, "o"},  {0x03C1, "r"},
    {0x03C5, "y"},  {0x03C7, "ch"}, {0x03C8, "ps"}, {0x03C9, "o"}, {0x03D1, "th"},
};

constexpr LetterStandIn CyrillicLetters[] = {
    {0x0410, "A"},
    {0x0411, "B"},
    {0x0412, "V"},
    {0x0413, "G"},
    {0x0414, "D"},
    {0x0415, "E"},
    {0x0401, "Yo"},
    {0x0416, "Zh"},
    {0x0417, "Z"},
    {0x0418, "I"},
    {0x0419, "Y"},
    {0x041A, "K"},
    {0x041B, "L"},
    {0x041C, "M"},
    {0x041D, "N"},
    {0x041E, "O"},
    {0x041F, "P"},
    {0x0420, "R"},
    {0x0421, "S"},
    {0x0422, "T"},
    {0x0423, "U"},
    {0x0424, "F"},
    {0x0425, "Kh"},
    {0x0426, "Ts"},
    {0x0427, "Ch"},
    {0x0428, "Sh"},
    {0x0429, "Shch"},
    {0x042A, "\""},
    {0x042B, "Y"},
    {0x042C, "'"},
    {0x042D, "E"},
    {0x042E, "Yu"},
    {0x042F, "Ya"},
    {0x0430, "a"},
    {0x0431, "b"},
    {0x0432, "v"},
    {0x0433, "g"},
    {0x0434, "d"},
    {0x0435, "e"},
    {0x0451, "yo"},
    {0x0436, "zh"},
    {0x0437, "z"},
    {0x0438, "i"},
    {0x0439, "y"},
    {0x043A, "k"},
    {0x043B, "l"},
    {0x043C, "m"},
    {0x043D, "n"},
    {0x043E, "o"},
    {0x043F, "p"},
    {0x0440, "r"},
    {0x0441, "s"},
    {0x0442, "t"},
    {0x0443, "u"},
    {0x0444, "f"},
    {0x0445, "kh"},
    {0x0446, "ts"},
    {0x0447, "ch"},
    {0x0448, "sh"},
    {0x0449, "shch"},
    {0x044A, "\""},
    {0x044B, "y"},
    {0x044C, "'"},
    {0x044D, "e"},
    {0x044E, "yu"},
    {0x044F, "ya"},
    // Ukrainian and Belarusian letters.
    {0x0404, "Ye"},
    {0x0454, "ye"},
    {0x0406, "I"},
    {0x0456, "i"},
    {0x0407, "Yi"},
    {0x0457, "yi"},
    {0x0490, "G"},
    {0x0491, "g"},
    {0x040E, "U"},
    {0x045E, "u"},
};

template <std::size_t N> const char* find(const LetterStandIn (&table)[N], char32_t cp) {
  for (const LetterStandIn& l : table)
    if (l.cp == cp) return l.text;
  return nullptr;
}

} // namespace

const char* alphabetStandIn(char32_t cp, LetterGroup& group) {
  if (const char* pc = find(PcGreek, cp)) {
    group = LetterGroup::None;
    return pc;
  }
  if (const char* latin = find(GreekLetters, cp)) {
    group = LetterGroup::Greek;
    return latin;
  }
  if (const char* latin = find(CyrillicLetters, cp)) {
    group = LetterGroup::Cyrillic;
    return latin;
  }
  return nullptr;
}
