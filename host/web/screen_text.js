// The screen's text for everyone who does not look at the canvas: the rows as text
// (for screen readers, and for Ctrl-C, which copies them).
"use strict";

class ScreenText {
  constructor(element) {
    this.element = element;
    this.text = "";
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

  update(cells, rows, glyphs) {
    this.text = ScreenText.rows(cells, rows, glyphs).map((l) => l.trimEnd()).join("\n");
    this.element.textContent = this.text;
  }
}
