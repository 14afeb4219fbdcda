#include "Deflate64.h"

#include "ArchiverCommon.h"
#include "FileIo.h"
#include "Huffman.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace zipr {

namespace {

constexpr size_t kWindow = 65536;
constexpr size_t kMaxMatch = 65538;
constexpr size_t kInput = 256 * 1024;
constexpr size_t kOutput = 4 * 1024 * 1024;  // flushed when it has no room left for one more match
constexpr int kFastBits = 10;
constexpr int kMaxBits = 15;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
constexpr uint32_t kDistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
                                    7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

using BadData = arc::BadCode;
struct CutShort {};

using Huffman = arc::Huffman<320, kFastBits, true, kMaxBits>;

class Inflater {
public:
    Inflater(int fd, uint64_t offset, uint64_t packed, uint64_t size, arc::DataSink& sink)
        : fd_(fd), offset_(offset), left_(packed), size_(size), sink_(sink), in_(kInput + 8),
          out_(kOutput + kMaxMatch + 16)
    {
    }

    int run(uint32_t crc)
    {
        try {
            bool last = false;
            while (!last) {
                need(3);
                last = bits_ & 1;
                const unsigned type = (bits_ >> 1) & 3;
                drop(3);
                if (type == 0)
                    stored();
                else if (type == 1)
                    fixed();
                else if (type == 2)
                    dynamic();
                else
                    return ARC_ERR_CHECKSUM;
                if (sinkAnswer_)
                    return sinkAnswer_;
            }
            if (flush())
                return sinkAnswer_;
        } catch (const BadData&) {
            return sinkAnswer_ ? sinkAnswer_ : ARC_ERR_CHECKSUM;
        } catch (const CutShort&) {
            return readError_ ? ARC_ERR_READ : ARC_ERR_CHECKSUM;
        }
        return written_ == size_ && crc_ == crc ? ARC_OK : ARC_ERR_CHECKSUM;
    }

private:
    // ---- bits
    void refill()
    {
        while (count_ <= 56) {
            if (pos_ == end_ && !load()) {
                // Past the end: zeros, allowed only as far as a final code may look ahead.
                if (++overrun_ > 8)
                    throw CutShort{};
                count_ += 8;
                continue;
            }
            if (end_ - pos_ >= 8 && count_ <= 56) {
                uint64_t w;
                std::memcpy(&w, in_.data() + pos_, 8);
                bits_ |= w << count_;
                const unsigned take = (64 - count_) >> 3;
                pos_ += take;
                count_ += take * 8;
                continue;
            }
            bits_ |= uint64_t(in_[pos_++]) << count_;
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
    void need(unsigned n)
    {
        if (count_ < n)
            refill();
    }
    void drop(unsigned n)
    {
        bits_ >>= n;
        count_ -= n;
    }
    unsigned take(unsigned n)
    {
        need(n);
        const unsigned v = unsigned(bits_ & ((uint64_t(1) << n) - 1));
        drop(n);
        return v;
    }
    int symbol(const Huffman& h)
    {
        need(kMaxBits);
        unsigned used = 0;
        const int s = h.decode(bits_, used);
        drop(used);
        return s;
    }

    // ---- output
    bool flush()
    {
        const size_t n = produced_ - flushed_;
        if (n == 0)
            return false;
        crc_ = uint32_t(crc32_z(crc_, out_.data() + flushed_, n));
        written_ += n;
        flushed_ = produced_;
        sinkAnswer_ = sink_.consume(out_.data() + (produced_ - n), n);
        return sinkAnswer_ != 0;
    }
    void room()
    {
        if (produced_ < kOutput)
            return;
        if (flush())
            throw BadData{};
        std::memmove(out_.data(), out_.data() + produced_ - kWindow, kWindow);
        history_ += produced_ - kWindow;
        produced_ = flushed_ = kWindow;
    }
    void checkTotal(size_t more)
    {
        if (history_ + produced_ + more > size_)
            throw BadData{}; // more data than the entry holds
    }

    // ---- blocks
    void stored()
    {
        drop(count_ & 7);
        const unsigned len = take(16);
        const unsigned nlen = take(16);
        if ((len ^ 0xFFFF) != nlen)
            throw BadData{};
        checkTotal(len);
        size_t left = len;
        for (; left > 0 && count_ >= 8; --left) {
            room();
            out_[produced_++] = uint8_t(bits_);
            drop(8);
        }
        // The rest straight from the input buffer (the bit buffer is empty now).
        while (left > 0) {
            if (pos_ == end_ && !load())
                throw CutShort{};
            room();
            const size_t n = std::min({left, end_ - pos_, kOutput + kMaxMatch - produced_});
            std::memcpy(out_.data() + produced_, in_.data() + pos_, n);
            produced_ += n;
            pos_ += n;
            left -= n;
        }
    }

    void fixed()
    {
        static const struct Tables {
            Huffman lit, dist;
            Tables()
            {
                uint8_t l[288];
                std::fill(l, l + 144, 8);
                std::fill(l + 144, l + 256, 9);
                std::fill(l + 256, l + 280, 7);
                std::fill(l + 280, l + 288, 8);
                lit.build(l, 288);
                uint8_t d[32];
                std::fill(d, d + 32, 5);
                dist.build(d, 32);
            }
        } tables;
        codes(tables.lit, tables.dist);
    }

    void dynamic()
    {
        const int nlit = int(take(5)) + 257;
        const int ndist = int(take(5)) + 1;
        const int ncode = int(take(4)) + 4;
        if (nlit > 286)
            throw BadData{};
        static const uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        uint8_t lengths[320] = {};
        for (int i = 0; i < ncode; ++i)
            lengths[kOrder[i]] = uint8_t(take(3));
        Huffman lenCode;
        if (!lenCode.build(lengths, 19))
            throw BadData{};
        std::fill(std::begin(lengths), std::end(lengths), 0);
        for (int i = 0; i < nlit + ndist;) {
            const int s = symbol(lenCode);
            if (s < 16) {
                lengths[i++] = uint8_t(s);
                continue;
            }
            int repeat = 0;
            uint8_t value = 0;
            if (s == 16) {
                if (i == 0)
                    throw BadData{};
                value = lengths[i - 1];
                repeat = 3 + int(take(2));
            } else if (s == 17) {
                repeat = 3 + int(take(3));
            } else {
                repeat = 11 + int(take(7));
            }
            if (i + repeat > nlit + ndist)
                throw BadData{};
            std::fill(lengths + i, lengths + i + repeat, value);
            i += repeat;
        }
        if (lengths[256] == 0)
            throw BadData{};
        Huffman lit, dist;
        if (!lit.build(lengths, nlit) || !dist.build(lengths + nlit, ndist))
            throw BadData{};
        codes(lit, dist);
    }

    void codes(const Huffman& lit, const Huffman& dist)
    {
        for (;;) {
            const int s = symbol(lit);
            if (s < 256) {
                if (history_ + produced_ >= size_)
                    throw BadData{};
                room();
                out_[produced_++] = uint8_t(s);
                continue;
            }
            if (s == 256)
                return;
            const int li = s - 257;
            if (li >= 29)
                throw BadData{};
            const size_t len = kLengthBase[li] + take(kLengthExtra[li]);
            const int ds = symbol(dist);
            if (ds >= 32)
                throw BadData{};
            const size_t d = kDistBase[ds] + take(kDistExtra[ds]);
            if (d > history_ + produced_ || d > kWindow)
                throw BadData{};
            checkTotal(len);
            room();
            uint8_t* to = out_.data() + produced_;
            const uint8_t* from = to - d;
            if (d >= 8) {
                // Eight bytes at a time: each read lies wholly before the bytes it writes.
                for (size_t i = 0; i < len; i += 8)
                    std::memcpy(to + i, from + i, 8);
            } else {
                for (size_t i = 0; i < len; ++i)
                    to[i] = from[i];
            }
            produced_ += len;
        }
    }

    int fd_;
    uint64_t offset_, left_, size_;
    arc::DataSink& sink_;
    std::vector<uint8_t> in_;
    size_t pos_ = 0, end_ = 0;
    uint64_t bits_ = 0;
    unsigned count_ = 0;
    int overrun_ = 0;
    bool readError_ = false;
    std::vector<uint8_t> out_;
    size_t produced_ = 0, flushed_ = 0;
    uint64_t history_ = 0;  // bytes moved out of the buffer
    uint64_t written_ = 0;
    uint32_t crc_ = 0;
    int sinkAnswer_ = 0;
};

}

int InflateDeflate64(int fd, uint64_t offset, uint64_t packedSize, uint64_t size, uint32_t crc, arc::DataSink& sink)
{
    auto inflater = std::make_unique<Inflater>(fd, offset, packedSize, size, sink);
    return inflater->run(crc);
}

}
