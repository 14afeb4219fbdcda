// The last stage of an entry we decrypt ourselves (WinZip AES, traditional PKWARE encryption): its stored or
// deflated data handed to the sink, with the CRC and the length counted on the way.
#pragma once

#include "SafeWriter.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace zipr {

// Where an entry we decrypt ourselves keeps its data, and what the data must come to.
struct SealedEntry {
    uint64_t dataOffset = 0;  // behind the local header: the encryption's own fields first
    uint64_t packedSize = 0;  // those fields and the data
    uint64_t size = 0;
    uint32_t crc = 0;
    uint16_t method = 0;      // of the data inside: 0 stored, 8 deflate
};

class Decoder {
public:
    // method: 0 stored or 8 deflated.
    Decoder(uint16_t method, arc::DataSink& sink);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // 0, the sink's answer, or ARC_ERR_CHECKSUM for data that does not inflate.
    int feed(const uint8_t* p, size_t n);
    uint64_t total() const { return total_; }
    uint32_t crc() const { return crc_; }
    bool complete() const { return method_ == 0 || ended_; }

private:
    int emit(const uint8_t* p, size_t n);
    uint16_t method_;
    arc::DataSink& sink_;
    std::vector<uint8_t> out_;
    z_stream z_{};
    bool ready_ = false, ended_ = false;
    uint64_t total_ = 0;
    uint32_t crc_ = 0;
};

}
