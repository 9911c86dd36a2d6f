// The terminal's key decoder.
#include "host/key_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "host/cp437.h"
#include "platform/pc_keys.h"
#include "platform/settings.h"

namespace {

constexpr char Esc = 0x1B;
constexpr std::size_t LongestSequence = 32; // longer "sequences" are noise, dropped

// The keys a sequence can name, and their PC scan codes plain, with Shift, with Ctrl
// and with Alt. Shift leaves the cursor keys as they are, as on the PC.
enum class Named : std::uint8_t {
  None,
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};
struct NamedCodes {
  Named key;
  std::uint8_t plain, shift, ctrl, alt;
};
// clang-format off
constexpr NamedCodes NamedKeyCodes[] = {
    {Named::Up,    scan::Up,    scan::Up,    scan::CtrlUp,    scan::AltUp},
    {Named::Down,  scan::Down,  scan::Down,  scan::CtrlDown,  scan::AltDown},
    {Named::Right, scan::Right, scan::Right, scan::CtrlRight, scan::AltRight},
    {Named::Left,  scan::Left,  scan::Left,  scan::CtrlLeft,  scan::AltLeft},
    {Named::Home,  scan::Home,  scan::Home,  scan::CtrlHome,  scan::AltHome},
    {Named::End,   scan::End,   scan::End,   scan::CtrlEnd,   scan::AltEnd},
    {Named::PgUp,  scan::PgUp,  scan::PgUp,  scan::CtrlPgUp,  scan::AltPgUp},
    {Named::PgDn,  scan::PgDn,  scan::PgDn,  scan::CtrlPgDn,  scan::AltPgDn},
    {Named::Ins,   scan::Ins,   scan::Ins,   scan::CtrlIns,   scan::AltIns},
    {Named::Del,   scan::Del,   scan::Del,   scan::CtrlDel,   scan::AltDel},
    {Named::F1,  59, 84, 94, 104},  {Named::F2,  60, 85, 95, 105},
    {Named::F3,  61, 86, 96, 106},  {Named::F4,  62, 87, 97, 107},
    {Named::F5,  63, 88, 98, 108},  {Named::F6,  64, 89, 99, 109},
    {Named::F7,  65, 90, 100, 110}, {Named::F8,  66, 91, 101, 111},
    {Named::F9,  67, 92, 102, 112}, {Named::F10, 68, 93, 103, 113},
    {Named::F11, scan::F11, 135, 137, 139}, {Named::F12, scan::F12, 136, 138, 140},
};

// The number before "~" in CSI n ~ (xterm, tmux, screen, rxvt, the Linux console).
// 25 to 34 are the shifted function keys of rxvt and the Linux console.
struct TildeKey {
  int number;
  Named key;
  bool shifted;
};
constexpr TildeKey TildeKeys[] = {
    {1, Named::Home, false}, {2, Named::Ins, false},  {3, Named::Del, false},
    {4, Named::End, false},  {5, Named::PgUp, false}, {6, Named::PgDn, false},
    {7, Named::Home, false}, {8, Named::End, false},
    {11, Named::F1, false},  {12, Named::F2, false},  {13, Named::F3, false},
    {14, Named::F4, false},  {15, Named::F5, false},  {17, Named::F6, false},
    {18, Named::F7, false},  {19, Named::F8, false},  {20, Named::F9, false},
    {21, Named::F10, false}, {23, Named::F11, false}, {24, Named::F12, false},
    {25, Named::F3, true},   {26, Named::F4, true},   {28, Named::F5, true},
    {29, Named::F6, true},   {31, Named::F7, true},   {32, Named::F8, true},
    {33, Named::F9, true},   {34, Named::F10, true},
};

// The final letter of CSI [1;m] X and SS3 [m] X.
struct FinalKey {
  char final;
  Named key;
};
constexpr FinalKey FinalKeys[] = {
    {'A', Named::Up},   {'B', Named::Down}, {'C', Named::Right}, {'D', Named::Left},
    {'H', Named::Home}, {'F', Named::End},  {'P', Named::F1},    {'Q', Named::F2},
    {'R', Named::F3},   {'S', Named::F4},
};
// clang-format on

// The keypad in application mode (SS3 and a letter) types these characters.
constexpr const char* KeypadFinals = "jklmnopqrstuvwxyX";
constexpr const char* KeypadChars = "*+,-./0123456789=";

struct Modifiers {
  bool shift = false, alt = false, ctrl = false;
};

// The modifier parameter of xterm's encoding: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8,
// taken as Alt).
Modifiers modifiersOf(int parameter) {
  Modifiers m;
  if (parameter < 2) return m;
  const int bits = parameter - 1;
  m.shift = bits & 1;
  m.alt = (bits & 2) || (bits & 8);
  m.ctrl = bits & 4;
  return m;
}

std::optional<PcKey> namedKey(Named key, Modifiers m) {
  for (const auto& k : NamedKeyCodes) {
    if (k.key != key) continue;
    const std::uint8_t s = m.alt ? k.alt : m.ctrl ? k.ctrl : m.shift ? k.shift : k.plain;
    return PcKey{0, s};
  }
  return std::nullopt;
}

// The PC key of an ordinary character typed with Alt; none for most control bytes.
std::optional<PcKey> altKey(std::uint8_t c) {
  switch (c) {
  case 0x7F:
  case 0x08:
    return PcKey{0, scan::Backspace};
  case 0x0D:
    return PcKey{0, scan::Enter};
  case 0x09: // Esc Tab: the Linux console's Shift-Tab (Alt-Tab never reaches a program)
    return PcKey{0, scan::Tab};
  case '-':
    return PcKey{0, 130};
  case '=':
    return PcKey{0, 131};
  default:
    break;
  }
  if (c < 0x21 || c > 0x7E) return std::nullopt;
  std::uint8_t s = altScanCode(static_cast<char>(c));
  if (!s) s = scanCodeOfChar(static_cast<char>(c));
  if (!s) return std::nullopt;
  return PcKey{0, s};
}

// A character code of CP437 for a Unicode code point typed on the terminal (codes 128
// to 255 only: nothing typed becomes a control code).
std::optional<std::uint8_t> cp437Of(char32_t cp) {
  for (int c = 128; c < 256; ++c)
    if (Cp437ToUnicode[c] == cp) return static_cast<std::uint8_t>(c);
  return std::nullopt;
}

// An ordinary byte typed without Alt.
std::optional<DecodedKey> plainByte(std::uint8_t b) {
  switch (b) {
  case 0x03:
    return DecodedKey{{0, 0}, true};
  case 0x09:
    return DecodedKey{{9, scan::Tab}, false};
  case 0x0A:
  case 0x0D:
    return DecodedKey{{13, scan::Enter}, false};
  case 0x08:
  case 0x7F:
    return DecodedKey{{8, scan::Backspace}, false};
  case 0x1B:
    return DecodedKey{{27, scan::Esc}, false};
  case 0x1C:
    return DecodedKey{{28, 43}, false};
  case 0x1D:
    return DecodedKey{{29, 27}, false};
  case 0x1E:
    return DecodedKey{{30, 7}, false};
  case 0x1F:
    return DecodedKey{{31, 12}, false};
  case 0x00:
    return std::nullopt;
  default:
    break;
  }
  if (b < 0x20) return DecodedKey{{b, scanCodeOfChar(static_cast<char>('a' + b - 1))}, false};
  if (b < 0x7F) return DecodedKey{{b, scanCodeOfChar(static_cast<char>(b))}, false};
  return std::nullopt;
}

// A key given by its Unicode code point and modifiers (CSI code ; m u, and xterm's
// CSI 27 ; m ; code ~).
std::optional<PcKey> codepointKey(int cp, Modifiers m) {
  switch (cp) {
  case 27:
    return PcKey{27, scan::Esc};
  case 13:
    return m.ctrl ? PcKey{10, scan::Enter} : PcKey{13, scan::Enter};
  case 9:
    return m.shift ? PcKey{0, scan::Tab} : PcKey{9, scan::Tab};
  case 8:
  case 127:
    return PcKey{8, scan::Backspace};
  default:
    break;
  }
  if (cp < 0x20 || cp > 0x7E) return std::nullopt;
  char c = static_cast<char>(cp);
  if (m.alt) return altKey(static_cast<std::uint8_t>(c));
  if (m.ctrl) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c < 'a' || c > 'z') return std::nullopt;
    return PcKey{static_cast<std::uint8_t>(c - 'a' + 1), scanCodeOfChar(c)};
  }
  if (m.shift && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return PcKey{static_cast<std::uint8_t>(c), scanCodeOfChar(c)};
}

