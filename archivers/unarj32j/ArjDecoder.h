// The ARJ methods: 0 stored, 1-3 LZ77 with static Huffman blocks, 4 LZ77 with fixed prefix codes. One part of a
// member is decoded at a time; its packed bytes come from the archive file in large blocks, ungarbled on the way.
#pragma once

#include "SafeWriter.h"

#include <cstdint>
#include <string>

namespace arj {

// What one part of a member needs to be decoded.
struct PartSource {
    int fd = -1;
    uint64_t offset = 0;      // first packed byte in the file
    uint64_t packedSize = 0;
    uint64_t originalSize = 0;
    uint32_t crc = 0;         // CRC-32 of the original bytes of this part
    int method = 0;
    // Garbled data: byte i of the packed data is XORed with (modifier + password[i mod length]).
    const std::string* password = nullptr; // nullptr or empty: not garbled
    uint8_t garbleModifier = 0;
};

// Decodes exactly part.originalSize bytes into sink and checks the CRC. 0, the sink's answer, ARC_ERR_CHECKSUM
// (damaged data or a wrong CRC), ARC_ERR_UNSUPPORTED_METHOD or ARC_ERR_READ.
int DecodePart(const PartSource& part, arc::DataSink& sink);

}
