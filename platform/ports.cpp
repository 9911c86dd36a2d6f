// The I/O ports of the emulated PC.
#include "platform/ports.h"

#include "platform/machine.h"
#include "platform/video_memory.h"

namespace {
std::vector<PortWrite> timerWrites;
// Stands in for time: the beam moves one step per status read, not by a clock.
unsigned statusReads = 0;
} // namespace

void resetPorts() {
  timerWrites.clear();
  statusReads = 0;
}

void portOut(std::uint16_t port, std::uint8_t value) {
  // With a mono adapter, a mode write matches neither branch and is dropped.
  if (port == CgaModePort && machineConfig().adapter != Adapter::Mono)
    setBlinkFromModeRegister((value & 0x20) != 0);
  else if (port == TimerDataPort || port == TimerControlPort)
    timerWrites.push_back({port, value});
}

std::uint8_t portIn(std::uint16_t port) {
  if (port == CgaStatusPort && machineConfig().adapter != Adapter::Mono) {
    // The beam runs on: display, horizontal retrace, display, vertical retrace.
    static constexpr std::uint8_t Cycle[] = {0x00, 0x01, 0x00, 0x09};
    // After a reset, reads give 00h, 01h, 00h, 09h, then 00h again, so a loop polling for either
    // retrace ends within four reads.
    return Cycle[statusReads++ % 4];
  }
  return 0xFF;
}

void disableInterrupts() {}
void enableInterrupts() {}

// The reference is to the live list: later writes extend it and resetPorts empties it.
const std::vector<PortWrite>& timerPortWrites() {
  return timerWrites;
}