enum class Parse { Complete, Incomplete };

struct Sequence {
  Parse status;
  std::size_t length;       // bytes taken (when complete)
  std::optional<PcKey> key; // none: dropped (unless one of the two below)
  bool startsPaste = false; // CSI 200 ~
  std::optional<MouseReport> mouse = {};
};

// A mouse report by its button byte (xterm's encoding: the button in the low two bits,
// 32 for a motion, 64 for the wheel, 128 for the extra buttons; Shift, Alt and Ctrl in
// 4, 8 and 16 are let be), its cell, and whether a button went down. Only the left
// button's press and the wheel's two directions mean anything here.
std::optional<MouseReport> mouseReport(int button, int column, int row, bool down) {
  if (column < 1 || row < 1 || !down || (button & (32 | 128))) return std::nullopt;
  if (button & 64) {
    if ((button & 3) > 1) return std::nullopt; // the wheel sideways
    return MouseReport{(button & 3) == 0 ? MouseReport::Action::WheelUp
                                         : MouseReport::Action::WheelDown,
                       column, row};
  }
  if ((button & 3) != 0) return std::nullopt;
  return MouseReport{MouseReport::Action::Press, column, row};
}

// Up to 3 numeric parameters "a;b;c"; sub-parameters after ':' are skipped.
struct Parameters {
  int value[3] = {0, 0, 0};
  int count = 0;
  bool privatePrefix = false;
};

