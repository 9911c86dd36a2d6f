// Given front-matter lines written as YAML and put at the top of the source's block (or
// of a block of their own), so a key the source sets as well is "set twice" at the
// source's own line.
#include "authoring/given_front_matter.h"

#include <cstdio>

namespace {

// The source's lines as the book source reader splits them.
bool isClosingLine(std::string_view l) {
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  return l == "---" || l == "...";
}

} // namespace

std::string yamlQuoted(std::string_view s) {
  std::string q = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    if (static_cast<unsigned char>(c) < 32 || c == 127) {
      // As its escape, so the reader names the control character rather than YAML
      // folding a line end into a blank.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
      q += escape;
      continue;
    }
    q += c;
  }
  return q + "\"";
}

bool hasFrontMatter(std::string_view source) {
  if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
  if (!(source.starts_with("---\n") || source.starts_with("---\r\n"))) return false;
  for (std::size_t at = source.find('\n') + 1; at < source.size();) {
    std::size_t end = source.find('\n', at);
    if (end == std::string_view::npos) end = source.size();
    if (isClosingLine(source.substr(at, end - at))) return true;
    at = end + 1;
  }
  return false;
}

SourceError SourceWithFrontMatter::toFile(const SourceError& e) const {
  SourceError f = e;
  if (e.line > after + added)
    f.line -= added;
  else if (e.line > after) {
    f.line = 0;
    f.column = 0;
  }
  return f;
}

SourceWithFrontMatter withFrontMatter(std::string_view source, const GivenFrontMatter& given,
                                      bool intoOwnBlock) {
  std::vector<std::string> lines;
  if (!given.title.empty()) lines.push_back("title: " + yamlQuoted(given.title));
  const auto list = [&](const char* key, const std::vector<std::string>& items) {
    if (items.empty()) return;
    lines.push_back(std::string(key) + ":");
    for (const std::string& i : items) lines.push_back("  - " + yamlQuoted(i));
  };
  list("author", given.authors);
  if (!given.date.empty()) lines.push_back("date: " + yamlQuoted(given.date));
  list("info", given.info);

  SourceWithFrontMatter out;
  std::string block;
  for (const std::string& l : lines) (block += l) += '\n';
  if (intoOwnBlock && hasFrontMatter(source)) {
    // After the opening line, which keeps a byte-order mark before it.
    const std::size_t opening = source.find('\n') + 1;
    out.source =
        std::string(source.substr(0, opening)) + block + std::string(source.substr(opening));
    out.after = 1;
    out.added = static_cast<int>(lines.size());
    return out;
  }
  if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
  out.source = "---\n" + block + "---\n" + std::string(source);
  out.added = static_cast<int>(lines.size()) + 2;
  return out;
}
