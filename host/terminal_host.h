// The terminal host: the emulated screen drawn on a real terminal, its keys decoded
// into the PC's, and the terminal restored on every way out.
#pragma once

#include <string>

// The terminal's height in rows, or 0 when standard input is not a terminal.
int terminalHostRows();
// Takes over the terminal and installs the host; false with a message on failure
// (standard input or output not a terminal, a terminal that cannot place its cursor).
bool terminalHostInstall(std::string& error);
