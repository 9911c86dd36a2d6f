// LPT1 on this machine: a printer device, a file that collects the stream, or a raw
// job on the print spooler, as OCTAVO_PRINTER says.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/print_spooler.h"
#include "platform/runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view SpoolerPrefix = "cups:";
constexpr double DefaultIdleSeconds = 5;
constexpr std::uint8_t PrinterReady = PrinterNotBusy | PrinterSelected;
constexpr std::uint8_t PrinterOffLine = PrinterNotBusy; // not selected
constexpr unsigned UsbPrinterMajor = 180;               // the usblp driver's devices

enum class Target : std::uint8_t { None, Path, Spooler };

struct Port {
  Target target = Target::None;
  std::string name; // the path, or the spooler queue (empty: the default destination)
  int fd = -1;      // the open file or device
  bool device = false;
  bool usb = false;
  Clock::duration idle = std::chrono::seconds(5);
  // The spooler job being written.
  SpoolerJob job;
  Clock::time_point lastWrite{};
};

Port port;

Clock::duration idleFromEnvironment() {
  double seconds = DefaultIdleSeconds;
  if (const char* v = std::getenv("OCTAVO_PRINTER_IDLE"); v && *v) {
    char* end = nullptr;
    const double given = std::strtod(v, &end);
    if (*end == '\0' && std::isfinite(given) && given >= 0 && given <= 86400) seconds = given;
  }
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// --- a file or a device ---

void closePath() {
  if (port.fd >= 0) ::close(port.fd);
  port.fd = -1;
}

// Opens the file or device named; leaves fd at -1 when it cannot.
void openPath() {
  struct stat st {};
  int fd = -1;
  if (::stat(port.name.c_str(), &st) != 0) {
    if (errno != ENOENT) return;
    fd = ::open(port.name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    port.device = false;
  } else if (S_ISREG(st.st_mode)) {
    fd = ::open(port.name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    port.device = false;
  } else if (S_ISCHR(st.st_mode)) {
    // Opened without waiting for the device; its writes then wait as a printer's do.
    fd = ::open(port.name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    port.device = true;
    port.usb = major(st.st_rdev) == UsbPrinterMajor;
  }
  // Directories, pipes and sockets are not printers.
  port.fd = fd;
}

std::uint8_t pathStatus() {
  if (port.fd < 0) openPath(); // a printer switched on after the start is found now
  if (port.fd < 0) return PrinterIoError;
  if (!port.device) return PrinterReady;
  int status = 0;
  if (::ioctl(port.fd, LPGETSTATUS, &status) == 0) return pcStatusFromLinux(status, port.usb);
  // A device without a printer's status query (such as /dev/null) takes every write.
  if (errno == ENOTTY || errno == EINVAL) return PrinterReady;
  closePath(); // gone (unplugged): opened again at the next question
  return PrinterIoError;
}

bool pathWrite(const std::uint8_t* bytes, std::size_t count) {
  if (port.fd < 0) return false;
  while (count > 0) {
    const ssize_t n = ::write(port.fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// --- the print spooler ---

// A write to the job's pipe must not end the program when lp has gone: SIGPIPE is
// held back while it runs and one it raised is dropped; the write fails with EPIPE.
struct BrokenPipeHeld {
  sigset_t pipe{};
  sigset_t old{};
  bool wasPending = false;
  BrokenPipeHeld() {
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    sigset_t pending;
    sigpending(&pending);
    wasPending = sigismember(&pending, SIGPIPE) == 1;
  }
  ~BrokenPipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (!wasPending && sigismember(&pending, SIGPIPE) == 1) {
      const timespec none{};
      sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  BrokenPipeHeld(const BrokenPipeHeld&) = delete;
  BrokenPipeHeld& operator=(const BrokenPipeHeld&) = delete;
};

std::uint8_t spoolerStatus() {
  switch (spoolerQueueState(port.name)) {
  case QueueState::Ready:
    return PrinterReady;
  case QueueState::Stopped:
    return PrinterOffLine;
  case QueueState::Missing:
    break;
  }
  return PrinterIoError;
}

void endJob() {
  spoolerEndJob(port.job);
}

bool spoolerWrite(const std::uint8_t* bytes, std::size_t count) {
  // lp takes its input before it knows whether the queue takes the job: a queue
  // that does not is found out first, so that the write fails rather than the job.
  if (port.job.fd < 0 &&
      !(spoolerQueueState(port.name) == QueueState::Ready && spoolerStartJob(port.name, port.job)))
    return false;
  BrokenPipeHeld held;
  while (count > 0) {
    const ssize_t n = ::write(port.job.fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      endJob(); // lp has gone; the next write starts a new job
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  port.lastWrite = Clock::now();
  return true;
}

int idleHook() {
  if (!printerJobOpen()) return -1;
  const Clock::time_point now = Clock::now();
  printerIdleCheck(now);
  if (!printerJobOpen()) return -1;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(port.lastWrite + port.idle - now);
  return left.count() < 0 ? 0 : static_cast<int>(left.count()) + 1;
}

} // namespace

void resetPrinter() {
  printerClose();
  port = Port{};
  hostSetIdleHook(nullptr);
}

void printerOpen() {
  resetPrinter();
  const char* target = std::getenv("OCTAVO_PRINTER");
  if (!target || !*target) return;
  const std::string_view t(target);
  port.idle = idleFromEnvironment();
  if (t.substr(0, SpoolerPrefix.size()) == SpoolerPrefix) {
    port.target = Target::Spooler;
    port.name = std::string(t.substr(SpoolerPrefix.size()));
  } else {
    port.target = Target::Path;
    port.name = std::string(t);
    openPath();
  }
  hostSetIdleHook(idleHook);
  addExitHandler(printerClose);
}

std::uint8_t printerStatus() {
  switch (port.target) {
  case Target::Path:
    return pathStatus();
  case Target::Spooler:
    return spoolerStatus();
  case Target::None:
    break;
  }
  return PrinterIoError;
}

bool printerWrite(const std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return port.target != Target::None;
  switch (port.target) {
  case Target::Path:
    return pathWrite(bytes, count);
  case Target::Spooler:
    return spoolerWrite(bytes, count);
  case Target::None:
    break;
  }
  return false;
}

void printerClose() {
  endJob();
  closePath();
}

void printerIdleCheck(std::chrono::steady_clock::time_point now) {
  if (printerJobOpen() && now - port.lastWrite >= port.idle) endJob();
}

bool printerJobOpen() {
  return port.job.fd >= 0;
}

std::uint8_t pcStatusFromLinux(int status, bool usb) {
  // The register has the acknowledge and error lines active low; the BIOS reports
  // them set when active. The time-out bit is the BIOS's own and stays clear.
  auto pc = static_cast<std::uint8_t>((status & 0xF8) ^ (LP_PACK | LP_PERRORP));
  if (usb) pc |= PrinterNotBusy;
  return pc;
}
