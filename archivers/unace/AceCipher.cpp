#include "AceCipher.h"

#include "AcePiTables.h"
#include "LittleEndian.h"

#include <cstring>

namespace ace {

namespace {

inline uint32_t Rol(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

}

std::array<uint32_t, 5> PasswordKey(std::string_view password)
{
    // One SHA-1 compression over the padded password, but with little-endian words and without the one-bit
    // rotation of SHA-1's message schedule: what ACE does.
    const size_t length = std::min<size_t>(password.size(), 50);
    uint8_t block[64] = {};
    std::memcpy(block, password.data(), length);
    block[length] = 0x80;
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = arc::Le32(block + 4 * i);
    w[15] = uint32_t(8 * length);
    for (int i = 16; i < 80; ++i)
        w[i] = w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16];
    static constexpr uint32_t kStart[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    uint32_t a = kStart[0], b = kStart[1], c = kStart[2], d = kStart[3], e = kStart[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const uint32_t t = Rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rol(b, 30);
        b = a;
        a = t;
    }
    return {a + kStart[0], b + kStart[1], c + kStart[2], d + kStart[3], e + kStart[4]};
}

Cipher::Cipher(std::string_view password)
{
    std::memcpy(p_, kPiWords, sizeof p_);
    std::memcpy(s_, kPiWords + 18, sizeof s_);
    // ACE's tables differ from the digits of pi in three words of the first S-box.
    s_[0][48] = 0x2DA9C55D;
    s_[0][51] = 0x9B87901E;
    s_[0][139] = 0x412C7279;
    const auto key = PasswordKey(password);
    for (int i = 0; i < 18; ++i)
        p_[i] ^= key[size_t(i % 5)];
    uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        encryptBlock(l, r);
        p_[i] = l;
        p_[i + 1] = r;
    }
    for (auto& box : s_)
        for (int i = 0; i < 256; i += 2) {
            encryptBlock(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
}

uint32_t Cipher::f(uint32_t x) const
{
    return ((s_[0][x >> 24] + s_[1][(x >> 16) & 255]) ^ s_[2][(x >> 8) & 255]) + s_[3][x & 255];
}

void Cipher::encryptBlock(uint32_t& l, uint32_t& r) const
{
    for (int i = 0; i < 16; ++i) {
        l ^= p_[i];
        r ^= f(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= p_[16];
    l ^= p_[17];
}

void Cipher::decryptBlock(uint32_t& l, uint32_t& r) const
{
    for (int i = 17; i > 1; --i) {
        l ^= p_[i];
        r ^= f(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= p_[1];
    l ^= p_[0];
}

void Cipher::decrypt(uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 8 <= size; i += 8) {
        // ACE reads the halves of a group as little-endian words (standard Blowfish: big-endian).
        const uint32_t cl = arc::Le32(data + i), cr = arc::Le32(data + i + 4);
        uint32_t l = cl, r = cr;
        decryptBlock(l, r);
        arc::PutLeN(data + i, l ^ chainL_, 4);
        arc::PutLeN(data + i + 4, r ^ chainR_, 4);
        chainL_ = cl;
        chainR_ = cr;
    }
}

}
