// Export: the chosen lines written as plain text to a file the user names.
#pragma once

void exportToFile();
