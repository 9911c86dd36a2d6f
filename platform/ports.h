// The I/O ports the program touches: the colour adapter's mode control (3D8h) and
// status (3DAh) registers and the interval timer (40h, 43h).
#pragma once

#include <cstdint>
#include <vector>

constexpr std::uint16_t CgaModePort = 0x3D8;
constexpr std::uint16_t CgaStatusPort = 0x3DA;
constexpr std::uint16_t TimerDataPort = 0x40;
constexpr std::uint16_t TimerControlPort = 0x43;

void portOut(std::uint16_t port, std::uint8_t value);
std::uint8_t portIn(std::uint16_t port);

// Interrupt masking around a screen-memory access; recorded only.
void disableInterrupts();
void enableInterrupts();

struct PortWrite {
  std::uint16_t port;
  std::uint8_t value;
};

// Every write to the timer ports since the last machine reset, in order.
const std::vector<PortWrite>& timerPortWrites();

// Back to power-on: the ports as the machine starts (called by the machine's reset).
void resetPorts();
