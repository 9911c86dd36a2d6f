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
HostOps current = {noWait, noScroll, noDelay, noBell, noText, noEnd};
IdleHook idleHook = nullptr;

int runIdleHook() {
  return idleHook ? idleHook() : -1;
}
} // namespace

void hostInstall(const HostOps& ops) {
  current = ops;
}
const HostOps& host() {
  return current;
}

void hostSetIdleHook(IdleHook hook) {
  idleHook = hook;
}

void waitOnHost(int timeoutMs) {
  const int due = runIdleHook();
  if (due >= 0 && (timeoutMs < 0 || due < timeoutMs)) timeoutMs = due;
  current.wait(timeoutMs);
  runIdleHook();
}

void delayOnHost(unsigned milliseconds) {
  current.delay(milliseconds);
  runIdleHook();
}
