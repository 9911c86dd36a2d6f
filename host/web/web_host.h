// The browser host: the page draws video memory and sends keys by name; a wait yields
// to the page and, while the program waits for a key, costs no CPU at all.
#pragma once

#include <string>

// Installs the browser host.
void webHostInstall();
// The program cannot start (a bad setting): the message goes to the page, which shows
// it in place of the book; the reader does not run.
void webHostRefuse(const std::string& message);
