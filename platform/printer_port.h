// The first parallel port, LPT1: opened for raw writing at start-up; its status byte
// is what interrupt 17h function 02h reports.
//
// What is behind the port comes from OCTAVO_PRINTER:
// - a character device (/dev/usb/lp0, /dev/lp0): written as it is; the status comes
//   from the Linux printer driver's status query;
// - a regular file, appended to, or created at the first write when absent: collects
//   the stream; ready while it can be written or created;
// - "cups:QUEUE", or "cups:" for the default destination: a raw job on the print
//   spooler (through its client commands, platform/print_spooler.h), written as it
//   comes and ended after OCTAVO_PRINTER_IDLE seconds (default 5) without a write,
//   and when the program ends; ready while the queue exists, accepts jobs and is not
//   stopped; not ready when the spooler's commands are not installed;
// - unset, or a target that cannot be opened: not ready.
// Writes wait for a busy device only a short time (platform/device_write.h); such a
// write fails. Esc pressed meanwhile does not cut a write short: the printing stops at
// its next cancel check, at a line end.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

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
// Ends a spooler job and closes the device; runs at every end of the program.
void printerClose();

// Ends a spooler job that has had no write for the idle time. The machine calls it
// whenever the program waits; now is the steady clock's time.
void printerIdleCheck(std::chrono::steady_clock::time_point now);
// A spooler job has been written to and not yet ended.
bool printerJobOpen();

constexpr std::chrono::seconds PrinterDefaultIdle{5};

// Reads OCTAVO_PRINTER_IDLE: seconds, a whole or decimal number from 1 to 86400
// (default 5; platform/settings.h). On a bad value, writes a message to `error` and returns false.
bool printerIdleFromEnvironment(std::chrono::steady_clock::duration& idle, std::string& error);

// The PC status byte for a status the Linux printer drivers report (the parallel
// port's status register; the USB printer class has no busy line, so usb is taken
// as never busy).
std::uint8_t pcStatusFromLinux(int status, bool usb);

// Back to power-on: the printer port closed (called by the machine's reset).
void resetPrinter();
