// Matching a parsed text against its source: plain characters match byte for byte, a
// backslash escape gives its one character, an entity gives one or two characters.
#include "authoring/source_places.h"

#include <cctype>
#include <cstddef>

#include "authoring/cp437_map.h"

namespace {

bool isAsciiPunctuation(char c) {
  return std::ispunct(static_cast<unsigned char>(c)) != 0;
}

std::size_t codePointLength(std::string_view text, std::size_t at) {
  std::size_t next = at;
  char32_t cp = 0;
  decodeUtf8(text, next, cp);
  return next - at;
}

} // namespace

std::size_t entityLength(std::string_view source, std::size_t at) {
  if (at >= source.size() || source[at] != '&') return 0;
  std::size_t k = at + 1;
  std::size_t most = 32;
  const auto digits = [&](auto is) {
    const std::size_t from = k;
    while (k < source.size() && k - from < most && is(static_cast<unsigned char>(source[k]))) ++k;
    return k > from;
  };
  bool ok = false;
  if (k < source.size() && source[k] == '#') {
    ++k;
    if (k < source.size() && (source[k] == 'x' || source[k] == 'X')) {
      ++k;
      most = 6;
      ok = digits([](unsigned char c) { return std::isxdigit(c) != 0; });
    } else {
      most = 7;
      ok = digits([](unsigned char c) { return std::isdigit(c) != 0; });
    }
  } else if (k < source.size() && std::isalpha(static_cast<unsigned char>(source[k]))) {
    ok = digits([](unsigned char c) { return std::isalnum(c) != 0; });
  }
  return ok && k < source.size() && source[k] == ';' ? k + 1 - at : 0;
}

std::vector<SourceOrigin> literalOrigins(std::string_view source, std::string_view literal) {
  std::vector<SourceOrigin> origins;
  std::size_t s = 0, t = 0;
  const auto add = [&](std::size_t offset, std::size_t length) {
    origins.push_back({static_cast<int>(offset), static_cast<int>(length)});
  };
  while (t < literal.size()) {
    const std::size_t tlen = codePointLength(literal, t);
    if (s < source.size()) {
      // A backslash escape: the character after the backslash.
      if (source[s] == '\\' && s + 1 < source.size() && isAsciiPunctuation(source[s + 1]) &&
          literal[t] == source[s + 1]) {
        add(s, 2);
        s += 2;
        t += 1;
        continue;
      }
      // An entity that the parser replaced: one or two characters, whichever lets
      // the text go on as the source does.
      if (const std::size_t m = entityLength(source, s);
          m > 0 && literal.substr(t, m) != source.substr(s, m)) {
        std::size_t count = 1, end = t + tlen;
        // (Two only where the source goes on with a plain character that the second
        // one would not be.)
        if (end < literal.size() && s + m < source.size() && literal[end] != source[s + m] &&
            source[s + m] != '&' && source[s + m] != '\\') {
          const std::size_t second = end + codePointLength(literal, end);
          if (second >= literal.size() || literal[second] == source[s + m]) {
            count = 2;
            end = second;
          }
        }
        for (std::size_t k = 0; k < count; ++k) add(s, m);
        s += m;
        t = end;
        continue;
      }
      if (source.substr(s, tlen) == literal.substr(t, tlen)) {
        add(s, tlen);
        s += tlen;
        t += tlen;
        continue;
      }
      // NUL, which the parser reads as U+FFFD.
      if (source[s] == '\0' && literal.substr(t, tlen) == "\xEF\xBF\xBD") {
        add(s, 1);
        s += 1;
        t += tlen;
        continue;
      }
    }
    add(s < source.size() ? s : source.size(), 0);
    t += tlen;
  }
  return origins;
}
