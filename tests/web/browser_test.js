// The web books in a real browser (headless Chromium) beside the same books in the
// native script host: the same keys give the same screens, every cell's character and
// attribute and the cursor, read from the page's video memory; an export downloads the
// very bytes the native reader writes; a print run gives the pages the printer stream
// describes; bad settings give the native program's messages. A screenshot of each
// book's first screen is kept in the output folder.
//
//   node browser_test.js --octavo OCTAVO --bin DIR --pages DIR --out DIR [--only NAME]
// DIR of --bin holds the native books, --pages the web books (NAME and NAME.html);
// the test book beside this script is built into --out.
"use strict";

const { execFileSync, spawnSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const { Browser } = require("./cdp");

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const name of ["octavo", "bin", "pages", "out"]) args[name] = path.resolve(args[name]);
const out = args.out;
fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });

// The test book, native and web, beside the delivered books.
const testSource = path.join(__dirname, "test-book.md");
execFileSync(args.octavo, ["build", testSource, "-o", path.join(out, "test-book")]);
execFileSync(args.octavo, ["build", testSource, "--web", "-o", path.join(out, "test-book.html")]);
const books = {
  guide: [path.join(args.bin, "guide"), path.join(args.pages, "guide.html")],
  handbook: [path.join(args.bin, "handbook"), path.join(args.pages, "handbook.html")],
  sampler: [path.join(args.bin, "sampler"), path.join(args.pages, "sampler.html")],
  "test-book": [path.join(out, "test-book"), path.join(out, "test-book.html")],
};

// Key scripts: names as key scripts write them, each typed as a key event in the page.
// Every script ends by closing the book, so both runs end the same way.
const find = "F n e e d l e Enter";
const cases = [
  { name: "guide-reading", book: "guide", keys: "Enter PgDn PgDn Down Up End PgUp Home I x M Down Down Enter Q" },
  { name: "handbook-reading", book: "handbook", keys: "Right Enter PgDn Down PgDn Up M End Enter PgUp Q" },
  { name: "sampler-reading", book: "sampler", keys: "Enter PgDn PgDn I x End M Right Right Enter Tab Tab Shift-Tab Q" },
  { name: "test-book-reading", book: "test-book", keys: "Enter PgDn Home I x M Down Enter Up Esc N Q" },
  { name: "search-with-highlight", book: "test-book", keys: `Enter ${find} G R F x y z Enter G Q` },
  { name: "search-in-section", book: "sampler", keys: "Enter F t h e Enter L R R Q" },
  // PC characters beyond ASCII reach the reader as their codes, as from a terminal (the
  // line editor takes only codes 32 to 125, so the search texts are "Caf" and "na").
  { name: "typed-pc-characters", book: "test-book", keys: "Enter F C a f é Enter G F n a ï Enter G Q" },
  { name: "sideways-scroll", book: "test-book", keys: "Enter Down Down Tab Tab Right Right Shift-Tab Left Home Q" },
  { name: "colour-steps", book: "sampler", keys: "Enter Alt-C Alt-C Alt-C M Alt-C Esc Alt-C Q" },
  { name: "fifty-rows", book: "guide", settings: { rows: "50" }, keys: "Enter PgDn I x M Enter End Q" },
  { name: "mono", book: "test-book", settings: { display: "mono" }, keys: `Enter ${find} G I x Alt-C Q` },
  { name: "scheme-argument", book: "handbook", settings: { scheme: "12" }, keys: "Enter PgDn Alt-C Q" },
  { name: "bad-scheme-argument", book: "test-book", settings: { scheme: "19" }, keys: "", closed: "Valid colours 0..18" },
  { name: "quit-question", book: "guide", keys: "Enter Esc N PgDn Esc Y" },
  // Closed, the page shows the notice alone: not what the prompts wrote, nor the screen.
  { name: "closed-notice-alone", book: "guide", keys: "Enter F a b c Enter Esc Q", notice: "The book was closed.Open it again" },
  { name: "prompt-editing", book: "test-book", keys: "Enter F a b c Left Left Del Home x End Backspace Enter Esc Q" },
  {
    name: "export", book: "test-book", keys: "Enter T W t b . t x t Enter T W Enter N T Esc Q",
    download: "tb.txt",
  },
  {
    name: "print", book: "test-book", keys: "Enter P H W 1 3 Enter N Q",
    print: checkPrint,
  },
  {
    name: "export-as-utf-8", book: "test-book", settings: { export: "utf-8" },
    keys: "Enter T W t b . t x t Enter Q", download: "tb.txt",
  },
  {
    // Where the browser cannot print, the stream itself is the download.
    name: "print-stream-download", book: "test-book", keys: "Enter P E C Enter N Q",
    before: "window.print = undefined;", download: "printout.prn", native: "native-printer",
  },
  {
    // Opened again, the book finds the page's files as a program finds the disk's.
    name: "reopen-keeps-files", book: "test-book", keys: "Enter T W t b . t x t Enter Q",
    reopen: "Enter T W t b . t x t Enter N Q", download: "tb.txt",
  },
];

