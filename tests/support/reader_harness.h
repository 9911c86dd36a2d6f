// Runs the whole reader inside the test process, in the script host, on a book
// built by the test, and reads back what the emulated screen shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/book_blocks.h"
#include "platform/machine.h"

struct ReaderRun {
  int exitCode = -1;
};

struct RunOptions {
  std::vector<std::string> args; // command-line arguments after the program name
  MachineConfig machine{};       // adapter and rows
  // Where the book's memory is kept (platform/state_store.h); empty: nothing is kept.
  std::filesystem::path stateFolder;
};

// Writes the book's blocks into this program's book image (fails the test on a
// book that does not fit the format).
void loadBook(const BookSpec& book);

// Resets the machine and the reader, loads the book and runs the program with the
// keys of a key script (host/script_host.h) until it ends. When the keys run out the
// program ends as after Ctrl-Break (exit code 255).
ReaderRun runReader(const BookSpec& book, const std::string& keys, const RunOptions& options = {});

// Puts the machine and the reader in their start-up state and loads the book, for
// tests that call the reader's procedures one by one. Keys come from the script.
void prepareReader(const BookSpec& book, const std::string& keys = "",
                   const MachineConfig& machine = {});
// Runs the program's start-up steps (machine, toolkit, then startReader) only.
void startOnly(const BookSpec& book, const std::string& keys = "", const RunOptions& options = {});
// Only the machine and the toolkit started (console, screen output, windows,
// keyboard), for tests of the toolkit itself.
void startToolkit(const MachineConfig& machine = {}, const std::string& keys = "");
// Runs fn with haltProgram caught; returns the exit code, or -1 when fn returned.
int catchHalt(void (*fn)());

// Screen contents, 1-based. Text is CP437 bytes.
std::string screenText(int row); // the 80 characters of a row
std::string screenTextAt(int column, int row, int count);
std::uint8_t screenChar(int column, int row);
std::uint8_t screenAttr(int column, int row);
std::string screenAttrs(int row); // the 80 attributes of a row, as bytes
int cursorColumn();               // 1-based
int cursorRow();
bool cursorHidden();        // start scan line above end line
std::string renderScreen(); // all rows, for failure messages

// A book of n lines "Line 1", "Line 2", ... without sections.
BookSpec numberedBook(unsigned n);
// A dictionary code for this text, looked up in the table (fails if absent).
char dictionaryCode(const std::string& entry);
