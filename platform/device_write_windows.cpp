// Writes to a file or device on Windows. A Windows handle has no way to take a part
// of a write without waiting, so a write to a device waits until the device takes it
// or reports an error; Esc cannot cut it short as on Linux.
#include "platform/device_write.h"

#include <io.h>

bool writeToDevice(int fd, const std::uint8_t* bytes, std::size_t count, EscStops) {
  while (count > 0) {
    constexpr std::size_t Chunk = 1u << 20;
    const int n = _write(fd, bytes, static_cast<unsigned>(count < Chunk ? count : Chunk));
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}
