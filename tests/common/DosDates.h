#pragma once

#include <cstdint>

// The 16-bit DOS date and time words that the archiver libraries report, for building expected values.
constexpr uint16_t DosDate(int y, int m, int d) { return uint16_t((y - 1980) << 9 | m << 5 | d); }
constexpr uint16_t DosTime(int h, int m, int s) { return uint16_t(h << 11 | m << 5 | s / 2); }
