// A pseudo-terminal filled until it takes no more.
#include "tests/support/full_terminal.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <thread>

FullTerminal::FullTerminal() {
  if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
  const int fd = ::open(name().c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return;
  // The terminal moves what it holds on to its other side a little later, which
  // makes room again: full is when it has taken nothing for a while.
  const std::string block(4096, 'x');
  for (int idle = 0; idle < 10;) {
    bool took = false;
    while (::write(fd, block.data(), block.size()) > 0) took = true;
    idle = took ? 0 : idle + 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(fd);
}

FullTerminal::~FullTerminal() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

std::string FullTerminal::name() const {
  const char* n = slave_ >= 0 ? ttyname(slave_) : nullptr;
  return n ? n : "";
}
