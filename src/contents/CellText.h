#pragma once

#include <QString>

#include <cstdint>

// Texts of the contents list's cells, so that every listing shows sizes, CRCs, ratios, dates and attributes
// alike. Decimal separators follow the user's number format.
namespace CellText {

QString FormatSizeKB(int64_t bytes);                     // "1.50KB": bytes / 1024, two decimals, no grouping
QString FormatCrcHex(uint32_t value, int digits);        // the last `digits` of the zero-padded upper-case hex
QString FormatRatioText(int32_t perMille);               // "52.3%", "50%"
QString FormatDosStamp(uint16_t dosDate, uint16_t dosTime);   // "2003/05/17 13:04:58", as stored, no time zone
QString GetAttributeText(uint32_t attributes);           // "AW--D--" from the low 8 bits
QString ByteToHex2(uint8_t value);                       // "05", "FF"
constexpr uint16_t LowWordOf(uint32_t value) { return uint16_t(value & 0xFFFFu); }
constexpr uint16_t HighWordOf(uint32_t value) { return uint16_t(value >> 16); }

// A number in the general form: up to 15 significant digits, no trailing zeros, no grouping.
QString GeneralNumber(double value);

}
