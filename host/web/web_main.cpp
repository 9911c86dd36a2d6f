// Program entry of the browser edition: the page has written the book into the image
// and its address's settings into the environment (OCTAVO_DISPLAY, OCTAVO_ROWS) and
// the colour argument; sets up the machine and runs the reader, as host/main.cpp does.
#include <string>

#include "host/web/web_host.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "reader/startup.h"

int main(int argc, char** argv) {
  std::string error;
  MachineConfig config;
  if (!machineConfigFromEnvironment(0, config, error)) {
    webHostRefuse(std::string(argv[0]) + ": " + error);
    return 2; // as the native program's exit code; the page has the message
  }
  machineReset(config);
  runtimeSetArguments(argc, argv);
  webHostInstall();
  runProgram();
}
