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

// How a cell of cellWidth x cellHeight device pixels samples the 9 x 16 font pixels
// along one axis: for each device pixel, the font pixels it takes and their weights.
// Enlarged, a pixel takes the font pixel under its centre (each font pixel spans at
// least one device pixel, so none is lost); reduced, it takes the share of each font
// pixel it covers (a stroke thinner than a pixel stays as a lighter line, never gone).
function axisSamples(fontPixels, devicePixels) {
  const step = fontPixels / devicePixels;
  const samples = [];
  for (let d = 0; d < devicePixels; ++d) {
    if (devicePixels >= fontPixels) {
      samples.push([[Math.floor((d + 0.5) * step), 1]]);
      continue;
    }
    const from = d * step;
    const to = (d + 1) * step;
    const taken = [];
    for (let f = Math.floor(from); f < to && f < fontPixels; ++f)
      taken.push([f, (Math.min(to, f + 1) - Math.max(from, f)) / step]);
    samples.push(taken);
  }
  return samples;
}

// The font (256 glyphs of 16 rows, each row 9 bits, bit 0 leftmost) at a cell size in
// device pixels: for each glyph pixel the share of it that is lit, 0 to 255. A share
// below the whole is raised (its square root), so that a thin stroke reads as one.
function glyphAtlas(rows, cellWidth, cellHeight) {
  const xs = axisSamples(CellWidth, cellWidth);
  const ys = axisSamples(CellHeight, cellHeight);
  const atlas = new Uint8Array(256 * cellWidth * cellHeight);
  for (let code = 0; code < 256; ++code) {
    const bits = (y) => rows[(code * CellHeight + y) * 2] | (rows[(code * CellHeight + y) * 2 + 1] << 8);
    for (let dy = 0; dy < cellHeight; ++dy)
      for (let dx = 0; dx < cellWidth; ++dx) {
        let lit = 0;
        for (const [y, wy] of ys[dy]) {
          const row = bits(y);
          for (const [x, wx] of xs[dx]) if (row & (1 << x)) lit += wx * wy;
        }
        atlas[(code * cellHeight + dy) * cellWidth + dx] = Math.round(255 * Math.sqrt(Math.min(1, lit)));
      }
  }
  return atlas;
}

// The atlas as one strip of the 256 glyphs in a colour, so a cell is one fill and one
// copy. Each colour's strip is made when a cell first needs it.
function glyphStrip(atlas, cellWidth, cellHeight, colour) {
  const strip = document.createElement("canvas");
  strip.width = 256 * cellWidth;
  strip.height = cellHeight;
  const pen = strip.getContext("2d");
  const image = pen.createImageData(strip.width, cellHeight);
  const words = new Uint32Array(image.data.buffer); // one pixel a word, red in the low byte
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(colour.substr(i, 2), 16));
  const rgb = (b << 16) | (g << 8) | r;
  for (let code = 0; code < 256; ++code)
    for (let y = 0; y < cellHeight; ++y) {
      const from = (code * cellHeight + y) * cellWidth;
      const to = y * strip.width + code * cellWidth;
      for (let x = 0; x < cellWidth; ++x) {
        const alpha = atlas[from + x];
        if (alpha) words[to + x] = ((alpha << 24) | rgb) >>> 0;
      }
    }
  pen.putImageData(image, 0, 0);
  return strip;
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

// The glyph strips of each cell size drawn so far (a new size comes with a resize or
// zoom): the atlas, and a strip for each colour once a cell needs it.
const stripsBySize = new Map();

function stripsForSize(fontRows, cellWidth, cellHeight) {
  const size = `${cellWidth}x${cellHeight}`;
  if (!stripsBySize.has(size)) {
    const atlas = glyphAtlas(fontRows, cellWidth, cellHeight);
    const strips = [];
    stripsBySize.set(size, (colour) =>
      strips[colour] || (strips[colour] = glyphStrip(atlas, cellWidth, cellHeight, Palette[colour])));
  }
  return stripsBySize.get(size);
}

// The device pixels per CSS pixel when the page opened: the browser's zoom since is
// the ratio to it, and the screen grows with the zoom as text does.
const openingPixelRatio = window.devicePixelRatio || 1;

const GuessedRoomBeside = 72; // CSS px for the help line and the key bar, until measured

// The three canvases of the screen (cells, blinking cells, cursor) and what they show.
// Each cell is a whole number of device pixels, the grid as large as the room allows.
class ScreenDrawing {
  constructor(box, fontRows, mono) {
    this.box = box;
    this.fontRows = fontRows;
    this.mono = mono;
    this.layers = ["cell-layer", "blink-layer", "cursor-layer"].map((id) => document.getElementById(id));
    [this.cellPen, this.blinkPen, this.cursorPen] = this.layers.map((c) => c.getContext("2d"));
    this.drawn = null;
    this.blinkOn = false;
    this.cursorDrawn = "";
    this.rows = 25;
    this.reserved = GuessedRoomBeside;
    this.cellWidth = 0;
    this.cellHeight = 0;
    this.enlarged = false; // the one-tap larger size of a narrow screen, panned sideways
    this.blinking = false;
    this.cursorOn = false;
  }

  pen(attr, blinkOn) {
    return this.mono ? monoPen(attr, blinkOn) : colourPen(attr, blinkOn);
  }

