// The characters of a source on their way into a book: UTF-8 checked line by line
// before the parser sees it, each parsed character matched to its place and turned
// into its code page 437 code or its stand-in, or refused with what to write instead.
#include "authoring/source_reader.h"

#include "authoring/char_substitution.h"
#include "authoring/cp437_map.h"
#include "authoring/source_places.h"

void SourceReader::substituted(char32_t cp, const std::string& standIn, int line, int byteColumn) {
  const auto [it, added] = substitutionOf.try_emplace(cp, substitutions.size());
  if (added) substitutions.push_back({cp, standIn, 0, line, byteColumn});
  ++substitutions[it->second].count;
}

namespace {

// Scripts the PC has no letter of: their characters are one kind, so that a page of
// Chinese is one message, not one for each of its characters.
struct Script {
  char32_t first, last;
  const char* name;
};
constexpr Script RefusedScripts[] = {
    {0x3040, 0x30FF, "Japanese kana"},
    {0x1100, 0x11FF, "Korean letter"},
    {0xAC00, 0xD7AF, "Korean letter"},
    {0x2E80, 0x9FFF, "Chinese or Japanese character"},
    {0xF900, 0xFAFF, "Chinese or Japanese character"},
    {0x20000, 0x3FFFF, "Chinese or Japanese character"},
    {0x0590, 0x05FF, "Hebrew letter"},
    {0x0600, 0x06FF, "Arabic letter"},
    {0x0900, 0x097F, "Devanagari letter"},
    {0x0E00, 0x0E7F, "Thai letter"},
    {0x1F000, 0x1FAFF, "emoji or pictograph"},
};

} // namespace

void SourceReader::refused(char32_t cp, int line, int byteColumn) {
  // A kind is a script (its name kept), or else the character itself.
  std::string script;
  for (const Script& s : RefusedScripts)
    if (cp >= s.first && cp <= s.last && script.empty()) script = s.name;
  for (Substitution& k : refusedKinds)
    if (script.empty() ? k.standIn.empty() && k.cp == cp : k.standIn == script) {
      ++k.count;
      return;
    }
  refusedKinds.push_back({cp, script, 1, line, byteColumn});
}

// UTF-8 throughout, and no control characters other than tab in the body: each
// fault at its place, before the Markdown parser sees the text.
void SourceReader::scanCharacters(int firstLine, int lastLine, bool body) {
  for (int ln = firstLine; ln <= lastLine; ++ln) {
    const std::string_view l = sourceLine(ln);
    for (std::size_t at = 0; at < l.size();) {
      const std::size_t start = at;
      char32_t cp = 0;
      if (!decodeUtf8(l, at, cp)) {
        error(ln, static_cast<int>(start) + 1, "this is not UTF-8 text");
        continue;
      }
      if (body && cp != '\t' && (cp < 32 || cp == 127))
        error(ln, static_cast<int>(start) + 1,
              "control character " + hexCodePoint(cp) + " in the text");
    }
  }
}

// One character for the book, as PC codes (its stand-in, perhaps), or a fault at its
// place. written is what the author wrote for it when that is not the character
// itself (an entity such as "&#8212;"); fromSource says the scan has seen it.
bool SourceReader::pcCodes(char32_t cp, std::string_view written, bool fromSource, int line,
                           int byteColumn, std::string& codes) {
  codes.clear();
  const std::string what = written.empty()
                               ? describeCharacter(cp)
                               : std::string(written) + ", that is " + describeCharacter(cp) + ",";
  if (cp == '\t') {
    codes += static_cast<char>(TabCode);
    return true;
  }
  if (cp < 32 || cp == 127) {
    if (!fromSource) error(line, byteColumn, what + " is a control character");
    return false;
  }
  if (cp == '~') {
    noted(inAddress ? AddressTildeNote : TildeNote, line, byteColumn);
    codes = inAddress ? "%7E" : "\xF7";
    return true;
  }
  const PcCharacter pc = pcCharacter(cp);
  switch (pc.fate) {
  case CharFate::Stored:
    codes += static_cast<char>(pc.code);
    return true;
  case CharFate::StandIn:
    if (pc.group == LetterGroup::Greek)
      noted(GreekNote, line, byteColumn);
    else if (pc.group == LetterGroup::Cyrillic)
      noted(CyrillicNote, line, byteColumn);
    else
      substituted(cp, pc.standIn, line, byteColumn);
    codes = pc.standIn;
    return true;
  case CharFate::Reserved:
    error(line, byteColumn,
          (written.empty() ? "" : std::string(written) + ": ") + reservedAdvice(cp, pc.code));
    return false;
  case CharFate::NoCode:
    break;
  }
  if (cp == 0xFFFD && !written.empty() && written.starts_with("&#"))
    error(line, byteColumn,
          std::string(written) + " names no character a text can hold (it reads as U+FFFD)");
  else if (!written.empty())
    error(line, byteColumn, what + NoStandInHint);
  else
    refused(cp, line, byteColumn);
  return false;
}

// Appends the PC codes of parsed UTF-8 text to cells. source is the source line from
// where the text begins (empty for text the tool adds, such as a link's address);
// each character is matched to its place there.
void SourceReader::appendText(std::string_view text, Style style, int line, int column,
                              std::string_view source, std::vector<Cell>& cells) {
  const std::vector<SourceOrigin> origins =
      source.empty() ? std::vector<SourceOrigin>() : literalOrigins(source, text);
  std::size_t k = 0;
  std::string codes;
  for (std::size_t at = 0; at < text.size(); ++k) {
    const std::size_t start = at;
    char32_t cp = 0;
    if (!decodeUtf8(text, at, cp)) continue; // already reported by the scan
    if (cp == '\r' || cp == '\n') continue;
    const SourceOrigin o = k < origins.size() ? origins[k] : SourceOrigin{0, 0};
    const std::string_view wrote =
        source.empty()
            ? std::string_view()
            : source.substr(static_cast<std::size_t>(o.offset), static_cast<std::size_t>(o.length));
    const bool same = wrote == text.substr(start, at - start) ||
                      (cp == 0xFFFD && wrote == std::string_view("\0", 1));
    const int place = column + (source.empty() ? 0 : o.offset);
    // A NUL, which the parser reads as U+FFFD, was reported by the scan already.
    if (cp == 0xFFFD && wrote == std::string_view("\0", 1)) continue;
    if (!pcCodes(cp, same || o.length == 0 ? std::string_view() : wrote, !source.empty() && same,
                 line, place, codes))
      continue;
    for (const char ch : codes) {
      Cell c;
      c.ch = static_cast<std::uint8_t>(ch);
      c.style = style;
      c.line = line;
      c.column = place;
      cells.push_back(c);
    }
  }
}
