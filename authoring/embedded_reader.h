// The reader programs that octavo carries inside itself, one for each system it writes
// books for that its build could make (the machine's own always; Windows where the
// cross compiler was installed), so that building a book needs nothing but octavo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A system a book can be written for.
struct ReaderEdition {
  std::string_view name;               // as --for takes it: "linux-x86_64", "windows-x86_64", ...
  std::string_view suffix;             // the end of a book's file name there: ".exe" on Windows
  const std::uint8_t* image = nullptr; // the reader program carried, or none
  std::size_t size = 0;
  std::string_view missing; // when none is carried: why
};

// Every system octavo knows, the machine's own first.
const std::vector<ReaderEdition>& readerEditions();
// The edition of that name, or nullptr.
const ReaderEdition* findReaderEdition(std::string_view name);
const ReaderEdition& nativeReaderEdition();
