// The prebuilt reader program, included byte for byte into octavo's read-only data by
// the assembler (the build names the file in OCTAVO_READER_BINARY).
#include "authoring/embedded_reader.h"

#ifdef OCTAVO_READER_BINARY
asm(".section .rodata\n"
    ".balign 16\n"
    ".global octavoReaderImageStart\n"
    "octavoReaderImageStart:\n"
    ".incbin \"" OCTAVO_READER_BINARY "\"\n"
    ".global octavoReaderImageEnd\n"
    "octavoReaderImageEnd:\n"
    ".previous\n");
extern "C" const std::uint8_t octavoReaderImageStart[];
extern "C" const std::uint8_t octavoReaderImageEnd[];

const std::uint8_t* embeddedReader() {
  return octavoReaderImageStart;
}
std::size_t embeddedReaderSize() {
  return static_cast<std::size_t>(octavoReaderImageEnd - octavoReaderImageStart);
}
#else
const std::uint8_t* embeddedReader() {
  return nullptr;
}
std::size_t embeddedReaderSize() {
  return 0;
}
#endif
