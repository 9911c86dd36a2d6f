// The terminal's terminfo entry, read through libtinfo: the few capabilities the
// terminal host asks about, by their terminfo names.
#pragma once

#include <string>

// Loads the entry of this terminal type; false when there is none.
bool terminfoLoad(const char* term, int fd);
// A string capability ("smcup"), empty when the terminal lacks it.
std::string terminfoString(const char* name);
// A numeric capability ("colors"), -1 when absent.
int terminfoNumber(const char* name);
bool terminfoFlag(const char* name);
// A parametrised string capability with one number filled in.
std::string terminfoWithParameter(const std::string& capability, int value);
