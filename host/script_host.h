// The script host: keys come from a script, screens go to a file, no terminal at all.
// It is what the tests and benchmarks drive.
//
// Script notation: keys separated by blanks. A name (Esc, Enter, PgDn, Ctrl-PgUp,
// Alt-C, Shift-F3, F10, Backspace, ... see platform/pc_keys.h), a single character
// (q, Q, 5, ...), or a quoted text ("text", typed key by key; \" and \\ inside).
// A key with "&" in front (&Esc) is typed ahead: it arrives together with the key
// before it, so a command that polls the keyboard while it works finds it waiting.
// "Break" is Ctrl-Break. "Click:COLUMN,ROW" is a click of the mouse there, pressing
// what a click there presses in a terminal (host/click_keys.h). When the keys run out
// the program ends as after Ctrl-Break.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard_buffer.h"

struct ScriptStep {
  PcKey key;
  bool typedAhead;
  bool isBreak;
  bool isClick = false;
  ScreenPoint click = {};
};

bool parseKeyScript(std::string_view script, std::vector<ScriptStep>& steps, std::string& error);

// The key script of OCTAVO_SCRIPT=@FILE; false with a message when it cannot be read
// (a folder, a file that is not there).
bool readKeyScript(const std::string& path, std::string& keys, std::string& error);

// Installs the script host; screens are written nowhere.
void scriptHostInstall(std::vector<ScriptStep> steps);
// Installs it with every screen written to screenPath (empty: nowhere); false with a
// message when that file cannot be written. A screen that cannot be written later
// ends the run with exit code 2 and a message.
bool scriptHostInstall(std::vector<ScriptStep> steps, const std::string& screenPath,
                       std::string& error);

// The current screen: a header line, then every text row as UTF-8 glyphs, then every
// attribute row as hexadecimal.
std::string screenDump();
// Milliseconds the program has paused in the script host (it does not really wait).
unsigned long scriptHostPausedMs();
