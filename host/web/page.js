// The reader page: starts the reader (compiled to WebAssembly) with the book of this
// page, draws its video memory on a canvas in the PC's ROM font and colours, and hands
// it the browser's keys by name. The reader itself does everything else.
"use strict";

const Columns = 80;
const CellWidth = 9;
const CellHeight = 16;
const HeaderBlockSize = 36946;
const TextBlockSize = 64512;
const Palette = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500",
                 "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff",
                 "#ffff55", "#ffffff"];

// Browser key names to the reader's; every other key the reader names is a character,
// an F-key or Alt with a letter or digit.
const KeyNames = { ArrowUp: "Up", ArrowDown: "Down", ArrowLeft: "Left", ArrowRight: "Right",
                   PageUp: "PgUp", PageDown: "PgDn", Home: "Home", End: "End", Insert: "Ins",
                   Delete: "Del", Escape: "Esc", Enter: "Enter", Tab: "Tab",
                   Backspace: "Backspace" };
const Unmodified = new Set(["Esc", "Enter", "Backspace"]);

// The address's settings of the machine, as the native program's environment has them;
// "scheme" is the reader's own argument.
const MachineSettings = { display: "OCTAVO_DISPLAY", rows: "OCTAVO_ROWS", export: "OCTAVO_EXPORT" };

const settings = new URLSearchParams(location.search);
const mono = settings.get("display") === "mono";
const screenBox = document.getElementById("screen");
const layers = ["cell-layer", "blink-layer", "cursor-layer"].map((id) => document.getElementById(id));
const [cellPen, blinkPen, cursorPen] = layers.map((c) => c.getContext("2d"));
const screenText = document.getElementById("screen-text");
const notice = document.getElementById("notice");

function decodeBase64(text) {
  const bytes = atob(text.trim());
  const out = new Uint8Array(bytes.length);
  for (let i = 0; i < bytes.length; ++i) out[i] = bytes.charCodeAt(i);
  return out;
}

