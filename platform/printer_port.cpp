// LPT1. Until a printer target is configured the port has no printer behind it and
// reports an I/O error, so the reader says the printer is not ready.
#include "platform/printer_port.h"

void resetPrinter() {}
void printerOpen() {}
std::uint8_t printerStatus() { return PrinterIoError; }
bool printerWrite(const std::uint8_t*, std::size_t) { return false; }
void printerClose() {}
