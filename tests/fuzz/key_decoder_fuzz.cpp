// Fuzz target: the terminal's key decoder on any bytes in any split into reads.
//
// Input: the first byte's low bit chooses UTF-8 (1) or single-byte text (0). The rest
// is read as pieces: a length byte, then that many bytes ((length & 31) + 1) of what the
// terminal sent, one read; a length byte with bit 7 set lets the Esc time-out run out
// after its read.
//
// Checked: the decoder never holds more than a short sequence pending; after the
// time-out nothing is pending; every key is Ctrl-Break, a character or an extended key
// with a scan code, every paste a non-empty text within the limit and every mouse
// report on a cell; a paste keeps a bounded number of bytes; and how the bytes between two
// time-outs are cut into reads does not change the keys: one decoder is given each read as it
// comes, another the same bytes in a single read, and both must give the same keys (unless the
// bytes hold a control sequence too long to be one, see holdsOverlongSequence).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/key_decoder.h"

namespace {

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

void checkKeys(const std::vector<DecodedKey>& keys) {
  for (const DecodedKey& k : keys) {
    if (k.kind == DecodedKey::Kind::Paste) {
      if (k.paste.empty() || k.paste.size() > PasteLimit) broken("a paste empty or too long");
    } else if (k.kind == DecodedKey::Kind::Mouse) {
      if (k.mouse.column < 1 || k.mouse.row < 1) broken("a mouse report off the screen");
    } else if (!k.isBreak && k.key.character == 0 && k.key.scan == 0) {
      broken("an extended key without a scan code");
    }
  }
}

void checkPending(const KeyDecoder& d) {
  if (d.pending.size() > 64) broken("more than 64 bytes held back as an incomplete sequence");
  if (d.pasteBytes.size() > PasteLimit * 4) broken("a paste keeps more bytes than it can use");
}

// A control sequence longer than the decoder keeps (32 bytes) is noise it drops, and
// where a read cuts it decides how much of it is dropped: the rest arrives as typed
// digits and punctuation, none of them a command. Such bytes are left out of the
// comparison.
bool holdsOverlongSequence(const std::string& bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != '\x1b' || (bytes[i + 1] != '[' && bytes[i + 1] != 'O')) continue;
    std::size_t n = 0;
    for (std::size_t k = i + 2; k < bytes.size() && bytes[k] >= 0x20 && bytes[k] <= 0x3F; ++k) ++n;
    if (n >= 30) return true;
  }
  return false;
}

bool sameKeys(const std::vector<DecodedKey>& a, const std::vector<DecodedKey>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].isBreak != b[i].isBreak || a[i].key.character != b[i].key.character ||
        a[i].key.scan != b[i].key.scan || a[i].kind != b[i].kind || a[i].paste != b[i].paste ||
        a[i].mouse.action != b[i].mouse.action || a[i].mouse.column != b[i].mouse.column ||
        a[i].mouse.row != b[i].mouse.row)
      return false;
  return true;
}

std::string describe(const std::string& bytes) {
  std::string s;
  char buf[8];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
    s += buf;
  }
  return s;
}

std::string describe(const std::vector<DecodedKey>& keys) {
  std::string s;
  char buf[32];
  for (const DecodedKey& k : keys) {
    if (k.kind == DecodedKey::Kind::Paste) {
      s += " Paste(" + describe(k.paste) + ")";
      continue;
    }
    if (k.kind == DecodedKey::Kind::Mouse)
      std::snprintf(buf, sizeof buf, " Mouse%d@%d,%d", static_cast<int>(k.mouse.action),
                    k.mouse.column, k.mouse.row);
    else
      std::snprintf(buf, sizeof buf, k.isBreak ? " Break" : " %u/%u", k.key.character, k.key.scan);
    s += buf;
  }
  return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  KeyDecoder byRead, whole;
  byRead.utf8 = whole.utf8 = (data[0] & 1) != 0;
  std::vector<DecodedKey> readKeys, wholeKeys;
  std::string segment; // the bytes since the last time-out
  std::size_t at = 1;
  while (at < size) {
    const std::uint8_t head = data[at++];
    const std::size_t n = std::min<std::size_t>((head & 31u) + 1, size - at);
    const std::string piece(reinterpret_cast<const char*>(data + at), n);
    at += n;
    decodeKeys(byRead, piece, readKeys);
    checkPending(byRead);
    segment += piece;
    const bool timeOut = (head & 0x80) != 0 || at >= size;
    if (!timeOut) continue;
    decodeKeys(whole, segment, wholeKeys);
    checkPending(whole);
    decoderTimeout(byRead, readKeys);
    decoderTimeout(whole, wholeKeys);
    if (decoderPending(byRead) || decoderPending(whole)) broken("pending after the time-out");
    checkKeys(readKeys);
    if (!holdsOverlongSequence(segment) && !sameKeys(readKeys, wholeKeys)) {
      std::fprintf(stderr, "bytes: %s\nin reads:%s\nat once:%s\n", describe(segment).c_str(),
                   describe(readKeys).c_str(), describe(wholeKeys).c_str());
      broken("the keys depend on how the bytes were cut into reads");
    }
    readKeys.clear();
    wholeKeys.clear();
    segment.clear();
  }
  return 0;
}
