// The image writer: a book given as lines, sections and header options turned into
// the two blocks (header block and text block), with every limit of the format
// checked; and the two blocks written into a built reader program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BookSection {
  std::string menuItem;    // name in the contents menu, at most 40 characters
  std::uint16_t firstLine; // 1-based
};

struct BookSpec {
  std::string title;                   // at most 30 characters
  std::vector<std::string> titleLines; // at most 3, each at most 40
  std::vector<std::string> infoLines;  // at most 10, each at most 58
  std::uint8_t colourScheme = 0;
  std::uint8_t menuScheme = 1;
  std::uint8_t leftMargin = 0;
  std::uint8_t outputOptions = 3;
  bool dictionaryUsed = false;
  std::vector<std::string> lines;    // each line's stored bytes, without the line end
  std::vector<BookSection> sections; // in ascending order of firstLine
};

struct BookBlocks {
  std::vector<std::uint8_t> header; // 36,946 bytes
  std::vector<std::uint8_t> text;   // 64,512 bytes
};

// False, with a message naming the limit, when the book does not fit the format.
bool buildBlocks(const BookSpec& spec, BookBlocks& blocks, std::string& error);

// Finds the book image in a reader program (its header marker followed, one header
// block later, by its text marker) and writes the blocks there.
bool writeBlocksIntoProgram(std::vector<std::uint8_t>& program, const BookBlocks& blocks,
                            std::string& error);
// Reads the blocks back out of a program; false when it carries no book image.
bool readBlocksFromProgram(const std::vector<std::uint8_t>& program, BookBlocks& blocks,
                           std::string& error);