// The font: 256 glyphs of 16 rows, each row 9 bits (bit 0 leftmost), as one strip of
// glyphs per colour, so a cell is one fill and one copy.
function glyphStrips() {
  const rows = decodeBase64(document.getElementById("octavo-font").textContent);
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

// The book: header block then text block, runs of a repeated byte shortened (a byte
// below 128 is followed by that many plus one bytes as they are; one of 128 or more
// by one byte repeated that many less 125 times).
function bookImage() {
  const packed = decodeBase64(document.getElementById("octavo-book").textContent);
  if (packed.length === 0) return null;
  const image = new Uint8Array(HeaderBlockSize + TextBlockSize);
  let at = 0;
  for (let i = 0; i < packed.length;) {
    const tag = packed[i++];
    const count = tag < 128 ? tag + 1 : tag - 125;
    if (at + count > image.length || i + (tag < 128 ? count : 1) > packed.length) return undefined;
    if (tag < 128) {
      image.set(packed.subarray(i, i + count), at);
      i += count;
    } else {
      image.fill(packed[i++], at, at + count);
    }
    at += count;
  }
  return at === image.length ? image : undefined;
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

// The page's side of the browser host (host/web/web_host.cpp).
class Reader {
  constructor(strips, image, files) {
    this.strips = strips;
    this.image = image;
    this.keys = [];
    this.wake = null;
    this.timer = 0;
    this.waiting = false;
    this.closed = false;
    this.drawn = null;
    this.cursorDrawn = "";
    this.text = "";
    this.files = files; // the page's file store: path -> { bytes, mtime }
    this.errors = [];
  }

  async start() {
    const args = settings.has("scheme") ? [settings.get("scheme")] : [];
    this.module = await OctavoReader({
      octavoPage: this,
      thisProgram: decodeURIComponent(location.pathname.split("/").pop().replace(/\.html?$/, "")) || "book",
      print: (line) => console.log(line),
      printErr: (line) => this.errors.push(line),
      preRun: [(m) => this.prepare(m)],
    });
    const m = this.module;
    this.memory = () => m.HEAPU8;
    this.glyphs = new Uint32Array(m.HEAPU8.buffer, m._octavo_glyphs(), 256).slice();
    pcCharacters = new Set(this.glyphs.subarray(128));
    if (this.image) {
      m.HEAPU8.set(this.image.subarray(0, HeaderBlockSize), m._octavo_book_header());
      m.HEAPU8.set(this.image.subarray(HeaderBlockSize), m._octavo_book_text());
    }
    try {
      m.callMain(args);
    } catch (e) {
      if (!this.closed) this.stop(`The reader stopped: ${e}`);
    }
  }

  // The settings of the address become the machine's, as the environment gives them
  // to the native program; the page's files are put back into its file store.
  prepare(m) {
    for (const [name, variable] of Object.entries(MachineSettings))
      if (settings.has(name)) m.ENV[variable] = settings.get(name);
    for (const [path, file] of this.files) {
      m.FS.mkdirTree(path.slice(0, path.lastIndexOf("/")) || "/");
      m.FS.writeFile(path, file.bytes);
      file.mtime = m.FS.stat(path).mtime.getTime();
    }
  }

  // Draws the cells that changed since the last frame, the cursor and the screen's text.
  frame() {
    const m = this.module;
    const rows = m._octavo_video_rows();
    const cells = new Uint8Array(m.HEAPU8.buffer, m._octavo_video_memory(), 160 * rows);
    const state = new Uint8Array(m.HEAPU8.buffer, m._octavo_video_state(), 6);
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
      screenBox.classList.toggle("blinking", blinking);
      this.updateText(cells, rows);
    }
    this.drawCursor(state, cells, rows);
  }

  drawCell(cell, code, attr, blinkOn) {
    const x = (cell % Columns) * CellWidth;
    const y = Math.floor(cell / Columns) * CellHeight;
    const pen = mono ? monoPen(attr, blinkOn) : colourPen(attr, blinkOn);
    const blinks = blinkOn && (attr & 0x80) !== 0;
    cellPen.fillStyle = Palette[pen.bg];
    cellPen.fillRect(x, y, CellWidth, CellHeight);
    blinkPen.clearRect(x, y, CellWidth, CellHeight);
    const target = blinks ? blinkPen : cellPen;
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
    const cellLines = mono ? 14 : 8; // the scan lines a BIOS cursor shape counts in
    const attr = visible ? cells[(row * Columns + column) * 2 + 1] : 0;
    const key = visible ? [column, row, start, end, attr].join() : "";
    if (key === this.cursorDrawn) return;
    this.cursorDrawn = key;
    cursorPen.clearRect(0, 0, layers[2].width, layers[2].height);
    layers[2].classList.toggle("on", visible);
    if (!visible) return;
    const top = Math.floor(((start & 0x1f) * CellHeight) / cellLines);
    const bottom = Math.min(CellHeight, Math.floor((((end & 0x1f) + 1) * CellHeight) / cellLines));
    cursorPen.fillStyle = Palette[(mono ? monoPen(attr, true) : colourPen(attr, true)).fg];
    cursorPen.fillRect(column * CellWidth, row * CellHeight + top, CellWidth, Math.max(1, bottom - top));
  }

  textRows(cells, rows) {
    const lines = [];
    for (let r = 0; r < rows; ++r) {
      let line = "";
      for (let c = 0; c < Columns; ++c) line += String.fromCodePoint(this.glyphs[cells[(r * Columns + c) * 2]]);
      lines.push(line);
    }
    return lines;
  }

  updateText(cells, rows) {
    this.text = this.textRows(cells, rows).map((l) => l.trimEnd()).join("\n");
    screenText.textContent = this.text;
  }

  // Integer scaling of the cell grid in device pixels where it fits, centred.
  resize(rows) {
    const rowsNow = rows || this.module._octavo_video_rows();
    const width = Columns * CellWidth;
    const height = rowsNow * CellHeight;
    for (const layer of layers)
      if (layer.width !== width || layer.height !== height) {
        layer.width = width;
        layer.height = height;
      }
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min((innerWidth - 16) * ratio / width, (innerHeight - 96) * ratio / height);
    const scale = room >= 1 ? Math.floor(room) : Math.max(room, 0.25);
    screenBox.style.width = `${(width * scale) / ratio}px`;
    screenBox.style.height = `${(height * scale) / ratio}px`;
    this.cursorDrawn = "";
  }

  // A key the page takes: its browser action stopped, queued by name for the reader.
  keyDown(event) {
    if (this.closed) return;
    const name = keyName(event);
    if (!name) return;
    event.preventDefault();
    this.keyTime = performance.now();
    this.keys.push(name);
    this.wakeUp();
  }

  wakeUp() {
    if (!this.wake) return;
    clearTimeout(this.timer);
    const wake = this.wake;
    this.wake = null;
    this.waiting = false;
    wake();
  }

  takeKey() {
    return this.keys.shift() || "";
  }

  // The reader waits: until a key comes or the time is up (timeoutMs < 0: no time-out).
  waitKey(timeoutMs) {
    // For the benchmarks: when the first screen stood, how long the last key took.
    const now = performance.now();
    if (this.firstScreenMs === undefined) this.firstScreenMs = now;
    if (this.keyTime !== undefined) this.lastKeyMs = now - this.keyTime;
    this.noteScreen();
    this.collectFiles();
    if (this.keys.length) return Promise.resolve();
    return new Promise((resolve) => {
      this.wake = resolve;
      this.waiting = true;
      if (timeoutMs >= 0) this.timer = setTimeout(() => this.wakeUp(), timeoutMs);
    });
  }

  yieldNow() {
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(0);
    });
  }

  delay(ms) {
    this.noteScreen();
    return new Promise((resolve) => setTimeout(resolve, ms));
  }

  bell() {
    screenBox.classList.add("bell");
    setTimeout(() => screenBox.classList.remove("bell"), 120);
  }

  // A file the reader wrote (an export) goes to the user as a download with its name.
  collectFiles() {
    const fs = this.module.FS;
    const walk = (dir) => {
      for (const name of fs.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const path = dir === "/" ? `/${name}` : `${dir}/${name}`;
        if (path === "/dev" || path === "/proc") continue;
        const stat = fs.stat(path);
        if (fs.isDir(stat.mode)) walk(path);
        else if (fs.isFile(stat.mode)) {
          const known = this.files.get(path);
          const mtime = stat.mtime.getTime();
          if (known && known.mtime === mtime && known.bytes.length === stat.size) continue;
          const bytes = fs.readFile(path);
          this.files.set(path, { bytes, mtime });
          download(name, bytes, "text/plain");
        }
      }
    };
    walk("/");
    for (const path of [...this.files.keys()]) if (!fs.analyzePath(path).exists) this.files.delete(path);
  }

  // A print job: the pages for the browser's print dialog, or the stream as a download.
  print(stream) {
    const pages = printedPages(stream, this.glyphs);
    const holder = document.getElementById("print-pages");
    holder.replaceChildren(...pages);
    if (typeof window.print === "function") {
      show(`Printed ${pages.length} page${pages.length === 1 ? "" : "s"} through the browser's print dialog.`,
           "Save the printer stream", () => download("printout.prn", stream, "application/octet-stream"));
      window.print();
    } else {
      download("printout.prn", stream, "application/octet-stream");
      show("This browser cannot print: the printer stream was saved as printout.prn.");
    }
  }

  // The program ended (Q, Quit, a bad colour argument): the page says so and offers
  // to open the book again.
  ended(code, text) {
    this.closed = true;
    this.wakeUp();
    const said = [text.trim(), ...this.errors].filter((t) => t).join("\n");
    this.noteScreen();
    show(said ? `The book was closed.\n${said}` : "The book was closed.", "Open it again", reopen);
  }

  // A setting of the address is refused, with the native program's message.
  refused(message) {
    this.closed = true;
    show(message);
  }

  stop(message) {
    this.closed = true;
    show(message, "Open it again", reopen);
  }

  // The screen as the script host writes it (tests compare the two).
  screenDump() {
    const m = this.module;
    const rows = m._octavo_video_rows();
    const cells = new Uint8Array(m.HEAPU8.buffer, m._octavo_video_memory(), 160 * rows);
    const s = new Uint8Array(m.HEAPU8.buffer, m._octavo_video_state(), 6);
    const hex = (b) => b.toString(16).toUpperCase().padStart(2, "0");
    let out = `screen rows=${rows} cursor=${s[1] + 1},${s[2] + 1} shape=${s[3]}-${s[4]} blink=${s[5] ? "on" : "off"}\n`;
    out += `text:\n${this.textRows(cells, rows).join("\n")}\nattr:\n`;
    for (let r = 0; r < rows; ++r) {
      for (let c = 0; c < Columns; ++c) out += hex(cells[(r * Columns + c) * 2 + 1]);
      out += "\n";
    }
    return `${out}end\n`;
  }

  // With window.octavoScreens set to an array, each screen the reader waits on is
  // kept there, as the script host keeps them.
  noteScreen() {
    const screens = window.octavoScreens;
    if (!Array.isArray(screens)) return;
    const dump = this.screenDump();
    if (screens[screens.length - 1] !== dump) screens.push(dump);
  }
}

