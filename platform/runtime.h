// The run time of the program: command line, number conversion, rounding, delay,
// the fixed heap pool, exit handlers and program end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

void runtimeSetArguments(int argc, const char* const* argv);
int paramCount();
std::string paramStr(int index); // 1-based; 0 is the program's name; empty when absent

// Text to a signed 16-bit whole number: leading blanks skipped, an optional sign,
// then decimal digits or "$" and hexadecimal digits. Anything else, an empty text,
// or a number outside -32768..32767 fails.
bool textToInt(std::string_view text, std::int16_t& value);

// Nearest whole number, halves rounded away from zero.
long roundHalfAway(double value);

// Waits the given number of milliseconds (the host draws and may take keys meanwhile).
void delayMs(unsigned milliseconds);

// The DOS idle call: lets the host draw and wait for input (or for the idle hook).
void dosIdle();

// The heap: a pool of exactly 4,000 bytes. An allocation it cannot satisfy ends the
// program with run-time error 203.
constexpr std::size_t HeapPoolSize = 4000;
void* heapAllocate(std::size_t size);
void heapRelease(void* block, std::size_t size);
std::size_t heapBytesInUse();

// Exit handlers run on every end of the program, the last registered first.
using ExitHandler = void (*)();
void addExitHandler(ExitHandler handler);

// Runs the exit handlers now, the last registered first, once: haltProgram does not
// run them again. For a host that must end the program by a signal of its own.
void runExitHandlers();

// Ends the program: runs the exit handlers, lets the host restore its side, exits.
[[noreturn]] void haltProgram(int exitCode);
// A run-time error: "Runtime error N" on standard error, then haltProgram(N).
[[noreturn]] void runtimeError(int code);

// For tests and hosts that run the program inside their own process (the browser's
// page): called at the very end of haltProgram instead of leaving the process (the
// hook must not return).
void runtimeSetHaltHook(void (*hook)(int));

// Back to power-on: the run time as the program starts (called by the machine's reset).
void resetRuntime();
