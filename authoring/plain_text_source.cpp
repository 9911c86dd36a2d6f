// Plain text to a book source, line for line: each paragraph line is kept on a line of
// its own (the Markdown reader joins and wraps them), with the characters Markdown would
// read as markup escaped, runs of blank lines made one, and the lines that look like
// chapter headings made "# " headings.
#include "authoring/plain_text_source.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstdint>

#include "authoring/given_front_matter.h"

const char* const DefaultHeadingPattern =
    R"((CHAPTER|Chapter|BOOK|Book|PART|Part)\s+([0-9]+|[IVXLCDM]+)\b.*)";

namespace {

constexpr std::size_t MenuRoom = 40;
// A heading is one book line, at most 255 characters; a longer line is never matched
// against the pattern.
constexpr std::size_t HeadingRoom = 255;
// Groups within groups in a heading pattern: RE2 matches in time linear in the line,
// but compiles a pattern by recursion, so the nesting is bounded before it compiles.
constexpr int MaxPatternNesting = 100;
// The memory RE2 may give a compiled pattern and its matcher.
constexpr std::int64_t PatternMemory = std::int64_t{8} << 20;

// How deep the groups of a pattern nest: ( opens, ) closes, except escaped or in a
// bracket class.
int nesting(std::string_view pattern) {
  int depth = 0, deepest = 0;
  bool inClass = false;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const char c = pattern[k];
    if (c == '\\') {
      ++k;
    } else if (inClass) {
      inClass = c != ']';
    } else if (c == '[') {
      inClass = true;
      if (k + 1 < pattern.size() && pattern[k + 1] == ']') ++k; // []] holds a ]
    } else if (c == '(') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ')' && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// The pattern as a message shows it: a long one by its beginning.
std::string shownPattern(const std::string& pattern) {
  return pattern.size() <= 40 ? pattern : pattern.substr(0, 20) + "...";
}

// Lines ended by LF, CR LF or a lone CR (as old Macintosh texts have them).
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
  }
  return lines;
}

bool blank(std::string_view l) {
  return l.find_first_not_of(" \t") == std::string_view::npos;
}

// A line of three or more stars (and blanks): the text's own break between parts.
bool starBreak(std::string_view l) {
  int stars = 0;
  for (const char c : l) {
    if (c == '*')
      ++stars;
    else if (c != ' ' && c != '\t')
      return false;
  }
  return stars >= 3;
}

bool utf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t characters(std::string_view l) {
  std::size_t n = 0;
  for (const char c : l)
    if (!utf8Continuation(c)) ++n;
  return n;
}

struct Writer {
  PlainTextSource& out;

  void generated(const std::string& text) {
    (out.source += text) += '\n';
    out.lines.push_back({});
  }
  void copied(std::string_view text, int textLine) {
    (out.source += text) += '\n';
    out.lines.push_back({textLine, 0, {}});
  }

  // A text line as a Markdown line that reads as the same words.
  void textLine(std::string_view l, int textLine, bool heading) {
    PlainTextSource::Line info{textLine, 0, {}};
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.remove_suffix(1);
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) {
      l.remove_prefix(1);
      ++info.removed;
    }
    std::string md;
    int column = 1;
    const auto add = [&](std::string_view s) {
      for (std::size_t k = 0; k < s.size(); ++k) info.added.push_back(column++);
      md += s;
    };
    if (starBreak(l)) {
      out.source += "***\n";
      out.lines.push_back(info);
      return;
    }
    std::size_t at = 0;
    if (heading) {
      add("# ");
    } else if (!l.empty() && std::string_view("#>-+=").find(l[0]) != std::string_view::npos) {
      add("\\"); // a heading, quotation, list item or underline otherwise
    } else if (!l.empty() && l.find_first_not_of("_ ") == std::string_view::npos) {
      add("\\"); // a line of underscores would be a break
    } else {
      while (at < l.size() && l[at] >= '0' && l[at] <= '9') ++at;
      if (at > 0 && at < l.size() && (l[at] == '.' || l[at] == ')')) {
        md += l.substr(0, at); // "1984. The year" is no numbered list
        column += static_cast<int>(at);
        add("\\");
      } else {
        at = 0;
      }
    }
    for (; at < l.size(); ++at) {
      const char c = l[at];
      if (std::string_view("\\*`[]<>&|").find(c) != std::string_view::npos) add("\\");
      md += c;
      if (!utf8Continuation(c)) ++column;
    }
    (out.source += md) += '\n';
    out.lines.push_back(std::move(info));
  }
};

