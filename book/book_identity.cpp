// The book's identity hash.
#include "book/book_identity.h"

#include <cstddef>
#include <cstring>

namespace {
constexpr std::uint64_t FnvOffset = 0xcbf29ce484222325u;
constexpr std::uint64_t FnvPrime = 0x100000001b3u;

// FNV-1a taken eight bytes at a time, then the bytes left over one by one: every start
// reads 101 KB, and a word a step costs an eighth of a byte a step.
std::uint64_t hashBytes(std::uint64_t h, const std::uint8_t* bytes, std::size_t size) {
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word; // in the machine's byte order: low byte first on every target
    std::memcpy(&word, bytes + i, sizeof word);
    h = (h ^ word) * FnvPrime;
  }
  for (; i < size; ++i) h = (h ^ bytes[i]) * FnvPrime;
  return h;
}

// The high bits of a product reach the low ones, which a word's last byte alone moves.
std::uint64_t finish(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  return h ^ (h >> 33);
}
} // namespace

std::uint64_t bookIdentity(const BookHeader& header, const TextBlock& text) {
  const std::uint64_t h =
      hashBytes(FnvOffset, reinterpret_cast<const std::uint8_t*>(&header), sizeof header);
  return finish(hashBytes(h, text.bytes, sizeof text.bytes));
}
