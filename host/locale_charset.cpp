// The locale's character set. A static book program carries its own C library, which
// reads the system's locale files only where they are laid out as on the system it
// was built on (the same C library, its path); elsewhere the locale cannot be loaded
// and its name is all there is to go by, as it would be for the terminal itself.
#include "host/locale_charset.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <strings.h>

namespace {
bool isUtf8Codeset(const char* codeset, std::size_t length) {
  return (length == 5 && strncasecmp(codeset, "UTF-8", 5) == 0) ||
         (length == 4 && strncasecmp(codeset, "utf8", 4) == 0);
}
} // namespace

bool localeNameIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  const char* name = nullptr;
  for (const char* candidate : {lcAll, lcCtype, lang}) {
    if (candidate && *candidate) {
      name = candidate;
      break;
    }
  }
  if (!name) return false;
  // language_TERRITORY.CODESET@modifier
  const char* dot = std::strchr(name, '.');
  if (!dot) return false;
  const char* codeset = dot + 1;
  const char* at = std::strchr(codeset, '@');
  return isUtf8Codeset(codeset, at ? static_cast<std::size_t>(at - codeset) : std::strlen(codeset));
}

bool localeIsUtf8() {
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = before ? before : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "")) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset && isUtf8Codeset(codeset, std::strlen(codeset));
  } else {
    utf8 = localeNameIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}