// The name in the contents menu for a heading too long for it: its first two words
// ("CHAPTER XII"), without the punctuation after them.
std::string shortMenuName(std::string_view heading) {
  std::size_t end = heading.find(' ');
  if (end != std::string_view::npos) end = heading.find(' ', heading.find_first_not_of(' ', end));
  std::string name(heading.substr(0, std::min(end, heading.size())));
  while (!name.empty() && std::string_view(".:,;- ").find(name.back()) != std::string_view::npos)
    name.pop_back();
  if (name.size() > MenuRoom) name.resize(MenuRoom);
  return name;
}

} // namespace

SourceError PlainTextSource::toText(const SourceError& e) const {
  if (e.line < 1 || e.line > static_cast<int>(lines.size())) return e;
  const Line& l = lines[static_cast<std::size_t>(e.line - 1)];
  SourceError t = e;
  t.line = l.textLine;
  if (l.textLine == 0 || e.column == 0) {
    t.column = 0;
    return t;
  }
  int before = 0;
  for (const int a : l.added)
    if (a < e.column) ++before;
  t.column = e.column - before + l.removed;
  return t;
}

bool plainTextToSource(std::string_view text, const PlainTextOptions& options, PlainTextSource& out,
                       std::string& why) {
  out = PlainTextSource{};
  const std::string shown = "--heading " + shownPattern(options.headingPattern);
  if (const int deep = nesting(options.headingPattern); deep > MaxPatternNesting) {
    why = shown + ": groups nested " + std::to_string(deep) +
          " deep; a heading pattern may nest them " + std::to_string(MaxPatternNesting) + " deep";
    return false;
  }
  RE2::Options reOptions;
  reOptions.set_log_errors(false);
  reOptions.set_max_mem(PatternMemory);
  const RE2 heading(options.headingPattern, reOptions);
  if (!heading.ok()) {
    why = shown + ": not a regular expression (" + heading.error() + ")";
    return false;
  }
  const std::vector<std::string_view> lines = splitLines(text);
  Writer w{out};

  // The front matter: the text's own block, if it begins with one, with the options'
  // lines added at its top.
  std::size_t body = 0;
  if (!lines.empty() && lines[0] == "---") {
    for (std::size_t k = 1; k < lines.size() && body == 0; ++k)
      if (lines[k] == "---" || lines[k] == "...") body = k + 1;
  }
  if (body == 0 && options.title.empty()) {
    why = "a plain-text book needs a title: give it with --title \"...\" (and the Info box's "
          "lines with --info), or begin the text with a front-matter block";
    return false;
  }
  w.generated("---");
  if (!options.title.empty()) w.generated("title: " + yamlQuoted(options.title));
  // The title stands above the contents menu too, unless the text's own block says
  // what does.
  const bool ownTitleLines =
      std::any_of(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(body),
                  [](std::string_view l) { return l.starts_with("title-lines:"); });
  if (!options.title.empty() && !ownTitleLines)
    w.generated("title-lines: [" + yamlQuoted(options.title) + "]");
  if (!options.info.empty()) {
    w.generated("info:");
    for (const std::string& i : options.info) w.generated("  - " + yamlQuoted(i));
  }
  if (body > 0) {
    for (std::size_t k = 1; k + 1 < body; ++k) w.copied(lines[k], static_cast<int>(k + 1));
    w.copied("---", static_cast<int>(body));
  } else {
    w.generated("---");
  }

  // The body: paragraphs, one blank line between them.
  bool afterBlank = true;
  for (std::size_t k = body; k < lines.size(); ++k) {
    const int textLine = static_cast<int>(k + 1);
    if (blank(lines[k])) {
      if (!afterBlank) w.copied("", textLine);
      afterBlank = true;
      continue;
    }
    const bool alone = afterBlank && (k + 1 == lines.size() || blank(lines[k + 1]));
    std::string_view trimmed = lines[k];
    trimmed.remove_prefix(std::min(trimmed.find_first_not_of(" \t"), trimmed.size()));
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
      trimmed.remove_suffix(1);
    const bool isHeading =
        alone && characters(trimmed) <= HeadingRoom &&
        RE2::FullMatch(re2::StringPiece(trimmed.data(), trimmed.size()), heading) &&
        !starBreak(trimmed);
    w.textLine(lines[k], textLine, isHeading);
    if (isHeading) ++out.headings;
    if (isHeading && trimmed.size() > MenuRoom) {
      // Named in the menu by its first words; the heading itself stays whole.
      const std::string name = shortMenuName(trimmed);
      const char quote = name.find('"') == std::string::npos ? '"' : '\'';
      out.source.pop_back();
      out.source += std::string(" {menu=") + quote + name + quote + "}\n";
    }
    afterBlank = false;
  }
  return true;
}
