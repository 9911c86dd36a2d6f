// The reader by touch and mouse: taps and swipes on the screen, the wheel, a bar of the
// keys a touch screen lacks, and a text field that brings up the on-screen keyboard at
// the reader's prompts. Each becomes the keys a PC keyboard would give; the reader does
// the rest, as for any key.
"use strict";

const SwipePx = 40; // a finger moved further than this swipes; less is a tap
const WheelNotchPx = 100; // a wheel notch in pixels, as browsers scroll it
const WheelLines = 3; // lines a notch scrolls, as Down and Up would
const MenuPrompt = "Use arrow keys or type letters:";
const MaxMenuItems = 255;
const ClickAfterFingerMs = 1000; // a click this soon after a finger's press is that press

// The key bar: label, the key it gives, what a screen reader hears.
const KeyBar = [
  ["Esc", "Esc", "Escape"], ["Back", "Backspace", "Back to where you were (Backspace)"],
  ["Bookmarks", "B", "Bookmarks (B)"], ["Menu", "M", "Contents menu (M)"], ["Info", "I", "Info box (I)"],
  ["Find", "F", "Find a text (F)"], ["Again", "R", "Find the next place (R)"],
  ["Save", "T", "Save text to a file (T)"], ["Keys", "F1", "Keys at a glance (F1)"],
  ["Colours", "Alt-C", "Next colour scheme (Alt-C)"], ["Start", "Home", "Start of the book (Home)"],
  ["End", "End", "End of the book (End)"], ["PgUp", "PgUp", "Page up"], ["PgDn", "PgDn", "Page down"],
  ["⌨", "keyboard", "Type (the on-screen keyboard)"], ["Larger", "larger", "Larger letters, panned sideways"],
];

// The key-help words of the bottom line and what they press ("<F>ind" presses F).
const HelpWords = { PgUp: "PgUp", Dn: "PgDn", Hm: "Home", End: "End" };

class TouchInput {
  constructor() {
    this.reader = null; // the page's Reader while one runs (see attach)
    this.box = document.getElementById("screen");
    this.input = document.getElementById("prompt-input");
    this.bar = document.getElementById("key-bar");
    this.toggle = document.getElementById("touch-keys");
    this.start = null;
    this.wheel = 0;
    this.walk = null; // a menu entry being reached by Down keys
    this.fingerAt = -Infinity;
    this.buildBar();
    this.box.addEventListener("pointerdown", (e) => this.down(e));
    this.box.addEventListener("pointerup", (e) => this.up(e));
    this.box.addEventListener("pointercancel", () => (this.start = null));
    // A tap near the key bar would be moved onto a button by the browser's touch
    // adjustment, which favours elements that take clicks: the screen takes them too
    // (the tap itself is handled at pointerup).
    this.box.addEventListener("click", (e) => e.preventDefault());
    this.box.addEventListener("wheel", (e) => this.scroll(e), { passive: false });
    this.input.addEventListener("beforeinput", (e) => this.beforeInput(e));
    this.input.addEventListener("input", () => this.typed());
    this.toggle.addEventListener("click", () => this.showBar(this.bar.hidden));
    // A touch screen shows the bar at once; with a keyboard it stays a button away.
    if (window.matchMedia && matchMedia("(any-pointer: coarse)").matches) this.showBar(true);
    if (window.visualViewport) visualViewport.addEventListener("resize", () => this.pinched());
  }

  attach(reader) {
    this.reader = reader;
    this.walk = null;
  }

  buildBar() {
    for (const [label, key, name] of KeyBar) {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = label;
      button.setAttribute("aria-label", name);
      button.dataset.key = key;
      // The bar's buttons leave the focus where it is (the text field keeps the keyboard).
      // A finger presses at once, not at the click a browser may hold back or drop
      // after a swipe; a mouse or the keyboard presses by the click.
      button.addEventListener("pointerdown", (e) => e.preventDefault());
      button.addEventListener("pointerup", (e) => {
        if (e.pointerType === "mouse") return;
        this.fingerAt = performance.now();
        this.barKey(key, button);
      });
      button.addEventListener("click", () => {
        if (performance.now() - this.fingerAt > ClickAfterFingerMs) this.barKey(key, button);
      });
      this.bar.append(button);
    }
  }

  showBar(on) {
    this.bar.hidden = !on;
    document.body.classList.toggle("touch", on);
    this.toggle.setAttribute("aria-expanded", String(on));
    this.toggle.textContent = on ? "Hide the key bar" : "Show the key bar";
    document.getElementById("turn-hint").hidden = !on;
    if (this.reader) this.reader.resize();
  }

  barKey(key, button) {
    if (key === "keyboard") return this.openKeyboard();
    if (key === "larger") {
      const drawing = this.reader && this.reader.drawing;
      if (!drawing) return;
      drawing.enlarged = !drawing.enlarged;
      button.setAttribute("aria-pressed", String(drawing.enlarged));
      this.box.classList.toggle("panned", drawing.enlarged);
      return this.reader.resize();
    }
    this.press(key);
    // Find and Save ask for a text: the keyboard comes up with the question.
    if (key === "F" || key === "T") this.openKeyboard();
  }

  press(...keys) {
    if (!this.reader || this.reader.closed) return;
    for (const key of keys) this.reader.pressKey(key);
  }

  openKeyboard() {
    this.input.value = "";
    this.input.focus({ preventScroll: true });
  }

  // The screen's text row by row and the attribute of a cell, from video memory.
  screen() {
    const { rows, cells } = this.reader.video();
    const text = ScreenText.rows(cells, rows, this.reader.glyphs);
    return { rows, cells, text, attr: (column, row) => cells[(row * Columns + column) * 2 + 1] };
  }

