// The Windows console host: the emulated screen drawn through the console's VT
// processing, keys taken from ReadConsoleInput, and the console given back as it was
// on every way out.
#pragma once

#include <string>

// The console window's height in rows, or 0 when standard output is not a console.
int consoleHostRows();
// Takes over the console and installs the host; false with a message on failure
// (standard input or output not a console, a console without VT processing).
bool consoleHostInstall(std::string& error);
