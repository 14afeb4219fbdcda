#include "ArjDecoder.h"

#include "ArchiverCommon.h"
#include "FileIo.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace arj {

namespace {

constexpr size_t kInBlock = 256 * 1024;  // packed bytes read at once
constexpr size_t kHistory = 65536;       // the farthest a match reaches back (methods 1-3: 2^15 + 2^15)
constexpr size_t kOutChunk = 512 * 1024; // decoded bytes handed on at once
constexpr size_t kMaxMatch = 256;
// A decoder may look a little past the packed data and gets zero bits there; more than this means damage.
constexpr size_t kPastEndAllowed = 24;

// The packed bytes of one part, read in large blocks and ungarbled.
class Input {
public:
    explicit Input(const PartSource& p) : p_(p), left_(p.packedSize)
    {
        if (p.password && !p.password->empty())
            key_ = p.password;
    }

    // Up to n bytes into dst: 0 at the end of the part, -1 on a read error.
    ssize_t read(uint8_t* dst, size_t n)
    {
        if (left_ == 0)
            return 0;
        n = size_t(std::min<uint64_t>(n, left_));
        const long got = arc::ReadSomeAt(p_.fd, p_.offset + done_, dst, n);
        if (got <= 0)
            return -1; // a short file is as bad as a failed read: the part is incomplete
        if (key_)
            ungarble(dst, size_t(got));
        done_ += uint64_t(got);
        left_ -= uint64_t(got);
        return got;
    }

private:
    void ungarble(uint8_t* p, size_t n) const
    {
        const std::string& pw = *key_;
        size_t k = size_t(done_ % pw.size());
        for (size_t i = 0; i < n; ++i) {
            p[i] ^= uint8_t(p_.garbleModifier + uint8_t(pw[k]));
            if (++k == pw.size())
                k = 0;
        }
    }

    const PartSource& p_;
    const std::string* key_ = nullptr;
    uint64_t left_;
    uint64_t done_ = 0;
};

// MSB-first bits over the packed bytes. refill() leaves at least 57 bits in hand; past the end of the packed data
// they are zero bits.
class BitReader {
public:
    explicit BitReader(Input& in) : in_(in), buf_(kInBlock + 16) { pos_ = end_ = buf_.data(); }

    void refill()
    {
        if (count_ >= 57)
            return;
        if (end_ - pos_ < 8)
            topUp();
        uint64_t v;
        std::memcpy(&v, pos_, 8);
        v = __builtin_bswap64(v);
        // The bits below the new count are the stream's true next bits, so loading them again later is harmless.
        bits_ |= v >> count_;
        const unsigned n = (64 - count_) >> 3;
        pos_ += n;
        count_ += n * 8;
    }

    uint64_t top() const { return bits_; }
    uint32_t peek16() const { return uint32_t(bits_ >> 48); }
    void consume(unsigned n)
    {
        bits_ <<= n;
        count_ -= n;
    }
    // n <= 32 bits.
    uint32_t get(unsigned n)
    {
        if (n == 0)
            return 0;
        if (count_ < n)
            refill();
        const uint32_t v = uint32_t(bits_ >> (64 - n));
        consume(n);
        return v;
    }

    bool failed() const { return failed_; }
    bool overrun() const { return pastEnd_ > kPastEndAllowed; }

private:
    void topUp()
    {
        const size_t keep = size_t(end_ - pos_);
        std::memmove(buf_.data(), pos_, keep);
        pos_ = buf_.data();
        end_ = pos_ + keep;
        if (!ended_) {
            const ssize_t n = in_.read(end_, kInBlock);
            if (n > 0) {
                end_ += n;
                return;
            }
            ended_ = true;
            failed_ = n < 0;
        }
        std::memset(end_, 0, 8);
        end_ += 8;
        pastEnd_ += 8;
    }

