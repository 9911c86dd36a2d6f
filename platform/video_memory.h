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

// The segment the installed adapter decodes.
std::uint16_t videoMemorySegment();

// Reads and writes of screen memory. An offset at or past the end of video memory, or
// a segment the adapter does not decode, reads 0FFh and writes nothing.
std::uint8_t peekVideo(std::uint16_t segment, std::size_t offset);
void pokeVideo(std::uint16_t segment, std::size_t offset, std::uint8_t value);

// The whole of video memory, for the host that shows it.
const std::uint8_t* videoMemory();
std::uint8_t* videoMemoryForTests();
