// Writes that wait for a busy device without stopping the machine.
#include "platform/device_write.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/pc_keys.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr PcKey EscKey{0x1B, scan::Esc};
constexpr int BusySliceMs = 20; // how long one look at the device waits

// SIGPIPE is held back while the write runs, and one it raised is taken away again:
// the write fails with EPIPE instead.
class BrokenPipeHeld {
public:
  BrokenPipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~BrokenPipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
      const timespec none{};
      while (sigtimedwait(&pipe_, nullptr, &none) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  BrokenPipeHeld(const BrokenPipeHeld&) = delete;
  BrokenPipeHeld& operator=(const BrokenPipeHeld&) = delete;

private:
  sigset_t pipe_{};
  sigset_t before_{};
  bool wasPending_ = false;
};

} // namespace

bool writeToDevice(int fd, const std::uint8_t* bytes, std::size_t count, EscStops esc) {
  const bool escGivesUp = esc == EscStops::Write;
  const BrokenPipeHeld held;
  Clock::time_point giveUp = Clock::now() + DeviceBusyTimeLimit;
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n > 0) {
      bytes += n;
      count -= static_cast<std::size_t>(n);
      giveUp = Clock::now() + DeviceBusyTimeLimit;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    // Busy: the machine goes on while the device is waited for.
    if ((escGivesUp && keyboardHolds(EscKey)) || Clock::now() >= giveUp) return false;
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, BusySliceMs);
    waitOnHost(0);
    if (escGivesUp && keyboardHolds(EscKey)) return false;
  }
  return true;
}
