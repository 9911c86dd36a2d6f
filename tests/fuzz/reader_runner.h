// The whole reader run in the script host for the fuzz targets, with what the reader
// always keeps true checked each time it waits for a key:
// hScroll at most 193; menuChoice within the menu's items; the heap pool empty
// whenever no pop-up is open; nothing written to video memory below the last row of
// the screen; and when the wait is the command loop's own (told from the call stack,
// so the reader carries nothing for the check): no pop-up open, linesAbove =
// topLine - 1, the cursor hidden (every prompt hides it again), and rows 1 and
// screenRows holding exactly what drawing the status lines puts there. A run must end with exit
// code 0 or 255 (or be refused at start-up, where the target allows it).
//
// The target works in a temporary directory of its own, where exported files and
// the printer stream (OCTAVO_PRINTER) go.
#pragma once

#include <string>
#include <vector>

#include "authoring/book_blocks.h"
#include "book/book_header.h"
#include "host/script_host.h"
#include "platform/machine.h"

// Once, from LLVMFuzzerInitialize: makes the argument paths absolute, moves into the
// temporary directory and makes sure the command loop's waits can be recognised.
void fuzzReaderSetUp(int* argc, char*** argv);

// The exit code of a book refused at start-up as damaged.
constexpr int ExitDamagedBook = 2;

// Whether the reader may refuse the book at start-up: a refusal must then end the
// program before it waits for anything, with exit code 2.
enum RunRefusal { RunMustStart, RunMayBeRefused };

// Runs the program on the blocks (`adjust`, when given, changes the header once it is
// in place) until it ends; aborts on a broken invariant. Returns the exit code.
int fuzzReaderRun(const BookBlocks& blocks, void (*adjust)(BookHeader&, const void*),
                  const void* adjustWith, const MachineConfig& machine,
                  const std::vector<std::string>& args, std::vector<ScriptStep> steps,
                  RunRefusal refusal = RunMustStart);

// Reports the fault with the screen and aborts.
[[noreturn]] void fuzzBroken(const std::string& what);
