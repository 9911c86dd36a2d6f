// Screen memory and the BIOS video and printer services of the emulated PC.
#include "platform/video_memory.h"

#include <algorithm>
#include <cstring>

#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/printer_port.h"

namespace video_detail {
// Each cell is two bytes: the character at the even offset, its attribute at the odd one.
std::uint8_t memory[VideoMemorySize];
// The one segment where screen memory answers, chosen by resetVideo; copyVideo and fillVideoCells
// ignore calls for another.
std::uint16_t decodedSegment = ColourSegment;
} // namespace video_detail

namespace {
using video_detail::memory;
VideoState video;
int rows = 25;

void blankScreen() {
  for (std::size_t i = 0; i < VideoMemorySize; i += 2) {
    memory[i] = ' ';
    // Light grey on black, the usual text attribute.
    memory[i + 1] = 0x07;
  }
}

bool isEgaOrVga() {
  const Adapter a = machineConfig().adapter;
  return a == Adapter::Vga || a == Adapter::Ega;
}
} // namespace

void resetVideo(const MachineConfig& config) {
  video_detail::decodedSegment = config.adapter == Adapter::Mono ? MonoSegment : ColourSegment;
  blankScreen();
  video = VideoState{};
  video.mode = config.startMode;
  rows = config.rows;
  if (config.adapter == Adapter::Mono) {
    video.cursorStart = 12;
    video.cursorEnd = 13;
  }
}

// Used by the ports when the colour adapter's mode register changes the blink bit.
void setBlinkFromModeRegister(bool blink) {
  video.blinkEnabled = blink;
}
int videoRows() {
  return rows;
}

// Offsets and count are in bytes, and the two ranges may overlap.
void copyVideo(std::uint16_t segment, std::size_t from, std::size_t to, std::size_t count) {
  if (segment != video_detail::decodedSegment) return;
  if (from + count <= VideoMemorySize && to + count <= VideoMemorySize) {
    std::memmove(memory + to, memory + from, count);
    return;
  }
  // Past the end: what lies there reads 0FFh and takes nothing, in the order memmove
  // would copy.
  auto one = [](std::size_t f, std::size_t t) {
    pokeVideo(video_detail::decodedSegment, t, peekVideo(video_detail::decodedSegment, f));
  };
  // The direction protects overlapping ranges: copying from 0 to 2 runs backwards, so byte 2 is
  // read before it is overwritten.
  if (to <= from)
    for (std::size_t i = 0; i < count; ++i) one(from + i, to + i);
  else
    for (std::size_t i = count; i-- > 0;) one(from + i, to + i);
}

void fillVideoCells(std::uint16_t segment, std::size_t offset, std::size_t count, std::uint8_t ch,
                    std::uint8_t attr) {
  if (segment != video_detail::decodedSegment || offset >= VideoMemorySize) return;
  // count is in cells, two bytes each: offset 160 with 80 cells ends at 320. A fill running past
  // the end of memory is cut there.
  const std::size_t end = std::min(offset + 2 * count, VideoMemorySize);
  for (std::size_t i = offset; i < end; i += 2) {
    memory[i] = ch;
    // With an odd offset the last cell can have room for its character only.
    if (i + 1 < end) memory[i + 1] = attr;
  }
}

const std::uint8_t* videoMemory() {
  return memory;
}
std::uint8_t* videoMemoryForTests() {
  return memory;
}
const VideoState& videoState() {
  return video;
}

// Dispatches on AH and answers in the same registers. A function or adapter not handled here
// leaves them unchanged, which is how a caller detects a missing feature.
void int10(Registers& r) {
  const Adapter adapter = machineConfig().adapter;
  switch (r.ah()) {
  case 0x00: // set mode: text modes clear the screen; every other mode becomes text here too
    // Bit 7 of AL is the BIOS request to keep the screen contents; it is masked off, so 83h sets
    // mode 3, and the screen is cleared all the same.
    video.mode = r.al() & 0x7F;
    if (adapter == Adapter::Mono) video.mode = 7;
    blankScreen();
    rows = 25;
    video.cursorColumn = video.cursorRow = 0;
    // Mode 7 is the monochrome text mode, with its cursor lower in the cell, as in resetVideo.
    video.cursorStart = video.mode == 7 ? 12 : 6;
    video.cursorEnd = video.mode == 7 ? 13 : 7;
    break;
  case 0x01:
    video.cursorStart = r.ch();
    video.cursorEnd = r.cl();
    break;
  case 0x02:
    if (r.bh() != 0) break; // only page 0 is shown
    video.cursorRow = r.dh();
    video.cursorColumn = r.dl();
    break;
  case 0x03:
    r.setDh(video.cursorRow);
    r.setDl(video.cursorColumn);
    r.setCh(video.cursorStart);
    r.setCl(video.cursorEnd);
    break;
  case 0x0F:
    r.setAl(video.mode);
    // AH returns the number of columns and BH the active page.
    r.setAh(80);
    r.setBh(0);
    break;
  case 0x10:
    // Subfunction 03h chooses what attribute bit 7 means: blinking when BL is not zero, otherwise
    // a bright background.
    if (r.al() == 0x03 && isEgaOrVga()) video.blinkEnabled = r.bl() != 0;
    break;
  case 0x11:
    if (r.al() == 0x30 && isEgaOrVga()) {
      // DL is the number of the last row, counted from 0: 24 for 25 rows. CX is the character
      // height in scan lines.
      r.setDl(static_cast<std::uint8_t>(rows - 1));
      r.cx = adapter == Adapter::Vga ? 16 : 14;
    }
    break;
  case 0x12:
    if (r.bl() == 0x10 && isEgaOrVga()) {
      r.setBh(0); // colour
      r.setBl(3); // 256 KB
      r.cx = 0x0009;
    } else if (r.bl() == 0x32 && adapter == Adapter::Vga) {
      // Returning the function number in AL tells the caller that the call is supported.
      r.setAl(0x12);
    }
    break;
  case 0x1C:
    if (adapter == Adapter::Vga) {
      r.setAl(0x1C);
      r.bx = 0x0040;
    }
    break;
  default:
    break;
  }
}

void int17(Registers& r) {
  // Only the status request (AH 02h) for the first printer (DX 0) is answered.
  if (r.ah() == 0x02 && r.dx == 0) r.setAh(printerStatus());
}
