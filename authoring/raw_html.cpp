// Raw HTML: tags found as CommonMark finds them (a name after "<" or "</", attributes
// with quoted values, up to ">") and taken out of the text around them.
#include "authoring/raw_html.h"

#include <cctype>

namespace {

bool letter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The length of the tag that begins at text[at] ("<" there), or 0 when none does.
std::size_t tagLength(std::string_view text, std::size_t at) {
  std::size_t k = at + 1;
  if (k >= text.size()) return 0;
  if (text[k] == '/')
    ++k;
  else if (text[k] == '!' || text[k] == '?') {
    const std::size_t end = text.find('>', k);
    return end == std::string_view::npos ? 0 : end + 1 - at;
  }
  if (k >= text.size() || !letter(text[k])) return 0;
  char quote = 0;
  for (; k < text.size(); ++k) {
    const char c = text[k];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return k + 1 - at;
    } else if (c == '<') {
      return 0;
    }
  }
  return 0;
}

} // namespace

bool isBreakTag(std::string_view tag) {
  std::string t;
  for (const char c : tag)
    if (c != ' ') t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t == "<br>" || t == "<br/>";
}

std::string withoutTags(std::string_view line, std::vector<std::size_t>& tagsAt) {
  std::string out;
  for (std::size_t k = 0; k < line.size();) {
    const std::size_t n = line[k] == '<' ? tagLength(line, k) : 0;
    if (n > 0) {
      tagsAt.push_back(k);
      k += n;
    } else {
      out += line[k++];
    }
  }
  return out;
}
