// DOS file services on the real file system.
#include "platform/dos_files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
bool writeAll(int handle, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(handle, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool flush(DosFile& file) {
  if (file.buffered == 0) return !file.failed;
  const bool ok = writeAll(file.handle, file.buffer, file.buffered);
  file.buffered = 0;
  if (!ok) file.failed = true;
  return ok;
}
} // namespace

bool dosOpenRead(const char* name, DosFile& file) {
  file = DosFile{};
  file.handle = ::open(name, O_RDONLY | O_CLOEXEC);
  return file.handle >= 0;
}

bool dosCreate(const char* name, DosFile& file) {
  file = DosFile{};
  file.handle = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  return file.handle >= 0;
}

void dosSetBuffer(DosFile& file, std::uint8_t* buffer, std::size_t size) {
  file.buffer = buffer;
  file.bufferSize = size;
  file.buffered = 0;
}

bool dosWrite(DosFile& file, const std::uint8_t* bytes, std::size_t count) {
  if (file.handle < 0) return false;
  if (!file.buffer || file.bufferSize == 0) {
    const bool ok = writeAll(file.handle, bytes, count);
    if (!ok) file.failed = true;
    return ok;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (file.buffered == file.bufferSize && !flush(file)) return false;
    file.buffer[file.buffered++] = bytes[i];
  }
  return true;
}

bool dosClose(DosFile& file) {
  if (file.handle < 0) return false;
  bool ok = file.buffer ? flush(file) : !file.failed;
  if (::close(file.handle) != 0) ok = false;
  file = DosFile{};
  return ok;
}

bool dosDelete(const char* name) { return ::unlink(name) == 0; }
