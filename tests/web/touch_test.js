// The web book read as a phone reads it, by touch alone, in headless Chromium with
// touch emulation, upright (390 x 844) and sideways (844 x 390): open the guide, tap a
// menu entry, page by tap and by swipe, look sideways, find a text through the
// on-screen keyboard's field, open the Info box, save a section, leave. A screenshot of
// each step is kept in the output folder. Then: the glyphs keep every stroke at four
// scales, checked against the font's bitmaps; the accessibility tree holds the
// screen's text and hears only what changed.
//
//   node touch_test.js --pages DIR --out DIR
"use strict";

const fs = require("fs");
const path = require("path");
const { Browser } = require("./cdp");

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
const out = path.resolve(args.out);
fs.mkdirSync(out, { recursive: true });
const guide = `file://${path.resolve(args.pages, "guide.html")}`;

// The screen's rows, the cursor and whether the reader waits for a key.
const Screen = `(() => {
  const r = window.octavo;
  const { rows, cells, state } = r.video();
  return { text: ScreenText.rows(cells, rows, r.glyphs), rows, cursor: [state[1], state[2]],
           waiting: r.waiting, closed: r.closed, keys: r.keys.length };
})()`;

// The CSS pixel at the middle of a cell.
const CellCentre = (column, row) => `(() => {
  const b = document.getElementById("cell-layer").getBoundingClientRect();
  return { x: b.left + ((${column} + 0.5) * b.width) / 80, y: b.top + ((${row} + 0.5) * b.height) / window.octavo.drawing.rows };
})()`;

async function settled(page, what) {
  await page.until("window.octavo && (window.octavo.closed || (window.octavo.waiting && !window.octavo.keys.length && !touchInput.walk))", what);
  return page.evaluate(Screen);
}