  // Draws the cells that changed since the last frame and the cursor; says whether
  // any cell changed.
  draw(cells, state, rows) {
    const blinkOn = state[5] !== 0;
    const whole = !this.drawn || this.drawn.length !== cells.length || this.blinkOn !== blinkOn ||
                  rows !== this.rows;
    if (whole) {
      this.rows = rows;
      // Fitted at once by the room the page's other parts took last time (a guess the
      // first time), and again once the page is laid out for its next frame: measuring
      // them now would lay the page out before the first screen stands.
      this.fit(this.reserved);
      requestAnimationFrame(() => this.resize());
      this.drawn = new Uint8Array(cells.length);
      this.blinkOn = blinkOn;
    }
    let changed = whole;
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
      this.blinking = blinking;
    }
    this.state = state.slice();
    this.drawCursor(state, cells, rows);
    this.blink();
    return changed;
  }

  // Draws every cell and the cursor again (a new cell size).
  redraw() {
    if (!this.drawn) return;
    for (let i = 0; i < this.drawn.length; i += 2) this.drawCell(i / 2, this.drawn[i], this.drawn[i + 1], this.blinkOn);
    this.drawCursor(this.state, this.drawn, this.rows);
  }

  drawCell(cell, code, attr, blinkOn) {
    const [w, h] = [this.cellWidth, this.cellHeight];
    const x = (cell % Columns) * w;
    const y = Math.floor(cell / Columns) * h;
    const pen = this.pen(attr, blinkOn);
    const blinks = blinkOn && (attr & 0x80) !== 0;
    this.cellPen.fillStyle = Palette[pen.bg];
    this.cellPen.fillRect(x, y, w, h);
    this.blinkPen.clearRect(x, y, w, h);
    const target = blinks ? this.blinkPen : this.cellPen;
    target.drawImage(this.strips(pen.fg), code * w, 0, w, h, x, y, w, h);
    if (pen.underline) {
      // The ROM's underline: scan line 14 of 16.
      target.fillStyle = Palette[pen.fg];
      target.fillRect(x, y + Math.floor((14 * h) / CellHeight), w, Math.max(1, Math.round(h / CellHeight)));
    }
  }

  drawCursor(state, cells, rows) {
    const [, column, row, start, end] = state;
    const visible = !(start & 0x20) && (start & 0x1f) <= (end & 0x1f) && row < rows && column < Columns;
    const cellLines = this.mono ? 14 : 8; // the scan lines a BIOS cursor shape counts in
    const attr = visible ? cells[(row * Columns + column) * 2 + 1] : 0;
    const key = visible ? [column, row, start, end, attr].join() : "";
    this.cursorOn = visible;
    if (key === this.cursorDrawn) return;
    this.cursorDrawn = key;
    const layer = this.layers[2];
    this.cursorPen.clearRect(0, 0, layer.width, layer.height);
    layer.classList.toggle("on", visible);
    if (!visible) return;
    const [w, h] = [this.cellWidth, this.cellHeight];
    const top = Math.floor(((start & 0x1f) * h) / cellLines);
    const bottom = Math.min(h, Math.floor((((end & 0x1f) + 1) * h) / cellLines));
    this.cursorPen.fillStyle = Palette[this.pen(attr, true).fg];
    this.cursorPen.fillRect(column * w, row * h + top, w, Math.max(1, bottom - top));
  }

  // The cursor and blinking text blink by an opacity animation of their own canvases,
  // which the browser's compositor runs: nothing of the page runs between blinks.
  // Under prefers-reduced-motion the style has no animation and nothing blinks.
  blink() {
    this.box.classList.toggle("blinking", this.blinking);
  }

  stop() {
    this.box.classList.remove("blinking");
    this.layers[2].classList.remove("on");
  }

  // The cell size in device pixels for the room the window gives: the whole width or
  // height, whichever binds, at the browser's zoom (zoomed in, the screen grows past
  // the window and the page scrolls). Enlarged, a font pixel is at least a CSS pixel.
  fit(reserved = undefined) {
    const ratio = window.devicePixelRatio || 1;
    const zoom = ratio / openingPixelRatio;
    if (reserved === undefined)
      reserved = this.reserved = [...document.querySelectorAll(".beside-screen")].reduce((sum, e) => sum + e.offsetHeight, 0);
    const roomWidth = Math.max(1, document.documentElement.clientWidth * zoom - 16);
    const roomHeight = Math.max(1, (innerHeight - reserved) * zoom - 24);
    let scale = Math.min((roomWidth * ratio) / (Columns * CellWidth), (roomHeight * ratio) / (this.rows * CellHeight));
    if (this.enlarged) scale = Math.max(scale, ratio);
    const cellWidth = Math.max(1, Math.floor(CellWidth * scale));
    const cellHeight = Math.max(2, Math.floor(CellHeight * scale));
    const width = Columns * cellWidth;
    const height = this.rows * cellHeight;
    this.box.style.width = `${width / ratio}px`;
    this.box.style.height = `${height / ratio}px`;
    if (cellWidth === this.cellWidth && cellHeight === this.cellHeight && this.layers[0].height === height) return false;
    this.cellWidth = cellWidth;
    this.cellHeight = cellHeight;
    this.strips = stripsForSize(this.fontRows, cellWidth, cellHeight);
    for (const layer of this.layers) {
      layer.width = width;
      layer.height = height;
    }
    this.cursorDrawn = "";
    return true;
  }

  // The window, the zoom or the enlarging changed: a new fit, and everything drawn
  // again if the cells changed size (the cursor with the next frame).
  resize() {
    if (this.fit()) this.redraw();
  }

  // The cell under a point of the page (CSS pixels), or null off the screen.
  cellAt(clientX, clientY) {
    const box = this.layers[0].getBoundingClientRect();
    const column = Math.floor(((clientX - box.left) / box.width) * Columns);
    const row = Math.floor(((clientY - box.top) / box.height) * this.rows);
    return column >= 0 && column < Columns && row >= 0 && row < this.rows ? { column, row } : null;
  }
}
