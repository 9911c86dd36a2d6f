// The locale's name read for its codeset, as the terminal host does when the C library
// cannot load the locale (a static book program on another system).
#include <gtest/gtest.h>

#include "host/locale_charset.h"

namespace {

struct NameCase {
  const char* lcAll;
  const char* lcCtype;
  const char* lang;
  bool utf8;
};

TEST(LocaleCharset, TheFirstSetVariableNamesTheCodeset) {
  const NameCase cases[] = {
      {"C.UTF-8", nullptr, nullptr, true},
      {nullptr, nullptr, "en_GB.utf8", true},
      {nullptr, "de_DE.UTF-8@euro", nullptr, true},
      {nullptr, nullptr, "pt_BR.Utf-8", true},
      {"", "", "fr_FR.UTF-8", true},            // empty is unset
      {"C", nullptr, "en_US.UTF-8", false},     // LC_ALL wins
      {nullptr, "POSIX", "en_US.UTF-8", false}, // LC_CTYPE before LANG
      {nullptr, nullptr, "de_DE.ISO-8859-15", false},
      {nullptr, nullptr, "en_US", false}, // no codeset named
      {nullptr, nullptr, "en_US.UTF-16", false},
      {nullptr, nullptr, "xx.UTF-8x", false},
      {nullptr, nullptr, nullptr, false},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(localeNameIsUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
        << (c.lang ? c.lang : "-");
}

} // namespace
