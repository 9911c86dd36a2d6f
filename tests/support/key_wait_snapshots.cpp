// Screen snapshots at every wait for a key of the script.
#include "tests/support/key_wait_snapshots.h"

#include "platform/bios.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/video_memory.h"

namespace {

// Puts a function in front of the installed host's wait that copies screen and cursor into a list,
// then passes the call on. The list grows until recordKeyWaits clears it.
HostOps wrapped;
std::vector<KeyWaitSnapshot> snapshots;

void snapshotThenWait(int timeoutMs) {
  // A zero timeout is only a poll, and a buffered key means there is nothing to wait for.
  if (timeoutMs != 0 && !keyboardHasKey()) {
    KeyWaitSnapshot s;
    const std::uint8_t* mem = videoMemory();
    s.cells.assign(mem, mem + static_cast<std::size_t>(videoRows()) * 160);
    const VideoState& v = videoState();
    s.cursorColumn = v.cursorColumn + 1;
    s.cursorRow = v.cursorRow + 1;
    s.cursorStart = v.cursorStart;
    s.cursorEnd = v.cursorEnd;
    s.cursorHidden = (v.cursorStart & 0x1F) > (v.cursorEnd & 0x1F) || (v.cursorStart & 0x20);
    snapshots.push_back(std::move(s));
  }
  wrapped.wait(timeoutMs);
}

} // namespace

std::string KeyWaitSnapshot::textAt(int column, int row, int count) const {
  std::string t;
  for (int i = 0; i < count; ++i)
    t += static_cast<char>(cells[static_cast<std::size_t>((row - 1) * 160 + (column - 1 + i) * 2)]);
  return t;
}

std::uint8_t KeyWaitSnapshot::attrAt(int column, int row) const {
  // Column 3 of row 2 is byte 160 + 4 + 1 = 165.
  return cells[static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2 + 1)];
}

void recordKeyWaits() {
  snapshots.clear();
  // This must be the host's own wait; saving snapshotThenWait here would make it call itself
  // without end.
  wrapped = host();
  HostOps ops = wrapped;
  ops.wait = snapshotThenWait;
  hostInstall(ops);
}

const std::vector<KeyWaitSnapshot>& keyWaits() {
  return snapshots;
}