// Every key the reader acts on, typed in the browser, reaches it under that name.
const KeyNamesTyped = ["a", "Q", "5", "?", "é", "Space", "Enter", "Esc", "Backspace", "Tab", "Shift-Tab",
  "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "Ctrl-PgUp",
  "Ctrl-PgDn", "Alt-C", "Alt-F1", "Alt-F2", "Alt-F4", "Alt-F6", "Alt-F8", "Alt-F9", "Alt-F10",
  "Ctrl-F10", "Shift-F3", "F1"];

// The browser's own keys, which the reader does not use: the page leaves them to the
// browser (find, print, save, reload, the address bar, history, full screen, the
// developer tools, select all, paste), so focus can always leave the book.
// [key, code, modifiers]
const BrowserKeys = [["f", "KeyF", "ctrl"], ["F3", "F3", ""], ["p", "KeyP", "ctrl"], ["s", "KeyS", "ctrl"],
  ["r", "KeyR", "ctrl"], ["F5", "F5", ""], ["l", "KeyL", "ctrl"], ["F6", "F6", ""], ["d", "KeyD", "alt"],
  ["ArrowLeft", "ArrowLeft", "alt"], ["ArrowRight", "ArrowRight", "alt"], ["Home", "Home", "alt"],
  ["F11", "F11", ""], ["F12", "F12", ""], ["I", "KeyI", "ctrl shift"], ["a", "KeyA", "ctrl"],
  ["v", "KeyV", "ctrl"], ["c", "KeyC", "ctrl"], ["x", "KeyX", "alt"], ["F2", "F2", ""], ["F10", "F10", ""]];

// The PC characters the scripts type, as their CP437 codes.
const TypedCp437 = { "é": 0x82, "ï": 0x8b };

// Settings the reader refuses, as the native program refuses them in its environment.
const refusals = [
  { name: "bad-rows", book: "test-book", settings: { rows: "24" }, env: { OCTAVO_ROWS: "24" } },
  { name: "bad-display", book: "test-book", settings: { display: "hercules" }, env: { OCTAVO_DISPLAY: "hercules" } },
  { name: "mono-with-rows", book: "test-book", settings: { display: "mono", rows: "50" },
    env: { OCTAVO_DISPLAY: "mono", OCTAVO_ROWS: "50" } },
  { name: "bad-export", book: "test-book", settings: { export: "latin1" }, env: { OCTAVO_EXPORT: "latin1" } },
];

// The print run of the test book at page length 13: one book line a sheet, each sheet
// 13 lines (the page number right-aligned to column 73 and its period, five empty
// lines, the line with its margin of 3, six empty lines); box corners as blanks,
// horizontal lines as hyphens, vertical lines as bars; bold, italic and underline as
// the printer codes switch them.
function checkPrint(sheets) {
  const problems = [];
  if (sheets.length !== 14) problems.push(`${sheets.length} sheets, not 14`);
  const expected = {
    1: "   The lead-in: bold, italic and underlined words.",
    2: "   ",
    3: "   Boxes and wide lines",
    5: "    ---------- ",
    6: "   | a box ╬- |",
    10: "   Café, naïve, ½ and ¼, α ß π Σ, ░▒▓█.",
  };
  sheets.forEach((sheet, i) => {
    const lines = sheet.text.split("\n").slice(0, -1);
    const n = i + 1;
    const header = `${" ".repeat(73 - String(n).length)}${n}.`;
    if (lines.length !== 13) problems.push(`sheet ${n} has ${lines.length} lines`);
    if (lines[0] !== header) problems.push(`sheet ${n} begins ${JSON.stringify(lines[0])}`);
    if (lines.slice(1, 6).some((l) => l) || lines.slice(7).some((l) => l)) problems.push(`sheet ${n}: text outside line 7`);
    if (n in expected && lines[6] !== expected[n]) problems.push(`sheet ${n} line 7 is ${JSON.stringify(lines[6])}`);
  });
  const first = sheets[0] ? sheets[0].html : "";
  for (const want of ["<b>bold</b>", "<i>italic</i>", "<u>underlined</u>"])
    if (!first.includes(want)) problems.push(`sheet 1 lacks ${want}: ${first}`);
  if (sheets[2] && !sheets[2].html.includes("<b>Boxes and wide lines</b>")) problems.push("sheet 3: the heading is not bold");
  return problems;
}