Parameters parametersOf(std::string_view p) {
  Parameters out;
  if (!p.empty() && p[0] >= '<' && p[0] <= '?') {
    out.privatePrefix = true;
    p.remove_prefix(1);
  }
  if (p.empty()) return out;
  int index = 0;
  bool sub = false;
  out.count = 1;
  for (char c : p) {
    if (c == ';') {
      sub = false;
      if (++index >= 3) break;
      out.count = index + 1;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub) {
      if (out.value[index] < 10000) out.value[index] = out.value[index] * 10 + (c - '0');
    }
  }
  return out;
}

Modifiers withAlt(Modifiers m, bool alt) {
  if (alt) m.alt = true;
  return m;
}

std::optional<PcKey> finalKey(char final, Modifiers m) {
  for (const auto& f : FinalKeys)
    if (f.final == final) return namedKey(f.key, m);
  return std::nullopt;
}

// CSI: ESC [ parameters intermediates final. `at` is the index of the '['.
Sequence parseCsi(std::string_view s, std::size_t at, bool alt) {
  std::size_t i = at + 1;
  // The Linux console's function keys F1 to F5: ESC [ [ A to E.
  if (i < s.size() && s[i] == '[') {
    if (i + 1 >= s.size()) return {Parse::Incomplete, 0, {}};
    const char f = s[i + 1];
    std::optional<PcKey> key;
    if (f >= 'A' && f <= 'E')
      key = namedKey(static_cast<Named>(static_cast<int>(Named::F1) + (f - 'A')), withAlt({}, alt));
    return {Parse::Complete, i + 2 - at, key};
  }
  const std::size_t paramStart = i;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  const std::size_t paramEnd = i;
  // rxvt ends its Shift keys with '$', which the grammar has as an intermediate byte.
  const bool rxvtShift = i < s.size() && s[i] == '$';
  while (!rxvtShift && i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  if (i >= s.size()) {
    if (i - at > LongestSequence) return {Parse::Complete, i - at, {}};
    return {Parse::Incomplete, 0, {}};
  }
  const auto final = static_cast<unsigned char>(s[i]);
  if (!rxvtShift && (final < 0x40 || final > 0x7E)) // broken off: drop it, decode the rest
    return {Parse::Complete, i - at, {}};
  const std::size_t length = i + 1 - at;
  if (final == 'M' && paramStart == i) {
    // A mouse report of the old kind: three bytes after it, each 32 more than its value.
    if (i + 3 >= s.size()) return {Parse::Incomplete, 0, {}};
    const auto raw = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]) - 32; };
    const int button = raw(1);
    return {Parse::Complete,
            length + 3,
            {},
            false,
            mouseReport(button, raw(2), raw(3), (button & 3) != 3)};
  }
  if (paramEnd != i) return {Parse::Complete, length, {}}; // intermediates: not a key
  const Parameters p = parametersOf(s.substr(paramStart, paramEnd - paramStart));
  if (p.privatePrefix) {
    // SGR mouse reports: CSI < button ; column ; row, M for a press, m for a release.
    if (s[paramStart] == '<' && (final == 'M' || final == 'm') && p.count == 3)
      return {Parse::Complete,
              length,
              {},
              false,
              mouseReport(p.value[0], p.value[1], p.value[2], final == 'M')};
    return {Parse::Complete, length, {}};
  }
  Modifiers m = withAlt(modifiersOf(p.value[1]), alt);
  switch (final) {
  case '~':
  case '^':
  case '$':
  case '@': {
    if (final == '~' && p.value[0] == 200 && p.count == 1) // a bracketed paste begins
      return {Parse::Complete, length, {}, true};
    if (p.value[0] == 27 && p.count == 3) // xterm's modifyOtherKeys
      return {Parse::Complete, length, codepointKey(p.value[2], m)};
    if (final == '^' || final == '@') m.ctrl = true; // rxvt's Ctrl and Ctrl-Shift
    if (final == '$' || final == '@') m.shift = true;
    for (const auto& t : TildeKeys) {
      if (t.number != p.value[0]) continue;
      if (t.shifted) m.shift = true;
      return {Parse::Complete, length, namedKey(t.key, m)};
    }
    return {Parse::Complete, length, {}};
  }
  case 'u':
    return {Parse::Complete, length, codepointKey(p.value[0], m)};
  case 'Z':
    return {Parse::Complete, length, PcKey{0, scan::Tab}};
  case 'a':
  case 'b':
  case 'c':
  case 'd': // rxvt's Shift and cursor key
    m.shift = true;
    return {Parse::Complete, length, finalKey(static_cast<char>(final - 'a' + 'A'), m)};
  default:
    return {Parse::Complete, length, finalKey(static_cast<char>(final), m)};
  }
}

