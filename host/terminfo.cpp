// Terminfo through libtinfo. Kept apart: its header defines a macro for every
// capability name.
#include "host/terminfo.h"

#include <curses.h>
#include <term.h>

bool terminfoLoad(const char* term, int fd) {
  if (!term || !*term) return false;
  TERMINAL* previous = cur_term;
  int status = 0;
  const bool loaded = setupterm(term, fd, &status) == OK;
  if (previous && previous != cur_term) del_curterm(previous); // a second load frees the first
  return loaded;
}

std::string terminfoString(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

int terminfoNumber(const char* name) {
  const int n = tigetnum(name);
  return n < 0 ? -1 : n;
}

bool terminfoFlag(const char* name) {
  return tigetflag(name) > 0;
}

std::string terminfoWithParameter(const std::string& capability, int value) {
  const char* s = tiparm(capability.c_str(), value);
  return s ? s : "";
}