function nativeEnv(extra) {
  const env = { ...process.env, ...extra };
  for (const name of ["OCTAVO_ROWS", "OCTAVO_DISPLAY", "OCTAVO_PRINTER", "OCTAVO_EXPORT", "OCTAVO_PRINTER_IDLE"])
    if (!(name in extra)) delete env[name];
  return env;
}

function settingsEnv(settings = {}) {
  const env = {};
  if (settings.rows) env.OCTAVO_ROWS = settings.rows;
  if (settings.display) env.OCTAVO_DISPLAY = settings.display;
  if (settings.export) env.OCTAVO_EXPORT = settings.export;
  return env;
}

// The native run: screens in the script host's form, one per wait that changed it.
function runNative(c, dir) {
  const all = [];
  for (const keys of [c.keys, c.reopen]) {
    if (keys === undefined) continue;
    const screens = path.join(dir, `native-screens-${all.length}`);
    // In a key script a PC character beyond ASCII is its one CP437 byte.
    const script = path.join(dir, `native-keys-${all.length}`);
    fs.writeFileSync(script, Buffer.from([...(keys || "Q")].map((ch) => TypedCp437[ch] || ch.charCodeAt(0))));
    const env = nativeEnv({ ...settingsEnv(c.settings), OCTAVO_SCRIPT: `@${script}`, OCTAVO_SCREEN: screens,
                            OCTAVO_PRINTER: path.join(dir, "native-printer") });
    const argv = c.settings && c.settings.scheme ? [c.settings.scheme] : [];
    spawnSync(books[c.book][0], argv, { cwd: dir, env, stdio: "ignore", timeout: 20000 });
    const text = fs.existsSync(screens) ? fs.readFileSync(screens, "utf8") : "";
    all.push(...text.split(/(?<=\nend\n)/).filter((s) => s));
  }
  return all;
}

async function typeKeys(page, keys) {
  for (const key of (keys || "").split(" ").filter((k) => k)) {
    if (await page.evaluate("window.octavo.closed")) throw new Error(`the book closed before ${key}`);
    await page.press(key);
    await page.until("window.octavo.waiting || window.octavo.closed", `the reader to take ${key}`);
  }
  await page.until("window.octavo.closed", "the book to close");
}

function pageUrl(file, settings = {}) {
  const query = new URLSearchParams(settings).toString();
  return `file://${path.resolve(file)}${query ? `?${query}` : ""}`;
}

const BeforeScript = `window.octavoScreens = [];
window.print = () => { window.octavoPrintCalls = (window.octavoPrintCalls || 0) + 1; };`;

async function runPage(browser, c, dir) {
  const downloads = path.join(dir, "downloads");
  fs.mkdirSync(downloads);
  await browser.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  const page = await browser.newPage(BeforeScript + (c.before || ""));
  try {
    await page.open(pageUrl(books[c.book][1], c.settings));
    await page.until("window.octavo && (window.octavo.waiting || window.octavo.closed)", "the reader to start");
    await typeKeys(page, c.keys);
    if (c.reopen !== undefined) {
      await page.evaluate(`document.querySelector("#notice button").click()`);
      await page.until("window.octavo.waiting && !window.octavo.closed", "the book to open again");
      await typeKeys(page, c.reopen);
    }
    const result = await page.evaluate(`({ screens: window.octavoScreens,
      notice: document.getElementById("notice").textContent,
      screenShown: document.getElementById("screen").getClientRects().length > 0,
      errors: window.octavo.errors,
      sheets: [...document.querySelectorAll("#print-pages .sheet")].map((s) => ({ text: s.textContent, html: s.innerHTML })),
      printCalls: window.octavoPrintCalls || 0 })`);
    result.pageErrors = page.errors;
    result.downloads = downloads;
    return result;
  } finally {
    await page.close();
  }
}