// SS3: ESC O [modifier digits] final. `at` is the index of the 'O'.
Sequence parseSs3(std::string_view s, std::size_t at, bool alt) {
  std::size_t i = at + 1;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
  if (i >= s.size()) {
    if (i - at > LongestSequence) return {Parse::Complete, i - at, {}};
    return {Parse::Incomplete, 0, {}};
  }
  const auto final = static_cast<unsigned char>(s[i]);
  if (final < 0x40 || final > 0x7E) return {Parse::Complete, i - at, {}};
  const std::size_t length = i + 1 - at;
  const Parameters p = parametersOf(s.substr(at + 1, i - at - 1));
  // "ESC O 5 P" (one number) and "ESC O 1 ; 5 P" both carry the modifier last.
  Modifiers m = withAlt(modifiersOf(p.count >= 2 ? p.value[1] : p.value[0]), alt);
  if (final == 'M') return {Parse::Complete, length, PcKey{13, scan::Enter}};
  if (final >= 'a' && final <= 'd') { // rxvt's Ctrl and cursor key
    m.ctrl = true;
    return {Parse::Complete, length, finalKey(static_cast<char>(final - 'a' + 'A'), m)};
  }
  for (int k = 0; KeypadFinals[k]; ++k)
    if (KeypadFinals[k] == static_cast<char>(final)) {
      const char c = KeypadChars[k];
      return {Parse::Complete, length, PcKey{static_cast<std::uint8_t>(c), scanCodeOfChar(c)}};
    }
  return {Parse::Complete, length, finalKey(static_cast<char>(final), m)};
}

