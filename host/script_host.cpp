// The script host.
#include "host/script_host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "host/click_keys.h"
#include "host/cp437.h"
#include "platform/bios.h"
#include "platform/host.h"
#include "platform/pc_keys.h"
#include "platform/video_memory.h"

namespace {

// Parses a textual key script into steps and plays them to the program through the host
// operations, writing screens to a file instead of drawing them. The installed callbacks share the
// state below: a delay or a wait with a timeout other than zero records the screen, and such a
// wait then feeds the next step to the keyboard buffer. Installing resets this state, so it has to
// come before the program runs. A write failure is remembered and ends the run only in the end
// callback.
std::vector<ScriptStep> steps;
std::size_t nextStep = 0;
std::string screenFile;
std::FILE* screens = nullptr;
// Lets repeated waits on an unchanged screen add nothing to the file. A dump has at least its
// header, so after an install the first one differs from this empty string.
std::string lastDump;
std::string screenError; // why a screen could not be written; the run then ends with 2
unsigned long pausedMs = 0;

// A test reads the screens afterwards: one that was not written is a failed run, not
// a quiet one.
void writeScreen() {
  if (!screens) return;
  std::string dump = screenDump();
  if (dump == lastDump) return;
  lastDump = dump;
  if (std::fputs(dump.c_str(), screens) < 0 || std::fflush(screens) != 0) {
    // The message is built before fclose, which may change errno. With screens null, later calls
    // return at once and this first error stands.
    screenError = "cannot write the screen file " + screenFile + ": " + std::strerror(errno);
    std::fclose(screens);
    screens = nullptr;
  }
}

// Hands over one step and the typed-ahead steps right after it, and only when no key is waiting.
// With the script a &b c, the first wait pushes a and b; c follows at a wait that finds both
// taken.
void feedKeys() {
  if (keyboardHasKey()) return;
  if (nextStep >= steps.size()) {
    keyboardRequestBreak();
    return;
  }
  do {
    const ScriptStep& s = steps[nextStep++];
    if (s.isBreak) {
      keyboardRequestBreak();
    } else if (s.isClick) {
      // The click is judged against the screen as it is now, so a typed-ahead click sees what
      // stood there before the program handled the key ahead of it.
      if (const auto key = keyOfClick(videoMemory(), videoRows(), s.click))
        keyboardPush(*key);
      else
        keyboardPushClick(s.click);
    } else {
      keyboardPush(s.key);
    }
  } while (nextStep < steps.size() && steps[nextStep].typedAhead);
}

void scriptWait(int timeoutMs) {
  // A zero timeout is a mere poll: it brings no new step, so it finds only what an earlier wait
  // left in the buffer.
  if (timeoutMs == 0) return;
  writeScreen();
  feedKeys();
}

void scriptScrolled(int, int, int, int, bool) {}

void scriptDelay(unsigned ms) {
  writeScreen();
  pausedMs += ms;
}

void scriptBell() {}
void scriptText(std::string_view) {}

void scriptEnd(int) {
  writeScreen();
  if (screens && std::fclose(screens) != 0 && screenError.empty())
    screenError = "cannot write the screen file " + screenFile + ": " + std::strerror(errno);
  screens = nullptr;
  if (!screenError.empty()) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_name, screenError.c_str());
    std::exit(2);
  }
}

} // namespace