function firstDifference(a, b) {
  const al = a.split("\n");
  const bl = b.split("\n");
  for (let i = 0; i < Math.max(al.length, bl.length); ++i)
    if (al[i] !== bl[i]) return `line ${i + 1}:\n  native: ${JSON.stringify(al[i])}\n  page:   ${JSON.stringify(bl[i])}`;
  return "";
}

async function waitForFile(file) {
  for (let i = 0; i < 200 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 25));
  return fs.existsSync(file);
}

async function checkCase(browser, c) {
  const dir = fs.mkdtempSync(path.join(out, `${c.name}-`));
  const native = runNative(c, dir);
  const page = await runPage(browser, c, dir);
  const problems = [...page.pageErrors.map((e) => `page error: ${e}`)];
  if (native.length === 0) problems.push("the native run wrote no screens");
  const count = Math.max(native.length, page.screens.length);
  for (let i = 0; i < count; ++i) {
    if (native[i] === page.screens[i]) continue;
    if (native[i] === undefined || page.screens[i] === undefined)
      problems.push(`screen ${i + 1}: native has ${native.length} screens, the page ${page.screens.length}`);
    else problems.push(`screen ${i + 1} differs at ${firstDifference(native[i], page.screens[i])}`);
    break;
  }
  if (c.notice && page.notice !== c.notice) problems.push(`the notice is ${JSON.stringify(page.notice)}`);
  if (page.screenShown) problems.push("the closed book's screen is still shown");
  if (c.closed && !page.notice.includes(c.closed)) problems.push(`the page says ${JSON.stringify(page.notice)}`);
  if (!c.closed && !page.notice.startsWith("The book was closed.")) problems.push(`the page says ${JSON.stringify(page.notice)} at the end`);
  if (c.download) {
    const file = path.join(page.downloads, c.download);
    if (!(await waitForFile(file))) problems.push(`no download ${c.download}: ${fs.readdirSync(page.downloads)}`);
    else if (!fs.readFileSync(file).equals(fs.readFileSync(path.join(dir, c.native || c.download))))
      problems.push(`the downloaded ${c.download} differs from the native ${c.native || c.download}`);
    const extra = fs.readdirSync(page.downloads).filter((f) => f !== c.download);
    if (extra.length) problems.push(`other downloads: ${extra}`);
  }
  if (c.print) {
    if (page.printCalls !== 1) problems.push(`the print dialog was opened ${page.printCalls} times`);
    problems.push(...c.print(page.sheets));
  }
  return problems;
}

async function checkRefusal(browser, c) {
  const dir = fs.mkdtempSync(path.join(out, `${c.name}-`));
  const native = spawnSync(books[c.book][0], [], { cwd: dir, env: nativeEnv(c.env), encoding: "utf8", timeout: 20000 });
  const message = native.stderr.trim().replace(/^[^:]*: /, "");
  const problems = [];
  if (native.status !== 2 || !message) problems.push(`the native program gave ${native.status}: ${native.stderr}`);
  const page = await browser.newPage(BeforeScript);
  try {
    await page.open(pageUrl(books[c.book][1], c.settings));
    await page.until("window.octavo && window.octavo.closed", "the refusal");
    const notice = await page.evaluate(`document.getElementById("notice").textContent`);
    if (notice !== `${c.book}: ${message}`) problems.push(`the page says ${JSON.stringify(notice)}, not ${JSON.stringify(message)}`);
    if ((await page.evaluate("window.octavoScreens.length")) !== 0) problems.push("the reader started");
  } finally {
    await page.close();
  }
  return problems;
}

// Damaged book data in the page: each is refused with the message the native book
// gives for a damaged image, nothing of the book drawn. Data that unpacks but breaks
// the format's rules (a text block of zeros) is the reader's own refusal.
const Damaged = "This book is damaged and cannot be read.";
const damagedData = [
  { name: "not-base64-at-the-start", mangle: (data) => `!${data}` },
  { name: "not-base64-inside", mangle: (data) => `${data.slice(0, 100)}*${data.slice(100)}` },
  { name: "emptied", mangle: () => "" },
  { name: "blanks-only", mangle: () => "\n   \n" },
  { name: "cut-short", mangle: (data) => data.slice(0, Math.floor(data.length / 8) * 4) },
  { name: "one-block-too-many", mangle: (data) => Buffer.concat([Buffer.from(data, "base64"), Buffer.from([3, 1, 2, 3, 4])]).toString("base64") },
  {
    name: "text-block-zeroed", reader: true,
    mangle: (data) => {
      const image = unpackImage(Buffer.from(data, "base64"));
      image.fill(0, 36946);
      const packed = [];
      for (let i = 0; i < image.length; i += 128) {
        const run = image.subarray(i, i + 128);
        packed.push(Buffer.from([run.length - 1]), run);
      }
      return Buffer.concat(packed).toString("base64");
    },
  },
];

