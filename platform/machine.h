// The emulated PC as a whole: which display adapter it has, how many text rows,
// and the reset that puts every device back to its power-on state.
#pragma once

#include <cstdint>
#include <string>

constexpr int MinRows = 25;  // text rows of the emulated screen, and of cga and mono
constexpr int MaxRows = 200; // 32 KB of screen memory at 160 bytes a row holds 204

enum class Adapter : std::uint8_t { Vga, Ega, Cga, Mono };

struct MachineConfig {
  Adapter adapter = Adapter::Vga;
  int rows = 25;              // text rows of the screen (25 on CGA and mono)
  std::uint8_t startMode = 3; // BIOS video mode found at power-on (7 on mono)
  bool exportUtf8 = false;    // files written as UTF-8 text with LF line ends
  bool resume = false;        // the book opens at the place where it was left last time
  bool keepState = true;      // places and bookmarks are read and kept (the state store)
  bool mouse = false;         // the terminal reports the mouse (clicks, the wheel)
};

// Reads OCTAVO_DISPLAY, OCTAVO_ROWS, OCTAVO_EXPORT, OCTAVO_RESUME, OCTAVO_STATE and
// OCTAVO_MOUSE, and refuses a bad value of any setting (platform/settings.h). hostRows
// is the terminal's height (0 when unknown). On a bad value, writes a message to
// `error` and returns false.
bool machineConfigFromEnvironment(int hostRows, MachineConfig& config, std::string& error);

// Puts video memory, the BIOS, the ports, the console, the keyboard buffer, the heap
// pool, the exit chain and the printer back to their start-up state.
void machineReset(const MachineConfig& config);

const MachineConfig& machineConfig();
