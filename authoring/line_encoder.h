// The stored form of a line: dictionary codes chosen by an optimal parse (the fewest
// bytes over all ways to cut the line into table entries and plain characters), or a
// raw line when the text needs the bytes 127 to 254 as characters.
#pragma once

#include <string>
#include <string_view>

// The line's bytes with dictionary codes, as short as the table allows. The text must
// hold no byte 127 to 254 (those would read as codes).
std::string encodeLine(std::string_view text);

// The bytes a book with a dictionary stores for this line: a raw line (byte 1, then the
// text as it is) when the text holds a byte 127 to 254 or begins with byte 1, else
// encodeLine's bytes.
std::string storeLine(std::string_view text);

// True when storeLine keeps the text as a raw line.
bool needsRawLine(std::string_view text);
