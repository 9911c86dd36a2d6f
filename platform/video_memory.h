// The text screen memory of the PC: 32 KB at segment B800h (colour adapters) or
// B000h (the monochrome adapter). Cells are a character byte then an attribute byte,
// 160 bytes to a row.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::uint16_t MonoSegment = 0xB000;
constexpr std::uint16_t ColourSegment = 0xB800;
constexpr std::size_t VideoMemorySize = 32768;
constexpr std::size_t RowStride = 160;

// The memory itself and the segment the installed adapter decodes (set at the
// machine's reset), for the inline accesses below; read them through those.
namespace video_detail {
extern std::uint8_t memory[VideoMemorySize];
extern std::uint16_t decodedSegment;
} // namespace video_detail

// The segment the installed adapter decodes.
inline std::uint16_t videoMemorySegment() {
  return video_detail::decodedSegment;
}

// Reads and writes of screen memory. An offset at or past the end of video memory, or
// a segment the adapter does not decode, reads 0FFh and writes nothing.
inline std::uint8_t peekVideo(std::uint16_t segment, std::size_t offset) {
  if (segment != video_detail::decodedSegment || offset >= VideoMemorySize) return 0xFF;
  return video_detail::memory[offset];
}
inline void pokeVideo(std::uint16_t segment, std::size_t offset, std::uint8_t value) {
  if (segment != video_detail::decodedSegment || offset >= VideoMemorySize) return;
  video_detail::memory[offset] = value;
}

// Block moves and fills with the same rules, byte for byte: count bytes from `from`
// to `to` (the ranges may overlap, as memmove); count cells of ch and attr from
// `offset`.
void copyVideo(std::uint16_t segment, std::size_t from, std::size_t to, std::size_t count);
void fillVideoCells(std::uint16_t segment, std::size_t offset, std::size_t count, std::uint8_t ch,
                    std::uint8_t attr);

// Text rows of the emulated screen.
int videoRows();

// Back to power-on for the adapter the machine has: a blank screen, the adapter's
// start mode and cursor (called by the machine's reset).
struct MachineConfig;
void resetVideo(const MachineConfig& config);

// The colour adapter's mode register switched blinking on or off (ports 3D8h).
void setBlinkFromModeRegister(bool blink);

// The whole of video memory, for the host that shows it.
const std::uint8_t* videoMemory();
int videoRows(); // text rows of the emulated screen
std::uint8_t* videoMemoryForTests();
