// String utilities used across the reader.
#include "toolkit/strings.h"

ShortString fillString(std::uint8_t ch, std::uint8_t n) {
  ShortString s;
  for (unsigned i = 0; i < n; ++i) s.chars[i] = ch;
  s.length = n;
  return s;
}

ShortString upperCopy(const ShortString& s) {
  ShortString r = s;
  for (unsigned i = 0; i < r.length; ++i)
    if (r.chars[i] >= 'a' && r.chars[i] <= 'z')
      r.chars[i] = static_cast<std::uint8_t>(r.chars[i] - 32);
  return r;
}

std::uint8_t findSubstring(const ShortString& pattern, const ShortString& text) {
  const unsigned m = pattern.length;
  const unsigned n = text.length;
  if (m == 0 || n == 0) return 0;
  // Positions below are 1-based as in the strings' own numbering.
  auto p = [&](unsigned i) { return pattern.chars[i - 1]; };
  auto t = [&](unsigned i) { return text.chars[i - 1]; };
  if (m == 1) {
    for (unsigned i = 1; i <= n; ++i)
      if (t(i) == p(1)) return static_cast<std::uint8_t>(i);
    return 0;
  }
  // Skip table: how far the pattern may move when a character stands under its end.
  std::uint8_t skip[256];
  for (auto& entry : skip) entry = static_cast<std::uint8_t>(m);
  for (unsigned i = 1; i <= m - 1; ++i) skip[p(i)] = static_cast<std::uint8_t>(m - i);
  skip[p(m)] = 0;
  unsigned e = m;
  while (e <= n) {
    const unsigned s = skip[t(e)];
    if (s != 0) {
      e += s;
      continue;
    }
    unsigned k = 0;
    while (k < m && p(m - k) == t(e - k)) ++k;
    if (k == m) return static_cast<std::uint8_t>(e - m + 1);
    e += 1;
  }
  return 0;
}
