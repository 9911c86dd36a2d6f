// Program entry of a book executable: chooses the host (a key script when
// OCTAVO_SCRIPT is set, else the terminal), sets up the machine and runs the reader.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/cp437.h"
#include "host/script_host.h"
#include "host/state_folder.h"
#include "host/terminal_host.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "platform/settings.h"
#include "reader/startup.h"

namespace {
int fail(const char* program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program, message.c_str());
  return 2;
}
} // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit or into a pipe nobody reads fails (EFBIG, EPIPE)
  // and is reported as a write error, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  std::string keys;
  const bool script = readText(SettingName::Script, keys);
  std::string error;
  MachineConfig config;
  if (!machineConfigFromEnvironment(script ? 0 : terminalHostRows(), config, error))
    return fail(argv[0], error);
  machineReset(config);
  useXdgStateFolder();
  if (config.exportUtf8) dosSetTextGlyphs(appendCp437Glyph);
  runtimeSetArguments(argc, argv);
  if (script) {
    if (!keys.empty() && keys[0] == '@' && !readKeyScript(keys.substr(1), keys, error))
      return fail(argv[0], error);
    std::vector<ScriptStep> steps;
    if (!parseKeyScript(keys, steps, error)) return fail(argv[0], error);
    std::string screens;
    readText(SettingName::Screen, screens);
    if (!scriptHostInstall(std::move(steps), screens, error)) return fail(argv[0], error);
  } else if (!terminalHostInstall(error)) {
    return fail(argv[0], error);
  }
  runProgram();
}
