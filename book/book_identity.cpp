// The book's identity hash.
#include "book/book_identity.h"

#include <cstddef>

namespace {
constexpr std::uint64_t FnvOffset = 0xcbf29ce484222325u;
constexpr std::uint64_t FnvPrime = 0x100000001b3u;

std::uint64_t hashBytes(std::uint64_t h, const std::uint8_t* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * FnvPrime;
  return h;
}
} // namespace

std::uint64_t bookIdentity(const BookHeader& header, const TextBlock& text) {
  const std::uint64_t h =
      hashBytes(FnvOffset, reinterpret_cast<const std::uint8_t*>(&header), sizeof header);
  return hashBytes(h, text.bytes, sizeof text.bytes);
}
