// LPT1 in the browser: the page stands behind the port. It is always ready; what a
// print run sends is collected, and once the port has had no write for a moment (the
// run is over, or it pauses between pages) the page gets the stream as one job: it
// sets the pages for the browser's print dialog, or offers the stream as a download.
#include <emscripten.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/printer_port.h"
#include "platform/runtime.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto JobPause = std::chrono::milliseconds(300);

std::vector<std::uint8_t> job;
Clock::time_point lastWrite;

// clang-format off
EM_JS(void, pagePrint, (const std::uint8_t* bytes, std::size_t count), {
  Module.octavoPage.print(HEAPU8.slice(bytes, bytes + count));
});
// clang-format on

void endJob() {
  if (job.empty()) return;
  pagePrint(job.data(), job.size());
  job.clear();
}

int idleHook() {
  if (job.empty()) return -1;
  const auto now = Clock::now();
  printerIdleCheck(now);
  if (job.empty()) return -1;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(lastWrite + JobPause - now);
  return left.count() < 0 ? 0 : static_cast<int>(left.count()) + 1;
}

} // namespace

void resetPrinter() {
  job.clear();
  hostSetIdleHook(nullptr);
}

void printerOpen() {
  resetPrinter();
  hostSetIdleHook(idleHook);
  addExitHandler(printerClose);
}

std::uint8_t printerStatus() {
  return PrinterNotBusy | PrinterSelected;
}

bool printerWrite(const std::uint8_t* bytes, std::size_t count) {
  job.insert(job.end(), bytes, bytes + count);
  lastWrite = Clock::now();
  return true;
}

void printerClose() {
  endJob();
}

void printerIdleCheck(std::chrono::steady_clock::time_point now) {
  if (!job.empty() && now - lastWrite >= JobPause) endJob();
}

bool printerJobOpen() {
  return !job.empty();
}

std::uint8_t pcStatusFromLinux(int, bool) {
  return PrinterNotBusy | PrinterSelected;
}
