// Writing to a file or device that may stop taking data: a printer off line, a
// terminal or a pipe nobody reads. The descriptor is non-blocking; while it takes
// nothing, the machine goes on (the host draws, reads keys, and ends the program on
// SIGTERM or SIGHUP), and the write gives up after DeviceBusyTimeLimit without
// progress. A broken pipe is a failed write, not the end of the program.
//
// Esc pressed meanwhile is for the caller's cancel check, which finds it waiting. A
// file's write gives up at once for it (EscStops::Write: what an export has begun is
// taken away anyway). A printer's write goes on to its end (EscStops::Caller): the
// printer is stopped between lines, at a line end, as a printer that waited for each
// byte was, so that the next printout does not begin on half a line.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

constexpr std::chrono::seconds DeviceBusyTimeLimit{5};

enum class EscStops : unsigned char { Write, Caller };

// All of the bytes, or false.
bool writeToDevice(int fd, const std::uint8_t* bytes, std::size_t count, EscStops esc);
