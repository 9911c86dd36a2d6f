// The browser's keys as the reader names them ("PgDn", "Ctrl-PgUp", "Alt-C", "q"):
// a key the reader takes has its browser action stopped; every other key is the
// browser's.
"use strict";

// Browser key names to the reader's; every other key the reader names is a character,
// an F-key or Alt with a letter.
const KeyNames = { ArrowUp: "Up", ArrowDown: "Down", ArrowLeft: "Left", ArrowRight: "Right",
                   PageUp: "PgUp", PageDown: "PgDn", Home: "Home", End: "End", Insert: "Ins",
                   Delete: "Del", Escape: "Esc", Enter: "Enter", Tab: "Tab",
                   Backspace: "Backspace" };

// The keys the reader acts on besides characters: the page takes these and no others,
// so the browser keeps its own (Ctrl-F, Ctrl-P, F5, F6, Ctrl-L, Alt-D, Alt-Left, F11,
// F12, Ctrl-A, Ctrl-V, ...). Ctrl-PgUp and Ctrl-PgDn are the reader's too, where the
// browser lets them through.
const ReaderKeys = new Set([
  "Up", "Down", "Left", "Right", "PgUp", "PgDn", "Home", "End", "Ins", "Del", "Esc", "Enter",
  "Tab", "Shift-Tab", "Backspace", "Ctrl-PgUp", "Ctrl-PgDn",
  "F1", "Alt-F1", "Alt-F2", "Alt-F4", "Alt-F6", "Alt-F8", "Alt-F9", "Alt-F10", "Ctrl-F10", "Shift-F3",
  "Alt-C",
]);

let pcCharacters = new Set(); // the glyphs of codes 128 to 255, which a key may type

// The reader's name of a key event, or "" for a key the reader does not use.
function keyName(e) {
  if (e.isComposing || e.metaKey) return "";
  const named = KeyNames[e.key];
  const modifier = e.ctrlKey ? "Ctrl-" : e.altKey ? "Alt-" : e.shiftKey ? "Shift-" : "";
  if (named || /^F([1-9]|1[0-2])$/.test(e.key)) {
    // Shift with an arrow or page key is the key itself, as on the PC.
    const plain = named && named !== "Tab" && !e.ctrlKey && !e.altKey;
    const name = (plain ? "" : modifier) + (named || e.key);
    return ReaderKeys.has(name) && !(e.ctrlKey && e.altKey) ? name : "";
  }
  if (e.ctrlKey !== e.altKey) {
    const letter = /^Key([A-Z])$/.exec(e.code);
    const name = letter ? `${modifier}${letter[1]}` : "";
    return ReaderKeys.has(name) ? name : "";
  }
  if ([...e.key].length !== 1) return "";
  const cp = e.key.codePointAt(0);
  return (cp >= 32 && cp < 127) || pcCharacters.has(cp) ? e.key : "";
}

// A key the page takes: its browser action stopped, handed to the reader by name.
function takeKeyEvent(event, reader) {
  if (!reader || reader.closed) return;
  const name = keyName(event);
  if (!name) return;
  event.preventDefault();
  reader.pressKey(name);
}
