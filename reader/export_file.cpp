// Export: the lines of the chosen range written as plain text to a file the user
// names, with "<" and ">" for the emphasis codes, through the 1,024-byte export
// buffer and a check after every write. Esc between lines leaves the files as they were.
#include "reader/export_file.h"

#include "book/expand_line.h"
#include "platform/dos_files.h"
#include "reader/output_range.h"
#include "reader/page_view.h"
#include "reader/prompts.h"
#include "reader/reader_state.h"
#include "reader/status_lines.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"

namespace {

constexpr std::uint8_t LineBreak[2] = {0x0D, 0x0A};
constexpr std::uint8_t ScreenColumns = 80;

// What each byte of an expanded line becomes in the file: itself, "<" for an on
// code, ">" for an off code, or nothing for a section mark.
struct ExportMapping {
  std::uint8_t to[256];
  bool dropped[256];
};

constexpr ExportMapping makeMapping() {
  ExportMapping m{};
  for (unsigned b = 0; b < 256; ++b) m.to[b] = static_cast<std::uint8_t>(b);
  m.to[UnderlineOn] = m.to[BoldOn] = m.to[ItalicOn] = '<';
  m.to[UnderlineOff] = m.to[BoldOff] = m.to[ItalicOff] = '>';
  m.dropped[SectionMark] = true;
  return m;
}

constexpr ExportMapping Mapping = makeMapping();

// The name as the file services take it; false when it holds a byte 0, which no
// file name can.
bool fileNameOf(const ShortString& name, char (&out)[256]) {
  for (unsigned i = 0; i < name.length; ++i) {
    if (name.chars[i] == 0) return false;
    out[i] = static_cast<char>(name.chars[i]);
  }
  out[name.length] = '\0';
  return true;
}

// Whether a file of that name is there: it opens for reading, or it stands there
// although it cannot be read (so it is never overwritten without the question).
bool fileExists(const char* name) {
  DosFile probe;
  if (dosOpenRead(name, probe)) {
    dosClose(probe);
    return true;
  }
  return dosExists(name);
}

bool askOverwrite() {
  static const KeySet answers = makeKeySet({KeyEnter, KeyEsc, 'N', 'Y'});
  drawStatusLines();
  const std::uint8_t key =
      askChoice(state.promptAttr, makeString(" File already exists, Overwrite? (Y/N) Y "), answers);
  useNormalAttr();
  drawStatusLines();
  return key == KeyEnter || key == 'Y';
}

void showBanner() {
  ShortString banner = makeString(" . . . sending text to ");
  appendString(banner, upperCopy(state.exportFileName));
  appendChar(banner, ' ');
  truncateTo(banner, ScreenColumns);
  fastWrite(1, state.screenRows, state.promptAttr, banner);
}

void reportWriteError(DosFile& file) {
  showMessageWaitEsc(makeString("File write error"));
  dosClose(file);
  drawStatusLines();
}

// Writes lineBuffer, mapped, and its line end; sets ioFailed when a write failed.
void writeLineBuffer(DosFile& file) {
  state.ioFailed = false;
  for (unsigned i = 0; i < state.lineBuffer.length; ++i) {
    const std::uint8_t b = state.lineBuffer.chars[i];
    if (Mapping.dropped[b]) continue;
    if (!dosWrite(file, &Mapping.to[b], 1)) {
      state.ioFailed = true;
      break;
    }
  }
  if (!dosWrite(file, LineBreak, sizeof LineBreak)) state.ioFailed = true;
}

// True when the user has pressed Esc; any other key waiting is read and dropped.
bool escPressed() {
  if (!keyWaiting()) return false;
  const std::uint8_t key = readKey();
  return key == KeyEsc && !extendedKey;
}

// Asks the file name and creates the file; false when the user left with Esc, a
// question was answered No, or the file cannot be created (said on the bottom line).
// A file that exists and cannot be replaced safely (its folder takes no new file to
// write until it is complete) is not overwritten in place: the bottom line says so
// and the name is asked again.
bool openExportFile(DosFile& file) {
  for (;;) {
    state.exportFileName = editPrompt(makeString("Filename to send to: "), state.exportFileName);
    truncateTo(state.exportFileName, 80);
    if (state.escaped == KeyEsc) {
      drawStatusLines();
      return false;
    }

    char name[256];
    const bool nameUsable = fileNameOf(state.exportFileName, name);
    if (nameUsable && fileExists(name) && !askOverwrite()) return false;
    if (nameUsable && dosCreate(name, file)) return true;
    ShortString message = makeString(file.notReplaceable ? "Cannot replace " : "Cannot create ");
    appendString(message, state.exportFileName);
    if (file.notReplaceable) appendText(message, " safely");
    showMessageWaitEsc(message);
    drawStatusLines();
    if (!file.notReplaceable) return false;
  }
}

} // namespace

void exportToFile() {
  chooseRange();
  if (state.escaped == KeyEsc) return;

  DosFile file;
  if (!openExportFile(file)) return;
  dosSetBuffer(file, state.exportBuffer, ExportBufferSize);
  showBanner();

  for (int i = 0; i < 2; ++i) {
    if (!dosWrite(file, LineBreak, sizeof LineBreak)) {
      reportWriteError(file);
      return;
    }
  }

  for (unsigned n = state.rangeFirst; n <= state.rangeLast; ++n) {
    ShortString expanded;
    expandLine(static_cast<std::uint16_t>(n), expanded, true);
    state.lineBuffer = state.marginText;
    appendString(state.lineBuffer, expanded); // cut at 255 characters
    writeLineBuffer(file);
    if (escPressed()) {
      dosDiscard(file); // closed and deleted
      drawStatusLines();
      redrawPage();
      return;
    }
    if (state.ioFailed) {
      reportWriteError(file);
      return;
    }
  }

  // The last part of the file is still in the buffer: a failure to write it, or of
  // the close, loses text like any other failed write and is reported as one.
  if (!dosClose(file)) {
    showMessageWaitEsc(makeString("File write error"));
    drawStatusLines();
    return;
  }
  drawStatusLines();
}
