// Reading a heading's trailing {...} block: ids and classes (written by converters, of
// no use in a book) are dropped, menu="..." is the section's menu name.
#include "authoring/heading_attributes.h"

#include <vector>

#include "authoring/cp437_map.h"

namespace {

bool nameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == ':' || c == '.';
}

struct Attribute {
  std::string key; // empty for #id and .class
  std::string value;
};

// The blank-separated attributes of a block's inside; false when it is not one.
bool readAttributes(std::string_view inside, std::vector<Attribute>& out) {
  std::size_t at = 0;
  const auto skipBlanks = [&] {
    while (at < inside.size() && inside[at] == ' ') ++at;
  };
  skipBlanks();
  if (at == inside.size()) return false; // "{}" or "{ }": text, not a block
  while (at < inside.size()) {
    Attribute a;
    if (inside[at] == '#' || inside[at] == '.') {
      const std::size_t start = ++at;
      while (at < inside.size() && nameCharacter(inside[at])) ++at;
      if (at == start) return false;
    } else {
      const std::size_t start = at;
      while (at < inside.size() && nameCharacter(inside[at])) ++at;
      if (at == start || at == inside.size() || inside[at] != '=') return false;
      a.key = inside.substr(start, at - start);
      ++at;
      if (at < inside.size() && (inside[at] == '"' || inside[at] == '\'')) {
        const char quote = inside[at++];
        const std::size_t close = inside.find(quote, at);
        if (close == std::string_view::npos) return false;
        a.value = inside.substr(at, close - at);
        at = close + 1;
      } else {
        const std::size_t start2 = at;
        while (at < inside.size() && inside[at] != ' ') ++at;
        a.value = inside.substr(start2, at - start2);
      }
    }
    if (at < inside.size() && inside[at] != ' ') return false;
    out.push_back(std::move(a));
    skipBlanks();
  }
  return true;
}

} // namespace

std::size_t findHeadingAttributes(std::string_view text, HeadingAttributes& attributes,
                                  std::string& error) {
  attributes = HeadingAttributes{};
  error.clear();
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  if (end == 0 || text[end - 1] != '}') return std::string_view::npos;
  // The block opens at the last "{" that is not inside a quoted value: try each from
  // the right until one reads as a block.
  for (std::size_t open = text.rfind('{', end - 1); open != std::string_view::npos;
       open = open == 0 ? std::string_view::npos : text.rfind('{', open - 1)) {
    if (open > 0 && text[open - 1] != ' ') continue;
    std::vector<Attribute> list;
    if (!readAttributes(text.substr(open + 1, end - 1 - (open + 1)), list)) continue;
    for (const Attribute& a : list) {
      if (a.key.empty()) continue;
      if (a.key == "menu") {
        attributes.hasMenu = true;
        attributes.menu = a.value;
      } else if (error.empty()) {
        error = "unknown heading attribute \"" + pcToUtf8(a.key) +
                "\": a heading takes {menu=\"...\"}, its name in the contents menu";
      }
    }
    std::size_t start = open;
    while (start > 0 && text[start - 1] == ' ') --start;
    return start;
  }
  // A block that was meant as a menu name but does not read as one (a quotation mark
  // left open, a blank around "=") would otherwise stand in the heading as text.
  const std::size_t menu = text.rfind("{menu");
  std::size_t sign = menu == std::string_view::npos ? menu : menu + 5;
  while (sign < end && text[sign] == ' ') ++sign;
  if (menu != std::string_view::npos && (menu == 0 || text[menu - 1] == ' ') && sign < end &&
      text[sign] == '=')
    error = "the block " + std::string(text.substr(menu, end - menu)) +
            " does not read as a menu name: write it as {menu=\"Short name\"}";
  return std::string_view::npos;
}