// The page's packed runs (a byte below 128: that many plus one bytes as they are; 128
// or more: the next byte that many less 125 times) back to the image.
function unpackImage(packed) {
  const out = [];
  for (let i = 0; i < packed.length;) {
    const tag = packed[i++];
    if (tag < 128) {
      out.push(...packed.subarray(i, i + tag + 1));
      i += tag + 1;
    } else {
      for (let k = 0; k < tag - 125; ++k) out.push(packed[i]);
      ++i;
    }
  }
  return Buffer.from(out);
}

async function checkDamagedData(browser, c) {
  const problems = [];
  const html = fs.readFileSync(books["test-book"][1], "utf8");
  const open = '<script type="application/octet-stream" id="octavo-book">';
  const from = html.indexOf(open) + open.length;
  const to = html.indexOf("<", from);
  const file = path.join(fs.mkdtempSync(path.join(out, `${c.name}-`)), "damaged.html");
  fs.writeFileSync(file, html.slice(0, from) + c.mangle(html.slice(from, to)) + html.slice(to));
  const page = await browser.newPage(BeforeScript);
  try {
    await page.open(pageUrl(file));
    await page.until(`!document.getElementById("notice").hidden`, "the notice");
    const seen = await page.evaluate(`({ notice: document.getElementById("notice").textContent,
      screens: window.octavoScreens.length, started: !!window.octavo })`);
    const want = c.reader ? `The book was closed.\n${Damaged}\nFor details, run: octavo check damaged`
                          : `${Damaged}\nFor details, run: octavo check damaged.html`;
    if (seen.notice !== want && !(c.reader && seen.notice === `${want}Open it again`))
      problems.push(`the page says ${JSON.stringify(seen.notice)}`);
    if (!c.reader && seen.started) problems.push("the reader started");
    if (seen.screens > (c.reader ? 1 : 0)) problems.push(`the reader showed ${seen.screens} screens`);
    problems.push(...page.errors.map((e) => `page error: ${e}`));
  } finally {
    await page.close();
  }
  return problems;
}

// Each book's first screen: a screenshot kept in the output folder, and a canvas that
// shows more than one colour; the page's title is the book's; the book image in the
// reader's memory is the page's blocks byte for byte.
async function checkFirstScreen(browser, name) {
  const problems = [];
  const page = await browser.newPage(BeforeScript);
  try {
    await page.open(pageUrl(books[name][1]));
    await page.until("window.octavo && window.octavo.waiting", "the first screen");
    await page.screenshot(path.join(out, `${name}.png`));
    const seen = await page.evaluate(`(() => {
      const c = document.getElementById("cell-layer");
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      const colours = new Map();
      for (let i = 0; i < d.length; i += 4) { const k = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2]; colours.set(k, (colours.get(k) || 0) + 1); }
      const most = Math.max(...colours.values());
      const m = window.octavo.module;
      const copy = () => {
        const data = new DataTransfer();
        document.dispatchEvent(new ClipboardEvent("copy", { clipboardData: data, cancelable: true }));
        return data.getData("text/plain");
      };
      const bytes = (p, n) => btoa(String.fromCharCode(...m.HEAPU8.subarray(p, p + n)));
      // The reader changes a few header bytes as it starts: the header is the page's own.
      const image = window.octavo.image;
      return { colours: colours.size, share: most / (d.length / 4), title: document.title,
               mirror: [...document.getElementById("screen-text").children].map((r) => r.textContent).join("\\n"),
               copied: copy(),
               header: btoa(String.fromCharCode(...image.subarray(0, 36946))),
               text: bytes(m._octavo_book_text(), 64512) };
    })()`);
    if (seen.colours < 2 || seen.share > 0.99) problems.push(`the first screen is blank (${seen.colours} colours)`);
    // The mirror holds the screen's text rows, as the native first screen has them, the
    // frame's lines and corners left out; a copy gives the rows as they stand.
    const native = runNative({ book: name, keys: "Q" }, fs.mkdtempSync(path.join(out, `${name}-first-`)))[0];
    const rows = native ? native.split("\n").slice(2, 2 + 25).map((l) => l.trimEnd()).join("\n") : "";
    const spoken = rows.split("\n").map((l) => l.replace(/[─-╿]/g, " ").trim()).join("\n");
    if (seen.mirror !== spoken) problems.push(`the mirror holds ${JSON.stringify(seen.mirror.slice(0, 200))}`);
    if (seen.copied !== rows) problems.push(`a copy gives ${JSON.stringify(seen.copied.slice(0, 200))}`);
    const header = path.join(out, `${name}.header`);
    const text = path.join(out, `${name}.text`);
    execFileSync(args.octavo, ["extract", books[name][0], "--header", header, "--text", text]);
    if (Buffer.from(seen.header, "base64").compare(fs.readFileSync(header)) !== 0) problems.push("the page's header block differs from the book's");
    if (Buffer.from(seen.text, "base64").compare(fs.readFileSync(text)) !== 0) problems.push("the text block in memory differs from the book's");
    const listing = execFileSync(args.octavo, ["extract", books[name][0]], { encoding: "utf8" });
    const title = JSON.parse(/^title: (.*)$/m.exec(listing)[1]);
    if (seen.title !== title) problems.push(`the page's title is ${JSON.stringify(seen.title)}, not ${JSON.stringify(title)}`);
    problems.push(...page.errors.map((e) => `page error: ${e}`));
  } finally {
    await page.close();
  }
  return problems;
}

