// The compressed data of one LZH entry as a stream of bits, the first bit the highest of its byte: a 64-bit
// buffer filled from large reads of the file.
#pragma once

#include "FileIo.h"
#include "Huffman.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lzh {

using BadData = arc::BadCode; // the codes are damaged
struct CutShort {};           // the data ends before the entry does (readError: or cannot be read)

class LhBits {
public:
    static constexpr unsigned kMaxCode = 16; // the longest Huffman code of any LZH method

    LhBits(int fd, uint64_t offset, uint64_t packedSize) : fd_(fd), offset_(offset), left_(packedSize) {}

    bool readError() const { return readError_; }

    unsigned take(unsigned n)
    {
        if (n == 0)
            return 0;
        if (count_ < n)
            refill();
        const unsigned v = unsigned(bits_ >> (64 - n));
        bits_ <<= n;
        count_ -= n;
        return v;
    }
    unsigned bit()
    {
        if (count_ == 0)
            refill();
        const unsigned v = unsigned(bits_ >> 63);
        bits_ <<= 1;
        --count_;
        return v;
    }
    template <class Code>
    int symbol(const Code& code)
    {
        if (count_ < kMaxCode)
            refill();
        unsigned used = 0;
        const int s = code.decode(bits_, used);
        bits_ <<= used;
        count_ -= used;
        return s;
    }

private:
    static constexpr size_t kInput = 256 * 1024;

    void refill()
    {
        while (count_ <= 56) {
            if (pos_ + 8 <= end_) {
                uint64_t w;
                std::memcpy(&w, in_.data() + pos_, 8);
                w = __builtin_bswap64(w);
                bits_ |= w >> count_;
                const unsigned step = (64 - count_) >> 3;
                pos_ += step;
                count_ += step * 8;
                return;
            }
            if (pos_ == end_ && !load()) {
                if (++overrun_ > 8)
                    throw CutShort{};
                count_ += 8; // zeros past the end, as far as a last code may look ahead
                continue;
            }
            bits_ |= uint64_t(in_[pos_++]) << (56 - count_);
            count_ += 8;
        }
    }
    bool load()
    {
        if (left_ == 0)
            return false;
        const size_t want = size_t(std::min<uint64_t>(left_, kInput));
        const long got = arc::ReadSomeAt(fd_, offset_, in_.data(), want);
        if (got <= 0) {
            readError_ = true;
            throw CutShort{};
        }
        offset_ += uint64_t(got);
        left_ -= uint64_t(got);
        pos_ = 0;
        end_ = size_t(got);
        return true;
    }

    int fd_;
    uint64_t offset_, left_;
    std::vector<uint8_t> in_ = std::vector<uint8_t>(kInput + 8);
    size_t pos_ = 0, end_ = 0;
    uint64_t bits_ = 0; // the next bits from bit 63 down
    unsigned count_ = 0;
    int overrun_ = 0;
    bool readError_ = false;
};

}
