// LPT1 on this machine: a printer device, a file that collects the stream, or a raw
// job on the print spooler, as OCTAVO_PRINTER says.
#include "platform/printer_port.h"

#include <cups/cups.h>
#include <dlfcn.h>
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
#include "platform/runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view SpoolerPrefix = "cups:";
constexpr double DefaultIdleSeconds = 5;
constexpr const char* JobTitle = "Octavo";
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
  http_t* job = nullptr;
  std::string jobQueue;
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

// The spooler's library is loaded at the first use of a "cups:" printer, not at the
// start: it brings some thirty libraries of its own that a book's start would
// otherwise pay for. Only the declarations of its headers are used here.
constexpr const char* SpoolerLibraryName = "libcups.so.2";

// The library's functions this port calls, under their own names.
struct SpoolerCalls {
  decltype(&::cupsGetNamedDest) cupsGetNamedDest = nullptr;
  decltype(&::cupsGetOption) cupsGetOption = nullptr;
  decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
  decltype(&::cupsServer) cupsServer = nullptr;
  decltype(&::cupsEncryption) cupsEncryption = nullptr;
  decltype(&::ippPort) ippPort = nullptr;
  decltype(&::httpConnect2) httpConnect2 = nullptr;
  decltype(&::httpFlushWrite) httpFlushWrite = nullptr;
  decltype(&::httpClose) httpClose = nullptr;
  decltype(&::cupsCreateJob) cupsCreateJob = nullptr;
  decltype(&::cupsStartDocument) cupsStartDocument = nullptr;
  decltype(&::cupsWriteRequestData) cupsWriteRequestData = nullptr;
  decltype(&::cupsFinishDocument) cupsFinishDocument = nullptr;
  decltype(&::cupsCancelJob2) cupsCancelJob2 = nullptr;
};

struct SpoolerLibrary {
  std::string name = SpoolerLibraryName;
  bool tried = false; // loading is tried once; a library that is missing stays missing
  bool loaded = false;
  SpoolerCalls calls;
};

SpoolerLibrary spoolerLibrary;

template <typename F> bool bindCall(void* library, const char* symbol, F& call) {
  call = reinterpret_cast<F>(::dlsym(library, symbol));
  return call != nullptr;
}

// The spooler's functions, or nullptr when its library is not installed (or lacks one
// of them): then no spooler printer is ready.
const SpoolerCalls* cups() {
  SpoolerLibrary& lib = spoolerLibrary;
  if (!lib.tried) {
    lib.tried = true;
    void* handle = ::dlopen(lib.name.c_str(), RTLD_NOW | RTLD_LOCAL);
    SpoolerCalls& c = lib.calls;
    lib.loaded = handle && bindCall(handle, "cupsGetNamedDest", c.cupsGetNamedDest) &&
                 bindCall(handle, "cupsGetOption", c.cupsGetOption) &&
                 bindCall(handle, "cupsFreeDests", c.cupsFreeDests) &&
                 bindCall(handle, "cupsServer", c.cupsServer) &&
                 bindCall(handle, "cupsEncryption", c.cupsEncryption) &&
                 bindCall(handle, "ippPort", c.ippPort) &&
                 bindCall(handle, "httpConnect2", c.httpConnect2) &&
                 bindCall(handle, "httpFlushWrite", c.httpFlushWrite) &&
                 bindCall(handle, "httpClose", c.httpClose) &&
                 bindCall(handle, "cupsCreateJob", c.cupsCreateJob) &&
                 bindCall(handle, "cupsStartDocument", c.cupsStartDocument) &&
                 bindCall(handle, "cupsWriteRequestData", c.cupsWriteRequestData) &&
                 bindCall(handle, "cupsFinishDocument", c.cupsFinishDocument) &&
                 bindCall(handle, "cupsCancelJob2", c.cupsCancelJob2);
    // Once loaded, the library stays for the rest of the program.
    if (handle && !lib.loaded) ::dlclose(handle);
  }
  return lib.loaded ? &lib.calls : nullptr;
}

