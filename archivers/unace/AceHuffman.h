// ACE's Huffman trees: how they are read from the bit stream and decoded by table lookup.
#pragma once

#include "AceBits.h"

#include <cstdint>
#include <vector>

namespace ace {

class HuffmanTree {
public:
    // Reads a tree of `symbols` symbols (one more may be sent) whose codes are at most maxWidth bits. False when it is corrupt.
    bool read(BitReader& in, int maxWidth, int symbols);
    // Builds the table from code widths; false when they cannot form a code.
    bool build(const uint8_t* widths, int count, int maxWidth, int symbols);
    // The next symbol, or -1 for a code that no symbol has.
    int decode(BitReader& in)
    {
        const uint32_t e = table_[in.peek(width_)];
        const int w = int(e >> 16);
        if (w == 0)
            return -1;
        in.skip(w);
        return int(e & 0xFFFF);
    }

private:
    int width_ = 1;
    std::vector<uint32_t> table_;  // width << 16 | symbol; 0 = no code
};

}