  down(e) {
    if (e.button > 0) return;
    this.start = { x: e.clientX, y: e.clientY, pointer: e.pointerType };
  }

  up(e) {
    const start = this.start;
    this.start = null;
    if (!start || !this.reader || this.reader.closed || !this.reader.module) return;
    const dx = e.clientX - start.x;
    const dy = e.clientY - start.y;
    if (Math.max(Math.abs(dx), Math.abs(dy)) < SwipePx) return this.tap(e.clientX, e.clientY, start.pointer);
    if (start.pointer === "mouse") return;
    if (Math.abs(dy) >= Math.abs(dx)) this.press(dy < 0 ? "PgDn" : "PgUp");
    else if (!this.reader.drawing.enlarged) this.press(dx < 0 ? "Tab" : "Shift-Tab");
  }

  // A tap: a word of the key help or a letter of a question on the bottom line, an
  // entry of the contents menu, or else the right or left half of the screen for
  // PgDn or PgUp (by touch; a mouse click pages only by the key help).
  tap(x, y, pointer) {
    const cell = this.reader.drawing.cellAt(x, y);
    if (!cell) return;
    const screen = this.screen();
    // The key help stands on both status lines; questions and prompts on the bottom one.
    if (cell.row === 0 || cell.row === screen.rows - 1) {
      const key = keyOfHelpAt(screen.text[cell.row], cell.column);
      if (key) return this.press(key);
      if (cell.row > 0 && this.reader.drawing.cursorOn) return this.openKeyboard();
    }
    if (screen.text[screen.rows - 2].includes(MenuPrompt)) return this.tapMenu(screen, cell);
    if (pointer !== "mouse") this.press(cell.column >= Columns / 2 ? "PgDn" : "PgUp");
  }

  // A menu entry: Enter if it is the current one, else Down until it is (the reader
  // moves its highlight as with the arrow keys), then Enter.
  tapMenu(screen, cell) {
    const frame = screen.attr(0, 1);
    const { row, column } = cell;
    if (row < 1 || row > screen.rows - 3 || column < 1 || column > Columns - 2) return;
    if (screen.text[row][column] === " " && screen.text[row][column - 1] === " ") return;
    let titles = 1;
    while (titles < screen.rows - 2 && screen.text[titles].slice(1, -1).trim()) ++titles;
    if (row < titles) return;
    const attr = screen.attr(column, row);
    if (attr !== frame) return this.press("Enter");
    this.walk = { column, row, attr, left: MaxMenuItems };
    this.press("Down");
  }

  // Called at each wait of the reader: the next step of a walk to a menu entry.
  waited() {
    // The text field keeps the keyboard only while the reader asks for a text.
    if (document.activeElement === this.input && !this.reader.drawing.cursorOn) this.input.blur();
    const walk = this.walk;
    if (!walk) return;
    const screen = this.screen();
    if (!screen.text[screen.rows - 2].includes(MenuPrompt) || --walk.left <= 0) {
      this.walk = null;
      return;
    }
    if (screen.attr(walk.column, walk.row) !== walk.attr) {
      this.walk = null;
      this.press("Enter");
    } else {
      this.press("Down");
    }
  }

  // The wheel scrolls three lines a notch (Down or Up), as many notches as it turns.
  scroll(e) {
    if (!this.reader || this.reader.closed) return;
    e.preventDefault();
    const px = e.deltaMode === 1 ? (e.deltaY * WheelNotchPx) / WheelLines : e.deltaMode === 2 ? e.deltaY * 800 : e.deltaY;
    this.wheel += px;
    const notches = Math.trunc(this.wheel / WheelNotchPx);
    if (!notches) return;
    this.wheel -= notches * WheelNotchPx;
    const key = notches > 0 ? "Down" : "Up";
    for (let i = 0; i < Math.abs(notches) * WheelLines; ++i) this.press(key);
  }

  // What the on-screen keyboard types goes to the reader as keys; the field stays empty.
  beforeInput(e) {
    if (e.inputType === "deleteContentBackward") {
      e.preventDefault();
      this.press("Backspace");
    } else if (e.inputType === "insertLineBreak" || e.inputType === "insertParagraph") {
      e.preventDefault();
      this.press("Enter");
    }
  }

  typed() {
    const text = this.input.value;
    this.input.value = "";
    for (const ch of text) {
      const cp = ch.codePointAt(0);
      if ((cp >= 32 && cp < 127) || pcCharacters.has(cp)) this.press(ch);
    }
  }

  // Pinched larger, one finger pans the page (no swipes); back at its size, it swipes.
  pinched() {
    this.box.style.touchAction = visualViewport.scale > 1.01 ? "auto" : "";
  }
}

// The key a tap presses at a column of the bottom line: a word of the key help
// ("<F>ind", "<Q>uit", "PgUp/Dn,Hm,End") or a letter of a question ("(Y/N)").
function keyOfHelpAt(line, column) {
  for (const m of line.matchAll(/[a-z]*<(.)>[A-Za-z]*(?: [a-z]+)?/g))
    if (column >= m.index && column < m.index + m[0].length) return m[1].toUpperCase();
  for (const m of line.matchAll(/[A-Za-z]+/g)) {
    if (column < m.index || column >= m.index + m[0].length) continue;
    if (HelpWords[m[0]] && line.includes("PgUp/Dn")) return HelpWords[m[0]];
  }
  const question = /\(([A-Z])\/([A-Z])\)/.exec(line);
  if (question)
    for (const k of [1, 2]) {
      const at = question.index + 1 + (k - 1) * 2;
      if (column === at) return question[k];
    }
  return "";
}
