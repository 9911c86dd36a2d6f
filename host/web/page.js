// The reader page: starts the reader (compiled to WebAssembly) with the book of this
// page and is its side of the browser host (host/web/web_host.cpp): the waits, the
// keys, the frames, the end. Drawing, keys, the screen's text, downloads and printing
// have files of their own; assemble_page.py puts them all into the one page.
"use strict";

const HeaderBlockSize = 36946;
const TextBlockSize = 64512;

// The address's settings of the machine, as the native program's environment has them;
// "scheme" is the reader's own argument.
const MachineSettings = { display: "OCTAVO_DISPLAY", rows: "OCTAVO_ROWS", export: "OCTAVO_EXPORT",
                          resume: "OCTAVO_RESUME", state: "OCTAVO_STATE" };

// The reader's memory of each book (the place where it was left, its bookmarks) in the
// browser's local storage, under the record's name. Where the browser refuses storage
// (a private window, some file:// pages) the page keeps the records while it is open,
// across "Open it again", and says once that they go when it closes.
const RecordPrefix = "octavo-state:";
const pageRecords = new Map();
let storageRefusalTold = false;

const settings = new URLSearchParams(location.search);
const screenBox = document.getElementById("screen");
const notice = document.getElementById("notice");

// The bytes of base64 text; null where it is not base64.
function decodeBase64(text) {
  let bytes;
  try {
    bytes = atob(text.trim());
  } catch {
    return null;
  }
  const out = new Uint8Array(bytes.length);
  for (let i = 0; i < bytes.length; ++i) out[i] = bytes.charCodeAt(i);
  return out;
}

