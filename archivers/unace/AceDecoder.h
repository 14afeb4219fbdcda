// The ACE decompressor: ACE 1.0 LZ77 and the ACE 2.0 blocked data with its DELTA, EXE, SOUND and PIC modes. One
// decoder serves a whole archive, because solid members go on from the dictionary the earlier members left.
#pragma once

#include "AceBits.h"

#include <cstdint>
#include <memory>

namespace arc {
class DataSink;
}

namespace ace {

class Decoder {
public:
    Decoder();
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // A member that does not go on from the earlier ones: nothing before it may be referred to.
    void resetDictionary() { start_ = pos_; }
    // Decodes a member of `size` bytes into out. blocked: ACE 2.0 data (modes allowed). 0, out's own error, or
    // ARC_ERR_CHECKSUM for data that cannot be decoded, ARC_ERR_READ when the packed data cannot be read.
    int unpack(ByteSource& in, uint64_t size, bool blocked, arc::DataSink& out);
    // A stored member: its bytes go to out and into the dictionary.
    int store(ByteSource& in, uint64_t size, arc::DataSink& out);

    // Bytes the dictionary holds (4 MiB: the largest window ACE uses).
    static constexpr size_t kDictionarySize = size_t(1) << 22;

private:
    struct Member;
    friend struct Member;
    std::unique_ptr<uint8_t[]> dict_;  // never read before written: matches reach no further back than pos_ - start_
    uint64_t pos_ = 0;    // bytes ever added
    uint64_t start_ = 0;  // the first position a match may reach
};

}
