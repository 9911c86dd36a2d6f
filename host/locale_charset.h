// Whether the user's locale writes UTF-8: the terminal host shows the PC's glyphs as
// UTF-8 then, and ASCII stand-ins otherwise.
#pragma once

// The locale of LC_CTYPE as the environment sets it: from the C library when it can
// load that locale, else from the locale's name.
bool localeIsUtf8();

// The locale's name says UTF-8: the first set of LC_ALL, LC_CTYPE and LANG (null or
// empty is unset) names the codeset UTF-8 (any case, with or without the hyphen).
bool localeNameIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);
