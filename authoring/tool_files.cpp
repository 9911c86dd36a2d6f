// Files as the octavo tool reads and writes them: bounded reads that remember what was
// read, outputs checked before anything is written and renamed into place when whole,
// and standard output with every write checked.
#include "authoring/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

std::string why(int error) {
  return std::strerror(error);
}

std::string megabytes(std::size_t bytes) {
  return std::to_string(bytes >> 20) + " MB";
}

// What a file that octavo does not replace is, for the message.
struct FileKind {
  mode_t type;
  const char* name;
};
constexpr FileKind NotReplaced[] = {
    {S_IFDIR, "a directory"}, {S_IFCHR, "a character device"}, {S_IFBLK, "a block device"},
    {S_IFIFO, "a FIFO"},      {S_IFSOCK, "a socket"},
};

std::string kindOf(mode_t mode) {
  for (const FileKind& k : NotReplaced)
    if ((mode & S_IFMT) == k.type) return k.name;
  return "not a regular file";
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The target's directory with every link resolved, and its own name: two outputs with
// the same such name are one file, whether or not it exists yet.
std::string resolvedName(const std::string& target) {
  char* dir = realpath(directoryOf(target).c_str(), nullptr);
  if (!dir) return target;
  std::string name = std::string(dir) + "/" + baseOf(target);
  std::free(dir);
  return name;
}

bool writeAllBytes(int fd, const std::vector<std::uint8_t>& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR)
      return false;
    else if (n == 0) {
      errno = EIO;
      return false;
    }
  }
  return true;
}

// The temporary files written and not yet renamed into place, for the interrupt
// handler to remove. Changed only while the interrupt signals are blocked.
const char* const* pendingTemporaries = nullptr;
volatile std::sig_atomic_t pendingCount = 0;

constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void removeTemporariesAndEnd(int signal) {
  for (std::sig_atomic_t k = 0; k < pendingCount; ++k)
    if (pendingTemporaries[k]) ::unlink(pendingTemporaries[k]);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The interrupt signals held back while the list of temporary files changes.
struct InterruptsHeld {
  sigset_t previous;
  InterruptsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int s : InterruptSignals) sigaddset(&held, s);
    sigprocmask(SIG_BLOCK, &held, &previous);
  }
  ~InterruptsHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
};

// A new file's mode, as a compiler gives its output: every permission the kind of file
// may have, less the umask. A replaced file's mode is not carried over, so a set-id
// bit never reaches the new book.
mode_t newFileMode(bool executable) {
  const mode_t mask = umask(0);
  umask(mask);
  return (executable ? 0777 : 0666) & ~mask;
}

int standardOutputError = 0;       // the first failed write's errno
bool standardOutputClosed = false; // closed when octavo started; /dev/null holds its place

} // namespace

bool ToolFiles::read(const std::string& path, const std::string& role, InputLimit limit,
                     std::vector<std::uint8_t>& bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot read: " + why(errno);
    return false;
  }
  const bool read = readOpen(fd, path, role, limit, bytes, error);
  ::close(fd);
  return read;
}

bool ToolFiles::readStandardInput(const std::string& name, const std::string& role,
                                  InputLimit limit, std::vector<std::uint8_t>& bytes,
                                  std::string& error) {
  return readOpen(STDIN_FILENO, name, role, limit, bytes, error);
}

bool ToolFiles::readOpen(int fd, const std::string& path, const std::string& role, InputLimit limit,
                         std::vector<std::uint8_t>& bytes, std::string& error) {
  const auto fail = [&](const std::string& what) {
    error = path + ": cannot read: " + what;
    return false;
  };
  struct stat st {};
  if (fstat(fd, &st) != 0) return fail(why(errno));
  if (S_ISDIR(st.st_mode)) return fail(why(EISDIR));
  const std::string tooLarge =
      "more than " + megabytes(limit.bytes) + ", too large for " + limit.kind;
  if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > limit.bytes)
    return fail(tooLarge);
  // Read to the end, or one byte past the limit for a device or pipe that goes on.
  bytes.clear();
  constexpr std::size_t Chunk = 1 << 16;
  for (;;) {
    const std::size_t have = bytes.size();
    bytes.resize(have + Chunk);
    const ssize_t n = ::read(fd, bytes.data() + have, Chunk);
    if (n < 0 && errno == EINTR) {
      bytes.resize(have);
      continue;
    }
    if (n < 0) return fail(why(errno));
    bytes.resize(have + static_cast<std::size_t>(n));
    if (n == 0) break;
    if (bytes.size() > limit.bytes) return fail(tooLarge);
  }
  inputs_.push_back({st.st_dev, st.st_ino, path, role});
  return true;
}

void ToolFiles::remember(const std::string& path, const std::string& role) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) inputs_.push_back({st.st_dev, st.st_ino, path, role});
}

