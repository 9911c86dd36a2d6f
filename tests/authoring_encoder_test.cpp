// The line encoder: its optimal parse against a brute-force search over every way to
// cut a short line into dictionary entries and plain characters, and raw lines.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "authoring/book_lines.h"
#include "authoring/line_encoder.h"
#include "book/dictionary.h"

namespace {

// Fewest bytes for text, trying every entry at every position.
std::size_t bruteForce(const std::string& text, std::size_t at = 0) {
  if (at == text.size()) return 0;
  std::size_t best = 1 + bruteForce(text, at + 1);
  for (unsigned k = 0; k < DictionaryEntries; ++k) {
    const std::string_view e = Dictionary[k].text();
    if (text.compare(at, e.size(), e) == 0 && at + e.size() <= text.size())
      best = std::min(best, 1 + bruteForce(text, at + e.size()));
  }
  return best;
}

// Short lines made of pieces of entries and letters, so that entries overlap in many
// ways and a greedy longest match is often not the shortest.
std::string randomLine(std::mt19937& rng) {
  std::uniform_int_distribution<int> pieces(1, 5), kind(0, 2), entry(0, DictionaryEntries - 1);
  std::uniform_int_distribution<int> letter(0, 6);
  std::string s;
  for (int n = pieces(rng); n > 0 && s.size() < 12; --n) {
    if (kind(rng) == 0) {
      s += "etaoin "[letter(rng)];
    } else {
      const std::string_view e = Dictionary[entry(rng)].text();
      s += kind(rng) == 1 ? e : e.substr(0, e.size() - 1);
    }
  }
  return s.substr(0, 12);
}

TEST(LineEncoder, OptimalParseMatchesBruteForceAndExpandsBack) {
  std::mt19937 rng(8);
  for (int i = 0; i < 3000; ++i) {
    const std::string line = randomLine(rng);
    const std::string stored = encodeLine(line);
    ASSERT_EQ(stored.size(), bruteForce(line)) << "line \"" << line << "\"";
    ASSERT_EQ(expandStored(stored, true, false), line) << "line \"" << line << "\"";
  }
}

TEST(LineEncoder, FormatCodesAndTabsPassThrough) {
  const std::string line = "\x06"
                           "bold\x05\tand the rest";
  EXPECT_EQ(expandStored(encodeLine(line), true, false), line);
}

TEST(LineEncoder, RawLines) {
  struct Case {
    std::string text;
    std::string stored;
  };
  const Case cases[] = {
      {"Caf\x82", "\x01"
                  "Caf\x82"},           // a PC character that reads as a code
      {"\x01 smile", "\x01\x01 smile"}, // code 1 first would read as the mark
      {"a\x01", encodeLine("a\x01")},   // code 1 later is a plain character
      {"\xFF", "\xFF"},                 // 255 is no code: not raw
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(storeLine(c.text), c.stored);
    EXPECT_EQ(expandStored(storeLine(c.text), true, false), c.text);
  }
}

} // namespace
