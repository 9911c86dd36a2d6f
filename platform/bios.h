// The PC BIOS services the program calls through software interrupts: video
// (interrupt 10h) and printer (interrupt 17h), register for register.
#pragma once

#include <cstdint>

struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;

  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(bx & 0xFF); }
  std::uint8_t ch() const { return static_cast<std::uint8_t>(cx >> 8); }
  std::uint8_t cl() const { return static_cast<std::uint8_t>(cx & 0xFF); }
  std::uint8_t dh() const { return static_cast<std::uint8_t>(dx >> 8); }
  std::uint8_t dl() const { return static_cast<std::uint8_t>(dx & 0xFF); }
  void setAh(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
  void setAl(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
  void setBh(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0x00FF) | (v << 8)); }
  void setBl(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0xFF00) | v); }
  void setCh(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0x00FF) | (v << 8)); }
  void setCl(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0xFF00) | v); }
  void setDh(std::uint8_t v) { dx = static_cast<std::uint16_t>((dx & 0x00FF) | (v << 8)); }
  void setDl(std::uint8_t v) { dx = static_cast<std::uint16_t>((dx & 0xFF00) | v); }
};

// Interrupt 10h. Functions: 00h set mode, 01h cursor shape, 02h set cursor position,
// 03h read cursor position and shape, 0Fh current mode and page, 10h/03h blink or
// intensity, 11h/30h font information (DL = rows - 1), 12h/10h EGA information,
// 12h/32h video addressing, 1Ch/00h state buffer size. Each adapter answers only
// the functions its hardware had.
void int10(Registers& r);

// Interrupt 17h, function 02h: printer status in AH for the printer in DX.
void int17(Registers& r);

// State the host reads to show the screen.
struct VideoState {
  std::uint8_t mode = 3;
  std::uint8_t cursorColumn = 0; // 0-based, page 0
  std::uint8_t cursorRow = 0;
  std::uint8_t cursorStart = 6; // scan lines
  std::uint8_t cursorEnd = 7;
  bool blinkEnabled = true; // attribute bit 7 blinks (true) or brightens the background
};

const VideoState& videoState();