async function checkKeyNames(browser) {
  const page = await browser.newPage(BeforeScript);
  try {
    await page.open(pageUrl(books["test-book"][1]));
    await page.until("window.octavo && window.octavo.waiting", "the reader to start");
    // Names as the page gives them, the reader kept out of it.
    await page.evaluate(`window.keyNames = [];
      addEventListener("keydown", (e) => { if (window.stopKeys) return; window.keyNames.push(keyName(e)); e.stopImmediatePropagation(); }, true)`);
    for (const name of KeyNamesTyped) await page.press(name);
    await page.evaluate("window.stopKeys = true");
    const got = await page.evaluate("window.keyNames");
    const want = KeyNamesTyped.map((n) => (n === "Space" ? " " : n));
    const problems = want.flatMap((n, i) => (got[i] === n ? [] : [`${n} arrived as ${JSON.stringify(got[i])}`]));
    // The browser's keys go through the page's own handler untouched.
    const taken = await page.evaluate(`${JSON.stringify(BrowserKeys)}.filter(([key, code, mods]) => {
      const e = new KeyboardEvent("keydown", { key, code, cancelable: true, bubbles: true,
        ctrlKey: mods.includes("ctrl"), altKey: mods.includes("alt"), shiftKey: mods.includes("shift") });
      document.body.dispatchEvent(e);
      return e.defaultPrevented;
    }).map(([key, code, mods]) => mods + " " + key)`);
    const before = await page.evaluate("window.octavo.keys.length");
    if (before !== 0) problems.push(`keys waiting: ${before}`);
    return problems.concat(taken.map((k) => `the page takes the browser's ${k}`));
  } finally {
    await page.close();
  }
}

