// The machine's configuration and reset.
#include "platform/machine.h"

#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/focus_point.h"
#include "platform/keyboard_buffer.h"
#include "platform/ports.h"
#include "platform/printer_port.h"
#include "platform/runtime.h"
#include "platform/settings.h"
#include "platform/state_store.h"
#include "platform/video_memory.h"

namespace {
MachineConfig current;
} // namespace

bool machineConfigFromEnvironment(int hostRows, MachineConfig& config, std::string& error) {
  config = MachineConfig{};
  // Bad values are refused here for all settings at once, which is why the results of the readWord
  // calls below are not looked at.
  if (!checkSettings(error)) return false;
  int adapter = static_cast<int>(config.adapter);
  readWord(SettingName::Display, adapter, error);
  config.adapter = static_cast<Adapter>(adapter);
  const bool fixedRows = config.adapter == Adapter::Cga || config.adapter == Adapter::Mono;
  // The host's height held between MinRows and MaxRows: 0 (unknown) gives 25, 60 stays 60 and 300
  // becomes 200. A cga or mono adapter gets 25 whatever the host has.
  config.rows =
      fixedRows || hostRows < MinRows ? MinRows : (hostRows > MaxRows ? MaxRows : hostRows);
  // A row count in the settings wins over the host's height, but not over an adapter with fixed
  // rows: there 25 is accepted and any other number is an error.
  if (double rows = 0; readNumber(SettingName::Rows, rows, error) == SettingRead::Taken) {
    if (fixedRows && rows != MinRows) {
      error = "OCTAVO_ROWS=" + std::to_string(static_cast<int>(rows)) +
              ": the cga and mono adapters show 25 rows only";
      return false;
    }
    config.rows = static_cast<int>(rows);
  }
  // Depends on the adapter read above, so it has to come after it.
  config.startMode = config.adapter == Adapter::Mono ? 7 : 3;
  int utf8 = 0;
  readWord(SettingName::Export, utf8, error);
  config.exportUtf8 = utf8 != 0;
  // Each number starts at its setting's default: resuming is off, keeping state is on.
  int resume = 0, keep = 1;
  readWord(SettingName::Resume, resume, error);
  readWord(SettingName::State, keep, error);
  config.resume = resume != 0;
  config.keepState = keep != 0;
  int mouse = 0;
  readWord(SettingName::Mouse, mouse, error);
  config.mouse = mouse != 0;
  return true;
}

void machineReset(const MachineConfig& config) {
  // Stored before the devices are reset, so machineConfig() already gives the new configuration
  // while they start up.
  current = config;
  resetVideo(config);
  resetPorts();
  resetConsole();
  resetKeyboard();
  resetFocusPoint();
  // This empties the exit chain, and resetFiles below forgets that its handler was added, so the
  // next file created adds it again. One without the other would leave unfinished files without
  // their handler.
  resetRuntime();
  resetPrinter();
  resetFiles();
  resetStateStore();
}

const MachineConfig& machineConfig() {
  return current;
}
