// Our own decoder of the Huffman-coded LZH methods: -lh4- to -lh7- (the ones nearly every archive uses) and the
// older -lh2- and -lh3-, which liblhasa does not know. Built for speed: table lookups, a 64-bit bit buffer, large
// reads and large output blocks. liblhasa serves the other methods.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace lzh {

class LhDecoder {
public:
    static bool Handles(std::string_view method);

    // Decodes `size` bytes from the packedSize bytes at offset of fd.
    LhDecoder(std::string_view method, int fd, uint64_t offset, uint64_t packedSize, uint64_t size);
    ~LhDecoder();
    LhDecoder(const LhDecoder&) = delete;
    LhDecoder& operator=(const LhDecoder&) = delete;

    // The next block of output, valid until the next call; empty at the end or on an error.
    std::span<const uint8_t> next();
    // 0, ARC_ERR_READ (the data is cut short or unreadable) or ARC_ERR_CHECKSUM (the codes are damaged).
    int error() const { return error_; }
    // CRC-16 of everything delivered.
    uint16_t crc() const { return crc_; }

private:
    struct State;
    std::unique_ptr<State> s_;
    int error_ = 0;
    uint16_t crc_ = 0;
};

}
