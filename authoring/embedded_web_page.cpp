// The reader page, included byte for byte into octavo's read-only data by the assembler
// when the build made one (it names the file in OCTAVO_WEB_PAGE_FILE); without it
// octavo carries no page.
#include "authoring/web_page.h"

#ifdef OCTAVO_WEB_PAGE_FILE
asm(".section .rodata\n"
    ".global octavoWebPageStart\n"
    "octavoWebPageStart:\n"
    ".incbin \"" OCTAVO_WEB_PAGE_FILE "\"\n"
    ".global octavoWebPageEnd\n"
    "octavoWebPageEnd:\n"
    ".previous\n");
extern "C" const char octavoWebPageStart[];
extern "C" const char octavoWebPageEnd[];

std::string_view embeddedWebPage() {
  return {octavoWebPageStart, static_cast<std::size_t>(octavoWebPageEnd - octavoWebPageStart)};
}
#else
std::string_view embeddedWebPage() {
  return {};
}
#endif
