// Canonical Huffman codes as deflate and LZH write them: a table on the next FastBits bits for the short codes,
// the counting decoder for the longer ones. LsbFirst: the next bit is bit 0 of the bits passed (deflate);
// otherwise it is bit 63 (LZH).
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace arc {

// Thrown by decode() for bits that are no code; the decoders catch it as damaged data.
struct BadCode {};

template <int Symbols, int FastBits, bool LsbFirst, int MaxBits = 15>
class Huffman {
public:
    // Every decode answers `symbol` and takes no bits (a code of one symbol, as LZH writes it).
    void single(int symbol) { single_ = symbol; }

    // false when the lengths are over-subscribed; an incomplete code is allowed (its gaps are BadCode).
    bool build(const uint8_t* lengths, int n)
    {
        single_ = -1;
        std::fill(std::begin(count_), std::end(count_), uint16_t(0));
        for (int i = 0; i < n; ++i)
            ++count_[lengths[i]];
        count_[0] = 0;
        int left = 1;
        for (int len = 1; len <= MaxBits; ++len) {
            left = (left << 1) - count_[len];
            if (left < 0)
                return false;
        }
        uint16_t offs[MaxBits + 2] = {};
        for (int len = 1; len <= MaxBits; ++len)
            offs[len + 1] = uint16_t(offs[len] + count_[len]);
        for (int i = 0; i < n; ++i)
            if (lengths[i])
                sorted_[offs[lengths[i]]++] = uint16_t(i);
        std::fill(std::begin(fast_), std::end(fast_), uint32_t(0));
        uint32_t code = 0;
        int index = 0;
        for (int len = 1; len <= FastBits; ++len) {
            for (int k = 0; k < count_[len]; ++k, ++code, ++index) {
                const uint32_t entry = (uint32_t(sorted_[index]) << 5) | uint32_t(len);
                if (LsbFirst) {
                    uint32_t rev = 0;
                    for (int b = 0; b < len; ++b)
                        rev |= ((code >> b) & 1u) << (len - 1 - b);
                    for (uint32_t f = rev; f < (1u << FastBits); f += 1u << len)
                        fast_[f] = entry;
                } else {
                    const uint32_t from = code << (FastBits - len), to = (code + 1) << (FastBits - len);
                    for (uint32_t f = from; f < to; ++f)
                        fast_[f] = entry;
                }
            }
            code <<= 1;
        }
        return true;
    }

    // bits: at least MaxBits of them in the order of LsbFirst. Answers the symbol and sets used.
    int decode(uint64_t bits, unsigned& used) const
    {
        if (single_ >= 0) {
            used = 0;
            return single_;
        }
        const uint32_t f = fast_[LsbFirst ? bits & ((1u << FastBits) - 1) : bits >> (64 - FastBits)];
        if (f) {
            used = f & 31;
            return int(f >> 5);
        }
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= MaxBits; ++len) {
            if (LsbFirst) {
                code |= int(bits & 1);
                bits >>= 1;
            } else {
                code |= int(bits >> 63);
                bits <<= 1;
            }
            const int c = count_[len];
            if (code - c < first) {
                used = unsigned(len);
                return sorted_[index + (code - first)];
            }
            index += c;
            first = (first + c) << 1;
            code <<= 1;
        }
        throw BadCode{};
    }

private:
    int single_ = -1;
    uint16_t count_[MaxBits + 1] = {};
    uint16_t sorted_[Symbols] = {};
    uint32_t fast_[1u << FastBits] = {};
};

}