// What the canvas shows: box-drawing lines join across cells without a gap (the 9th
// column of the line-drawing characters repeats their 8th), colours are the PC's, and
// the mono adapter shows greys only.
async function checkDrawing(browser) {
  const problems = [];
  for (const [settings, greys] of [[{}, false], [{ display: "mono" }, true]]) {
    const page = await browser.newPage(BeforeScript);
    // Nothing is loaded from anywhere but the page itself.
    const requests = [];
    browser.listeners.push((m) => {
      if (m.sessionId === page.sessionId && m.method === "Network.requestWillBeSent") requests.push(m.params.request.url);
    });
    await page.send("Network.enable");
    try {
      await page.open(pageUrl(books.guide[1], settings));
      await page.until("window.octavo && window.octavo.waiting", "the first screen");
      const seen = await page.evaluate(`(() => {
        const c = document.getElementById("cell-layer");
        const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
        const m = window.octavo.module;
        const cells = m.HEAPU8.subarray(m._octavo_video_memory(), m._octavo_video_memory() + 160);
        const pixel = (x, y) => Array.from(d.subarray((y * c.width + x) * 4, (y * c.width + x) * 4 + 3)).join();
        const colours = new Set();
        for (let i = 0; i < d.length; i += 4) colours.add(Array.from(d.subarray(i, i + 3)).join());
        // Across two neighbouring cells of the horizontal line each scan line is lit or
        // dark from end to end.
        const gaps = [];
        let pairs = 0;
        const [cw, ch] = [window.octavo.drawing.cellWidth, window.octavo.drawing.cellHeight];
        for (let col = 0; col + 1 < 80; ++col) {
          if (cells[col * 2] !== 196 || cells[col * 2 + 2] !== 196) continue;
          ++pairs;
          for (let y = 0; y < ch; ++y) {
            const row = Array.from({ length: 2 * cw }, (_, k) => pixel(col * cw + k, y));
            if (row.some((p) => p !== row[0])) gaps.push(col + ":" + y + ":" + row.join(" "));
          }
        }
        // The cursor: where the BIOS has it, as many scan lines as its shape, blinking.
        const s = m.HEAPU8.subarray(m._octavo_video_state(), m._octavo_video_state() + 6);
        const k = document.getElementById("cursor-layer");
        const kd = k.getContext("2d").getImageData(0, 0, k.width, k.height).data;
        const lit = [];
        for (let i = 3; i < kd.length; i += 4) if (kd[i]) lit.push([((i - 3) / 4) % k.width, Math.floor((i - 3) / 4 / k.width)]);
        const cursor = { column: s[1], row: s[2], start: s[3], end: s[4], on: k.classList.contains("on"), cw, ch,
                         xs: [Math.min(...lit.map((p) => p[0])), Math.max(...lit.map((p) => p[0]))],
                         ys: [Math.min(...lit.map((p) => p[1])), Math.max(...lit.map((p) => p[1]))] };
        return { colours: [...colours], gaps, pairs, cursor };
      })()`);
      // It blinks: shown and hidden in turn, at the PC's rate.
      const shown = await page.evaluate(`new Promise((resolve) => {
        const seen = new Set();
        const k = document.getElementById("cursor-layer");
        const look = setInterval(() => seen.add(getComputedStyle(k).opacity), 50);
        setTimeout(() => { clearInterval(look); resolve([...seen].sort()); }, 700);
      })`);
      if (JSON.stringify(shown) !== '["0","1"]') problems.push(`the cursor's opacity is ${shown} over 700 ms`);
      // The menu's prompt shows the cursor; its scan lines count in cells of 8 (14 on mono).
      const k = seen.cursor;
      const lines = greys ? 14 : 8;
      const want = { xs: [k.column * k.cw, k.column * k.cw + k.cw - 1],
                     ys: [k.row * k.ch + Math.floor((k.start * k.ch) / lines), k.row * k.ch + Math.floor(((k.end + 1) * k.ch) / lines) - 1] };
      if (!k.on || JSON.stringify([k.xs, k.ys]) !== JSON.stringify([want.xs, want.ys]))
        problems.push(`${JSON.stringify(settings)}: the cursor is drawn ${JSON.stringify(k)}, not ${JSON.stringify(want)}`);
      const foreignRequests = requests.filter((u) => !/^(file|data|blob):/.test(u));
      if (foreignRequests.length) problems.push(`requests: ${foreignRequests}`);
      const pc = new Set(["0,0,0", "0,0,170", "0,170,0", "0,170,170", "170,0,0", "170,0,170", "170,85,0", "170,170,170",
                          "85,85,85", "85,85,255", "85,255,85", "85,255,255", "255,85,85", "255,85,255", "255,255,85", "255,255,255"]);
      const foreign = seen.colours.filter((c) => !pc.has(c) || (greys && new Set(c.split(",")).size !== 1));
      if (foreign.length) problems.push(`${JSON.stringify(settings)}: colours ${foreign.join(" ")}`);
      if (seen.pairs < 10) problems.push(`${JSON.stringify(settings)}: only ${seen.pairs} joined line cells on row 1`);
      if (seen.gaps.length) problems.push(`${JSON.stringify(settings)}: the line has gaps: ${seen.gaps.slice(0, 3)}`);
    } finally {
      await page.close();
    }
  }
  return problems;
}

// What the reader remembers in the page: the place where the book was left survives a
// reload (the page's closing keeps it) and comes back with Backspace, as the native
// book's does through its state file; where the browser refuses storage the page keeps
// the record while it is open, says so once, and "Open it again" finds it.
async function typeUntilWaiting(page, keys) {
  for (const key of keys.split(" ").filter((k) => k)) {
    await page.press(key);
    await page.until("window.octavo.waiting || window.octavo.closed", `the reader to take ${key}`);
  }
}

