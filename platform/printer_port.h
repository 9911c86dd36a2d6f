// The first parallel port, LPT1: opened for raw writing at start-up; its status byte
// is what interrupt 17h function 02h reports.
#pragma once

#include <cstddef>
#include <cstdint>

// PC printer status bits.
constexpr std::uint8_t PrinterNotBusy = 0x80;
constexpr std::uint8_t PrinterAcknowledge = 0x40;
constexpr std::uint8_t PrinterOutOfPaper = 0x20;
constexpr std::uint8_t PrinterSelected = 0x10;
constexpr std::uint8_t PrinterIoError = 0x08;
constexpr std::uint8_t PrinterTimeOut = 0x01;

// Opens the device "LPT1" for raw output, as the run time does at start-up.
void printerOpen();
std::uint8_t printerStatus();
// One write, passed to the device at once; false when it failed.
bool printerWrite(const std::uint8_t* bytes, std::size_t count);
void printerClose();
