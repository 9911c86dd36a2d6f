// The terminal's key decoder: the bytes a terminal sends for its keys turned into
// the PC's character and scan codes. Sequences are read by their grammar (CSI and SS3
// with parameters and modifiers), so xterm, tmux, screen, rxvt and the Linux console
// are all understood without a table of strings per terminal. A lone Esc is told from
// the start of a sequence by a time-out, which the caller runs. Besides keys it reads
// what a terminal reports in the modes the host switches on: a bracketed paste (the
// text between CSI 200 ~ and CSI 201 ~) and mouse reports (SGR, CSI < b ; x ; y M, and
// the older CSI M b x y).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard_buffer.h"

// A mouse report the reader can use: the left button pressed, or the wheel turned one
// notch. Column and row are 1-based cells of the terminal.
struct MouseReport {
  enum class Action : std::uint8_t { Press, WheelUp, WheelDown };
  Action action;
  int column, row;
};

struct DecodedKey {
  PcKey key;
  bool isBreak; // Ctrl-C: the PC's Ctrl-Break
  enum class Kind : std::uint8_t { Key, Paste, Mouse };
  Kind kind = Kind::Key;
  // Paste: the text as CP437 characters: its first line, tabs as blanks, other control
  // characters and characters CP437 lacks left out, at most PasteLimit characters.
  std::string paste = {};
  MouseReport mouse = {}; // Mouse
};

struct KeyDecoder {
  std::string pending; // the start of a sequence still incomplete
  bool utf8 = true;    // text arrives as UTF-8 (else one byte per character, Latin-1)
  // Inside a bracketed paste: the bytes of its first line so far (a bounded number),
  // and how much of the closing CSI 201 ~ has been seen.
  bool inPaste = false;
  bool pasteLineEnded = false;
  std::string pasteBytes;
  std::size_t pasteEndMatched = 0;
};

// Decodes what can be decoded of `bytes` (after what was pending) and appends the keys.
// An incomplete sequence stays pending until more bytes come or the time-out.
void decodeKeys(KeyDecoder& decoder, std::string_view bytes, std::vector<DecodedKey>& keys);
// True while the start of a sequence (or a lone Esc) waits for its remaining bytes, or
// a paste for its end.
bool decoderPending(const KeyDecoder& decoder);
// True inside a paste: the caller waits longer before its time-out (PasteTimeOutMs), as
// a long paste may come in pieces.
bool decoderInPaste(const KeyDecoder& decoder);
constexpr int PasteTimeOutMs = 2000;
// The time-out has run out: a lone Esc is the Esc key (two are two), anything else
// pending was an incomplete sequence and is dropped; a paste whose end never came
// ends with what came of it.
void decoderTimeout(KeyDecoder& decoder, std::vector<DecodedKey>& keys);

// Milliseconds to wait for the rest of a sequence after Esc: ESCDELAY when set (a
// bad value is refused at start-up, platform/settings.h), else 25.
int escapeDelayMs();
