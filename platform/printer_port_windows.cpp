// LPT1 on Windows, as OCTAVO_PRINTER says:
// - a path: a file that collects the stream (appended to; created at the first write
//   when absent), or a device the system names so (LPT1, \\.\COM1, a printer shared
//   as \\server\name): written as it is;
// - "queue:NAME", or "queue:" for the default printer: a raw job on a Windows printer
//   queue through the print spooler (OpenPrinter, StartDocPrinter with the "RAW"
//   data type, WritePrinter), the counterpart of `lp -o raw`; written as it comes and
//   ended after OCTAVO_PRINTER_IDLE seconds without a write, and when the program
//   ends; ready while the queue exists and is neither paused, in error nor off line;
// - unset, or a target that cannot be opened: not ready.
#include "platform/printer_port.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <winspool.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_write.h"
#include "platform/host.h"
#include "platform/runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::wstring_view QueuePrefix = L"queue:";
constexpr std::uint8_t PrinterReady = PrinterNotBusy | PrinterSelected;
constexpr std::uint8_t PrinterOffLine = PrinterNotBusy; // not selected
constexpr DWORD QueueStopped = PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR |
                               PRINTER_STATUS_OFFLINE | PRINTER_STATUS_PAPER_OUT |
                               PRINTER_STATUS_PENDING_DELETION | PRINTER_STATUS_USER_INTERVENTION;

enum class Target : std::uint8_t { None, Path, Queue };

struct Port {
  Target target = Target::None;
  std::wstring name; // the path, or the queue (empty: the default printer)
  int fd = -1;       // the open file or device
  Clock::duration idle = PrinterDefaultIdle;
  HANDLE job = nullptr; // the printer of the raw job being written
  Clock::time_point lastWrite{};
};

Port port;

// --- a file or a device ---

void closePath() {
  if (port.fd >= 0) _close(port.fd);
  port.fd = -1;
}

// A file that does not exist is created only when `create` (at the first write): a
// book that prints nothing leaves nothing behind. Folders are not printers.
void openPath(bool create) {
  const DWORD a = GetFileAttributesW(port.name.c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return;
  const DWORD disposition = a == INVALID_FILE_ATTRIBUTES && create ? OPEN_ALWAYS : OPEN_EXISTING;
  const HANDLE h =
      CreateFileW(port.name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  port.fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_APPEND | _O_BINARY);
  if (port.fd < 0) CloseHandle(h);
}

// A file that is not there yet can be made when its folder is there.
bool canCreatePath() {
  if (GetFileAttributesW(port.name.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const std::wstring::size_type slash = port.name.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return true;
  const DWORD a = GetFileAttributesW(port.name.substr(0, slash + 1).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::uint8_t pathStatus() {
  if (port.fd < 0) openPath(false); // a printer switched on after the start is found now
  if (port.fd < 0) return canCreatePath() ? PrinterReady : PrinterIoError;
  return PrinterReady;
}

bool pathWrite(const std::uint8_t* bytes, std::size_t count) {
  if (port.fd < 0) openPath(true);
  return port.fd >= 0 && writeToDevice(port.fd, bytes, count, EscStops::Caller);
}

// --- a printer queue ---

// The queue's name: the one given, else the default printer's; empty when there is none.
std::wstring queueName() {
  if (!port.name.empty()) return port.name;
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return {};
  std::wstring name(size, L'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) return {};
  name.resize(size > 0 ? size - 1 : 0);
  return name;
}

HANDLE openQueue() {
  std::wstring name = queueName();
  HANDLE printer = nullptr;
  if (name.empty() || !OpenPrinterW(name.data(), &printer, nullptr)) return nullptr;
  return printer;
}

std::uint8_t queueStatus() {
  const HANDLE printer = port.job ? port.job : openQueue();
  if (!printer) return PrinterIoError;
  DWORD size = 0;
  GetPrinterW(printer, 2, nullptr, 0, &size);
  std::vector<BYTE> info(size ? size : 1);
  std::uint8_t status = PrinterReady;
  if (size && GetPrinterW(printer, 2, info.data(), size, &size)) {
    const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if ((p->Status & QueueStopped) || (p->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE))
      status = PrinterOffLine;
  }
  if (printer != port.job) ClosePrinter(printer);
  return status;
}

void endJob() {
  if (!port.job) return;
  EndPagePrinter(port.job);
  EndDocPrinter(port.job);
  ClosePrinter(port.job);
  port.job = nullptr;
}

bool startJob() {
  // A queue that does not take jobs now is found out first, so that the write fails.
  if (queueStatus() != PrinterReady) return false;
  port.job = openQueue();
  if (!port.job) return false;
  wchar_t title[] = L"Octavo";
  wchar_t raw[] = L"RAW";
  DOC_INFO_1W doc{title, nullptr, raw};
  if (StartDocPrinterW(port.job, 1, reinterpret_cast<BYTE*>(&doc)) == 0) {
    ClosePrinter(port.job);
    port.job = nullptr;
    return false;
  }
  StartPagePrinter(port.job);
  return true;
}

bool queueWrite(const std::uint8_t* bytes, std::size_t count) {
  if (!port.job && !startJob()) return false;
  while (count > 0) {
    DWORD written = 0;
    if (!WritePrinter(port.job, const_cast<std::uint8_t*>(bytes), static_cast<DWORD>(count),
                      &written) ||
        written == 0) {
      endJob(); // the job ends with what it has
      return false;
    }
    bytes += written;
    count -= written;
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
  const wchar_t* target = _wgetenv(L"OCTAVO_PRINTER");
  if (!target || !*target) return;
  const std::wstring_view t(target);
  std::string error; // a bad value has been refused at start-up
  if (!printerIdleFromEnvironment(port.idle, error)) port.idle = PrinterDefaultIdle;
  if (t.substr(0, QueuePrefix.size()) == QueuePrefix) {
    port.target = Target::Queue;
    port.name = std::wstring(t.substr(QueuePrefix.size()));
  } else {
    port.target = Target::Path;
    port.name = std::wstring(t);
    openPath(false);
  }
  hostSetIdleHook(idleHook);
  addExitHandler(printerClose);
}

std::uint8_t printerStatus() {
  switch (port.target) {
  case Target::Path:
    return pathStatus();
  case Target::Queue:
    return queueStatus();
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
  case Target::Queue:
    return queueWrite(bytes, count);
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
  return port.job != nullptr;
}
