// String utilities: the substring search above all, since search depends on it.
#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "toolkit/strings.h"

namespace {

// Checks the string helpers against fixed results and, for findSubstring, also against
// std::string::find. The search takes the pattern first and gives a 1-based position, with 0 for
// no match and for an empty pattern. A table covers chosen edge cases, and a loop over short
// two-letter texts covers overlaps.
struct FindCase {
  const char* pattern;
  const char* text;
  int expected;
};

void PrintTo(const FindCase& c, std::ostream* os) {
  *os << '"' << c.pattern << "\" in \"" << c.text << '"';
}

class FindSubstring : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindSubstring, GivesFirstPosition) {
  const FindCase& c = GetParam();
  EXPECT_EQ(findSubstring(makeString(c.pattern), makeString(c.text)), c.expected)
      << "pattern \"" << c.pattern << "\" in \"" << c.text << "\"";
}

// "aaa" in "aabaaaa" fits at 4 and 5 and must give the first. "abab" in "abaabab" matches three
// characters at 1 before failing, so too long a skip would miss the match at 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindSubstring,
    ::testing::Values(FindCase{"", "", 0}, FindCase{"", "abc", 0}, FindCase{"abc", "", 0},
                      FindCase{"abcd", "abc", 0}, FindCase{"abc", "abc", 1},
                      FindCase{"ab", "xabyab", 2}, FindCase{"c", "abc", 3}, FindCase{"x", "abc", 0},
                      FindCase{"aaa", "aabaaaa", 4}, FindCase{"abab", "abaabab", 4},
                      FindCase{"needle", "haystack with a needle", 17}, FindCase{"ABC", "abc", 0},
                      FindCase{"EDLE", "NEEDLE NEEDLE", 3}),
    CaseName());

TEST(FindSubstring, AgreesWithNaiveSearchOnManyTexts) {
  // Short texts over a two-letter alphabet give every overlap the skip table can meet.
  for (unsigned t = 0; t < 512; ++t) {
    std::string text;
    for (unsigned i = 0; i < 9; ++i) text += (t >> i) & 1 ? 'b' : 'a';
    // p sets both length, 2 to 5, and letters: p = 5 gives length 3 and bits 1, 0, 1, so "bab".
    for (unsigned p = 0; p < 32; ++p) {
      std::string pattern;
      for (unsigned i = 0; i < 2 + p % 4; ++i) pattern += (p >> i) & 1 ? 'b' : 'a';
      const auto naive = text.find(pattern);
      // find counts from 0, so its result moves up by one and npos becomes 0.
      const int expected = naive == std::string::npos ? 0 : static_cast<int>(naive + 1);
      ASSERT_EQ(findSubstring(makeString(pattern), makeString(text)), expected)
          << pattern << " in " << text;
    }
  }
}

TEST(UpperCopy, FoldsOnlyAToZ) {
  // Includes '{', which directly follows 'z', and bytes above 0x7F, which must stay as they are.
  const std::string in = "abz AZ 09 {}~\x80\xe1\xff";
  EXPECT_EQ(text(upperCopy(makeString(in))), "ABZ AZ 09 {}~\x80\xe1\xff");
  EXPECT_EQ(upperCopy(ShortString{}).length, 0);
}

TEST(FillString, MakesRuns) {
  EXPECT_EQ(fillString(' ', 0).length, 0);
  EXPECT_EQ(text(fillString('x', 3)), "xxx");
  EXPECT_EQ(fillString(' ', 255).length, 255);
}

} // namespace
