// Start-up and shutdown: the program's main sequence, the colour argument, and the
// screen handed back to the command shell at the end.
#pragma once

// The whole program: machine start, toolkit start, the reader, its end. Returns only
// through haltProgram. A damaged book image ends it at the start with exit code 2.
[[noreturn]] void runProgram();
// The main sequence up to and including startReader (console, printer, toolkit,
// timer, reader): what runs before the command loop.
void startProgram();

void startReader();
void readColourArgument();
void stopReader();

// The program may be ended from outside without a way out of its own (a browser page
// closing): what the reader remembers of the book (platform/state_store.h) is kept now.
void keepReading();
