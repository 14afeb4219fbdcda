// Deflate64 (ZIP method 9), which libarchive does not read: deflate with a 64 KiB window, length code 285 taking
// 16 extra bits (lengths 3 to 65538) and the distance codes 30 and 31.
#pragma once

#include "SafeWriter.h"

#include <cstdint>

namespace zipr {

// Inflates the packedSize bytes at offset of fd into sink; the result must be size bytes with CRC-32 crc.
// 0, the sink's answer, ARC_ERR_CHECKSUM (bad data, wrong length or CRC) or ARC_ERR_READ (cut short, unreadable).
int InflateDeflate64(int fd, uint64_t offset, uint64_t packedSize, uint64_t size, uint32_t crc, arc::DataSink& sink);

}
