// What a click of the mouse presses.
#include "host/click_keys.h"

#include <string_view>

#include "platform/pc_keys.h"

namespace {

constexpr int Columns = 80;
constexpr int RowBytes = 160;

// The help's words that name a key rather than show it in angle brackets.
struct NamedWord {
  std::string_view word;
  PcKey key;
};
constexpr NamedWord NamedWords[] = {
    {"PgUp", {0, scan::PgUp}}, {"Dn", {0, scan::PgDn}},  {"Hm", {0, scan::Home}},
    {"End", {0, scan::End}},   {"Esc", {27, scan::Esc}}, {"\x18", {0, scan::Up}},
    {"\x19", {0, scan::Down}},
};

// Words on a status row stand between blanks and punctuation; "PgUp/Dn" and "Y/N" hold
// two words each.
bool endsWord(std::uint8_t c) {
  return std::string_view(" ,()?./").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isLetter(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

PcKey letterKey(std::uint8_t c) {
  const auto upper = static_cast<char>(c >= 'a' ? c - 32 : c);
  return {static_cast<std::uint8_t>(upper), scanCodeOfChar(upper)};
}

std::optional<PcKey> keyOfWord(std::string_view word, bool questionsToo) {
  // "<F>ind", "s<C>reen": the letter in the brackets.
  for (std::size_t i = 0; i + 2 < word.size(); ++i)
    if (word[i] == '<' && word[i + 2] == '>' && isLetter(static_cast<std::uint8_t>(word[i + 1])))
      return letterKey(static_cast<std::uint8_t>(word[i + 1]));
  if (!questionsToo) return std::nullopt;
  for (const NamedWord& n : NamedWords)
    if (word == n.word) return n.key;
  // A capital letter on its own: the answers of "(Y/N) Y", the default after a question.
  if (word.size() == 1 && word[0] >= 'A' && word[0] <= 'Z')
    return letterKey(static_cast<std::uint8_t>(word[0]));
  return std::nullopt;
}

// A word without brackets after one with them, with only blanks between, is part of
// its label ("s<C>reen only", "<T>o file"), unless it is "or", which joins two labels.
// `first` is where the clicked word starts.
std::optional<PcKey> keyOfLabel(const char* text, int first) {
  int end = first - 1; // the last character before the word
  while (end >= 0 && text[end] == ' ') --end;
  if (end < 0 || endsWord(static_cast<std::uint8_t>(text[end]))) return std::nullopt;
  int start = end;
  while (start > 0 && !endsWord(static_cast<std::uint8_t>(text[start - 1]))) --start;
  const std::string_view word(text + start, static_cast<std::size_t>(end - start + 1));
  if (word == "or") return std::nullopt;
  if (const auto key = keyOfWord(word, false)) return key;
  return keyOfLabel(text, start);
}

} // namespace

std::optional<PcKey> keyOfClick(const std::uint8_t* memory, int rows, ScreenPoint at) {
  const bool bottom = at.row == rows;
  if ((at.row != 1 && !bottom) || at.column < 1 || at.column > Columns) return std::nullopt;
  char text[Columns];
  for (int c = 0; c < Columns; ++c)
    text[c] = static_cast<char>(memory[(at.row - 1) * RowBytes + c * 2]);
  const int click = at.column - 1;
  if (endsWord(static_cast<std::uint8_t>(text[click]))) return std::nullopt;
  int first = click, last = click;
  while (first > 0 && !endsWord(static_cast<std::uint8_t>(text[first - 1]))) --first;
  while (last + 1 < Columns && !endsWord(static_cast<std::uint8_t>(text[last + 1]))) ++last;
  const std::string_view word(text + first, static_cast<std::size_t>(last - first + 1));
  if (const auto key = keyOfWord(word, bottom)) return key;
  if (!bottom || word == "or") return std::nullopt;
  return keyOfLabel(text, first);
}