void push(std::vector<DecodedKey>& keys, std::optional<PcKey> key) {
  if (key) keys.push_back({*key, false});
}

// Length of a UTF-8 sequence by its first byte; 0 for a byte that cannot start one.
std::size_t utf8Length(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

enum class Utf8 { Valid, Invalid, Incomplete };

// The UTF-8 character at s[i] (a byte of 80h or more): its code point and length when
// valid; Incomplete when s ends inside a character that is valid so far.
Utf8 utf8At(std::string_view s, std::size_t i, char32_t& cp, std::size_t& n) {
  const auto b = static_cast<unsigned char>(s[i]);
  n = utf8Length(b);
  if (n == 0) return Utf8::Invalid;
  const std::size_t have = std::min(n, s.size() - i);
  cp = b & (0x7F >> n);
  for (std::size_t k = 1; k < have; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return Utf8::Invalid;
    cp = (cp << 6) | (c & 0x3F);
  }
  return have < n ? Utf8::Incomplete : Utf8::Valid;
}

// --- Bracketed paste --------------------------------------------------------------

constexpr std::string_view PasteEnd = "\x1b[201~";
// Raw bytes kept of a paste: enough for PasteLimit characters of four bytes each.
constexpr std::size_t PasteBytesKept = PasteLimit * 4;

// A byte of the paste's text: line ends before any text are passed over, the first
// one after text ends what is kept.
void keepPasteByte(KeyDecoder& d, char c) {
  if (d.pasteLineEnded) return;
  if (c == '\r' || c == '\n') {
    d.pasteLineEnded = !d.pasteBytes.empty();
    return;
  }
  if (d.pasteBytes.size() < PasteBytesKept) d.pasteBytes += c;
}

// The paste's bytes as CP437 characters (see DecodedKey::paste).
std::string pasteText(const KeyDecoder& d) {
  const std::string_view raw = d.pasteBytes;
  std::string text;
  for (std::size_t i = 0; i < raw.size() && text.size() < PasteLimit;) {
    const auto b = static_cast<unsigned char>(raw[i]);
    std::optional<std::uint8_t> c;
    std::size_t n = 1;
    char32_t cp = 0;
    if (b == '\t')
      c = ' ';
    else if (b >= 0x20 && b < 0x7F)
      c = b;
    else if (b >= 0x80 && !d.utf8)
      c = cp437Of(b);
    else if (b >= 0x80 && utf8At(raw, i, cp, n) == Utf8::Valid)
      c = cp437Of(cp);
    else
      n = 1;
    if (c) text += static_cast<char>(*c);
    i += n;
  }
  return text;
}

void endPaste(KeyDecoder& d, std::vector<DecodedKey>& keys) {
  std::string text = pasteText(d);
  if (!text.empty()) keys.push_back({{0, 0}, false, DecodedKey::Kind::Paste, std::move(text)});
  d.inPaste = false;
  d.pasteLineEnded = false;
  d.pasteBytes.clear();
  d.pasteEndMatched = 0;
}

// Takes the paste's bytes from s[i] on up to its end (CSI 201 ~) or the end of s;
// returns where it stopped.
std::size_t takePaste(KeyDecoder& d, std::string_view s, std::size_t i,
                      std::vector<DecodedKey>& keys) {
  while (i < s.size()) {
    const char c = s[i++];
    if (c == PasteEnd[d.pasteEndMatched]) {
      if (++d.pasteEndMatched == PasteEnd.size()) {
        endPaste(d, keys);
        return i;
      }
      continue;
    }
    // What looked like the start of the end was text after all.
    for (std::size_t k = 0; k < d.pasteEndMatched; ++k) keepPasteByte(d, PasteEnd[k]);
    d.pasteEndMatched = c == PasteEnd[0] ? 1 : 0;
    if (d.pasteEndMatched == 0) keepPasteByte(d, c);
  }
  return i;
}

void pushSequence(std::vector<DecodedKey>& keys, const Sequence& seq) {
  if (seq.mouse) {
    DecodedKey k{{0, 0}, false, DecodedKey::Kind::Mouse};
    k.mouse = *seq.mouse;
    keys.push_back(k);
    return;
  }
  if (seq.key) keys.push_back({*seq.key, false});
}

} // namespace