function keyName(e) {
  if (e.isComposing || e.metaKey) return "";
  const named = KeyNames[e.key];
  if (named) {
    if (named === "Tab") return e.ctrlKey || e.altKey ? "" : e.shiftKey ? "Shift-Tab" : "Tab";
    if (Unmodified.has(named)) return e.ctrlKey || e.altKey || e.shiftKey ? "" : named;
    return (e.ctrlKey ? "Ctrl-" : e.altKey ? "Alt-" : "") + named;
  }
  const modifier = e.ctrlKey ? "Ctrl-" : e.altKey ? "Alt-" : e.shiftKey ? "Shift-" : "";
  if (/^F([1-9]|1[0-2])$/.test(e.key)) return modifier + e.key;
  if (e.ctrlKey !== e.altKey) {
    const letter = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(e.code);
    if (!letter) return "";
    if (e.altKey) return `Alt-${letter[1] || letter[2]}`;
    if (letter[1] && letter[1] !== "C") return `Ctrl-${letter[1]}`; // Ctrl-C copies
    return "";
  }
  if ([...e.key].length !== 1) return "";
  const cp = e.key.codePointAt(0);
  return (cp >= 32 && cp < 127) || pcCharacters.has(cp) ? e.key : "";
}

function download(name, bytes, type) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function show(message, action, onAction) {
  notice.replaceChildren(message);
  if (action) {
    const button = document.createElement("button");
    button.textContent = action;
    button.addEventListener("click", onAction);
    notice.append(button);
  }
  notice.hidden = false;
}

