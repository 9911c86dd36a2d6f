// The description of the book source format that `octavo build --help` shows.
#pragma once

extern const char* const BookSourceFormatHelp;
