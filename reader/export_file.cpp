// Export to a file (not yet built).
#include "reader/export_file.h"

void exportToFile() {}
