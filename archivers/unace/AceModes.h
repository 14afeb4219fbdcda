// The ACE 2.0 modes that replace LZ77 symbols by predictions: SOUND (modes 3 to 6: one to three channels of
// samples) and PIC (mode 7: rows of pixels). Their output enters the LZ77 dictionary like any other.
#pragma once

#include "AceBits.h"
#include "AceHuffman.h"

#include <cstdint>
#include <vector>

namespace ace {

// What a mode's step gave.
enum class Step { Byte, Switch, Corrupt };

class Sound {
public:
    explicit Sound(int mode);
    // The next output byte, a mode switch, or corrupt data.
    Step next(BitReader& in, uint8_t& byte);

private:
    struct Channel {
        int w[4] = {}, d[4] = {}, e[9] = {}, u[2] = {}, uSnapshot[2] = {};
        int n = 0, q = 0, g = 0, k = 0, a = 0, h = 0;
    };
    bool readBlock(BitReader& in);
    uint8_t predict(Channel& ch, int v);

    int mode_;
    int channels_;
    uint64_t j_ = 0;  // output bytes since the mode was entered
    int remaining_ = 0;
    Channel ch_[3];
    HuffmanTree trees_[9];
};

class Pic {
public:
    // Reads the header (row width and planes); false when it is corrupt.
    bool start(BitReader& in);
    // The next row into row(), a mode switch, or corrupt data.
    Step nextRow(BitReader& in);
    const std::vector<uint8_t>& row() const { return cur_; }

private:
    struct Context {
        int n = 0, pr = 0, s = 4, e[4] = {};
    };
    int width_ = 0, planes_ = 0;
    std::vector<Context> tables_[2];
    std::vector<uint8_t> prev_, cur_;
};

}
