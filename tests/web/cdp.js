// Debian's Chromium, headless, driven over the DevTools protocol on a pipe (no network
// port, no browser download): open a page, type keys as real key events, evaluate
// script in it, take screenshots, let it download files.
"use strict";

const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

// The reader's key names as the browser's key events (key, code, Windows key code).
const Named = {
  Esc: ["Escape", "Escape", 27], Enter: ["Enter", "Enter", 13, "\r"], Tab: ["Tab", "Tab", 9],
  Backspace: ["Backspace", "Backspace", 8], Space: [" ", "Space", 32, " "],
  Up: ["ArrowUp", "ArrowUp", 38], Down: ["ArrowDown", "ArrowDown", 40],
  Left: ["ArrowLeft", "ArrowLeft", 37], Right: ["ArrowRight", "ArrowRight", 39],
  Home: ["Home", "Home", 36], End: ["End", "End", 35], PgUp: ["PageUp", "PageUp", 33],
  PgDn: ["PageDown", "PageDown", 34], Ins: ["Insert", "Insert", 45], Del: ["Delete", "Delete", 46],
};
const Modifiers = { "Alt-": 1, "Ctrl-": 2, "Shift-": 8 };

function keyEvent(name) {
  let modifiers = 0;
  let rest = name;
  for (const [prefix, bit] of Object.entries(Modifiers))
    if (rest.length > prefix.length && rest.startsWith(prefix)) {
      modifiers |= bit;
      rest = rest.slice(prefix.length);
    }
  if (Named[rest]) {
    const [key, code, keyCode, text] = Named[rest];
    return { key, code, windowsVirtualKeyCode: keyCode, modifiers, text: modifiers ? undefined : text };
  }
  const f = /^F([1-9]|1[0-2])$/.exec(rest);
  if (f) return { key: rest, code: rest, windowsVirtualKeyCode: 111 + Number(f[1]), modifiers };
  if (rest.length !== 1) throw new Error(`no browser key for ${name}`);
  const upper = rest.toUpperCase();
  const letter = upper >= "A" && upper <= "Z";
  const digit = rest >= "0" && rest <= "9";
  if (letter && rest === upper && !modifiers) modifiers |= Modifiers["Shift-"];
  const key = modifiers & 3 && letter ? rest.toLowerCase() : rest;
  return {
    key,
    code: letter ? `Key${upper}` : digit ? `Digit${rest}` : "",
    windowsVirtualKeyCode: letter || digit ? upper.charCodeAt(0) : 0,
    modifiers,
    text: modifiers & 3 ? undefined : rest,
  };
}

class Browser {
  static async launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "octavo-chromium-"));
    const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage",
                  "--remote-debugging-pipe",
                  `--user-data-dir=${profile}`, "--window-size=1000,900", "about:blank"];
    if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
    const child = spawn(process.env.OCTAVO_CHROMIUM || "/usr/bin/chromium", args,
                        { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"], detached: true });
    const browser = new Browser(child, profile);
    await browser.send("Target.getTargets");
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.next = 1;
    this.calls = new Map();
    this.listeners = [];
    let pending = "";
    child.stdio[4].on("data", (chunk) => {
      pending += chunk.toString("utf8");
      let end;
      while ((end = pending.indexOf("\0")) >= 0) {
        const message = JSON.parse(pending.slice(0, end));
        pending = pending.slice(end + 1);
        this.receive(message);
      }
    });
    child.on("exit", () => {
      for (const { reject } of this.calls.values()) reject(new Error("chromium has ended"));
      this.calls.clear();
    });
  }

  receive(message) {
    if (message.id) {
      const call = this.calls.get(message.id);
      this.calls.delete(message.id);
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    this.child.stdio[3].write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
    return new Promise((resolve, reject) => this.calls.set(id, { resolve, reject, method }));
  }

  // A new tab on about:blank with a script that runs before each document's own.
  async newPage(beforeScript) {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send("Page.enable");
    await page.send("Runtime.enable");
    if (beforeScript) await page.send("Page.addScriptToEvaluateOnNewDocument", { source: beforeScript });
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send("Browser.close"), new Promise((r) => setTimeout(r, 3000))]);
    } catch (e) {
      // already gone
    }
    if (this.child.exitCode === null) {
      const ended = new Promise((resolve) => this.child.on("exit", resolve));
      this.child.kill();
      await ended;
    }
    // Chromium's helper processes (its own process group, started detached) can
    // still be writing into the profile after the browser has gone: end them too,
    // then remove the profile, waiting a little for the last of their files.
    try {
      process.kill(-this.child.pid, "SIGKILL");
    } catch (e) {
      // the group has ended
    }
    fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.errors = [];
    browser.listeners.push((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === "Runtime.exceptionThrown") this.errors.push(m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text);
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async open(url) {
    await this.load("Page.navigate", { url });
  }

  // The same page loaded again, as the browser's reload does: the old one closes first.
  async reload() {
    await this.load("Page.reload");
  }

  async load(method, params = {}) {
    const loaded = new Promise((resolve) => {
      const listener = (m) => {
        if (m.sessionId === this.sessionId && m.method === "Page.loadEventFired") {
          this.browser.listeners.splice(this.browser.listeners.indexOf(listener), 1);
          resolve();
        }
      };
      this.browser.listeners.push(listener);
    });
    await this.send(method, params);
    await loaded;
  }

  async evaluate(expression) {
    const r = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Waits until the expression is true (polling; the page itself never polls).
  async until(expression, what, timeoutMs = 30000) {
    const start = Date.now();
    for (;;) {
      if (await this.evaluate(expression)) return;
      if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 5));
    }
  }

  async press(name) {
    const event = keyEvent(name);
    await this.send("Input.dispatchKeyEvent", { type: event.text ? "keyDown" : "rawKeyDown", ...event });
    await this.send("Input.dispatchKeyEvent", { type: "keyUp", ...event, text: undefined });
  }

  // A phone's screen: width x height CSS pixels at a device pixel ratio, touch only.
  async emulatePhone(width, height, ratio = 3) {
    await this.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: ratio, mobile: true });
    await this.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  }

  // A finger down at one point and up at another, in steps (a tap where they agree).
  async touch(x0, y0, x1 = x0, y1 = y0) {
    await this.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: x0, y: y0 }] });
    for (let i = 1; i <= 4 && (x1 !== x0 || y1 !== y0); ++i)
      await this.send("Input.dispatchTouchEvent", { type: "touchMove",
        touchPoints: [{ x: x0 + ((x1 - x0) * i) / 4, y: y0 + ((y1 - y0) * i) / 4 }] });
    await this.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  }

  async screenshot(file) {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(file, Buffer.from(data, "base64"));
  }

  async close() {
    await this.browser.send("Target.closeTarget", { targetId: this.targetId });
  }
}

module.exports = { Browser, keyEvent };
