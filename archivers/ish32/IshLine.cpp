#include "IshLine.h"

#include <array>

namespace ish {

namespace {

// Symbol tables: byte -> index, -1 when the byte is no symbol of the table.
using Index = std::array<int16_t, 256>;

Index MakeIndex(std::initializer_list<std::pair<int, int>> ranges)
{
    Index ix;
    ix.fill(-1);
    int16_t n = 0;
    for (const auto& [from, to] : ranges)
        for (int c = from; c <= to; ++c)
            ix[size_t(c)] = n++;
    return ix;
}

const Index& Jis7()
{
    static const Index ix = MakeIndex({{0x21, 0x22}, {0x24, 0x2D}, {0x2F, 0x5F}, {0x61, 0x7E}});
    return ix;
}

const Index& Jis8()
{
    static const Index ix = MakeIndex({{0x23, 0x23}, {0x25, 0x27}, {0x29, 0x29}, {0x2B, 0x2C}, {0x3F, 0x3F},
                                       {0x2F, 0x2F}, {0x32, 0x32}, {0x34, 0x3E}, {0x41, 0x49}, {0x4B, 0x4C},
                                       {0x4E, 0x4F}, {0x52, 0x52}, {0x54, 0x5E}, {0x61, 0x6E}, {0x70, 0x76},
                                       {0x78, 0x7A}, {0x7C, 0x7C}, {0xA1, 0xAC}, {0xAE, 0xB2}, {0xB4, 0xBE},
                                       {0xC0, 0xCC}, {0xCE, 0xD2}, {0xD4, 0xDE}});
    return ix;
}

const Index& SjisFirst()
{
    static const Index ix = MakeIndex({{0x40, 0x5F}, {0x61, 0x7E}, {0x27, 0x2F}, {0x89, 0x97}, {0x30, 0x30},
                                       {0x99, 0x9F}, {0xA1, 0xE9}, {0x31, 0x3F}});
    return ix;
}

const Index& SjisSecond()
{
    static const Index ix = MakeIndex({{0x40, 0x5F}, {0x61, 0x7E}, {0x80, 0x9F}, {0xA1, 0xF8}});
    return ix;
}

// The non-kana alphabet: the jis7 symbols, then the Shift-JIS lead bytes.
const Index& NonKanaAlphabet()
{
    static const Index ix = MakeIndex({{0x21, 0x22}, {0x24, 0x2D}, {0x2F, 0x5F}, {0x61, 0x7E}, {0x89, 0x97},
                                       {0x99, 0x9F}, {0xE0, 0xE9}});
    return ix;
}

bool IsLead(uint8_t c) { return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xE9); }

// Fills the record from the least significant bit up; bits past its end are dropped.
class Bits {
public:
    explicit Bits(std::vector<uint8_t>& out) : out_(out) {}
    void put(uint32_t v, int n)
    {
        acc_ |= uint64_t(v) << count_;
        count_ += n;
        while (count_ >= 8) {
            if (at_ < out_.size())
                out_[at_++] = uint8_t(acc_);
            acc_ >>= 8;
            count_ -= 8;
        }
    }
    bool full() const { return at_ == out_.size(); }

private:
    std::vector<uint8_t>& out_;
    size_t at_ = 0;
    uint64_t acc_ = 0;
    int count_ = 0;
};

class Line {
public:
    explicit Line(std::string_view s) : s_(s) {}
    // The index of the next character in ix; -1 when it is none (or the line ended).
    int next(const Index& ix)
    {
        if (pos_ >= s_.size())
            return -1;
        last_ = uint8_t(s_[pos_++]);
        return ix[last_];
    }
    uint8_t last() const { return last_; }
    size_t used() const { return pos_; }

private:
    std::string_view s_;
    size_t pos_ = 0;
    uint8_t last_ = 0;
};

// 13 bits from a pair of jis7 characters.
bool Jis7Pair(Line& in, Bits& out)
{
    const int a = in.next(Jis7()), b = in.next(Jis7());
    if (a < 0 || b < 0 || 91 * a + b > 0x1FFF)
        return false;
    out.put(uint32_t(91 * a + b), 13);
    return true;
}

bool DecodeJis7(Line& in, Bits& out)
{
    for (int i = 0; i < 4; ++i) {
        const int v = in.next(Jis7());
        if (v < 0 || v >= 64)
            return false;
        out.put(uint32_t(v), 6);
    }
    for (int i = 0; i < 37; ++i)
        if (!Jis7Pair(in, out))
            return false;
    return true;
}

bool DecodeJis8(Line& in, Bits& out)
{
    for (int i = 0; i < 79; ++i) {
        const int v = in.next(Jis8());
        if (v < 0)
            return false;
        out.put(uint32_t(v), 7);
    }
    return true;
}

bool DecodeSjis(Line& in, Bits& out)
{
    const int first = in.next(Jis8());
    if (first < 0)
        return false;
    out.put(uint32_t(first), 7);
    // After a lead byte taken from the first table the next character is its trail byte, from the second.
    bool trail = false;
    const auto character = [&]() {
        const int v = in.next(trail ? SjisSecond() : SjisFirst());
        trail = !trail && v >= 0 && IsLead(in.last());
        return v;
    };
    for (int i = 0; i < 38; ++i) {
        const int a = character(), b = character();
        if (a < 0 || b < 0 || 182 * a + b >= (1 << 15))
            return false;
        out.put(uint32_t(182 * a + b), 15);
    }
    int v;
    if (trail) {
        v = in.next(SjisSecond());
    } else {
        // A line never ends in a lead byte: the encoder moved those up by 0x40.
        v = in.next(SjisFirst());
        const uint8_t c = in.last();
        if (c >= 0xC9 && c <= 0xDF)
            v = SjisFirst()[c - 0x40];
    }
    if (v < 0 || v >= 128)
        return false;
    out.put(uint32_t(v), 7);
    return true;
}

bool DecodeNonKana(Line& in, Bits& out)
{
    const int first = in.next(NonKanaAlphabet());
    if (first < 0)
        return false;
    out.put(uint32_t(first), 8);
    while (in.used() - 1 < 76) {
        const int a = in.next(NonKanaAlphabet());
        if (a < 0)
            return false;
        int v;
        bool trailFollows = false;
        if (a < 91) {
            const int b = in.next(NonKanaAlphabet());
            if (b < 0)
                return false;
            v = 123 * a + b;
            trailFollows = b >= 91;
        } else {
            const int b = in.next(SjisSecond());
            if (b < 0)
                return false;
            v = 11193 + 182 * (a - 91) + b;
        }
        if (v >= (1 << 14))
            return false;
        out.put(uint32_t(v), 14);
        if (trailFollows) {
            const int t = in.next(SjisSecond());
            if (t < 0 || t >= 128)
                return false;
            out.put(uint32_t(t), 7);
        }
    }
    const size_t used = in.used() - 1;
    if (used == 77) {
        const int v = in.next(Jis7());
        if (v < 0 || v >= 64)
            return false;
        out.put(uint32_t(v), 6);
    } else if (used == 76) {
        return Jis7Pair(in, out);
    }
    return true;
}

}

size_t RecordLength(Encoding e)
{
    switch (e) {
    case Encoding::Jis7: return 63;
    case Encoding::Sjis: return 73;
    case Encoding::Jis8:
    case Encoding::NonKana: return 69;
    }
    return 0;
}

size_t LineLength(Encoding e) { return e == Encoding::Jis7 || e == Encoding::Sjis ? 78 : 79; }

uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc)
{
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint16_t(data[i] << 8);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

bool DecodeLine(std::string_view line, Encoding e, std::vector<uint8_t>& record)
{
    if (line.size() < LineLength(e))
        return false;
    record.assign(RecordLength(e), 0);
    Line in(line.substr(0, LineLength(e)));
    Bits out(record);
    bool ok = false;
    switch (e) {
    case Encoding::Jis7: ok = DecodeJis7(in, out); break;
    case Encoding::Jis8: ok = DecodeJis8(in, out); break;
    case Encoding::Sjis: ok = DecodeSjis(in, out); break;
    case Encoding::NonKana: ok = DecodeNonKana(in, out); break;
    }
    return ok && out.full() && Crc16(record.data(), record.size()) == kCrc16Residue;
}

}
