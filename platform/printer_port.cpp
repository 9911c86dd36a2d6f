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
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/device_write.h"
#include "platform/host.h"
#include "platform/print_spooler.h"
#include "platform/runtime.h"
#include "platform/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view SpoolerPrefix = "cups:";
constexpr Clock::duration DefaultIdle = PrinterDefaultIdle;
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
  Clock::duration idle = DefaultIdle;
  // The spooler job being written.
  SpoolerJob job;
  Clock::time_point lastWrite{};
  bool writing = false; // a write to the job is in progress
};

Port port;

// --- a file or a device ---

void closePath() {
  if (port.fd >= 0) ::close(port.fd);
  port.fd = -1;
}

// Opens the file or device named; leaves fd at -1 when it cannot. A file that does
// not exist is created only when `create` (at the first write): a book that prints
// nothing leaves nothing behind.
void openPath(bool create) {
  struct stat st {};
  int fd = -1;
  if (::stat(port.name.c_str(), &st) != 0) {
    if (errno != ENOENT || !create) return;
    fd = ::open(port.name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    port.device = false;
  } else if (S_ISREG(st.st_mode)) {
    fd = ::open(port.name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    port.device = false;
  } else if (S_ISCHR(st.st_mode)) {
    // Neither the open nor a write waits for the device (platform/device_write.h).
    fd = ::open(port.name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    port.device = true;
    port.usb = major(st.st_rdev) == UsbPrinterMajor;
  }
  // Directories, pipes and sockets are not printers.
  port.fd = fd;
}

// A file that is not there yet can be made in its folder.
bool canCreatePath() {
  struct stat st {};
  if (::stat(port.name.c_str(), &st) == 0 || errno != ENOENT) return false;
  const std::string::size_type slash = port.name.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : port.name.substr(0, slash));
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::uint8_t pathStatus() {
  if (port.fd < 0) openPath(false); // a printer switched on after the start is found now
  if (port.fd < 0) return canCreatePath() ? PrinterReady : PrinterIoError;
  if (!port.device) return PrinterReady;
  int status = 0;
  if (::ioctl(port.fd, LPGETSTATUS, &status) == 0) return pcStatusFromLinux(status, port.usb);
  // A device without a printer's status query (such as /dev/null) takes every write.
  if (errno == ENOTTY || errno == EINVAL) return PrinterReady;
  closePath(); // gone (unplugged): opened again at the next question
  return PrinterIoError;
}

bool pathWrite(const std::uint8_t* bytes, std::size_t count) {
  if (port.fd < 0) openPath(true);
  return port.fd >= 0 && writeToDevice(port.fd, bytes, count, EscStops::Caller);
}

// --- the print spooler ---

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
  port.writing = true; // the job is not ended for idleness while a busy lp is waited for
  const bool written = writeToDevice(port.job.fd, bytes, count, EscStops::Caller);
  port.writing = false;
  if (!written) {
    endJob(); // lp has gone, or takes nothing: the job ends with what it has
    return false;
  }
  port.lastWrite = Clock::now();
  return true;
}

int idleHook() {
  spoolerCollectEnded();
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
  std::string target;
  if (!readText(SettingName::Printer, target) || target.empty()) return;
  const std::string_view t(target);
  std::string error; // a bad value has been refused at start-up
  if (!printerIdleFromEnvironment(port.idle, error)) port.idle = DefaultIdle;
  if (t.substr(0, SpoolerPrefix.size()) == SpoolerPrefix) {
    port.target = Target::Spooler;
    port.name = std::string(t.substr(SpoolerPrefix.size()));
  } else {
    port.target = Target::Path;
    port.name = std::string(t);
    openPath(false);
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
  if (printerJobOpen() && !port.writing && now - port.lastWrite >= port.idle) endJob();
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
