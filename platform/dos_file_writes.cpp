// Buffered writes and text conversion of the DOS file services.
#include "platform/dos_file_writes.h"

#include <string>

#include "platform/device_write.h"

namespace {

GlyphEncoder textGlyphs = nullptr;

constexpr std::uint8_t Cr = 0x0D, Lf = 0x0A;

bool flush(DosFile& file) {
  if (file.buffered == 0) return !file.failed;
  const bool ok = writeToDevice(file.handle, file.buffer, file.buffered, EscStops::Write);
  file.buffered = 0;
  if (!ok) file.failed = true;
  return ok;
}

// Hands bytes to the file through its buffer, or straight to it without one.
bool putBytes(DosFile& file, const std::uint8_t* bytes, std::size_t count) {
  if (!file.buffer || file.bufferSize == 0) {
    const bool ok = writeToDevice(file.handle, bytes, count, EscStops::Write);
    if (!ok) file.failed = true;
    return ok;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (file.buffered == file.bufferSize && !flush(file)) return false;
    file.buffer[file.buffered++] = bytes[i];
  }
  return true;
}

// The bytes as text for today's editors. A line of the PC's text never holds a CR,
// so a CR is a line end when an LF follows it; any other LF is a character.
std::string asText(DosFile& file, const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t b = bytes[i];
    if (file.pendingCr) {
      file.pendingCr = false;
      if (b == Lf) {
        text += '\n';
        continue;
      }
      file.glyphs(Cr, text);
    }
    if (b == Cr)
      file.pendingCr = true;
    else
      file.glyphs(b, text);
  }
  return text;
}

} // namespace

void dosSetTextGlyphs(GlyphEncoder glyphs) {
  textGlyphs = glyphs;
}

GlyphEncoder dosTextGlyphs() {
  return textGlyphs;
}

void dosSetBuffer(DosFile& file, std::uint8_t* buffer, std::size_t size) {
  file.buffer = buffer;
  file.bufferSize = size;
  file.buffered = 0;
}

bool dosWrite(DosFile& file, const std::uint8_t* bytes, std::size_t count) {
  if (file.handle < 0) return false;
  if (!file.glyphs) return putBytes(file, bytes, count);
  const std::string text = asText(file, bytes, count);
  return putBytes(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

bool dosFinishWrites(DosFile& file) {
  if (file.pendingCr) {
    // A CR that no LF followed is a character of the text.
    std::string text;
    file.glyphs(Cr, text);
    file.pendingCr = false;
    putBytes(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }
  if (file.buffer) flush(file);
  return !file.failed;
}
