// The output range shared by search, export and printing: the current section's
// first and last lines, and the Whole / Section / sCreen question.
#pragma once

#include <cstdint>

std::uint16_t sectionFirstLine();
std::uint16_t sectionLastLine();
void chooseRange();