    Input& in_;
    std::vector<uint8_t> buf_;
    uint8_t* pos_;
    uint8_t* end_;
    uint64_t bits_ = 0;
    unsigned count_ = 0;
    size_t pastEnd_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

// A canonical Huffman code (shorter codes first, equal lengths in symbol order), codes up to 16 bits, looked up
// by its first tableBits bits; longer codes take a short walk over the lengths.
class Huffman {
public:
    // False when the lengths (0 = unused) make no complete code. An empty code is accepted; it fails on use.
    bool build(const uint8_t* lengths, int n, int tableBits)
    {
        bits_ = tableBits;
        table_.assign(size_t(1) << tableBits, 0);
        uint16_t count[17] = {};
        for (int i = 0; i < n; ++i)
            ++count[lengths[i]];
        count[0] = 0;
        uint32_t code = 0, used = 0;
        uint16_t index = 0;
        for (int len = 1; len <= 16; ++len) {
            first_[len] = uint16_t(code);
            count_[len] = count[len];
            index_[len] = index;
            index += count[len];
            used += uint32_t(count[len]) << (16 - len);
            code = (code + count[len]) << 1;
        }
        if (used == 0)
            return true;
        if (used != 0x10000)
            return false;
        uint16_t next[17];
        std::memcpy(next, first_, sizeof next);
        uint16_t slot[17];
        std::memcpy(slot, index_, sizeof slot);
        for (int s = 0; s < n; ++s) {
            const int len = lengths[s];
            if (len == 0)
                continue;
            sorted_[slot[len]++] = uint16_t(s);
            const uint32_t c = next[len]++;
            if (len <= tableBits) {
                const uint32_t from = c << (tableBits - len), to = (c + 1) << (tableBits - len);
                const uint32_t entry = (uint32_t(s) << 8) | kValid | uint32_t(len);
                for (uint32_t i = from; i < to; ++i)
                    table_[i] = entry;
            }
        }
        return true;
    }

    // Every code is this symbol, read with no bits at all.
    void single(int symbol)
    {
        bits_ = 0;
        table_.assign(1, (uint32_t(symbol) << 8) | kValid);
    }

    // The symbol at the top of the 16 bits given, -1 when none; len receives its length.
    int decode(uint32_t top16, unsigned& len) const
    {
        const uint32_t e = table_[top16 >> (16 - bits_)];
        if (e & kValid) {
            len = e & 0x1F;
            return int(e >> 8);
        }
        for (int l = bits_ + 1; l <= 16; ++l) {
            const uint32_t c = (top16 >> (16 - l)) - first_[l];
            if (c < count_[l]) {
                len = unsigned(l);
                return sorted_[index_[l] + c];
            }
        }
        return -1;
    }

private:
    static constexpr uint32_t kValid = 0x40;
    std::vector<uint32_t> table_ = std::vector<uint32_t>(1, 0);
    int bits_ = 0;
    uint16_t first_[17] = {}, count_[17] = {}, index_[17] = {};
    uint16_t sorted_[512] = {};
};

// Decoded bytes with the history behind them; handed on in large chunks, with their CRC.
class Output {
public:
    Output(arc::DataSink& sink, uint64_t size) : sink_(sink), left_(size), buf_(kHistory + kOutChunk + kMaxMatch + 16)
    {
        pos_ = flushed_ = buf_.data();
        flushAt_ = buf_.data() + kHistory + kOutChunk;
    }

    uint64_t left() const { return left_; }
    uint64_t produced() const { return produced_; }

    void literal(uint8_t b)
    {
        *pos_++ = b;
        --left_;
        ++produced_;
    }

    // Copies len bytes from distance bytes back (1 = the byte just written). False when that lies before the start.
    bool match(uint32_t distance, uint32_t len)
    {
        if (distance > produced_)
            return false;
        if (len > left_)
            len = uint32_t(left_);
        const uint8_t* src = pos_ - distance;
        uint8_t* dst = pos_;
        if (distance >= 8) {
            // Eight bytes at a time; each read lies in what is already written. May write a few bytes too many.
            for (uint32_t i = 0; i < len; i += 8)
                std::memcpy(dst + i, src + i, 8);
        } else {
            for (uint32_t i = 0; i < len; ++i)
                dst[i] = src[i];
        }
        pos_ += len;
        left_ -= len;
        produced_ += len;
        return true;
    }

