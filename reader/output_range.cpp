// The output range (not yet built).
#include "reader/output_range.h"

#include "reader/reader_state.h"

std::uint16_t sectionFirstLine() { return 1; }
std::uint16_t sectionLastLine() { return state.lineCount; }
void chooseRange() { state.escaped = 27; }
