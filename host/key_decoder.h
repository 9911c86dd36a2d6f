// The terminal's key decoder: the bytes a terminal sends for its keys turned into
// the PC's character and scan codes. Sequences are read by their grammar (CSI and SS3
// with parameters and modifiers), so xterm, tmux, screen, rxvt and the Linux console
// are all understood without a table of strings per terminal. A lone Esc is told from
// the start of a sequence by a time-out, which the caller runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard_buffer.h"

struct DecodedKey {
  PcKey key;
  bool isBreak; // Ctrl-C: the PC's Ctrl-Break
};

struct KeyDecoder {
  std::string pending; // the start of a sequence still incomplete
  bool utf8 = true;    // text arrives as UTF-8 (else one byte per character, Latin-1)
};

// Decodes what can be decoded of `bytes` (after what was pending) and appends the keys.
// An incomplete sequence stays pending until more bytes come or the time-out.
void decodeKeys(KeyDecoder& decoder, std::string_view bytes, std::vector<DecodedKey>& keys);
// True while the start of a sequence (or a lone Esc) waits for its remaining bytes.
bool decoderPending(const KeyDecoder& decoder);
// The time-out has run out: a lone Esc is the Esc key (two are two), anything else
// pending was an incomplete sequence and is dropped.
void decoderTimeout(KeyDecoder& decoder, std::vector<DecodedKey>& keys);

// Milliseconds to wait for the rest of a sequence after Esc: ESCDELAY when set (a
// bad value is refused at start-up, platform/settings.h), else 25.
int escapeDelayMs();
