// Printing (not yet built).
#include "reader/printing.h"

void printRange() {}
