// The front matter: each key of the YAML block checked and read, with the limits of
// the texts and the ranges of the settings; an unknown key is answered with the known
// key it is most likely a slip for.
#include "authoring/front_matter.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "authoring/book_format.h"
#include "authoring/char_substitution.h"
#include "authoring/cp437_map.h"
#include "book/book_header.h"
#include "host/cp437.h"

namespace {

// Edits (letters put in, taken out or changed) that turn a into b.
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known key an unknown one is most likely a slip for (color-scheme: colour-scheme),
// or nothing when none is close.
std::string nearestKey(std::string_view key) {
  std::string best;
  if (key.size() > 64) return best;
  std::size_t bestDistance = std::max<std::size_t>(2, key.size() / 3) + 1;
  for (const char* known : FrontMatterKeys) {
    const std::size_t d = editDistance(key, known);
    if (d < bestDistance) {
      bestDistance = d;
      best = known;
    }
  }
  return best;
}

// The known keys, as the message for an unknown one lists them.
// Keys pandoc writes into the front matter of its standalone Markdown (-s), from a
// document's metadata or for its own templates. A book has no place for them.
constexpr const char* PandocKeys[] = {"generator",
                                      "lang",
                                      "language",
                                      "dir",
                                      "viewport",
                                      "subtitle",
                                      "keywords",
                                      "description",
                                      "subject",
                                      "abstract",
                                      "abstract-title",
                                      "header-includes",
                                      "include-before",
                                      "include-after",
                                      "css",
                                      "pagetitle",
                                      "title-prefix",
                                      "title-meta",
                                      "author-meta",
                                      "date-meta",
                                      "toc-title",
                                      "identifier",
                                      "rights",
                                      "publisher",
                                      "creator",
                                      "contributor",
                                      "cover-image",
                                      "document-css",
                                      "documentclass",
                                      "classoption",
                                      "geometry",
                                      "fontsize",
                                      "mainfont",
                                      "papersize",
                                      "bibliography",
                                      "csl",
                                      "link-citations",
                                      "nocite",
                                      "references",
                                      "institute",
                                      "thanks",
                                      "quotes",
                                      "ibooks",
                                      "page-progression-direction",
                                      "belongs-to-collection",
                                      "group-position",
                                      "type",
                                      "format",
                                      "relation",
                                      "coverage",
                                      "source"};

bool pandocKey(std::string_view key) {
  return std::any_of(std::begin(PandocKeys), std::end(PandocKeys),
                     [&](const char* k) { return key == k; });
}

// The title cut at the last blank that leaves at most the status line's characters (and
// the punctuation before that blank), or at that many for a first word longer than that.
std::string shortTitle(const std::string& title) {
  std::size_t cut = title.rfind(' ', TitleKey.chars);
  if (cut == std::string::npos || cut == 0) cut = TitleKey.chars;
  std::string s = title.substr(0, cut);
  while (!s.empty() && std::string_view(" ,;:-").find(s.back()) != std::string_view::npos)
    s.pop_back();
  return s.empty() ? title.substr(0, TitleKey.chars) : s;
}

// Text broken into lines of at most width characters at blanks (a longer word cut).
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    for (; word.size() > width; word.erase(0, width)) lines.push_back(word.substr(0, width));
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// "A", "A and B", "A, B and C".
std::string joinedNames(const std::vector<std::string>& names) {
  std::string s;
  for (std::size_t k = 0; k < names.size(); ++k)
    s += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
  return s;
}

// Book text (code page 437) as UTF-8, for a message.
std::string utf8Of(std::string_view pc) {
  std::string s;
  for (const char c : pc) appendUtf8(s, Cp437ToUnicode[static_cast<std::uint8_t>(c)]);
  return s;
}

std::string knownKeys() {
  std::string s;
  for (const char* key : FrontMatterKeys) (s += s.empty() ? "" : ", ") += key;
  return s;
}

// "print, file, both or none"
std::string outputChoiceWords() {
  std::string s;
  const std::size_t n = std::size(OutputChoices);
  for (std::size_t k = 0; k < n; ++k)
    (s += k == 0 ? "" : k + 1 == n ? " or " : ", ") += OutputChoices[k].name;
  return s;
}

struct FrontMatter {
  SourceReader& r;
  int firstLine; // file line of the YAML text's first line
  int lastLine;  // file line of the closing "---"
  BookSpec& spec;
  unsigned& width;
  bool haveTitle = false;
  std::string wholeTitle{}; // as the source gives it; spec.title may be shortened
  int titleLine = 0, titleColumn = 0;
  bool haveTitleLines = false, haveInfo = false;
  std::vector<std::string> authors{};
  std::string date{};
  int widthLine = 0, widthColumn = 0; // where the page's width was set, the later of
                                      // width and left-margin

