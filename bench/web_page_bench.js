// The web books in headless Chromium: the page's size (and gzipped), the time from
// loading the page to the reader's first full screen (the reader waiting for its
// first key, the screen drawn), the time a PgDn takes from the key event to the
// reader's next wait, and the browser's work while the reader waits 5 s for a key in
// the book; then 10 s each on the contents menu (its first screen), at a prompt (F)
// and after Q (the closed notice), where the cursor blinks or has gone: the renderer's
// main-thread task time.
//   node bench/web_page_bench.js build/web [more pages or folders]
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { Browser } = require("../tests/web/cdp");

const IdleSeconds = 5;
const QuietSeconds = 10;
const PageDowns = 30;
const Loads = 5;

function pages(args) {
  return args.flatMap((a) =>
    fs.statSync(a).isDirectory()
      ? fs.readdirSync(a).filter((f) => f.endsWith(".html")).map((f) => path.join(a, f))
      : [a]);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function metric(page, name) {
  const { metrics } = await page.send("Performance.getMetrics");
  return metrics.find((m) => m.name === name).value;
}

// CPU seconds of the renderer processes (one page open at a time).
async function rendererCpu(browser) {
  const { processInfo } = await browser.send("SystemInfo.getProcessInfo");
  return processInfo.filter((p) => p.type === "renderer").reduce((sum, p) => sum + p.cpuTime, 0);
}

// The renderer's main-thread task time over a number of seconds, in ms.
async function taskTime(page, seconds) {
  await page.send("Performance.enable", { timeDomain: "threadTicks" });
  const task0 = await metric(page, "TaskDuration");
  await new Promise((r) => setTimeout(r, seconds * 1000));
  return (await metric(page, "TaskDuration") - task0) * 1000;
}

// Quiet where the cursor blinks: on the menu (the first screen), at the find prompt,
// after Q.
async function quiet(browser, file) {
  const page = await browser.newPage();
  try {
    await page.open(`file://${path.resolve(file)}`);
    await page.until("window.octavo && window.octavo.waiting", "the first screen");
    const menu = await taskTime(page, QuietSeconds);
    await page.press("Enter");
    await page.until("window.octavo.waiting", "the book");
    await page.press("F");
    await page.until("window.octavo.waiting", "the prompt");
    const prompt = await taskTime(page, QuietSeconds);
    await page.press("Esc");
    await page.until("window.octavo.waiting", "the book");
    await page.press("Q");
    await page.until("window.octavo.closed", "the end");
    const closed = await taskTime(page, QuietSeconds);
    return { menu, prompt, closed };
  } finally {
    await page.close();
  }
}

async function measure(browser, file) {
  const bytes = fs.readFileSync(file);
  const row = { page: path.basename(file), kb: bytes.length / 1024, gzKb: zlib.gzipSync(bytes, { level: 9 }).length / 1024 };
  const firsts = [];
  for (let i = 0; i < Loads; ++i) {
    const page = await browser.newPage();
    await page.open(`file://${path.resolve(file)}`);
    await page.until("window.octavo && window.octavo.waiting", "the first screen");
    firsts.push(await page.evaluate("window.octavo.firstScreenMs"));
    if (i < Loads - 1) await page.close();
    else row.page_ = page;
  }
  row.firstMs = median(firsts);
  const page = row.page_;
  delete row.page_;
  // Into the book from the menu (where there is one), then page down.
  await page.press("Enter");
  await page.until("window.octavo.waiting", "the book");
  const times = [];
  for (let i = 0; i < PageDowns; ++i) {
    await page.press("PgDn");
    await page.until("window.octavo.waiting", "PgDn");
    times.push(await page.evaluate("window.octavo.lastKeyMs"));
  }
  row.pgDnMs = median(times);
  await page.press("Home");
  await page.until("window.octavo.waiting", "Home");
  await page.send("Performance.enable", { timeDomain: "threadTicks" });
  const task0 = await metric(page, "TaskDuration");
  const script0 = await metric(page, "ScriptDuration");
  const cpu0 = await rendererCpu(browser);
  await new Promise((r) => setTimeout(r, IdleSeconds * 1000));
  row.idleCpuMs = (await rendererCpu(browser) - cpu0) * 1000;
  row.idleTaskMs = (await metric(page, "TaskDuration") - task0) * 1000;
  row.idleScriptMs = (await metric(page, "ScriptDuration") - script0) * 1000;
  await page.close();
  return row;
}

async function main() {
  const browser = await Browser.launch();
  try {
    console.log("| page | size | gzipped | load to first screen | PgDn | idle 5 s: renderer CPU | main-thread tasks | script |");
    console.log("|---|---|---|---|---|---|---|---|");
    // The same idle measure on an empty page, for the browser's own share.
    const blank = await browser.newPage();
    await blank.open("about:blank");
    await blank.send("Performance.enable", { timeDomain: "threadTicks" });
    await new Promise((r) => setTimeout(r, 1000));
    const cpu0 = await rendererCpu(browser);
    const task0 = await metric(blank, "TaskDuration");
    await new Promise((r) => setTimeout(r, IdleSeconds * 1000));
    console.log(`| (an empty page) | | | | | ${((await rendererCpu(browser) - cpu0) * 1000).toFixed(1)} ms | ` +
                `${((await metric(blank, "TaskDuration") - task0) * 1000).toFixed(2)} ms | |`);
    await blank.close();
    for (const file of pages(process.argv.slice(2))) {
      const r = await measure(browser, file);
      console.log(`| ${r.page} | ${r.kb.toFixed(0)} KB | ${r.gzKb.toFixed(0)} KB | ${r.firstMs.toFixed(0)} ms | ` +
                  `${r.pgDnMs.toFixed(2)} ms | ${r.idleCpuMs.toFixed(1)} ms | ${r.idleTaskMs.toFixed(2)} ms | ` +
                  `${r.idleScriptMs.toFixed(2)} ms |`);
    }
    console.log(`\n| page | main-thread tasks over ${QuietSeconds} s: on the menu | at a prompt | after Q |`);
    console.log("|---|---|---|---|");
    for (const file of pages(process.argv.slice(2))) {
      const q = await quiet(browser, file);
      console.log(`| ${path.basename(file)} | ${q.menu.toFixed(2)} ms | ${q.prompt.toFixed(2)} ms | ${q.closed.toFixed(2)} ms |`);
    }
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
