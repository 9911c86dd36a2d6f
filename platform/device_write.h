// Writing to a file or device that may stop taking data: a printer off line, a
// terminal or a pipe nobody reads. The descriptor is non-blocking; while it takes
// nothing, the machine goes on (the host draws, reads keys, and ends the program on
// SIGTERM or SIGHUP), and the write gives up after DeviceBusyTimeLimit without
// progress, or at once when the user has pressed Esc (the caller's cancel check then
// finds it waiting). A broken pipe is a failed write, not the end of the program.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

constexpr std::chrono::seconds DeviceBusyTimeLimit{5};

// All of the bytes, or false.
bool writeToDevice(int fd, const std::uint8_t* bytes, std::size_t count);
