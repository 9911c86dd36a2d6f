// OCTAVO_PRINTER_IDLE: how long a spooler job waits for more before it is ended, the
// same on every system that has a spooler.
#include "platform/printer_port.h"
#include "platform/settings.h"

bool printerIdleFromEnvironment(std::chrono::steady_clock::duration& idle, std::string& error) {
  idle = PrinterDefaultIdle;
  double seconds = 0;
  switch (readNumber(SettingName::PrinterIdle, seconds, error)) {
  case SettingRead::Unset:
    return true;
  case SettingRead::Taken:
    idle = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
    return true;
  case SettingRead::Refused:
    break;
  }
  return false;
}
