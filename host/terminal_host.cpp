// The terminal host (not yet built: it says so and the program does not start).
#include "host/terminal_host.h"

int terminalHostRows() { return 0; }

bool terminalHostInstall(std::string& error) {
  error = "this build has no terminal host yet; run with OCTAVO_SCRIPT";
  return false;
}