bool ToolFiles::addOutput(const std::string& path, const std::string& role,
                          std::vector<std::uint8_t> bytes, bool executable, std::string& error) {
  const auto fail = [&](const std::string& what) {
    error = path + ": cannot write: " + what;
    return false;
  };
  Output out;
  out.path = out.target = path;
  out.role = role;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(why(errno));
  } else {
    if (S_ISLNK(st.st_mode)) {
      char* resolved = realpath(path.c_str(), nullptr);
      if (!resolved)
        return fail(errno == ENOENT ? "it is a symbolic link to a file that does not exist"
                                    : why(errno));
      out.target = resolved;
      std::free(resolved);
      if (::stat(out.target.c_str(), &st) != 0) return fail(why(errno));
    }
    if (!S_ISREG(st.st_mode)) return fail("it is " + kindOf(st.st_mode) + ", not a regular file");
    out.exists = true;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    for (const Known& in : inputs_)
      if (in.device == st.st_dev && in.inode == st.st_ino)
        return fail("it is the same file as " + in.role +
                    (in.path == path ? std::string() : " " + in.path));
  }
  out.name = resolvedName(out.target);
  for (const Output& other : outputs_)
    if (other.name == out.name ||
        (out.exists && other.exists && other.device == out.device && other.inode == out.inode))
      return fail(other.role + " goes to the same file");

  // Written now, beside its name, so that the command holds no more than one output in
  // memory however many it writes.
  std::string temporary = directoryOf(out.target) + "/.octavo-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return fail(why(errno));
  out.temporary = addTemporary(temporary);
  const bool written =
      writeAllBytes(fd, bytes) && fchmod(fd, newFileMode(executable)) == 0 && fsync(fd) == 0;
  const int e = errno;
  if (::close(fd) != 0 && written) return fail(why(errno));
  if (!written) return fail(why(e));
  outputs_.push_back(std::move(out));
  return true;
}

bool ToolFiles::writeAll(std::string& error) {
  for (const Output& out : outputs_) {
    if (std::rename(temporaries_[out.temporary].c_str(), out.target.c_str()) != 0) {
      error = out.path + ": cannot write: " + why(errno);
      return false;
    }
    const InterruptsHeld held;
    pending_[out.temporary] = nullptr; // in place: no longer a temporary file
  }
  outputs_.clear();
  return true;
}

std::size_t ToolFiles::addTemporary(const std::string& path) {
  const InterruptsHeld held;
  if (temporaries_.empty()) {
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    previous_.resize(std::size(InterruptSignals));
    for (std::size_t k = 0; k < std::size(InterruptSignals); ++k)
      sigaction(InterruptSignals[k], &action, &previous_[k]);
  }
  temporaries_.push_back(path); // a deque: the names already there do not move
  pending_.push_back(temporaries_.back().c_str());
  pendingTemporaries = pending_.data();
  pendingCount = static_cast<std::sig_atomic_t>(pending_.size());
  return pending_.size() - 1;
}

ToolFiles::~ToolFiles() {
  if (temporaries_.empty()) return;
  const InterruptsHeld held;
  pendingCount = 0;
  pendingTemporaries = nullptr;
  for (const char* path : pending_)
    if (path) ::unlink(path);
  for (std::size_t k = 0; k < std::size(InterruptSignals); ++k)
    sigaction(InterruptSignals[k], &previous_[k], nullptr);
}

std::string bookNameBeside(const std::string& source, const std::string& suffix) {
  if (source == "-") return {};
  const std::string name = std::filesystem::path(source).replace_extension().string() + suffix;
  return name == source ? std::string() : name;
}

void guardStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free number: the one being filled, as those below it are open.
      if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) return;
      if (fd == STDOUT_FILENO) standardOutputClosed = true;
    }
}

void writeStandardOutput(std::string_view text) {
  if (standardOutputClosed && !text.empty() && standardOutputError == 0)
    standardOutputError = EBADF;
  if (standardOutputClosed) return;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && standardOutputError == 0)
    standardOutputError = errno != 0 ? errno : EIO;
}

std::string escapedForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto hex = [&](const char* prefix, unsigned value, int digits) {
    static constexpr char Digits[] = "0123456789abcdef";
    out += prefix;
    for (int d = digits - 1; d >= 0; --d) out += Digits[(value >> (4 * d)) & 0xF];
  };
  for (std::size_t k = 0; k < text.size();) {
    const auto b = static_cast<unsigned char>(text[k]);
    if (b < 0x20 || b == 0x7F) {
      hex("\\x", b, 2);
      ++k;
      continue;
    }
    if (b < 0x80) {
      out += text[k++];
      continue;
    }
    // A UTF-8 character: its length from the lead byte, its continuation bytes checked.
    const std::size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                               : b >= 0xE0 && b <= 0xEF ? 3
                               : b >= 0xF0 && b <= 0xF4 ? 4
                                                        : 0;
    bool whole = length > 0 && k + length <= text.size();
    for (std::size_t c = 1; whole && c < length; ++c)
      whole = (static_cast<unsigned char>(text[k + c]) & 0xC0) == 0x80;
    if (!whole) {
      hex("\\x", b, 2);
      ++k;
      continue;
    }
    const auto second = static_cast<unsigned char>(text[k + 1]);
    if (b == 0xC2 && second < 0xA0) // U+0080 to U+009F
      hex("\\u", second, 4);
    else
      out.append(text.substr(k, length));
    k += length;
  }
  return out;
}

void writeMessage(std::string_view line) {
  const std::string shown = escapedForTerminal(line) + "\n";
  std::fwrite(shown.data(), 1, shown.size(), stderr);
}

bool closeStandardOutput(std::string& error) {
  int e = standardOutputError;
  if (std::fflush(stdout) != 0 && e == 0) e = errno;
  if (std::ferror(stdout) && e == 0) e = EIO;
  // Closing reports what a file system could only tell then.
  if (!standardOutputClosed && ::close(STDOUT_FILENO) != 0 && e == 0) e = errno;
  if (e == 0) return true;
  error = "standard output: cannot write: " + why(e);
  return false;
}
