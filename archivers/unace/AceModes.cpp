#include "AceModes.h"

#include <cstdlib>

namespace ace {

namespace {

constexpr int kSoundSymbols = 289;
constexpr int kSoundSwitch = 288;

inline int Sgn8(int t) { return int(int8_t(uint8_t(t & 255))); }

inline int BitLength(unsigned v)
{
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// Bit length of |sgn8(t)|.
inline int B(int t) { return BitLength(unsigned(std::abs(Sgn8(t)))); }

// The channel of output byte j, by mode 3 to 6 and j mod 4.
constexpr int kChannelOf[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 0, 2}, {1, 0, 2, 0}};

}

Sound::Sound(int mode) : mode_(mode), channels_(mode == 3 ? 1 : mode == 4 ? 2 : 3) {}

bool Sound::readBlock(BitReader& in)
{
    for (int i = 0; i < 3 * channels_; ++i)
        if (!trees_[i].read(in, 10, kSoundSymbols))
            return false;
    remaining_ = int(in.bits(15));
    return true;
}

Step Sound::next(BitReader& in, uint8_t& byte)
{
    const int c = kChannelOf[mode_ - 3][j_ & 3];
    Channel& ch = ch_[c];
    int v = 0;
    if (ch.g != 2) {
        while (remaining_ == 0)
            if (!readBlock(in) || in.failed())
                return Step::Corrupt;
        const int s = trees_[3 * c + (ch.g == 0 ? ch.h : 2)].decode(in);
        --remaining_;
        if (s < 0 || s > kSoundSwitch)
            return Step::Corrupt;
        if (s == kSoundSwitch)
            return Step::Switch;
        if (ch.g == 1) {
            v = s;
            ch.g = 0;
        } else if (s < 32) {
            ch.g = 2;
            ch.k = s;
        } else {
            v = s - 32;
            ch.a = ch.a * 7 / 8 + v;
            ch.h = ch.a > 40 ? 1 : 0;
        }
    }
    if (ch.g == 2) {
        v = 0;
        if (ch.k == 0)
            ch.g = 1;
        else
            --ch.k;
    }
    byte = predict(ch, v);
    ++j_;
    return Step::Byte;
}

uint8_t Sound::predict(Channel& ch, int v)
{
    const int r = (v & 1) ? -((v + 1) / 2) : v / 2;
    const int sum = 8 * ch.q + ch.w[0] * ch.d[0] + ch.w[1] * ch.d[1] + ch.w[2] * ch.d[2] + ch.w[3] * ch.d[3];
    const int f = (sum >> 3) & 255;  // floor division by 8
    const int prediction = ch.u[0] > ch.u[1] ? (ch.q & 255) : f;
    const int x = (r + prediction) & 255;
    const int t = Sgn8(x);
    ++ch.n;
    const int e = 8 * Sgn8(f - t);
    for (int i = 0; i < 4; ++i) {
        ch.e[2 * i] += std::abs(e - ch.d[i]);
        ch.e[2 * i + 1] += std::abs(e + ch.d[i]);
    }
    ch.e[8] += std::abs(e);
    ch.u[0] += B(e / 8);
    ch.u[1] += B(ch.q - t);
    const int delta = Sgn8(t - ch.q);
    ch.q = t;
    if (ch.n % 32 == 0) {
        int m = 0;
        for (int i = 1; i < 9; ++i)
            if (ch.e[i] < ch.e[m])
                m = i;
        for (int& x8 : ch.e)
            x8 = 0;
        if (m < 8) {
            int& w = ch.w[m / 2];
            if (m % 2 == 0) {
                if (w >= -16)
                    --w;
            } else if (w <= 16) {
                ++w;
            }
        }
        if (ch.n % 256 == 0)
            for (int i = 0; i < 2; ++i) {
                ch.u[i] -= ch.uSnapshot[i];
                ch.uSnapshot[i] = ch.u[i];
            }
    }
    ch.d[3] = ch.d[2];
    ch.d[2] = ch.d[1];
    ch.d[1] = delta - ch.d[0];
    ch.d[0] = delta;
    return uint8_t(x);
}

// ---- PIC -------------------------------------------------------------------------------------------------

namespace {

constexpr int kMaxRowWidth = 1 << 20;

// k bits as a number, then 2^k more for every 1 bit up to the first 0 bit. -1 past any sensible size.
long ReadR(BitReader& in, int k)
{
    long v = long(in.bits(k));
    for (long ones = 0; in.bits(1); ++ones) {
        if (in.failed() || ones > kMaxRowWidth)
            return -1;
        v += long(1) << k;
    }
    return v;
}

inline int G(int t)
{
    const int a = std::abs(t);
    const int m = a == 0 ? 0 : a <= 2 ? 1 : a <= 6 ? 2 : a <= 20 ? 3 : 4;
    return t < 0 ? -m : m;
}

}

bool Pic::start(BitReader& in)
{
    const long w = ReadR(in, 12);
    const long k = ReadR(in, 2);
    if (w <= 0 || w > kMaxRowWidth || k <= 0 || k > w)
        return false;
    width_ = int(w);
    planes_ = int(k);
    tables_[0].assign(365, Context{});
    tables_[1].assign(365, Context{});
    prev_.assign(size_t(width_), 0);
    cur_.assign(size_t(width_), 0);
    return true;
}

Step Pic::nextRow(BitReader& in)
{
    if (in.bits(1) == 0)
        return Step::Switch;
    const int W = width_, K = planes_;
    const auto above = [&](int i) { return i >= 0 && i < W ? int(prev_[size_t(i)]) : 0; };
    for (int q = 0; q < K; ++q) {
        const int kind = q == 0 ? 0 : int(in.bits(2));
        if (kind == 3)
            return Step::Corrupt;
        const auto T = [kind](int v, int r) {
            return kind == 0 ? v : kind == 1 ? ((v - r + 128) & 255) : ((v - (11 * r >> 4) + 128) & 255);
        };
        std::vector<Context>& table = tables_[q == 0 ? 0 : 1];
        int A = kind == 0 ? 0 : 128, B = A, C = A, X = A;
        int D = T(above(q), above(q - 1));
        for (int col = q; col < W; col += K) {
            C = A;
            A = D;
            B = X;
            D = T(above(col + K), above(col + K - 1));
            Context& e = table[size_t(std::abs(81 * G(D - A) + 9 * G(A - C) + G(C - B)))];
            ++e.n;
            const long m = ReadR(in, BitLength(unsigned(e.s / e.n)));
            if (m < 0 || m >= 256 || in.failed())
                return Step::Corrupt;
            const int eps = (m & 1) ? -int((m + 1) / 2) : int(m / 2);
            const int p[4] = {A, B, (A + B) / 2, (A + B - C) & 255};
            X = (p[e.pr] + eps) & 255;
            for (int i = 0; i < 4; ++i) {
                const int z = Sgn8(X - p[i]);
                e.e[i] += z >= 0 ? BitLength(unsigned(2 * z)) : BitLength(unsigned(-2 * z - 1));
            }
            int best = 0;
            for (int i = 1; i < 4; ++i)
                if (e.e[i] < e.e[best])
                    best = i;
            e.pr = best;
            if (e.e[0] >= 128 || e.e[1] >= 128 || e.e[2] >= 128 || e.e[3] >= 128)
                for (int& x4 : e.e)
                    x4 /= 2;
            e.s += std::abs(eps);
            if (e.n == 128) {
                e.n = 64;
                e.s /= 2;
            }
            const int left = col > 0 ? cur_[size_t(col - 1)] : 0;
            cur_[size_t(col)] = uint8_t(kind == 0 ? X : kind == 1 ? (X + left - 128) & 255
                                                                  : (X + (11 * left >> 4) - 128) & 255);
        }
    }
    prev_ = cur_;
    return Step::Byte;
}

}
