// The PC screen on the page: the ROM font as strips of glyphs in each PC colour, the
// cells of video memory drawn where they changed, the BIOS cursor, and the screen
// fitted to the window.
"use strict";

const Columns = 80;
const CellWidth = 9;
const CellHeight = 16;
const Palette = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500",
                 "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff",
                 "#ffff55", "#ffffff"];

// The font: 256 glyphs of 16 rows, each row 9 bits (bit 0 leftmost), as one strip of
// glyphs per colour, so a cell is one fill and one copy.
function glyphStrips(rows) {
  return Palette.map((colour) => {
    const strip = document.createElement("canvas");
    strip.width = 256 * CellWidth;
    strip.height = CellHeight;
    const pen = strip.getContext("2d");
    const image = pen.createImageData(strip.width, CellHeight);
    const [r, g, b] = [1, 3, 5].map((i) => parseInt(colour.substr(i, 2), 16));
    for (let code = 0; code < 256; ++code)
      for (let y = 0; y < CellHeight; ++y) {
        const bits = rows[(code * CellHeight + y) * 2] | (rows[(code * CellHeight + y) * 2 + 1] << 8);
        for (let x = 0; x < CellWidth; ++x)
          if (bits & (1 << x)) image.data.set([r, g, b, 255], (y * strip.width + code * CellWidth + x) * 4);
      }
    pen.putImageData(image, 0, 0);
    return strip;
  });
}

// What the monochrome adapter shows for an attribute: greys, intense, underlined, reverse.
function monoPen(attr, blinkOn) {
  const low = attr & 0x77;
  if (low === 0x00) return { fg: 0, bg: 0, underline: false };
  if (low === 0x70) return { fg: attr & 0x08 ? 8 : 0, bg: !blinkOn && attr & 0x80 ? 15 : 7, underline: false };
  return { fg: attr & 0x08 ? 15 : 7, bg: 0, underline: (attr & 0x07) === 1 };
}

function colourPen(attr, blinkOn) {
  return { fg: attr & 0x0f, bg: (attr >> 4) & (blinkOn ? 0x07 : 0x0f), underline: false };
}

// The three canvases of the screen (cells, blinking cells, cursor) and what they show.
class ScreenDrawing {
  constructor(box, strips, mono) {
    this.box = box;
    this.strips = strips;
    this.mono = mono;
    this.layers = ["cell-layer", "blink-layer", "cursor-layer"].map((id) => document.getElementById(id));
    [this.cellPen, this.blinkPen, this.cursorPen] = this.layers.map((c) => c.getContext("2d"));
    this.drawn = null;
    this.blinkOn = false;
    this.cursorDrawn = "";
    this.rows = 25;
  }

  pen(attr, blinkOn) {
    return this.mono ? monoPen(attr, blinkOn) : colourPen(attr, blinkOn);
  }

  // Draws the cells that changed since the last frame and the cursor; says whether
  // any cell changed.
  draw(cells, state, rows) {
    const blinkOn = state[5] !== 0;
    const whole = !this.drawn || this.drawn.length !== cells.length || this.blinkOn !== blinkOn;
    if (whole) {
      this.resize(rows);
      this.drawn = new Uint8Array(cells.length);
      this.blinkOn = blinkOn;
    }
    let changed = false;
    let blinking = false;
    for (let i = 0; i < cells.length; i += 2) {
      const attr = cells[i + 1];
      if (blinkOn && attr & 0x80) blinking = true;
      if (!whole && cells[i] === this.drawn[i] && attr === this.drawn[i + 1]) continue;
      changed = true;
      this.drawCell(i / 2, cells[i], attr, blinkOn);
    }
    if (changed) {
      this.drawn.set(cells);
      this.box.classList.toggle("blinking", blinking);
    }
    this.drawCursor(state, cells, rows);
    return changed;
  }

  drawCell(cell, code, attr, blinkOn) {
    const x = (cell % Columns) * CellWidth;
    const y = Math.floor(cell / Columns) * CellHeight;
    const pen = this.pen(attr, blinkOn);
    const blinks = blinkOn && (attr & 0x80) !== 0;
    this.cellPen.fillStyle = Palette[pen.bg];
    this.cellPen.fillRect(x, y, CellWidth, CellHeight);
    this.blinkPen.clearRect(x, y, CellWidth, CellHeight);
    const target = blinks ? this.blinkPen : this.cellPen;
    target.drawImage(this.strips[pen.fg], code * CellWidth, 0, CellWidth, CellHeight, x, y, CellWidth, CellHeight);
    if (pen.underline) {
      target.fillStyle = Palette[pen.fg];
      target.fillRect(x, y + CellHeight - 2, CellWidth, 1);
    }
  }

  // The cursor blinks by itself (a style animation): nothing runs while the page waits.
  drawCursor(state, cells, rows) {
    const [, column, row, start, end] = state;
    const visible = !(start & 0x20) && (start & 0x1f) <= (end & 0x1f) && row < rows && column < Columns;
    const cellLines = this.mono ? 14 : 8; // the scan lines a BIOS cursor shape counts in
    const attr = visible ? cells[(row * Columns + column) * 2 + 1] : 0;
    const key = visible ? [column, row, start, end, attr].join() : "";
    if (key === this.cursorDrawn) return;
    this.cursorDrawn = key;
    const layer = this.layers[2];
    this.cursorPen.clearRect(0, 0, layer.width, layer.height);
    layer.classList.toggle("on", visible);
    if (!visible) return;
    const top = Math.floor(((start & 0x1f) * CellHeight) / cellLines);
    const bottom = Math.min(CellHeight, Math.floor((((end & 0x1f) + 1) * CellHeight) / cellLines));
    this.cursorPen.fillStyle = Palette[this.pen(attr, true).fg];
    this.cursorPen.fillRect(column * CellWidth, row * CellHeight + top, CellWidth, Math.max(1, bottom - top));
  }

  // Integer scaling of the cell grid in device pixels where it fits, centred.
  resize(rows) {
    if (rows) this.rows = rows;
    const width = Columns * CellWidth;
    const height = this.rows * CellHeight;
    for (const layer of this.layers)
      if (layer.width !== width || layer.height !== height) {
        layer.width = width;
        layer.height = height;
      }
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min((innerWidth - 16) * ratio / width, (innerHeight - 96) * ratio / height);
    const scale = room >= 1 ? Math.floor(room) : Math.max(room, 0.25);
    this.box.style.width = `${(width * scale) / ratio}px`;
    this.box.style.height = `${(height * scale) / ratio}px`;
    this.cursorDrawn = "";
  }
}
