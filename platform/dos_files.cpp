// DOS file services on the real file system.
#include "platform/dos_files.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

GlyphEncoder textGlyphs = nullptr;

constexpr std::uint8_t Cr = 0x0D, Lf = 0x0A;

// A write to a pipe whose reader has gone must fail like any other write, not end
// the program with SIGPIPE: the signal is held back for the write and a pending one
// taken away again.
bool writeAll(int handle, const std::uint8_t* bytes, std::size_t count) {
  sigset_t pipeSignal, before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  bool ok = true;
  bool brokenPipe = false;
  while (count > 0) {
    const ssize_t n = ::write(handle, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      brokenPipe = n < 0 && errno == EPIPE;
      ok = false;
      break;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  if (brokenPipe && !sigismember(&before, SIGPIPE)) {
    const timespec now{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return ok;
}

bool flush(DosFile& file) {
  if (file.buffered == 0) return !file.failed;
  const bool ok = writeAll(file.handle, file.buffer, file.buffered);
  file.buffered = 0;
  if (!ok) file.failed = true;
  return ok;
}

// Opens without waiting (O_NONBLOCK), then makes later writes wait as usual.
int openNow(const char* name, int flags) {
  const int handle = ::open(name, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (handle < 0) return -1;
  const int fl = ::fcntl(handle, F_GETFL);
  if (fl >= 0) ::fcntl(handle, F_SETFL, fl & ~O_NONBLOCK);
  return handle;
}

void noteIdentity(DosFile& file) {
  struct stat st {};
  if (::fstat(file.handle, &st) != 0) return;
  file.regular = S_ISREG(st.st_mode);
  file.device = static_cast<std::uint64_t>(st.st_dev);
  file.inode = static_cast<std::uint64_t>(st.st_ino);
}

// Hands bytes to the file through its buffer, or straight to it without one.
bool putBytes(DosFile& file, const std::uint8_t* bytes, std::size_t count) {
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

// The bytes as text for today's editors. A line of the PC's text never holds a CR,
// so a CR is a line end when an LF follows it; any other LF is a character.
std::string asText(DosFile& file, const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t b = bytes[i];
    if (file.pendingCr) {
      file.pendingCr = false;
      if (b == Lf) {
        text += '\n';
        continue;
      }
      file.glyphs(Cr, text);
    }
    if (b == Cr)
      file.pendingCr = true;
    else
      file.glyphs(b, text);
  }
  return text;
}

} // namespace

bool dosOpenRead(const char* name, DosFile& file) {
  file = DosFile{};
  file.handle = openNow(name, O_RDONLY);
  if (file.handle < 0) return false;
  struct stat st {};
  if (::fstat(file.handle, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(file.handle);
    file = DosFile{};
    return false;
  }
  noteIdentity(file);
  return true;
}

bool dosExists(const char* name) {
  struct stat st {};
  return ::stat(name, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool dosCreate(const char* name, DosFile& file) {
  file = DosFile{};
  file.handle = openNow(name, O_WRONLY | O_CREAT | O_TRUNC);
  if (file.handle < 0) return false;
  noteIdentity(file);
  file.glyphs = textGlyphs;
  return true;
}

void dosSetTextGlyphs(GlyphEncoder glyphs) {
  textGlyphs = glyphs;
}

void resetFiles() {
  textGlyphs = nullptr;
}

void dosSetBuffer(DosFile& file, std::uint8_t* buffer, std::size_t size) {
  file.buffer = buffer;
  file.bufferSize = size;
  file.buffered = 0;
}

bool dosWrite(DosFile& file, const std::uint8_t* bytes, std::size_t count) {
  if (file.handle < 0) return false;
  if (!file.glyphs) return putBytes(file, bytes, count);
  const std::string text = asText(file, bytes, count);
  return putBytes(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

bool dosClose(DosFile& file) {
  if (file.handle < 0) return false;
  if (file.pendingCr) {
    // A CR that no LF followed is a character of the text.
    std::string text;
    file.glyphs(Cr, text);
    file.pendingCr = false;
    putBytes(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }
  if (file.buffer) flush(file);
  bool ok = !file.failed;
  if (::close(file.handle) != 0) ok = false;
  file.handle = -1;
  file.buffer = nullptr;
  file.bufferSize = 0;
  file.buffered = 0;
  return ok;
}

bool dosDelete(const char* name) {
  return ::unlink(name) == 0;
}

bool dosDeleteCreated(const char* name, const DosFile& closed) {
  struct stat st {};
  if (!closed.regular || ::stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (static_cast<std::uint64_t>(st.st_dev) != closed.device ||
      static_cast<std::uint64_t>(st.st_ino) != closed.inode)
    return false;
  return dosDelete(name);
}
