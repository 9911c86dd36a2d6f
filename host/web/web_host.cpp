// The browser host. The page's script (page.js) keeps the keys the browser delivered,
// by name, and draws video memory when asked; the waits of the program become awaits
// on the page (Asyncify), so the browser stays responsive and an idle reader sleeps.
#include "host/web/web_host.h"

#include <emscripten.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "book/book_image.h"
#include "host/cp437.h"
#include "platform/bios.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/pc_keys.h"
#include "platform/runtime.h"
#include "platform/video_memory.h"

namespace {

constexpr int FrameMs = 16; // a poll yields to the page at most 60 times a second

// The page's side of each operation (the Reader of host/web/page.js).
// clang-format off
EM_JS(void, pageFrame, (), { Module.octavoPage.frame(); });
EM_ASYNC_JS(void, pageWait, (int timeoutMs), { await Module.octavoPage.waitKey(timeoutMs); });
EM_ASYNC_JS(void, pageYield, (), { await Module.octavoPage.yieldNow(); });
EM_ASYNC_JS(void, pageDelay, (int ms), { await Module.octavoPage.delay(ms); });
EM_JS(int, pageTakeKey, (char* name, int size), {
  const key = Module.octavoPage.takeKey();
  if (!key) return 0;
  stringToUTF8(key, name, size);
  return 1;
});
EM_JS(void, pageBell, (), { Module.octavoPage.bell(); });
EM_JS(void, pageEnded, (int code, const char* text), {
  Module.octavoPage.ended(code, UTF8ToString(text));
});
EM_JS(void, pageRefused, (const char* message), {
  Module.octavoPage.refused(UTF8ToString(message));
});
// The program has ended: it stays suspended for good (the page makes a new one to
// open the book again), so nothing of it runs after its end.
EM_ASYNC_JS(void, pageHalt, (), { await new Promise(() => {}); });
// clang-format on

std::string consoleLog;
std::chrono::steady_clock::time_point lastYield;

// A PC character typed on the keyboard (codes 128 to 255, as the terminal host takes
// them: nothing typed becomes a control code), given by its UTF-8 glyph.
std::optional<PcKey> typedCharacter(std::string_view name) {
  const auto lead = static_cast<unsigned char>(name.empty() ? 0 : name[0]);
  const std::size_t length = lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || name.size() != length) return std::nullopt;
  char32_t cp = lead & (length == 3 ? 0x0F : 0x1F);
  for (std::size_t i = 1; i < length; ++i)
    cp = cp << 6 | (static_cast<unsigned char>(name[i]) & 0x3F);
  for (unsigned code = 128; code < 256; ++code)
    if (Cp437ToUnicode[code] == cp) return PcKey{static_cast<std::uint8_t>(code), 0};
  return std::nullopt;
}

// Keys the page has received go into the keyboard buffer, each by its name (or its
// glyph, for a PC character beyond ASCII). The buffer holds 15: what the page gave at
// once beyond that (a long text, a tap's walk) waits in the page's queue until the
// program has taken keys.
void takeKeys() {
  char name[32];
  while (!keyboardFull() && pageTakeKey(name, sizeof name)) {
    if (const auto key = keyFromName(name))
      keyboardPush(*key);
    else if (const auto typed = typedCharacter(name))
      keyboardPush(*typed);
  }
}

void webWait(int timeoutMs) {
  // Keys the page gave at once (the on-screen keyboard's text, a tap's walk) wait in
  // the buffer: the program takes the next one without waiting on the page.
  if (keyboardHasKey()) return;
  const auto now = std::chrono::steady_clock::now();
  if (timeoutMs == 0) {
    // A poll while the program works: keys are taken, the page gets a turn now and then.
    if (now - lastYield >= std::chrono::milliseconds(FrameMs)) {
      pageFrame();
      pageYield();
      lastYield = std::chrono::steady_clock::now();
    }
    takeKeys();
    return;
  }
  pageFrame();
  // What the program wrote to the console is on the screen now: the page's closing
  // notice says only what comes after the last wait (a message the program ends with).
  consoleLog.clear();
  pageWait(timeoutMs);
  lastYield = std::chrono::steady_clock::now();
  takeKeys();
}

void webScrolled(int, int, int, int, bool) {}

void webDelay(unsigned milliseconds) {
  pageFrame();
  pageDelay(static_cast<int>(milliseconds));
  lastYield = std::chrono::steady_clock::now();
  takeKeys();
}

void webBell() {
  pageBell();
}

void webText(std::string_view text) {
  consoleLog += text;
}

void webEnd(int) {
  pageFrame();
}

// The very end, after the run time's last message (a run-time error) has gone to the
// page: the page says the book was closed, and the program stays suspended for good.
[[noreturn]] void webHalt(int exitCode) {
  std::fflush(stdout);
  std::fflush(stderr);
  pageEnded(exitCode, consoleLog.c_str());
  pageHalt();
  std::abort(); // never reached: nothing resumes the halt
}

} // namespace

void webHostInstall() {
  consoleLog.clear();
  lastYield = std::chrono::steady_clock::now();
  hostInstall({webWait, webScrolled, webDelay, webBell, webText, webEnd});
  runtimeSetHaltHook(webHalt);
}

void webHostRefuse(const std::string& message) {
  pageRefused(message.c_str());
}

// What the page reads: video memory, the video state, the glyph table and the book
// image (which it fills before main runs).
extern "C" {
EMSCRIPTEN_KEEPALIVE const std::uint8_t* octavo_video_memory() {
  return videoMemory();
}
EMSCRIPTEN_KEEPALIVE int octavo_video_rows() {
  return videoRows();
}
// Bytes: mode, cursor column, cursor row, cursor start line, cursor end line, blink.
EMSCRIPTEN_KEEPALIVE const VideoState* octavo_video_state() {
  return &videoState();
}
static_assert(offsetof(VideoState, cursorColumn) == 1 && offsetof(VideoState, cursorRow) == 2 &&
              offsetof(VideoState, cursorStart) == 3 && offsetof(VideoState, cursorEnd) == 4 &&
              offsetof(VideoState, blinkEnabled) == 5 && sizeof(bool) == 1);
EMSCRIPTEN_KEEPALIVE const char32_t* octavo_glyphs() {
  return Cp437ToUnicode;
}
EMSCRIPTEN_KEEPALIVE BookHeader* octavo_book_header() {
  return &bookHeader();
}
EMSCRIPTEN_KEEPALIVE TextBlock* octavo_book_text() {
  return &bookText();
}
}
