// The text of `octavo build --help` that describes the book source format: the BOOK
// SOURCE FORMAT section of octavo(1) (doc/octavo.1.scd) as plain text, made by the
// build (cmake/format_help.cmake), so that the format is written in one place.
#include "authoring/book_format_help.h"

const char* const BookSourceFormatHelp =
#include "book_format_help.inc"
    ;
