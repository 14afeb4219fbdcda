// LZH member headers read from their raw bytes: where the first header lies (also behind a self-extracting
// stub), the stored name bytes, the attributes, and the CRC-16 of the format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lzh {

// CRC-16 as LZH uses it (polynomial 0xA001, reflected, start 0); crc carries on over several blocks.
uint16_t Crc16(const void* data, size_t size, uint16_t crc = 0);

// True when buf[0..size) starts with a plausible member header of level 0, 1 or 2.
bool LooksLikeHeader(const uint8_t* buf, size_t size);

// Offset of the first member header within the first `scan` bytes of the file, -1 when none. known(method)
// tells the methods a decoder exists for: a stub is only left behind at a header that can be read.
int64_t FindFirstHeader(int fd, size_t scan, bool (*known)(const char* method));

struct RawFacts {
    std::string name;        // folder and file name bytes as stored, "/" between folders (0xFF and the
                             // folder header's separators made "/"; "\" of level 0/1 names left as it is)
    bool haveAttributes = false;
    uint8_t dosAttributes = 0;
};

// Reads the facts of one header from its raw bytes (level 0 to 2). False when the bytes do not hold them.
bool ParseRawHeader(const uint8_t* raw, size_t size, RawFacts& facts);

}