async function tapCell(page, column, row) {
  // Where the screen stands once the page has laid itself out after the last change.
  await page.evaluate("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
  const p = await page.evaluate(CellCentre(column, row));
  await page.touch(p.x, p.y);
}

async function tapButton(page, label) {
  const pressed = await page.evaluate("window.octavo.keysPressed");
  const p = await page.evaluate(`(() => {
    const b = [...document.querySelectorAll("#key-bar button")].find((b) => b.textContent === ${JSON.stringify(label)});
    const r = b.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  })()`);
  await page.touch(p.x, p.y);
  // The browser may hold a tap's click back a moment (a double tap could follow).
  await page.until(`window.octavo.keysPressed > ${pressed}`, `the ${label} button's key`);
}

const body = (s) => s.text.slice(1, s.rows - 1).join("\n");

async function readByTouch(browser, width, height) {
  const problems = [];
  const tag = `${width}x${height}`;
  const shot = async (page, step) => page.screenshot(path.join(out, `touch-${tag}-${step}.png`));
  const downloads = fs.mkdtempSync(path.join(out, `touch-${tag}-downloads-`));
  await browser.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  const page = await browser.newPage();
  try {
    await page.emulatePhone(width, height);
    await page.open(guide);
    let s = await settled(page, "the menu");
    // The screen fills the width or the height, whichever binds; a cell's size in CSS px.
    const fit = await page.evaluate(`(() => {
      const b = document.getElementById("screen").getBoundingClientRect();
      const d = window.octavo.drawing;
      return { width: b.width, height: b.height, cell: [d.cellWidth / devicePixelRatio, d.cellHeight / devicePixelRatio],
               bar: !document.getElementById("key-bar").hidden, inner: [innerWidth, innerHeight] };
    })()`);
    console.log(`     ${tag}: screen ${fit.width.toFixed(0)}x${fit.height.toFixed(0)} CSS px, a cell ${fit.cell.map((c) => c.toFixed(2)).join(" x ")}`);
    if (fit.width < 0.9 * width && fit.height < 0.6 * height) problems.push(`${tag}: the screen is ${fit.width}x${fit.height}`);
    if (!fit.bar) problems.push(`${tag}: no key bar on a touch screen`);
    await shot(page, "1-menu");

    // A tap on a menu entry opens its section.
    const entry = "Moving through the book";
    const row = s.text.findIndex((l) => l.includes(entry));
    await tapCell(page, s.text[row].indexOf(entry) + 3, row);
    s = await settled(page, "the section");
    if (s.text[s.rows - 2].includes("Use arrow keys")) problems.push(`${tag}: the tap on ${entry} left the menu`);
    if (!body(s).includes(entry)) problems.push(`${tag}: the section shown is not ${entry}: ${s.text[1]}`);
    await shot(page, "2-section");

    // Taps on the right and left part page down and up; swipes up and down too.
    const top = body(s);
    await tapCell(page, 70, 12);
    const down = await settled(page, "PgDn by tap");
    if (body(down) === top) problems.push(`${tag}: a tap on the right did not page down`);
    await shot(page, "3-tapped-down");
    await tapCell(page, 8, 12);
    if (body(await settled(page, "PgUp by tap")) !== top) problems.push(`${tag}: a tap on the left did not page back up`);
    const c = await page.evaluate(CellCentre(40, 12));
    await page.touch(c.x, c.y + 60, c.x, c.y - 60);
    if (body(await settled(page, "PgDn by swipe")) !== body(down)) problems.push(`${tag}: a swipe up did not page down`);
    await shot(page, "4-swiped-down");
    await page.touch(c.x, c.y - 60, c.x, c.y + 60);
    if (body(await settled(page, "PgUp by swipe")) !== top) problems.push(`${tag}: a swipe down did not page up`);

    // Swipes left and right look sideways and back.
    await page.touch(c.x + 80, c.y, c.x - 80, c.y);
    const sideways = await settled(page, "sideways");
    if (body(sideways) === top) problems.push(`${tag}: a swipe left did not look sideways`);
    await shot(page, "5-sideways");
    await page.touch(c.x - 80, c.y, c.x + 80, c.y);
    if (body(await settled(page, "back")) !== top) problems.push(`${tag}: a swipe right did not come back`);

    // Find: the key bar's button asks, the on-screen keyboard's field types, its Enter ends.
    await tapButton(page, "Find");
    s = await settled(page, "the find prompt");
    const focused = await page.evaluate(`document.activeElement.id`);
    if (focused !== "prompt-input") problems.push(`${tag}: Find left the focus on ${focused}`);
    await page.send("Input.insertText", { text: "scheme" });
    s = await settled(page, "typing");
    if (!s.text[s.rows - 1].includes("scheme")) problems.push(`${tag}: the prompt shows ${s.text[s.rows - 1]}`);
    await shot(page, "6-typed");
    await page.press("Enter");
    s = await settled(page, "the scope question");
    // The whole book or this section: its letter, tapped.
    const scope = s.text[s.rows - 1];
    if (!scope.includes("<G>lobal")) problems.push(`${tag}: after the text, the bottom line is ${scope}`);
    await tapCell(page, scope.indexOf("<G>lobal") + 3, s.rows - 1);
    s = await settled(page, "the hit");
    if (!body(s).toLowerCase().includes("scheme")) problems.push(`${tag}: no hit shown for "scheme"`);
    await shot(page, "7-found");

    // The Info box by its word in the key help on the top line, closed by the bar's Esc.
    const help = s.text[s.rows - 1];
    await tapCell(page, s.text[0].indexOf("<I>nfo") + 2, 0);
    const info = await settled(page, "the Info box");
    if (body(info) === body(s)) problems.push(`${tag}: a tap on <I>nfo showed nothing`);
    await shot(page, "8-info");
    await tapButton(page, "Esc");
    if (body(await settled(page, "the Info box closed")) !== body(s)) problems.push(`${tag}: Esc left the Info box`);

    // Save the section: T by its word, the answer by its letter, the name by the keyboard.
    await tapCell(page, help.indexOf("<T>o file") + 3, s.rows - 1);
    s = await settled(page, "the question");
    const question = s.text[s.rows - 1];
    await tapCell(page, question.indexOf("<S>ection") + 1, s.rows - 1);
    s = await settled(page, "the file name");
    await shot(page, "9-file-name");
    if (!(await page.evaluate(`document.activeElement.id === "prompt-input"`))) await tapCell(page, 40, s.rows - 1);
    await page.send("Input.insertText", { text: "part.txt" });
    await settled(page, "the name");
    await page.press("Enter");
    s = await settled(page, "saved");
    for (let i = 0; i < 100 && !fs.existsSync(path.join(downloads, "part.txt")); ++i) await new Promise((r) => setTimeout(r, 25));
    if (!fs.existsSync(path.join(downloads, "part.txt"))) problems.push(`${tag}: no part.txt saved: ${s.text[s.rows - 1]}`);
    else if (!fs.readFileSync(path.join(downloads, "part.txt"), "latin1").includes("scheme")) problems.push(`${tag}: part.txt lacks the section`);

    // Leave: Esc from the bar, Y by its letter.
    await tapButton(page, "Esc");
    s = await settled(page, "the quit question");
    const yes = s.text[s.rows - 1].indexOf("(Y/N)") + 1;
    await shot(page, "10-quit-question");
    await tapCell(page, yes, s.rows - 1);
    await page.until("window.octavo.closed", "the book to close");
    await shot(page, "11-closed");
    problems.push(...page.errors.map((e) => `${tag}: page error: ${e}`));
  } catch (e) {
    problems.push(`${tag}: ${e.message}`);
  } finally {
    await page.close();
  }
  return problems;
}

// Every glyph at 0.88, 0.95, 1.25 and 2 device pixels a font pixel, as the page draws
// it: each lit pixel of the font's bitmap shows in a device pixel it covers at least
// 40% lit; and the glyphs differ from each other as much as the font's do (no two
// distinct glyphs drawn the same).
async function checkStrokes(browser) {
  const problems = [];
  const page = await browser.newPage();
  try {
    await page.open(guide);
    await settled(page, "the menu");
    for (const scale of [0.88, 0.95, 1.25, 2]) {
      const found = await page.evaluate(`(() => {
        const [w, h] = [Math.round(9 * ${scale}), Math.round(16 * ${scale})];
        const atlas = glyphAtlas(fontRows, w, h);
        const faults = [];
        const drawn = new Map();
        for (let code = 0; code < 256; ++code) {
          for (let y = 0; y < 16; ++y) {
            const bits = fontRows[(code * 16 + y) * 2] | (fontRows[(code * 16 + y) * 2 + 1] << 8);
            for (let x = 0; x < 9; ++x) {
              if (!(bits & (1 << x))) continue;
              let best = 0;
              for (let dy = Math.floor((y * h) / 16); dy < Math.min(h, Math.ceil(((y + 1) * h) / 16)); ++dy)
                for (let dx = Math.floor((x * w) / 9); dx < Math.min(w, Math.ceil(((x + 1) * w) / 9)); ++dx)
                  best = Math.max(best, atlas[(code * h + dy) * w + dx]);
              if (best < 102) faults.push(code + ":" + x + "," + y + "=" + best);
            }
          }
          const font = Array.from(fontRows.subarray(code * 32, code * 32 + 32)).join();
          const glyph = Array.from(atlas.subarray(code * w * h, (code + 1) * w * h)).join();
          if (drawn.has(glyph) && drawn.get(glyph) !== font) faults.push(code + " drawn as another glyph");
          drawn.set(glyph, font);
        }
        return faults;
      })()`);
      if (found.length) problems.push(`at ${scale}x: ${found.length} strokes lost: ${found.slice(0, 8).join(" ")}`);
    }
    // The page itself below and above 1x, and enlarged on a phone held upright: the cell
    // size it chose, and a screenshot of each to look at.
    for (const [name, width, height, query, ratio, larger] of [
      ["rows-50-1280x800", 1280, 800, "?rows=50", 1, false], ["700x500", 700, 500, "", 1, false],
      ["larger-390x844", 390, 844, "", 3, true]]) {
      await page.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: ratio, mobile: larger });
      await page.open(guide + query);
      await settled(page, name);
      if (larger) {
        await page.press("Enter");
        await settled(page, "the section");
        await page.evaluate(`[...document.querySelectorAll("#key-bar button")].find((b) => b.textContent === "Larger").click()`);
      }
      const cell = await page.evaluate(`[window.octavo.drawing.cellWidth, window.octavo.drawing.cellHeight,
        document.getElementById("screen").getBoundingClientRect().width]`);
      console.log(`     ${name}: a cell ${cell[0]} x ${cell[1]} device px, the screen ${cell[2].toFixed(0)} CSS px wide`);
      await page.screenshot(path.join(out, `scale-${name}.png`));
    }
  } finally {
    await page.close();
  }
  return problems;
}

