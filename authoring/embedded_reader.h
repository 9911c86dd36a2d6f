// The reader program that octavo carries inside itself, so that building a book needs
// nothing but octavo.
#pragma once

#include <cstddef>
#include <cstdint>

const std::uint8_t* embeddedReader();
std::size_t embeddedReaderSize(); // 0 when this build carries none
