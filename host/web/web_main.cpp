// Program entry of the browser edition: the page has written the book into the image
// and its address's settings into the environment (OCTAVO_DISPLAY, OCTAVO_ROWS,
// OCTAVO_EXPORT) and the colour argument; sets up the machine and runs the reader, as
// host/main.cpp does.
#include <emscripten.h>

#include <string>

#include "host/cp437.h"
#include "host/web/web_host.h"
#include "platform/dos_files.h"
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
  if (config.exportUtf8) dosSetTextGlyphs(appendCp437Glyph);
  runtimeSetArguments(argc, argv);
  webHostInstall();
  runProgram();
}

// The page closes or reloads while the program waits: the place where the book was
// left is kept now, as every way out of the native program keeps it.
extern "C" EMSCRIPTEN_KEEPALIVE void octavo_keep_place() {
  keepReading();
}