  int line(const YAML::Mark& m) const { return m.line < 0 ? firstLine : firstLine + m.line; }
  int column(const YAML::Mark& m) const { return m.column < 0 ? 0 : m.column + 1; }
  void error(const YAML::Node& n, const std::string& message) {
    r.error(line(n.Mark()), column(n.Mark()), message);
  }

  // The source text of a one-line value that YAML read as a "key: value" pair, as in
  // "- Press Q: the reader ends": the author meant the line as it stands.
  bool lineAsWritten(const YAML::Node& n, std::string& text) const {
    if (!n.IsMap() || n.size() != 1 || n.Style() == YAML::EmitterStyle::Flow) return false;
    const auto kv = n.begin();
    if (!kv->first.IsScalar() || !(kv->second.IsScalar() || kv->second.IsNull())) return false;
    const YAML::Mark m = n.Mark();
    if (m.line < 0 || m.column < 0) return false;
    if (kv->second.IsScalar() && kv->second.Mark().line != m.line) return false;
    const int ln = line(m);
    if (ln < 1 || ln > static_cast<int>(r.lines.size())) return false;
    std::string_view l = r.lines[static_cast<std::size_t>(ln - 1)];
    if (static_cast<std::size_t>(m.column) >= l.size()) return false;
    l.remove_prefix(static_cast<std::size_t>(m.column));
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.remove_suffix(1);
    text = l;
    return true;
  }

  // YAML takes a quotation mark that is never closed as running to the end of the
  // front matter; the author meant a closed one.
  bool quoteClosed(const YAML::Node& n) const {
    const YAML::Mark m = n.Mark();
    if (m.line < 0 || m.column < 0) return true;
    const int first = line(m);
    std::string_view l = r.sourceLine(first);
    if (static_cast<std::size_t>(m.column) >= l.size()) return true;
    const char quote = l[static_cast<std::size_t>(m.column)];
    if (quote != '"' && quote != '\'') return true;
    std::size_t at = static_cast<std::size_t>(m.column) + 1;
    for (int ln = first; ln < lastLine; ++ln, at = 0) {
      l = r.sourceLine(ln);
      for (; at < l.size(); ++at) {
        if (quote == '"' && l[at] == '\\') {
          ++at;
        } else if (l[at] == quote) {
          if (quote == '\'' && at + 1 < l.size() && l[at + 1] == '\'') {
            ++at; // '' stands for one quotation mark
            continue;
          }
          return true;
        }
      }
    }
    return false;
  }

  bool text(const YAML::Node& n, const std::string& what, std::size_t limit, std::string& out) {
    out.clear();
    if (n.IsNull()) return true;
    std::string s;
    if (n.IsScalar())
      s = n.Scalar();
    else if (!lineAsWritten(n, s)) {
      error(n, what + " must be a text (write it in double quotes)");
      return false;
    }
    if (!quoteClosed(n)) {
      error(n, what + ": the quotation mark that opens here is not closed");
      return false;
    }
    bool ok = true;
    const int ln = line(n.Mark());
    const std::string_view src = r.sourceLine(ln);
    for (std::size_t at = 0; at < s.size();) {
      char32_t cp = 0;
      if (!decodeUtf8(s, at, cp)) {
        error(n, what + " is not UTF-8 text");
        return false;
      }
      // The character's own place, when it stands on the value's first line.
      std::string glyph;
      appendUtf8(glyph, cp);
      const std::size_t mark = static_cast<std::size_t>(std::max(0, column(n.Mark()) - 1));
      const std::size_t found = mark < src.size() ? src.find(glyph, mark) : std::string_view::npos;
      const int col =
          found == std::string_view::npos ? column(n.Mark()) : static_cast<int>(found) + 1;
      if (cp == '~') {
        r.noted(TildeNote, ln, col);
        out += '\xF7';
        continue;
      }
      if (cp < 32 || cp == 127) {
        error(n, what + " holds control character " + hexCodePoint(cp));
        ok = false;
        continue;
      }
      const PcCharacter pc = pcCharacter(cp);
      if (pc.fate == CharFate::StandIn) {
        r.substituted(cp, pc.standIn, ln, col);
        out += pc.standIn;
      } else if (pc.fate != CharFate::NoCode) {
        out += static_cast<char>(pc.code);
      } else {
        r.error(ln, col, what + ": " + describeCharacter(cp) + NoStandInHint);
        ok = false;
      }
    }
    if (out.size() > limit) {
      error(n, what + " is " + std::to_string(out.size()) + " characters long; at most " +
                   std::to_string(limit) + " fit");
      ok = false;
    }
    return ok;
  }

