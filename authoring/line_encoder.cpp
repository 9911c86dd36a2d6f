// Optimal parse of a line over the book compression table: a shortest path over the
// line's positions, where a plain character and a dictionary code each cost one byte.
#include "authoring/line_encoder.h"

#include <array>
#include <cstdint>
#include <vector>

#include "book/dictionary.h"
#include "book/text_block.h"

namespace {

// Dictionary codes by the first character of their entry, longest entries first so
// that among parses of equal length the one with longer matches is taken.
const std::array<std::vector<std::uint8_t>, 256>& codesByFirstChar() {
  static const std::array<std::vector<std::uint8_t>, 256> index = [] {
    std::array<std::vector<std::uint8_t>, 256> t;
    for (unsigned length = 5; length >= 1; --length)
      for (unsigned k = 0; k < DictionaryEntries; ++k)
        if (Dictionary[k].length == length)
          t[Dictionary[k].chars[0]].push_back(static_cast<std::uint8_t>(FirstDictionaryCode + k));
    return t;
  }();
  return index;
}

} // namespace

std::string encodeLine(std::string_view text) {
  const std::size_t n = text.size();
  // cost[i]: fewest bytes for text[i..]; step[i]: the code taken at i, or 0 for plain.
  std::vector<unsigned> cost(n + 1, 0);
  std::vector<std::uint8_t> step(n + 1, 0);
  const auto& index = codesByFirstChar();
  for (std::size_t i = n; i-- > 0;) {
    cost[i] = cost[i + 1] + 1;
    step[i] = 0;
    for (const std::uint8_t code : index[static_cast<std::uint8_t>(text[i])]) {
      const std::string_view entry = dictionaryEntry(code).text();
      if (entry.size() > n - i || text.compare(i, entry.size(), entry) != 0) continue;
      if (cost[i + entry.size()] + 1 < cost[i] ||
          (cost[i + entry.size()] + 1 == cost[i] && step[i] == 0 && entry.size() > 1)) {
        cost[i] = cost[i + entry.size()] + 1;
        step[i] = code;
      }
    }
  }
  std::string out;
  out.reserve(cost[0]);
  for (std::size_t i = 0; i < n;) {
    if (step[i] != 0) {
      out += static_cast<char>(step[i]);
      i += dictionaryEntry(step[i]).length;
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool needsRawLine(std::string_view text) {
  if (!text.empty() && static_cast<std::uint8_t>(text[0]) == RawLineMark) return true;
  for (const char c : text)
    if (isDictionaryByte(static_cast<std::uint8_t>(c))) return true;
  return false;
}

std::string storeLine(std::string_view text) {
  if (needsRawLine(text)) return static_cast<char>(RawLineMark) + std::string(text);
  return encodeLine(text);
}
