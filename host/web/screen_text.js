// The screen's text for everyone who does not look at the canvas: a mirror of the rows
// that a screen reader browses line by line (the frame characters left out), and
// announcements of what changed at each key: the new lines after a move, the prompt
// and what is typed into it, the chosen menu entry, the search hit. Ctrl-C copies
// the rows as they stand.
"use strict";

const MenuPromptText = "Use arrow keys or type letters:";
// The attribute a search hit is drawn in: black on cyan, or reversed on the mono adapter.
const HitAttr = { colour: 0x30, mono: 0x70 };
// The frame characters (single and double lines, corners, joints): noise when read aloud.
const FrameCharacters = /[\u2500-\u257f]/g;

function spokenRow(line) {
  return line.replace(FrameCharacters, " ").trim();
}

// The rows of the contents menu's items (below the titles, above the prompt) and the
// current entry's text: the cells in another attribute than the frame's.
function menuScreen(text, attrs) {
  const rows = text.length;
  if (rows < 4 || !text[rows - 2].includes(MenuPromptText)) return null;
  let titles = 1;
  while (titles < rows - 2 && text[titles].slice(1, -1).trim()) ++titles;
  const frame = attrs(0, 1);
  for (let row = titles; row < rows - 2; ++row) {
    let entry = "";
    for (let column = 1; column < Columns - 1; ++column) if (attrs(column, row) !== frame) entry += text[row][column];
    if (entry.trim()) return { titles: text.slice(1, titles).map(spokenRow).filter((t) => t), entry: entry.trim() };
  }
  return { titles: text.slice(1, titles).map(spokenRow).filter((t) => t), entry: "" };
}

class ScreenText {
  constructor(mirror, announcer) {
    this.mirror = mirror;
    this.announcer = announcer;
    this.text = "";
    this.lines = null; // the rows at the last wait
    this.before = null; // the rows before the last keys: what an announcement is against
    this.menu = null;
    this.said = "";
  }

  // The rows of video memory as text, each character the glyph the screen shows.
  static rows(cells, rows, glyphs) {
    const lines = [];
    for (let r = 0; r < rows; ++r) {
      let line = "";
      for (let c = 0; c < Columns; ++c) line += String.fromCodePoint(glyphs[cells[(r * Columns + c) * 2]]);
      lines.push(line);
    }
    return lines;
  }

  // The mirror: one line of text a row, the frame left out.
  update(cells, rows, glyphs) {
    const lines = ScreenText.rows(cells, rows, glyphs);
    this.text = lines.map((l) => l.trimEnd()).join("\n");
    const shown = this.mirror.children;
    while (shown.length > rows) shown[shown.length - 1].remove();
    while (shown.length < rows) this.mirror.append(document.createElement("div"));
    lines.forEach((line, i) => {
      const spoken = spokenRow(line);
      if (shown[i].textContent !== spoken) shown[i].textContent = spoken;
    });
  }

  // At a wait of the reader: says what changed since the keys given came, once (a
  // wait without new keys, as in a drawing that pauses, says it again in full).
  // searched: the keys ended a search (Enter at its prompt, or R).
  announce(cells, rows, glyphs, cursorRow, keys, searched, mono) {
    const lines = ScreenText.rows(cells, rows, glyphs);
    const attrs = (column, row) => cells[(row * Columns + column) * 2 + 1];
    if (keys.length || !this.before) {
      this.before = this.lines;
      this.wasMenu = this.menu;
    }
    const before = this.before;
    this.lines = lines;
    const menu = menuScreen(lines, attrs);
    const wasMenu = this.wasMenu;
    this.menu = menu;
    let said = "";
    if (menu) {
      if (!wasMenu) said = `${menu.titles.join(". ")}. Contents: ${menu.entry}`;
      else if (menu.entry !== wasMenu.entry) said = menu.entry;
      else if (before && before[rows - 2] !== lines[rows - 2]) said = spokenRow(lines[rows - 2]);
    } else if (cursorRow === rows - 1) {
      // A prompt or a question on the bottom line: the line, as it stands now.
      if (!before || before[rows - 1] !== lines[rows - 1]) said = spokenRow(lines[rows - 1]);
    } else {
      said = (searched && searchHit(lines, attrs, mono ? HitAttr.mono : HitAttr.colour)) || newLines(before, lines).join("\n");
    }
    if (!said || said === this.said) {
      if (said) this.said = said;
      return;
    }
    this.said = said;
    this.announcer.textContent = said;
  }

  // Whether a search ends with the keys given, from the bottom line before them.
  searchEnded(keys) {
    const asked = this.lines && /Text to find/.test(this.lines[this.lines.length - 1]);
    return keys.includes("R") || keys.includes("r") || (asked && keys.includes("Enter"));
  }
}

// The line of a search hit, said as found, with the hit's own text: the cells in the
// hit's attribute between the status lines.
function searchHit(lines, attrs, hitAttr) {
  for (let row = 1; row < lines.length - 1; ++row) {
    let hit = "";
    for (let column = 0; column < Columns; ++column) if (attrs(column, row) === hitAttr) hit += lines[row][column];
    if (hit.trim()) return `Found "${hit.trim()}": ${spokenRow(lines[row])}`;
  }
  return "";
}

// The lines a move brought onto the screen between the status lines: after a scroll
// by a few lines only those; after a jump, the rows that differ. A search hit's line
// is marked, where the hit's cells stand in an attribute of their own.
function newLines(before, lines) {
  const rows = lines.length;
  const body = lines.slice(1, rows - 1);
  if (!before || before.length !== rows) return body.map(spokenRow).filter((l) => l);
  const old = before.slice(1, rows - 1);
  const n = body.length;
  // A shift by k: the new body's row i is the old body's row i + k.
  for (let k = 1; k < n; ++k) {
    let up = true;
    let down = true;
    for (let i = 0; i + k < n && (up || down); ++i) {
      if (body[i] !== old[i + k]) up = false;
      if (body[i + k] !== old[i]) down = false;
    }
    // Only a shift that keeps some text in view is a scroll (blank rows match anything).
    const kept = (rows) => rows.some((l) => spokenRow(l));
    if (up && kept(body.slice(0, n - k))) return body.slice(n - k).map(spokenRow).filter((l) => l);
    if (down && kept(body.slice(k))) return body.slice(0, k).map(spokenRow).filter((l) => l);
  }
  return body.filter((l, i) => l !== old[i]).map(spokenRow).filter((l) => l);
}
