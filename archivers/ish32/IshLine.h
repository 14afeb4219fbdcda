// One line of ISH text as the record it carries: the four character packings (jis7, jis8, Shift-JIS and
// non-kana Shift-JIS) and the line CRC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ish {

enum class Encoding : uint8_t { Jis7 = 13, Jis8 = 8, Sjis = 15, NonKana = 14 };

// Bytes of a record in each encoding (sequence number, payload, CRC), and characters of its line.
size_t RecordLength(Encoding e);
size_t LineLength(Encoding e);

// ISH's CRC-16 (polynomial 0x1021, most significant bit first, starting at 0xFFFF, not inverted).
uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc = 0xFFFF);
// A CRC-16 over data followed by its stored (inverted, big-endian) CRC gives this.
constexpr uint16_t kCrc16Residue = 0x1D0F;

// The record of a line in encoding e; false when the line does not decode or fails its CRC.
bool DecodeLine(std::string_view line, Encoding e, std::vector<uint8_t>& record);

}
