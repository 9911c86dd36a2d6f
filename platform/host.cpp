// The host the machine runs in; a silent one until a real host is installed.
#include "platform/host.h"

#include <cstdlib>

namespace {
void noWait(int) {}
void noScroll(int, int, int, int, bool) {}
void noDelay(unsigned) {}
void noBell() {}
void noText(std::string_view) {}
void noEnd(int) {}
HostOps installed = {noWait, noScroll, noDelay, noBell, noText, noEnd};
IdleHook idleHook = nullptr;

int runIdleHook() {
  return idleHook ? idleHook() : -1;
}

// The installed host's wait and delay, with the idle hook around them.
void hookedWait(int timeoutMs) {
  const int due = runIdleHook();
  if (due >= 0 && (timeoutMs < 0 || due < timeoutMs)) timeoutMs = due;
  installed.wait(timeoutMs);
  runIdleHook();
}

void hookedDelay(unsigned milliseconds) {
  installed.delay(milliseconds);
  runIdleHook();
}

HostOps current = {hookedWait, noScroll, hookedDelay, noBell, noText, noEnd};
} // namespace

void hostInstall(const HostOps& ops) {
  installed = ops;
  current = ops;
  current.wait = hookedWait;
  current.delay = hookedDelay;
}

void hostSetIdleHook(IdleHook hook) {
  idleHook = hook;
}

const HostOps& host() {
  return current;
}