// The printer's pages from the stream the reader sent (HP PCL or Epson ESC/P): a sheet
// ends with a form feed or after the page length the stream set; bold, italic and
// underline as its control codes switch them.
function printedPages(stream, glyphs) {
  const sheets = [];
  let pageLength = 66;
  let lines = [];
  let line = [];
  const style = { b: false, i: false, u: false };
  let run = null;
  const put = (ch) => {
    if (!run || run.b !== style.b || run.i !== style.i || run.u !== style.u) {
      run = { ...style, text: "" };
      line.push(run);
    }
    run.text += ch;
  };
  const endLine = () => {
    lines.push(line);
    line = [];
    run = null;
    if (lines.length >= pageLength) endSheet();
  };
  const endSheet = () => {
    if (line.length) endLine();
    if (lines.length) sheets.push(lines);
    lines = [];
  };
  for (let i = 0; i < stream.length; ++i) {
    const b = stream[i];
    if (b === 0x1b && i + 1 < stream.length) {
      const c = String.fromCharCode(stream[i + 1]);
      if (c === "(" || c === "&") {
        // PCL: ESC ( s 5 B, ESC & d D, ESC & l 66 P ...
        let j = i + 3;
        let value = "";
        while (j < stream.length && /[0-9]/.test(String.fromCharCode(stream[j]))) value += String.fromCharCode(stream[j++]);
        const command = `${c}${String.fromCharCode(stream[i + 2])}${String.fromCharCode(stream[j])}`;
        const n = Number(value || 0);
        if (command === "(sB") style.b = n > 0;
        else if (command === "(sS") style.i = n > 0;
        else if (command === "&dD") style.u = true;
        else if (command === "&d@") style.u = false;
        else if (command === "&lP" && n > 0) pageLength = n;
        i = j;
      } else if (c === "E" || c === "F") { style.b = c === "E"; i += 1; }
      else if (c === "4" || c === "5") { style.i = c === "4"; i += 1; }
      else if (c === "-") { style.u = (stream[i + 2] & 1) === 1; i += 2; }
      else if (c === "C") { if (stream[i + 2] > 0) pageLength = stream[i + 2]; i += 2; }
      else i += 1;
    } else if (b === 0x0a) endLine();
    else if (b === 0x0c) endSheet();
    else if (b !== 0x0d) put(String.fromCodePoint(glyphs[b]));
  }
  endSheet();
  return sheets.map((sheet) => {
    const page = document.createElement("section");
    page.className = "sheet";
    for (const l of sheet) {
      for (const r of l) {
        let node = document.createTextNode(r.text);
        for (const [on, tag] of [[r.u, "u"], [r.i, "i"], [r.b, "b"]])
          if (on) {
            const wrap = document.createElement(tag);
            wrap.append(node);
            node = wrap;
          }
        page.append(node);
      }
      page.append("\n");
    }
    return page;
  });
}

let reader = null;
let pcCharacters = new Set(); // the glyphs of codes 128 to 255, which a key may type
const strips = glyphStrips();

function open(files) {
  notice.hidden = true;
  const image = bookImage();
  if (image === undefined) {
    show("This page's book is damaged: it cannot be read.");
    return;
  }
  reader = new Reader(strips, image, files);
  window.octavo = reader;
  reader.start();
}

function reopen() {
  open(reader.files);
}

addEventListener("keydown", (e) => reader && reader.keyDown(e));
addEventListener("error", (e) => reader && !reader.closed && reader.stop(`The reader stopped: ${e.message}`));
addEventListener("resize", () => reader && reader.module && reader.resize());
document.addEventListener("copy", (e) => {
  if (!reader || String(document.getSelection())) return;
  e.clipboardData.setData("text/plain", reader.text);
  e.preventDefault();
});
open(new Map());
