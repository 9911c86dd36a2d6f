// Program entry of a book executable: chooses the host (a key script when
// OCTAVO_SCRIPT is set, else the terminal), sets up the machine and runs the reader.
#include <sys/resource.h>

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

// The stack a book needs: the terminal's set-up (terminfo, the locale) takes more than
// 100 KiB, and a smaller limit would end the book with a crash before anything is
// drawn. Twice what the set-up takes.
constexpr rlim_t LeastStack = 256 * 1024;

bool stackTooSmall(std::string& error) {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= LeastStack)
    return false;
  error = "the stack limit (ulimit -s) of " + std::to_string(limit.rlim_cur / 1024) +
          " KiB is too small: a book needs " + std::to_string(LeastStack / 1024) + " KiB";
  return true;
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
  if (stackTooSmall(error)) return fail(argv[0], error);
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