bool parseKeyScript(std::string_view script, std::vector<ScriptStep>& out, std::string& error) {
  out.clear();
  std::size_t i = 0;
  while (i < script.size()) {
    if (script[i] == ' ' || script[i] == '\n' || script[i] == '\t' || script[i] == '\r') {
      ++i;
      continue;
    }
    bool ahead = false;
    // An & that ends the script or stands before a space is no prefix; it is looked up as a key
    // name itself.
    if (script[i] == '&' && i + 1 < script.size() && script[i + 1] != ' ') {
      ahead = true;
      ++i;
    }
    if (script[i] == '"' && i + 1 < script.size()) {
      ++i;
      bool first = true;
      while (i < script.size() && script[i] != '"') {
        char c = script[i];
        if (c == '\\' && i + 1 < script.size()) c = script[++i];
        // Only the first character takes the prefix: &"ab" sends a along with the step before it,
        // while b waits for its own turn.
        out.push_back({{static_cast<std::uint8_t>(c), scanCodeOfChar(c)}, ahead && first, false});
        first = false;
        ++i;
      }
      if (i >= script.size()) {
        error = "unterminated text in the key script";
        return false;
      }
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < script.size() && script[end] != ' ' && script[end] != '\n' &&
           script[end] != '\t' && script[end] != '\r')
      ++end;
    const std::string_view name = script.substr(i, end - i);
    i = end;
    if (name == "Break") {
      out.push_back({{0, 0}, ahead, true});
      continue;
    }
    if (name.starts_with("Click:")) {
      unsigned column = 0, row = 0;
      char tail = 0;
      const std::string place(name.substr(6));
      // The %c catches trailing characters: 10,5 converts two fields and passes, 10,5x converts
      // three and is refused. The limits also make both numbers fit the casts below.
      if (std::sscanf(place.c_str(), "%u,%u%c", &column, &row, &tail) != 2 || column < 1 ||
          column > 80 || row < 1 || row > 255) {
        error = "bad click \"" + std::string(name) + "\" in the key script (Click:COLUMN,ROW)";
        return false;
      }
      out.push_back({{0, 0},
                     ahead,
                     false,
                     true,
                     {static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row)}});
      continue;
    }
    const auto key = keyFromName(name);
    if (!key) {
      error = "unknown key \"" + std::string(name) + "\" in the key script";
      return false;
    }
    out.push_back({*key, ahead, false});
  }
  return true;
}

// More keys than any test types; an endless file (/dev/zero) is refused, not read
// until memory runs out.
constexpr std::size_t MaxKeyScriptBytes = 16u << 20;

bool readKeyScript(const std::string& path, std::string& keys, std::string& error) {
  keys.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A failed open leaves n at -1, so the message below reports its errno. Otherwise n becomes 0
  // again only at the end of the file.
  ssize_t n = fd < 0 ? -1 : 0;
  char buf[4096];
  while (fd >= 0 && keys.size() <= MaxKeyScriptBytes &&
         ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)))
    if (n > 0) keys.append(buf, static_cast<std::size_t>(n));
  if (n < 0) error = "cannot read the key script " + path + ": " + std::strerror(errno);
  if (fd >= 0) ::close(fd);
  if (keys.size() > MaxKeyScriptBytes) {
    error = "cannot read the key script " + path + ": more than 16 MB";
    return false;
  }
  return n == 0;
}

void scriptHostInstall(std::vector<ScriptStep> script) {
  steps = std::move(script);
  nextStep = 0;
  screenFile.clear();
  if (screens) std::fclose(screens);
  screens = nullptr;
  screenError.clear();
  lastDump.clear();
  pausedMs = 0;
  hostInstall({scriptWait, scriptScrolled, scriptDelay, scriptBell, scriptText, scriptEnd});
}

bool scriptHostInstall(std::vector<ScriptStep> script, const std::string& screenPath,
                       std::string& error) {
  // The host stays installed even when the file cannot be opened; it then records no screens.
  scriptHostInstall(std::move(script));
  if (screenPath.empty()) return true;
  screens = std::fopen(screenPath.c_str(), "w");
  if (!screens) {
    error = "cannot write the screen file " + screenPath + ": " + std::strerror(errno);
    return false;
  }
  screenFile = screenPath;
  return true;
}

std::string screenDump() {
  const VideoState& v = videoState();
  const std::uint8_t* mem = videoMemory();
  const int rows = videoRows();
  char head[160];
  std::snprintf(head, sizeof head, "screen rows=%d cursor=%d,%d shape=%d-%d blink=%s\n", rows,
                v.cursorColumn + 1, v.cursorRow + 1, v.cursorStart, v.cursorEnd,
                v.blinkEnabled ? "on" : "off");
  std::string out = head;
  out += "text:\n";
  for (int r = 0; r < rows; ++r) {
    // Character and attribute bytes alternate, 160 to a row: the third cell of the second row has
    // its character at 160 + 4 = 164 and its attribute at 165.
    for (int c = 0; c < 80; ++c) appendUtf8(out, Cp437ToUnicode[mem[r * 160 + c * 2]]);
    out += '\n';
  }
  out += "attr:\n";
  static const char* Hex = "0123456789ABCDEF";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 80; ++c) {
      const std::uint8_t a = mem[r * 160 + c * 2 + 1];
      out += Hex[a >> 4];
      out += Hex[a & 15];
    }
    out += '\n';
  }
  out += "end\n";
  return out;
}

unsigned long scriptHostPausedMs() {
  return pausedMs;
}