void decodeKeys(KeyDecoder& d, std::string_view bytes, std::vector<DecodedKey>& keys) {
  d.pending.append(bytes);
  const std::string_view s = d.pending;
  std::size_t i = 0;
  while (i < s.size()) {
    if (d.inPaste) {
      i = takePaste(d, s, i, keys);
      continue;
    }
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == Esc) {
      if (i + 1 >= s.size()) break; // a lone Esc, or the start of a sequence
      std::size_t at = i + 1;
      bool alt = false;
      if (s[at] == Esc) { // Esc Esc [ ... : Alt and a key (older terminals)
        if (at + 1 >= s.size()) break;
        if (s[at + 1] != '[' && s[at + 1] != 'O') {
          push(keys, PcKey{27, scan::Esc});
          i = at;
          continue;
        }
        alt = true;
        ++at;
      }
      if (s[at] == '[' || s[at] == 'O') {
        const Sequence seq = s[at] == '[' ? parseCsi(s, at, alt) : parseSs3(s, at, alt);
        if (seq.status == Parse::Incomplete) break;
        pushSequence(keys, seq);
        d.inPaste = seq.startsPaste;
        i = at + seq.length;
        continue;
      }
      const auto next = static_cast<unsigned char>(s[at]);
      if (const auto k = altKey(next)) {
        push(keys, k);
        i = at + 1;
      } else {
        push(keys, PcKey{27, scan::Esc});
        i = at;
      }
      continue;
    }
    if (b >= 0x80) {
      if (!d.utf8) {
        if (const auto c = cp437Of(b)) keys.push_back({{*c, 0}, false});
        ++i;
        continue;
      }
      char32_t cp = 0;
      std::size_t n = 0;
      const Utf8 u = utf8At(s, i, cp, n);
      if (u == Utf8::Incomplete) break; // the rest comes with the next read
      if (u == Utf8::Invalid) {
        ++i;
        continue;
      }
      if (const auto c = cp437Of(cp)) keys.push_back({{*c, 0}, false});
      i += n;
      continue;
    }
    if (const auto k = plainByte(b)) keys.push_back(*k);
    ++i;
  }
  d.pending.erase(0, i);
}

bool decoderPending(const KeyDecoder& d) {
  return !d.pending.empty() || d.inPaste;
}

bool decoderInPaste(const KeyDecoder& d) {
  return d.inPaste;
}

void decoderTimeout(KeyDecoder& d, std::vector<DecodedKey>& keys) {
  if (d.inPaste) endPaste(d, keys);
  std::string p;
  p.swap(d.pending);
  if (p.size() == 1 && p[0] == Esc) {
    push(keys, PcKey{27, scan::Esc});
  } else if (p.size() == 2 && p[0] == Esc && p[1] == Esc) {
    push(keys, PcKey{27, scan::Esc});
    push(keys, PcKey{27, scan::Esc});
  } else if (p.size() == 2 && p[0] == Esc) { // Alt-[ or Alt-O, not a sequence after all
    push(keys, altKey(static_cast<unsigned char>(p[1])));
  }
}

int escapeDelayMs() {
  double ms = 25;
  std::string error; // a bad value has been refused at start-up
  if (readNumber(SettingName::EscDelay, ms, error) != SettingRead::Taken) ms = 25;
  return static_cast<int>(ms);
}
