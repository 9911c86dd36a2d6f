// Program entry of the Windows edition of a book: the machine's settings from the
// environment, as on Linux, then the console host and the reader.
#include <cstdio>
#include <string>

#include "host/cp437.h"
#include "host/windows/console_host.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "reader/startup.h"

namespace {
int fail(const char* program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program, message.c_str());
  return 2;
}
} // namespace

int main(int argc, char** argv) {
  std::string error;
  MachineConfig config;
  if (!machineConfigFromEnvironment(consoleHostRows(), config, error)) return fail(argv[0], error);
  machineReset(config);
  if (config.exportUtf8) dosSetTextGlyphs(appendCp437Glyph);
  runtimeSetArguments(argc, argv);
  if (!consoleHostInstall(error)) return fail(argv[0], error);
  runProgram();
}
