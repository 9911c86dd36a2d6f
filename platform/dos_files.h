// DOS file services for the program: open for reading, create or truncate, buffered
// writes through a buffer the caller owns, close and delete, each with a result.
// Names go to the file system as given, relative to the working directory.
#pragma once

#include <cstddef>
#include <cstdint>

struct DosFile {
  int handle = -1;
  std::uint8_t* buffer = nullptr; // the caller's output buffer, or none
  std::size_t bufferSize = 0;
  std::size_t buffered = 0;
  bool failed = false; // a write or flush has failed since the file was opened
};

bool dosOpenRead(const char* name, DosFile& file);
bool dosCreate(const char* name, DosFile& file);
void dosSetBuffer(DosFile& file, std::uint8_t* buffer, std::size_t size);
// Hands bytes to the file through its buffer; false when a write to the file failed.
bool dosWrite(DosFile& file, const std::uint8_t* bytes, std::size_t count);
// Flushes the buffer and closes; false when the flush or the close failed.
bool dosClose(DosFile& file);
bool dosDelete(const char* name);
