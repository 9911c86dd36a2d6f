// The machine's configuration and reset.
#include "platform/machine.h"

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/keyboard_buffer.h"
#include "platform/ports.h"
#include "platform/printer_port.h"
#include "platform/runtime.h"
#include "platform/video_memory.h"

namespace {
MachineConfig current;

// A setting's words and what each stands for.
template <typename Value> struct Named {
  const char* name;
  Value value;
};

constexpr Named<Adapter> AdapterNames[] = {
    {"vga", Adapter::Vga}, {"ega", Adapter::Ega}, {"cga", Adapter::Cga}, {"mono", Adapter::Mono}};

// How exported text is written: the PC's bytes and line ends, or text for today's
// editors (true: UTF-8).
constexpr Named<bool> ExportNames[] = {{"cp437", false}, {"utf-8", true}};

// Looks word up in the table: false when it names nothing there.
template <typename Value, std::size_t N>
bool lookUp(const Named<Value> (&table)[N], std::string_view word, Value& value) {
  for (const Named<Value>& n : table)
    if (word == n.name) {
      value = n.value;
      return true;
    }
  return false;
}

constexpr int MinRows = 25;
constexpr int MaxRows = 200; // 32 KB of screen memory at 160 bytes a row holds 204
} // namespace

bool machineConfigFromEnvironment(int hostRows, MachineConfig& config, std::string& error) {
  config = MachineConfig{};
  if (const char* d = std::getenv("OCTAVO_DISPLAY");
      d && *d && !lookUp(AdapterNames, d, config.adapter)) {
    error =
        std::string("OCTAVO_DISPLAY=") + d + " is not a display adapter (vga, ega, cga or mono)";
    return false;
  }
  const bool fixedRows = config.adapter == Adapter::Cga || config.adapter == Adapter::Mono;
  config.rows =
      fixedRows || hostRows < MinRows ? MinRows : (hostRows > MaxRows ? MaxRows : hostRows);
  if (const char* r = std::getenv("OCTAVO_ROWS"); r && *r) {
    char* end = nullptr;
    const long rows = std::strtol(r, &end, 10);
    if (*end != '\0' || rows < MinRows || rows > MaxRows) {
      error = std::string("OCTAVO_ROWS=") + r + " is not a number of text rows (25 to 200)";
      return false;
    }
    if (fixedRows && rows != MinRows) {
      error = std::string("OCTAVO_ROWS=") + r + ": the cga and mono adapters show 25 rows only";
      return false;
    }
    config.rows = static_cast<int>(rows);
  }
  config.startMode = config.adapter == Adapter::Mono ? 7 : 3;
  if (const char* e = std::getenv("OCTAVO_EXPORT");
      e && *e && !lookUp(ExportNames, e, config.exportUtf8)) {
    error = std::string("OCTAVO_EXPORT=") + e + " is not a way to write text (cp437 or utf-8)";
    return false;
  }
  std::chrono::steady_clock::duration idle;
  return printerIdleFromEnvironment(idle, error);
}

void machineReset(const MachineConfig& config) {
  current = config;
  resetVideo(config);
  resetPorts();
  resetConsole();
  resetKeyboard();
  resetRuntime();
  resetPrinter();
  resetFiles();
}

const MachineConfig& machineConfig() {
  return current;
}
