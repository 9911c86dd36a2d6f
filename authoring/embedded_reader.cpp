// The prebuilt reader programs, included byte for byte into octavo's read-only data by
// the assembler. The build lists them in the file OCTAVO_CARRIED_READERS names, one
// row each: OCTAVO_CARRIED(identifier, "edition", "program file") for a reader it
// made, OCTAVO_LEFT_OUT("edition", "why") for one it could not make.
#include "authoring/embedded_reader.h"

#include <iterator>

// The readers' bytes.
#define OCTAVO_LEFT_OUT(edition, why)
#define OCTAVO_CARRIED(id, edition, file)                                                          \
  asm(".section .rodata\n.balign 16\n.global octavoReader_" #id "\noctavoReader_" #id              \
      ":\n.incbin \"" file "\"\n.global octavoReaderEnd_" #id "\noctavoReaderEnd_" #id             \
      ":\n.previous\n");                                                                           \
  extern "C" const std::uint8_t octavoReader_##id[];                                               \
  extern "C" const std::uint8_t octavoReaderEnd_##id[];
#include OCTAVO_CARRIED_READERS
#undef OCTAVO_CARRIED
#undef OCTAVO_LEFT_OUT

namespace {

struct Carried {
  std::string_view edition;
  const std::uint8_t* start;
  const std::uint8_t* end;
  std::string_view missing;
};

#define OCTAVO_CARRIED(id, edition, file) {edition, octavoReader_##id, octavoReaderEnd_##id, {}},
#define OCTAVO_LEFT_OUT(edition, why) {edition, nullptr, nullptr, why},
const Carried CarriedReaders[] = {
#include OCTAVO_CARRIED_READERS
};
#undef OCTAVO_CARRIED
#undef OCTAVO_LEFT_OUT

struct KnownEdition {
  std::string_view name, suffix;
};
constexpr KnownEdition KnownEditions[] = {
    {"linux-x86_64", ""},
    {"linux-arm64", ""},
    {"windows-x86_64", ".exe"},
};

std::vector<ReaderEdition> listEditions() {
  std::vector<ReaderEdition> editions;
  // The native reader is the build's first row.
  for (const KnownEdition& k : KnownEditions) {
    ReaderEdition e;
    e.name = k.name;
    e.suffix = k.suffix;
    e.missing = "the build of this octavo makes no reader for it";
    for (const Carried& c : CarriedReaders) {
      if (c.edition != k.name) continue;
      e.image = c.start;
      e.size = c.start ? static_cast<std::size_t>(c.end - c.start) : 0;
      e.missing = c.missing;
    }
    const bool native = k.name == CarriedReaders[0].edition;
    editions.insert(native ? editions.begin() : editions.end(), e);
  }
  return editions;
}

} // namespace

const std::vector<ReaderEdition>& readerEditions() {
  static const std::vector<ReaderEdition> editions = listEditions();
  return editions;
}

const ReaderEdition* findReaderEdition(std::string_view name) {
  for (const ReaderEdition& e : readerEditions())
    if (e.name == name) return &e;
  return nullptr;
}

const ReaderEdition& nativeReaderEdition() {
  return readerEditions().front();
}
