// The bit stream of ACE packed data: 32-bit little-endian words, each read from its most significant bit. Past
// the end of the data it gives zero bits, and a reader that runs far past the end is marked as overrun.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ace {

// Where packed bytes come from (a member's parts in its volumes, decrypted when needed).
class ByteSource {
public:
    // Points data at the next bytes; 0 at the end; negative on a read error.
    virtual long next(const uint8_t*& data) = 0;

protected:
    ~ByteSource() = default;
};

class BitReader {
public:
    explicit BitReader(ByteSource& source) : source_(source) {}

    // n bits (0 to 24) as a number.
    uint32_t bits(int n)
    {
        if (n == 0)
            return 0;
        refill();
        const uint32_t v = uint32_t(buf_ >> (64 - n));
        buf_ <<= n;
        count_ -= n;
        return v;
    }
    // The next n bits (1 to 24) without taking them, and taking them.
    uint32_t peek(int n)
    {
        refill();
        return uint32_t(buf_ >> (64 - n));
    }
    void skip(int n)
    {
        buf_ <<= n;
        count_ -= n;
    }
    // Far past the end of the data, or the data could not be read: what is decoded now is garbage.
    bool failed() const { return overrun_ > kSlackWords || readError_; }
    bool readError() const { return readError_; }

private:
    static constexpr int kSlackWords = 16;
    void refill()
    {
        while (count_ <= 32) {
            buf_ |= uint64_t(word()) << (32 - count_);
            count_ += 32;
        }
    }
    uint32_t word()
    {
        if (end_ - p_ >= 4) {
            const uint32_t w = uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
            p_ += 4;
            return w;
        }
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= uint32_t(byte()) << (8 * i);
        return w;
    }
    uint8_t byte()
    {
        while (p_ == end_) {
            if (atEnd_) {
                ++overrunBytes_;
                if ((overrunBytes_ & 3) == 0)
                    ++overrun_;
                return 0;
            }
            const uint8_t* d = nullptr;
            const long n = source_.next(d);
            if (n <= 0) {
                atEnd_ = true;
                readError_ = n < 0;
                continue;
            }
            p_ = d;
            end_ = d + n;
        }
        return *p_++;
    }

    ByteSource& source_;
    const uint8_t* p_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint64_t buf_ = 0;
    int count_ = 0;
    bool atEnd_ = false;
    bool readError_ = false;
    uint64_t overrunBytes_ = 0;
    uint64_t overrun_ = 0;
};

}
