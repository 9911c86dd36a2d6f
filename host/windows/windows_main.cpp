// Program entry of the Windows edition of a book: the machine's settings from the
// environment, as on Linux, then the console host and the reader.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/cp437.h"
#include "host/windows/console_host.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "platform/state_store.h"
#include "reader/startup.h"

namespace {
int fail(const char* program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program, message.c_str());
  return 2;
}

// The reader's memory of each book (the place where it was left, its bookmarks) is
// kept where Windows keeps a program's data for the user on this machine:
// %LOCALAPPDATA%\Octavo. Without LOCALAPPDATA nothing is kept.
void useLocalAppDataFolder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (!local || !*local) return;
  stateStoreUseFolder(std::filesystem::path(local) / L"Octavo", "%LOCALAPPDATA%\\Octavo");
}
} // namespace

int main(int argc, char** argv) {
  std::string error;
  MachineConfig config;
  if (!machineConfigFromEnvironment(consoleHostRows(), config, error)) return fail(argv[0], error);
  machineReset(config);
  useLocalAppDataFolder();
  if (config.exportUtf8) dosSetTextGlyphs(appendCp437Glyph);
  runtimeSetArguments(argc, argv);
  if (!consoleHostInstall(error)) return fail(argv[0], error);
  runProgram();
}