// The book: header block then text block, runs of a repeated byte shortened (a byte
// below 128 is followed by that many plus one bytes as they are; one of 128 or more
// by one byte repeated that many less 125 times). Undefined where the page's data is
// not such a book: not base64, empty, or unpacking to anything but the two blocks.
function bookImage() {
  const packed = decodeBase64(document.getElementById("octavo-book").textContent);
  if (!packed) return undefined;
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

// The page's side of the browser host.
class Reader {
  constructor(drawing, image, files) {
    this.drawing = drawing;
    this.screenText = new ScreenText(document.getElementById("screen-text"), document.getElementById("announcer"));
    this.image = image;
    this.keys = [];
    this.keysSince = []; // the keys since the last announcement
    this.keysPressed = 0;
    this.wake = null;
    this.timer = 0;
    this.waiting = false;
    this.closed = false;
    this.files = files; // the page's file store: path -> { bytes, mtime }
    this.errors = [];
  }

  get text() {
    return this.screenText.text;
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
    this.glyphs = new Uint32Array(m.HEAPU8.buffer, m._octavo_glyphs(), 256).slice();
    pcCharacters = new Set(this.glyphs.subarray(128));
    m.HEAPU8.set(this.image.subarray(0, HeaderBlockSize), m._octavo_book_header());
    m.HEAPU8.set(this.image.subarray(HeaderBlockSize), m._octavo_book_text());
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

  // Video memory (160 bytes a row) and the video state (mode, cursor column, cursor
  // row, cursor start line, cursor end line, blink), as views of the reader's memory.
  video() {
    const m = this.module;
    const rows = m._octavo_video_rows();
    return { rows, cells: new Uint8Array(m.HEAPU8.buffer, m._octavo_video_memory(), 160 * rows),
             state: new Uint8Array(m.HEAPU8.buffer, m._octavo_video_state(), 6) };
  }

  // Draws the cells that changed since the last frame, the cursor and the screen's text.
  frame() {
    const { rows, cells, state } = this.video();
    if (this.drawing.draw(cells, state, rows)) this.screenText.update(cells, rows, this.glyphs);
  }

  resize() {
    if (this.module && !this.closed) this.drawing.resize();
  }

  // A key for the reader, by its name, queued until the reader takes it.
  pressKey(name) {
    this.keyTime = performance.now();
    this.keys.push(name);
    this.keysSince.push(name);
    ++this.keysPressed;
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
    collectFiles(this.module.FS, this.files);
    const { rows, cells, state } = this.video();
    if (!this.keys.length) {
      const searched = this.screenText.searchEnded(this.keysSince);
      this.screenText.announce(cells, rows, this.glyphs, state[2], this.keysSince, searched, this.drawing.mono);
      this.keysSince = [];
    }
    touchInput.waited();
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

  print(stream) {
    printStream(stream, this.glyphs);
  }

  loadRecord(name) {
    try {
      const text = localStorage.getItem(RecordPrefix + name);
      if (text !== null) return text;
    } catch (e) {
      // Storage refused: the page's own records only.
    }
    return pageRecords.get(name) || "";
  }

  saveRecord(name, text) {
    pageRecords.set(name, text);
    try {
      localStorage.setItem(RecordPrefix + name, text);
    } catch (e) {
      if (!storageRefusalTold) {
        storageRefusalTold = true;
        show("This browser keeps nothing for this page: your place and bookmarks last only while it is open.");
      }
    }
    return true;
  }

  // The page is closing or reloading: the reader keeps the place where it was left
  // (the program waits for a key meanwhile, and the call does not wait).
  leave() {
    if (this.closed || !this.module) return;
    this.module._octavo_keep_place();
  }

  // The program ended (Q, Quit, a bad colour argument): the page says so and offers
  // to open the book again.
  ended(code, text) {
    this.closed = true;
    this.wakeUp();
    this.drawing.stop();
    screenShown(false);
    const said = [text.replace(/\r\n?/g, "\n").trim(), ...this.errors].filter((t) => t).join("\n");
    this.noteScreen();
    show(said ? `The book was closed.\n${said}` : "The book was closed.", "Open it again", reopen);
  }

  // A setting of the address is refused, with the native program's message.
  refused(message) {
    this.closed = true;
    screenShown(false);
    show(message);
  }

  stop(message) {
    this.closed = true;
    this.drawing.stop();
    screenShown(false);
    show(message, "Open it again", reopen);
  }

  // The screen as the script host writes it (tests compare the two).
  screenDump() {
    const { rows, cells, state: s } = this.video();
    const hex = (b) => b.toString(16).toUpperCase().padStart(2, "0");
    let out = `screen rows=${rows} cursor=${s[1] + 1},${s[2] + 1} shape=${s[3]}-${s[4]} blink=${s[5] ? "on" : "off"}\n`;
    out += `text:\n${ScreenText.rows(cells, rows, this.glyphs).join("\n")}\nattr:\n`;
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

// While the book is closed the page shows only the notice: no screen, no keys.
function screenShown(on) {
  for (const id of ["screen-room", "help", "key-bar", "turn-hint", "touch-keys"])
    document.getElementById(id).classList.toggle("closed", !on);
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

let reader = null;
const touchInput = new TouchInput();
const fontRows = decodeBase64(document.getElementById("octavo-font").textContent);

function open(files) {
  notice.hidden = true;
  const image = bookImage();
  if (image === undefined) {
    // As the reader refuses a damaged image, naming the file the check can read.
    const file = decodeURIComponent(location.pathname.split("/").pop()) || "the page";
    screenShown(false);
    show(`This book is damaged and cannot be read.\nFor details, run: octavo check ${file}`);
    return;
  }
  screenShown(true);
  reader = new Reader(new ScreenDrawing(screenBox, fontRows, (settings.get("display") || "").toLowerCase() === "mono"),
                      image, files);
  window.octavo = reader;
  touchInput.attach(reader);
  reader.start();
}

function reopen() {
  open(reader.files);
}

addEventListener("keydown", (e) => takeKeyEvent(e, reader));
addEventListener("error", (e) => reader && !reader.closed && reader.stop(`The reader stopped: ${e.message}`));
addEventListener("resize", () => reader && reader.resize());
addEventListener("pagehide", () => reader && reader.leave());
// The browser's own print (Ctrl-P, its menu) prints the screen's text; a print run of
// the reader prints its own pages.
addEventListener("beforeprint", () => {
  document.getElementById("print-screen").textContent = reader ? reader.text : "";
});
addEventListener("afterprint", () => document.body.classList.remove("print-job"));
document.addEventListener("copy", (e) => {
  if (!reader || String(document.getSelection())) return;
  e.clipboardData.setData("text/plain", reader.text);
  e.preventDefault();
});
open(new Map());