  void list(const YAML::Node& n, const std::string& what, std::size_t count, std::size_t limit,
            std::vector<std::string>& out) {
    if (n.IsNull()) return;
    if (!n.IsSequence()) {
      error(n, what + " must be a list (lines starting with \"- \")");
      return;
    }
    if (n.size() > count) {
      error(n, what + ": " + std::to_string(n.size()) + " lines, " +
                   std::to_string(n.size() - count) + " more than the " + std::to_string(count) +
                   " a book holds");
      return;
    }
    for (std::size_t k = 0; k < n.size(); ++k) {
      std::string s;
      if (text(n[k], what + " line " + std::to_string(k + 1), limit, s)) out.push_back(s);
    }
  }

  bool number(const YAML::Node& n, const std::string& what, int low, int high, int& out) {
    bool ok = n.IsScalar();
    long v = 0;
    if (ok) {
      const std::string& s = n.Scalar();
      char* end = nullptr;
      v = std::strtol(s.c_str(), &end, 10);
      ok = !s.empty() && end && *end == '\0';
    }
    if (!ok || v < low || v > high) {
      error(n, what + " must be a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high));
      return false;
    }
    out = static_cast<int>(v);
    return true;
  }
  bool number(const YAML::Node& n, const NumberKey& key, int& out) {
    return number(n, key.name, key.low, key.high, out);
  }

  void read(const YAML::Node& root) {
    if (!root.IsMap()) {
      if (!root.IsNull()) error(root, "the front matter must be a list of \"key: value\" lines");
      return;
    }
    std::set<std::string> seen;
    for (auto it = root.begin(); it != root.end(); ++it) {
      const std::string key = it->first.IsScalar() ? it->first.Scalar() : "";
      // YAML lets a key come twice; a setting given twice is a slip (and two lists
      // would add up), so it is refused.
      if (!key.empty() && !seen.insert(key).second) {
        r.error(line(it->first.Mark()), column(it->first.Mark()), key + " is set twice");
        continue;
      }
      // A copy: it->second lives in a proxy that ends with this statement.
      const YAML::Node v = it->second;
      int n = 0;
      if (key == TitleKey.name) {
        haveTitle = true;
        titleLine = line(it->first.Mark());
        titleColumn = column(it->first.Mark());
        // A title of blanks shows as none on the status line.
        if (text(v, key, std::string::npos, wholeTitle) &&
            wholeTitle.find_first_not_of(' ') == std::string::npos)
          error(v.IsNull() ? YAML::Node(it->first) : v,
                "the title is empty; a book needs one (at most " + std::to_string(TitleKey.chars) +
                    " characters)");
        spec.title = wholeTitle.size() > TitleKey.chars ? shortTitle(wholeTitle) : wholeTitle;
      } else if (key == TitleLinesKey.name) {
        haveTitleLines = true;
        list(v, key, TitleLinesKey.lines, TitleLinesKey.chars, spec.titleLines);
      } else if (key == InfoKey.name) {
        haveInfo = true;
        list(v, key, InfoKey.lines, InfoKey.chars, spec.infoLines);
      } else if (key == AuthorKey) {
        std::string a;
        if (v.IsSequence())
          list(v, key, std::string::npos, std::string::npos, authors);
        else if (text(v, key, std::string::npos, a) && !a.empty())
          authors.push_back(a);
      } else if (key == DateKey) {
        text(v, key, std::string::npos, date);
      } else if (key == ColourSchemeKey.name) {
        if (number(v, ColourSchemeKey, n)) spec.colourScheme = static_cast<std::uint8_t>(n);
      } else if (key == MenuSchemeKey.name) {
        if (number(v, MenuSchemeKey, n)) spec.menuScheme = static_cast<std::uint8_t>(n);
      } else if (key == LeftMarginKey.name) {
        if (number(v, LeftMarginKey, n)) spec.leftMargin = static_cast<std::uint8_t>(n);
        widthLine = line(it->first.Mark());
        widthColumn = column(it->first.Mark());
      } else if (key == WidthKey.name) {
        if (number(v, WidthKey, n)) width = static_cast<unsigned>(n);
        widthLine = line(it->first.Mark());
        widthColumn = column(it->first.Mark());
      } else if (key == OutputKey) {
        const auto o = std::find_if(
            std::begin(OutputChoices), std::end(OutputChoices),
            [&](const OutputChoice& c) { return v.IsScalar() && v.Scalar() == c.name; });
        if (o == std::end(OutputChoices))
          error(v, "output must be " + outputChoiceWords());
        else
          spec.outputOptions = o->options;
      } else if (pandocKey(key) || key.find(':') != std::string::npos) {
        // pandoc's own, or a web page's metadata that pandoc passed on
        // (nodejs.org:node-version): the document's, not the book's.
        r.warn(line(it->first.Mark()), column(it->first.Mark()),
               std::string(pandocKey(key) ? "pandoc's" : "the document's") + " key \"" + key +
                   "\" is left out: a book has no place for it");
      } else {
        const std::string near = nearestKey(key);
        r.error(line(it->first.Mark()), column(it->first.Mark()),
                "unknown key \"" + key + "\"" +
                    (near.empty() ? std::string() : "; did you mean \"" + near + "\"?") +
                    " (known: " + knownKeys() + ")");
      }
    }
  }

  // The whole title, the authors and the date as the lines above the contents menu and
  // in the Info box, where the source sets neither; a title too long for the status
  // line is shortened there, with a warning that says where the whole title went.
  void aboutTheBook() {
    const bool shortened = wholeTitle.size() > TitleKey.chars;
    if (!shortened && authors.empty() && date.empty()) return;
    const std::string by = authors.empty() ? std::string() : "by " + joinedNames(authors);
    const auto fill = [&](const TextKey& k, std::vector<std::string>& out) {
      for (const std::string& part : {wholeTitle, by, date})
        for (std::string& l : wrapped(part, k.chars))
          if (out.size() < k.lines) out.push_back(std::move(l));
    };
    if (!haveTitleLines) fill(TitleLinesKey, spec.titleLines);
    if (!haveInfo) fill(InfoKey, spec.infoLines);
    if (!shortened) return;
    const bool inTitleLines =
        !haveTitleLines && wrapped(wholeTitle, TitleLinesKey.chars).size() <= TitleLinesKey.lines;
    const std::string where = inTitleLines && !haveInfo ? "the title lines and the Info box"
                              : inTitleLines            ? "the title lines"
                              : !haveInfo               ? "the Info box"
                                                        : "";
    r.warn(titleLine, titleColumn,
           "the title is " + std::to_string(wholeTitle.size()) +
               " characters long and the status line shows at most " +
               std::to_string(TitleKey.chars) + ": it shows \"" + utf8Of(spec.title) + "\"" +
               (where.empty() ? std::string(" (give the whole title in title-lines or info)")
                              : "; the whole title is in " + where));
  }
};

} // namespace

void readFrontMatter(SourceReader& r, std::size_t closing, SourceBook& book) {
  std::string yaml;
  for (std::size_t k = 1; k < closing; ++k) (yaml += r.lines[k]) += '\n';
  FrontMatter fm{r, 2, static_cast<int>(closing) + 1, book.spec, r.width};
  try {
    fm.read(YAML::Load(yaml));
  } catch (const YAML::Exception& e) {
    r.error(fm.line(e.mark), fm.column(e.mark), "front matter: " + e.msg);
  }
  fm.aboutTheBook();
  if (!fm.haveTitle)
    r.error(1, 1,
            "the front matter has no title (\"title: ...\", at most " +
                std::to_string(TitleKey.chars) + " characters)");
  book.width = r.width;
  if (book.spec.leftMargin + r.width > ScreenColumns)
    r.warn(fm.widthLine, fm.widthColumn,
           "left-margin " + std::to_string(book.spec.leftMargin) + " and width " +
               std::to_string(r.width) + " make lines of up to " +
               std::to_string(book.spec.leftMargin + r.width) + " columns, wider than the " +
               std::to_string(ScreenColumns) + " of the screen: the reader scrolls sideways");
}