async function checkReload(browser) {
  const dir = fs.mkdtempSync(path.join(out, "reload-comes-back-"));
  const state = { XDG_STATE_HOME: path.join(dir, "state") };
  const first = "Enter PgDn PgDn Right";
  const again = "Enter Backspace Q";
  // The native book: left after the first keys, then opened again.
  const native = [];
  for (const [i, keys] of [first + " Q", again].entries()) {
    const screens = path.join(dir, `native-screens-${i}`);
    spawnSync(books["test-book"][0], [], { cwd: dir, stdio: "ignore", timeout: 20000,
      env: nativeEnv({ ...state, OCTAVO_SCRIPT: keys, OCTAVO_SCREEN: screens }) });
    native.push(fs.readFileSync(screens, "utf8").split(/(?<=\nend\n)/).filter((s) => s));
  }
  const problems = [];
  const page = await browser.newPage(BeforeScript);
  try {
    const url = pageUrl(books["test-book"][1]);
    await page.open(url);
    await page.until("window.octavo && window.octavo.waiting", "the reader to start");
    await typeUntilWaiting(page, first);
    await page.reload();
    await page.until("window.octavo && window.octavo.waiting", "the reader to start again");
    await typeUntilWaiting(page, again);
    const screens = await page.evaluate("window.octavoScreens");
    const want = native[1];
    if (screens.length !== want.length) problems.push(`${screens.length} screens after the reload, not ${want.length}`);
    for (let i = 0; i < Math.min(screens.length, want.length); ++i)
      if (screens[i] !== want[i]) {
        problems.push(`screen ${i + 1} after the reload differs at ${firstDifference(want[i], screens[i])}`);
        break;
      }
    problems.push(...page.errors.map((e) => `page error: ${e}`));
  } finally {
    await page.close();
  }
  return problems;
}

const RefuseStorage = `Object.defineProperty(window, "localStorage", {
  get() { throw new DOMException("The document is sandboxed", "SecurityError"); } });`;

async function checkStorageRefused(browser) {
  const problems = [];
  const page = await browser.newPage(BeforeScript + RefuseStorage);
  try {
    await page.open(pageUrl(books["test-book"][1]));
    await page.until("window.octavo && window.octavo.waiting", "the reader to start");
    await typeUntilWaiting(page, "Enter PgDn B A");
    const notice = await page.evaluate(`document.getElementById("notice").hidden ? "" :
      document.getElementById("notice").textContent`);
    if (notice !== "This browser keeps nothing for this page: your place and bookmarks last only while it is open.")
      problems.push(`the page says ${JSON.stringify(notice)}`);
    await typeUntilWaiting(page, "Esc PgDn");
    const left = await page.evaluate("window.octavo.screenDump()");
    await typeUntilWaiting(page, "Q");
    await page.evaluate(`document.querySelector("#notice button").click()`);
    await page.until("window.octavo.waiting && !window.octavo.closed", "the book to open again");
    await typeUntilWaiting(page, "Enter Backspace");
    if ((await page.evaluate("window.octavo.screenDump()")) !== left)
      problems.push("Backspace after Open it again is not the page where the book was left");
    await typeUntilWaiting(page, "B");
    await page.screenshot(path.join(out, "bookmarks.png"));
    const box = await page.evaluate("window.octavo.screenDump()");
    if (!/ Bookmarks /.test(box) || !/\u2502 +\d+ {2}\S/.test(box)) problems.push("no bookmark in the box after Open it again");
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
  const only = args.only;
  try {
    for (const name of Object.keys(books))
      if (!only || only === `first-screen-${name}`) report(`first-screen-${name}`, await checkFirstScreen(browser, name));
    if (!only || only === "key-names") report("key-names", await checkKeyNames(browser));
    if (!only || only === "drawing") report("drawing", await checkDrawing(browser));
    for (const c of cases) if (!only || only === c.name) report(c.name, await checkCase(browser, c));
    for (const c of refusals) if (!only || only === c.name) report(c.name, await checkRefusal(browser, c));
    if (!only || only === "reload-comes-back") report("reload-comes-back", await checkReload(browser));
    if (!only || only === "storage-refused") report("storage-refused", await checkStorageRefused(browser));
    for (const c of damagedData)
      if (!only || only === `damaged-${c.name}`) report(`damaged-${c.name}`, await checkDamagedData(browser, c));
  } finally {
    await browser.close();
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