// The accessibility tree: the canvas is not in it, the mirror's text is the screen's
// text (frame characters left out), after PgDn the live region says the new lines and
// nothing else, at a prompt each key has it say the field.
async function checkAccessibility(browser) {
  const problems = [];
  const page = await browser.newPage();
  const tree = async () => (await page.send("Accessibility.getFullAXTree")).nodes;
  const spoken = (line) => line.replace(/[\u2500-\u257f]/g, " ").trim();
  const announced = () => page.evaluate(`document.getElementById("announcer").textContent`);
  try {
    await page.send("Accessibility.enable");
    await page.open(guide);
    let s = await settled(page, "the menu");
    await page.press("Enter");
    s = await settled(page, "the first section");
    const nodes = await tree();
    if (nodes.some((n) => n.role && n.role.value === "canvas" && !n.ignored)) problems.push("a canvas is in the accessibility tree");
    const mirror = await page.evaluate(`(() => {
      const r = document.getElementById("screen-text");
      return [...r.children].map((d) => d.textContent);
    })()`);
    // The tree gives a text's blanks as one.
    const blanks = (t) => (t || "").replace(/\s+/g, " ").trim();
    const texts = new Set(nodes.filter((n) => n.role && n.role.value === "StaticText").map((n) => blanks(n.name && n.name.value)));
    const want = s.text.map(spoken);
    if (JSON.stringify(mirror) !== JSON.stringify(want)) problems.push(`the mirror is ${JSON.stringify(mirror.slice(0, 4))}`);
    const missing = want.filter((l) => l && !texts.has(blanks(l)));
    if (missing.length) problems.push(`not in the accessibility tree: ${JSON.stringify(missing.slice(0, 3))}`);
    // PgDn: the announcement holds the lines that were not on the screen before.
    const before = s.text.slice(1, s.rows - 1);
    await page.press("PgDn");
    s = await settled(page, "PgDn");
    const said = (await announced()).split("\n");
    const fresh = s.text.slice(1, s.rows - 1).filter((l) => !before.includes(l)).map(spoken).filter((l) => l);
    if (JSON.stringify(said) !== JSON.stringify(fresh)) problems.push(`after PgDn it says ${JSON.stringify(said.slice(0, 3))}…, not the ${fresh.length} new lines`);
    await page.press("Down");
    s = await settled(page, "Down");
    const line = spoken(s.text[s.rows - 2]);
    if ((await announced()) !== line) problems.push(`after Down it says ${JSON.stringify(await announced())}, not ${JSON.stringify(line)}`);
    // At the find prompt each key says the field as it stands.
    for (const key of ["F", "a", "b", "Backspace", "c"]) {
      await page.press(key);
      s = await settled(page, key);
      const field = spoken(s.text[s.rows - 1]);
      if ((await announced()) !== field) problems.push(`after ${key} at the prompt it says ${JSON.stringify(await announced())}`);
    }
    await page.press("Esc");
    await settled(page, "the prompt left");
    await page.press("M");
    await settled(page, "the menu again");
    await page.press("Down");
    s = await settled(page, "the next entry");
    const entry = s.text.find((l) => l.includes("Starting a book"));
    if (!entry || (await announced()) !== "Starting a book") problems.push(`on the menu Down says ${JSON.stringify(await announced())}`);
    // Where the reader asks for less motion, the cursor stands still.
    await page.send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-reduced-motion", value: "reduce" }] });
    const still = await page.evaluate(`getComputedStyle(document.getElementById("cursor-layer")).animationName`);
    if (still !== "none") problems.push(`under reduced motion the cursor's animation is ${still}`);
    problems.push(...page.errors.map((e) => `page error: ${e}`));
  } finally {
    await page.close();
  }
  return problems;
}

async function main() {
  const browser = await Browser.launch();
  let failed = 0;
  const report = (name, problems) => {
    console.log(`${problems.length ? "FAIL" : "ok  "} ${name}`);
    for (const p of problems) console.log(`     ${p}`);
    if (problems.length) ++failed;
  };
  try {
    for (const [w, h] of [[390, 844], [844, 390]]) report(`read-by-touch-${w}x${h}`, await readByTouch(browser, w, h));
    report("glyph-strokes", await checkStrokes(browser));
    report("accessibility", await checkAccessibility(browser));
  } finally {
    await browser.close();
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