// A write to the spooler's connection must not end the program when cupsd has
// closed it: SIGPIPE is held back while it runs and one it raised is dropped.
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

const char* queueArgument() {
  return port.name.empty() ? nullptr : port.name.c_str();
}

std::uint8_t spoolerStatus() {
  const SpoolerCalls* c = cups();
  if (!c) return PrinterIoError;
  BrokenPipeHeld held;
  cups_dest_t* dest = c->cupsGetNamedDest(CUPS_HTTP_DEFAULT, queueArgument(), nullptr);
  if (!dest) return PrinterIoError;
  const char* state = c->cupsGetOption("printer-state", dest->num_options, dest->options);
  const char* accepting =
      c->cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  const bool stopped = state && std::atoi(state) == IPP_PSTATE_STOPPED;
  const bool accepts = !accepting || std::strcmp(accepting, "true") == 0;
  c->cupsFreeDests(1, dest);
  return !stopped && accepts ? PrinterReady : PrinterOffLine;
}

// A job exists only once the library is loaded, so the calls on it find their functions.
void dropJob() {
  if (port.job) spoolerLibrary.calls.httpClose(port.job);
  port.job = nullptr;
  port.jobQueue.clear();
}

void endJob() {
  if (!port.job) return;
  BrokenPipeHeld held;
  // a failure is not reported
  spoolerLibrary.calls.cupsFinishDocument(port.job, port.jobQueue.c_str());
  dropJob();
}

// A raw job on its own connection, so that status questions can go on meanwhile.
bool startJob() {
  const SpoolerCalls* c = cups();
  if (!c) return false;
  BrokenPipeHeld held;
  std::string queue = port.name;
  if (queue.empty()) {
    cups_dest_t* dest = c->cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return false;
    queue = dest->name;
    c->cupsFreeDests(1, dest);
  }
  http_t* http = c->httpConnect2(c->cupsServer(), c->ippPort(), nullptr, AF_UNSPEC,
                                 c->cupsEncryption(), 1, 30000, nullptr);
  if (!http) return false;
  const int id = c->cupsCreateJob(http, queue.c_str(), JobTitle, 0, nullptr);
  if (id <= 0 || c->cupsStartDocument(http, queue.c_str(), id, JobTitle, CUPS_FORMAT_RAW, 1) !=
                     HTTP_STATUS_CONTINUE) {
    if (id > 0) c->cupsCancelJob2(http, queue.c_str(), id, 0);
    c->httpClose(http);
    return false;
  }
  port.job = http;
  port.jobQueue = queue;
  return true;
}

bool spoolerWrite(const std::uint8_t* bytes, std::size_t count) {
  if (!port.job && !startJob()) return false;
  BrokenPipeHeld held;
  const SpoolerCalls& c = spoolerLibrary.calls;
  const bool written = c.cupsWriteRequestData(port.job, reinterpret_cast<const char*>(bytes),
                                              count) == HTTP_STATUS_CONTINUE &&
                       c.httpFlushWrite(port.job) >= 0;
  if (!written) {
    dropJob(); // the spooler drops what it had; the next write starts a new job
    return false;
  }
  port.lastWrite = Clock::now();
  return true;
}

int idleHook() {
  if (!port.job) return -1;
  const Clock::time_point now = Clock::now();
  printerIdleCheck(now);
  if (!port.job) return -1;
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
  if (port.job && now - port.lastWrite >= port.idle) endJob();
}

bool printerJobOpen() {
  return port.job != nullptr;
}

void printerSpoolerLibrary(const char* soname) {
  endJob(); // a job open on the library loaded so far ends on it
  spoolerLibrary = SpoolerLibrary{};
  spoolerLibrary.name = soname;
}

std::uint8_t pcStatusFromLinux(int status, bool usb) {
  // The register has the acknowledge and error lines active low; the BIOS reports
  // them set when active. The time-out bit is the BIOS's own and stays clear.
  auto pc = static_cast<std::uint8_t>((status & 0xF8) ^ (LP_PACK | LP_PERRORP));
  if (usb) pc |= PrinterNotBusy;
  return pc;
}
