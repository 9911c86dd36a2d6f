// doc/licences.txt, included byte for byte into octavo's read-only data by the
// assembler, so that `octavo licences` says the same as the package's documents.
#include "authoring/licences.h"

#include <cstddef>

asm(".section .rodata\n"
    ".global octavoLicencesStart\n"
    "octavoLicencesStart:\n"
    ".incbin \"" OCTAVO_LICENCES_FILE "\"\n"
    ".global octavoLicencesEnd\n"
    "octavoLicencesEnd:\n"
    ".previous\n");
extern "C" const char octavoLicencesStart[];
extern "C" const char octavoLicencesEnd[];

std::string_view licencesText() {
  return {octavoLicencesStart, static_cast<std::size_t>(octavoLicencesEnd - octavoLicencesStart)};
}
