// Search (not yet built).
#include "reader/search.h"

void findText() {}
