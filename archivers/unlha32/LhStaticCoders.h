// The static-Huffman codes of LZH: blocks of codes, each with its own code tables in front. -lh4- to -lh7-
// (lengths of the tables themselves coded) and the older -lh3- (plain 4-bit lengths, a fixed position code to fall
// back on). code() answers a literal (below 256) or 253 + a match length; distance() the match's distance.
#pragma once

#include "Huffman.h"
#include "LhBits.h"

#include <cstdint>
#include <iterator>

namespace lzh {

class BlockCoder {
public:
    // historyBits: 12 (-lh4-) to 16 (-lh7-).
    explicit BlockCoder(int historyBits)
        : np_(historyBits <= 13 ? 14 : historyBits + 1), pbit_(historyBits <= 13 ? 4 : 5)
    {
    }

    int code(LhBits& in)
    {
        if (blockLeft_ == 0)
            startBlock(in);
        --blockLeft_;
        return in.symbol(c_);
    }
    size_t distance(LhBits& in, uint64_t)
    {
        const int ps = in.symbol(p_);
        return (ps <= 1 ? size_t(ps) : (size_t(1) << (ps - 1)) + in.take(unsigned(ps - 1))) + 1;
    }

private:
    static constexpr int kNc = 510; // literals, then lengths 3 to 256
    static constexpr int kNt = 19;

    template <class C>
    void readLengths(LhBits& in, C& code, int nn, int nbit, int special)
    {
        const int n = int(in.take(unsigned(nbit)));
        if (n == 0) {
            const int s = int(in.take(unsigned(nbit)));
            if (s >= nn)
                throw BadData{};
            code.single(s);
            return;
        }
        if (n > nn)
            throw BadData{};
        uint8_t lengths[32] = {};
        for (int i = 0; i < n;) {
            unsigned len = in.take(3);
            if (len == 7) {
                while (in.bit()) {
                    if (++len > LhBits::kMaxCode)
                        throw BadData{};
                }
            }
            lengths[i++] = uint8_t(len);
            if (i == special) {
                i += int(in.take(2)); // so many zero lengths follow
                if (i > nn)
                    throw BadData{};
            }
        }
        if (!code.build(lengths, nn))
            throw BadData{};
    }

    void readLiteralLengths(LhBits& in)
    {
        const int n = int(in.take(9));
        if (n == 0) {
            const int s = int(in.take(9));
            if (s >= kNc)
                throw BadData{};
            c_.single(s);
            return;
        }
        if (n > kNc)
            throw BadData{};
        uint8_t lengths[kNc] = {};
        for (int i = 0; i < n;) {
            const int s = in.symbol(t_);
            if (s > 2) {
                lengths[i++] = uint8_t(s - 2);
                continue;
            }
            const int zeros = s == 0 ? 1 : s == 1 ? int(in.take(4)) + 3 : int(in.take(9)) + 20;
            if (i + zeros > kNc)
                throw BadData{};
            i += zeros;
        }
        if (!c_.build(lengths, kNc))
            throw BadData{};
    }

    void startBlock(LhBits& in)
    {
        blockLeft_ = in.take(16);
        readLengths(in, t_, kNt, 5, 3);
        readLiteralLengths(in);
        readLengths(in, p_, np_, pbit_, -1);
    }

    int np_, pbit_;
    unsigned blockLeft_ = 0;
    arc::Huffman<kNc, 12, false, LhBits::kMaxCode> c_;
    arc::Huffman<kNt, 8, false, LhBits::kMaxCode> t_;
    arc::Huffman<20, 8, false, LhBits::kMaxCode> p_;
};

// -lh3-: an 8 KiB dictionary; 286 codes (the last one followed by 8 bits of a longer length); positions as a code
// for the upper 7 bits and 6 plain bits.
class Lh3Coder {
public:
    Lh3Coder()
    {
        // The fixed position code: so many codes of each length from 2 bits on.
        static constexpr int kCounts[] = {1, 0, 2, 3, 7, 18, 47, 50};
        int at = 0;
        for (int i = 0; i < int(std::size(kCounts)); ++i)
            for (int k = 0; k < kCounts[i]; ++k)
                fixedLengths_[at++] = uint8_t(i + 2);
        fixed_.build(fixedLengths_, kPositions);
    }

    int code(LhBits& in)
    {
        if (blockLeft_ == 0)
            startBlock(in);
        --blockLeft_;
        const int s = in.symbol(c_);
        return s == kCodes - 1 ? s + int(in.take(8)) : s;
    }
    size_t distance(LhBits& in, uint64_t)
    {
        const unsigned upper = unsigned(in.symbol(*p_));
        return (size_t(upper) << 6 | in.take(6)) + 1;
    }

private:
    static constexpr int kCodes = 286;
    static constexpr int kPositions = 128;
    using PositionCode = arc::Huffman<kPositions, 10, false, LhBits::kMaxCode>; // the fixed code is 9 bits long in part

    void startBlock(LhBits& in)
    {
        const unsigned size = in.take(16);
        blockLeft_ = size ? size : 65536; // a 16-bit count, 0 standing for 65536
        readLiteralLengths(in);
        if (!in.bit()) {
            p_ = &fixed_;
            return;
        }
        p_ = &positions_;
        uint8_t plengths[kPositions] = {};
        for (int i = 0; i < kPositions; ++i) {
            plengths[i] = uint8_t(in.take(4));
            if (i == 2 && plengths[0] == 1 && plengths[1] == 1 && plengths[2] == 1) {
                positions_.single(int(in.take(7)));
                return;
            }
        }
        if (!positions_.build(plengths, kPositions))
            throw BadData{};
    }

    void readLiteralLengths(LhBits& in)
    {
        uint8_t lengths[kCodes] = {};
        for (int i = 0; i < kCodes; ++i) {
            lengths[i] = in.bit() ? uint8_t(in.take(4) + 1) : 0;
            // Three codes of one bit cannot be: they mean one symbol only, no bits per code.
            if (i == 2 && lengths[0] == 1 && lengths[1] == 1 && lengths[2] == 1) {
                const int s = int(in.take(9));
                if (s >= kCodes)
                    throw BadData{};
                c_.single(s);
                return;
            }
        }
        if (!c_.build(lengths, kCodes))
            throw BadData{};
    }

    unsigned blockLeft_ = 0;
    arc::Huffman<kCodes, 12, false, LhBits::kMaxCode> c_;
    PositionCode positions_, fixed_;
    PositionCode* p_ = &fixed_;
    uint8_t fixedLengths_[kPositions] = {};
};

}
