// The browser's keys as the reader names them ("PgDn", "Ctrl-PgUp", "Alt-C", "q"):
// a key the reader takes has its browser action stopped; every other key is the
// browser's.
"use strict";

// Browser key names to the reader's; every other key the reader names is a character,
// an F-key or Alt with a letter or digit.
const KeyNames = { ArrowUp: "Up", ArrowDown: "Down", ArrowLeft: "Left", ArrowRight: "Right",
                   PageUp: "PgUp", PageDown: "PgDn", Home: "Home", End: "End", Insert: "Ins",
                   Delete: "Del", Escape: "Esc", Enter: "Enter", Tab: "Tab",
                   Backspace: "Backspace" };
const Unmodified = new Set(["Esc", "Enter", "Backspace"]);

let pcCharacters = new Set(); // the glyphs of codes 128 to 255, which a key may type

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

// A key the page takes: its browser action stopped, handed to the reader by name.
function takeKeyEvent(event, reader) {
  if (!reader || reader.closed) return;
  const name = keyName(event);
  if (!name) return;
  event.preventDefault();
  reader.pressKey(name);
}