    // Hands on what is due; call after every symbol. 0 or the sink's answer.
    int step() { return pos_ >= flushAt_ ? flush(true) : ARC_OK; }
    int finish() { return flush(false); }
    uint32_t crc() const { return crc_; }

private:
    int flush(bool slide)
    {
        const size_t n = size_t(pos_ - flushed_);
        if (n > 0) {
            crc_ = uint32_t(crc32_z(crc_, flushed_, n));
            if (const int r = sink_.consume(flushed_, n))
                return r;
        }
        if (slide) {
            std::memmove(buf_.data(), pos_ - kHistory, kHistory);
            pos_ = buf_.data() + kHistory;
        }
        flushed_ = pos_;
        return ARC_OK;
    }

    arc::DataSink& sink_;
    uint64_t left_;
    uint64_t produced_ = 0;
    std::vector<uint8_t> buf_;
    uint8_t* pos_;
    uint8_t* flushed_;
    uint8_t* flushAt_;
    uint32_t crc_ = 0;
};

// The count of lengths that opens each code: 0 means a code of one symbol, whose number follows. False when
// either is out of range.
bool ReadCount(BitReader& in, Huffman& code, uint8_t* lengths, int nn, int nbit, int& n)
{
    in.refill();
    n = int(in.get(unsigned(nbit)));
    if (n == 0) {
        const int symbol = int(in.get(unsigned(nbit)));
        if (symbol >= nn)
            return false;
        std::memset(lengths, 0, size_t(nn));
        code.single(symbol);
    }
    return n <= nn;
}

// The code-length codes (T) and the position code (P): n bits of count, 3-bit lengths extended by 1-bits, and
// after index `special` a 2-bit run of zero lengths.
bool ReadPtLengths(BitReader& in, Huffman& code, uint8_t* lengths, int nn, int nbit, int special)
{
    int n;
    if (!ReadCount(in, code, lengths, nn, nbit, n))
        return false;
    if (n == 0)
        return true;
    int i = 0;
    while (i < n) {
        in.refill();
        unsigned len = in.get(3);
        if (len == 7) {
            while (in.top() >> 63) {
                in.consume(1);
                if (++len > 16)
                    return false;
            }
            in.consume(1);
        }
        lengths[i++] = uint8_t(len);
        if (i == special) {
            int zeros = int(in.get(2));
            if (i + zeros > nn)
                return false;
            while (zeros-- > 0)
                lengths[i++] = 0;
        }
    }
    while (i < nn)
        lengths[i++] = 0;
    return code.build(lengths, nn, 8);
}

constexpr int kNC = 510; // literal/length symbols
constexpr int kNT = 19;
constexpr int kNP = 17;

bool ReadCLengths(BitReader& in, Huffman& c, const Huffman& t, uint8_t* lengths)
{
    int n;
    if (!ReadCount(in, c, lengths, kNC, 9, n))
        return false;
    if (n == 0)
        return true;
    int i = 0;
    while (i < n) {
        in.refill();
        unsigned len;
        const int s = t.decode(in.peek16(), len);
        if (s < 0)
            return false;
        in.consume(len);
        if (s <= 2) {
            const int zeros = s == 0 ? 1 : s == 1 ? int(in.get(4)) + 3 : int(in.get(9)) + 20;
            if (i + zeros > kNC)
                return false;
            std::memset(lengths + i, 0, size_t(zeros));
            i += zeros;
        } else {
            lengths[i++] = uint8_t(s - 2);
        }
    }
    std::memset(lengths + i, 0, size_t(kNC - i));
    return c.build(lengths, kNC, 12);
}

// After each symbol: hands on what is due, and stops at damage that has read past the packed data.
int AfterSymbol(Output& out, const BitReader& in)
{
    if (const int r = out.step())
        return r;
    return in.overrun() ? ARC_ERR_CHECKSUM : ARC_OK;
}

int DecodeHuffman(BitReader& in, Output& out)
{
    Huffman c, p, t;
    uint8_t cLen[kNC], pLen[kNP], tLen[kNT];
    uint32_t blockLeft = 0;
    while (out.left() > 0) {
        if (blockLeft == 0) {
            in.refill();
            blockLeft = in.get(16);
            if (blockLeft == 0)
                blockLeft = 0x10000; // a 16-bit counter that starts at 0 runs a full round
            if (!ReadPtLengths(in, t, tLen, kNT, 5, 3) || !ReadCLengths(in, c, t, cLen) ||
                !ReadPtLengths(in, p, pLen, kNP, 5, -1) || in.overrun())
                return ARC_ERR_CHECKSUM;
        }
        --blockLeft;
        in.refill();
        unsigned len;
        const int s = c.decode(in.peek16(), len);
        if (s < 0)
            return ARC_ERR_CHECKSUM;
        in.consume(len);
        if (s < 256) {
            out.literal(uint8_t(s));
        } else {
            const int j = p.decode(in.peek16(), len);
            if (j < 0)
                return ARC_ERR_CHECKSUM;
            in.consume(len);
            const uint32_t distance = j == 0 ? 0 : (1u << (j - 1)) + in.get(unsigned(j - 1));
            if (!out.match(distance + 1, uint32_t(s - 253)))
                return ARC_ERR_CHECKSUM;
        }
        if (const int r = AfterSymbol(out, in))
            return r;
    }
    return ARC_OK;
}

// A run of up to `most` 1-bits, ended by a 0-bit unless it is full.
unsigned OnesPrefix(BitReader& in, unsigned most)
{
    const unsigned ones = std::min<unsigned>(unsigned(__builtin_clzll(~in.top() | 1)), most);
    in.consume(ones < most ? ones + 1 : ones);
    return ones;
}

int DecodeFast(BitReader& in, Output& out)
{
    while (out.left() > 0) {
        in.refill();
        const unsigned w = OnesPrefix(in, 7);
        const uint32_t value = (1u << w) - 1 + in.get(w);
        if (value == 0) {
            out.literal(uint8_t(in.get(8)));
        } else {
            const unsigned k = OnesPrefix(in, 4);
            const uint32_t distance = 512 * ((1u << k) - 1) + in.get(9 + k);
            if (!out.match(distance + 1, value + 2))
                return ARC_ERR_CHECKSUM;
        }
        if (const int r = AfterSymbol(out, in))
            return r;
    }
    return ARC_OK;
}

class CrcSink final : public arc::DataSink {
public:
    explicit CrcSink(arc::DataSink& target) : target_(target) {}
    int consume(const void* data, size_t size) override
    {
        crc = uint32_t(crc32_z(crc, static_cast<const Bytef*>(data), size));
        return target_.consume(data, size);
    }
    uint32_t crc = 0;

private:
    arc::DataSink& target_;
};

int CopyStored(Input& in, const PartSource& part, arc::DataSink& sink)
{
    if (part.packedSize != part.originalSize)
        return ARC_ERR_CHECKSUM;
    CrcSink crc(sink);
    std::vector<uint8_t> buf(size_t(std::min<uint64_t>(part.packedSize, kOutChunk)));
    for (uint64_t left = part.packedSize; left > 0;) {
        const ssize_t n = in.read(buf.data(), buf.size());
        if (n <= 0)
            return ARC_ERR_READ;
        if (const int r = crc.consume(buf.data(), size_t(n)))
            return r;
        left -= uint64_t(n);
    }
    return crc.crc == part.crc ? ARC_OK : ARC_ERR_CHECKSUM;
}

}

int DecodePart(const PartSource& part, arc::DataSink& sink)
{
    Input input(part);
    if (part.method == 0)
        return CopyStored(input, part, sink);
    if (part.method < 1 || part.method > 4)
        return ARC_ERR_UNSUPPORTED_METHOD;
    if (part.originalSize == 0)
        return part.crc == 0 ? ARC_OK : ARC_ERR_CHECKSUM;
    BitReader bits(input);
    Output out(sink, part.originalSize);
    int r = part.method == 4 ? DecodeFast(bits, out) : DecodeHuffman(bits, out);
    if (bits.failed())
        return ARC_ERR_READ; // the archive is shorter than its header says: whatever followed was zeros
    if (r == ARC_OK)
        r = out.finish();
    if (r == ARC_OK && out.crc() != part.crc)
        r = ARC_ERR_CHECKSUM;
    return r;
}

}
