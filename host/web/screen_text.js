// The screen's text for everyone who does not look at the canvas: a mirror of the rows
// that a screen reader browses line by line (the frame characters left out), and
// announcements of what changed at each key: the new lines after a move, the prompt
// and what is typed into it, the chosen menu entry, the search hit. Ctrl-C copies
// the rows as they stand.
"use strict";

const MenuPromptText = "Use arrow keys or type letters:";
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
    this.lines = null; // the rows at the last announcement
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

  // At a wait of the reader: says what changed since the last wait, once.
  announce(cells, rows, glyphs, cursorRow) {
    const lines = ScreenText.rows(cells, rows, glyphs);
    const attrs = (column, row) => cells[(row * Columns + column) * 2 + 1];
    const before = this.lines;
    this.lines = lines;
    const menu = menuScreen(lines, attrs);
    const wasMenu = this.menu;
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
      said = newLines(before, lines).join("\n");
    }
    if (!said || said === this.said) {
      if (said) this.said = said;
      return;
    }
    this.said = said;
    this.announcer.textContent = said;
  }

  forget() {
    this.lines = null;
    this.menu = null;
    this.said = "";
  }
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
    const overlap = body.slice(k).some((l) => l.trim());
    if (up && overlap) return body.slice(n - k).map(spokenRow).filter((l) => l);
    if (down && overlap) return body.slice(0, k).map(spokenRow).filter((l) => l);
  }
  return body.filter((l, i) => l !== old[i]).map(spokenRow).filter((l) => l);
}
