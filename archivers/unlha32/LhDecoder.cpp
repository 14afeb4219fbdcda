#include "LhDecoder.h"

#include "ArchiverCommon.h"
#include "Huffman.h"
#include "LzhHeader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lzh {

namespace {

constexpr size_t kHistory = 65536;           // the largest dictionary (-lh7-)
constexpr size_t kMaxMatch = 256;
constexpr size_t kOutput = 1024 * 1024;      // delivered in blocks of about this size
constexpr size_t kInput = 256 * 1024;
constexpr int kNc = 510;                     // literals, then lengths 3 to 256
constexpr int kNt = 19;
constexpr int kMaxBits = 16;

using BadData = arc::BadCode;
struct CutShort {};

}  // namespace

struct LhDecoder::State {
    int fd;
    uint64_t offset, left, size;
    int np, pbit;
    std::vector<uint8_t> in = std::vector<uint8_t>(kInput + 8);
    size_t pos = 0, end = 0;
    uint64_t bits = 0;   // the next bits from bit 63 down
    unsigned count = 0;
    int overrun = 0;
    bool readError = false;
    // Output: the last kHistory bytes (spaces before the start, as the format's dictionary begins) and the new.
    std::vector<uint8_t> out = std::vector<uint8_t>(kHistory + kOutput + kMaxMatch + 16);
    size_t produced = kHistory, delivered = kHistory;
    uint64_t total = 0;   // bytes decoded in all
    unsigned blockLeft = 0;
    bool started = false;
    arc::Huffman<kNc, 12, false, kMaxBits> c;
    arc::Huffman<kNt, 8, false, kMaxBits> t;
    arc::Huffman<20, 8, false, kMaxBits> p;

    // ---- bits
    void refill()
    {
        while (count <= 56) {
            if (pos + 8 <= end) {
                uint64_t w;
                std::memcpy(&w, in.data() + pos, 8);
                w = __builtin_bswap64(w);
                bits |= w >> count;
                const unsigned take = (64 - count) >> 3;
                pos += take;
                count += take * 8;
                return;
            }
            if (pos == end && !load()) {
                if (++overrun > 8)
                    throw CutShort{};
                count += 8;  // zeros past the end, as far as a last code may look ahead
                continue;
            }
            bits |= uint64_t(in[pos++]) << (56 - count);
            count += 8;
        }
    }
    bool load()
    {
        if (left == 0)
            return false;
        const size_t want = size_t(std::min<uint64_t>(left, kInput));
        ssize_t got;
        do
            got = ::pread(fd, in.data(), want, off_t(offset));
        while (got < 0 && errno == EINTR);
        if (got <= 0) {
            readError = true;
            throw CutShort{};
        }
        offset += uint64_t(got);
        left -= uint64_t(got);
        pos = 0;
        end = size_t(got);
        return true;
    }
    unsigned take(unsigned n)
    {
        if (n == 0)
            return 0;
        if (count < n)
            refill();
        const unsigned v = unsigned(bits >> (64 - n));
        bits <<= n;
        count -= n;
        return v;
    }
    template <class C>
    int symbol(const C& code)
    {
        if (count < kMaxBits)
            refill();
        unsigned used = 0;
        const int s = code.decode(bits, used);
        bits <<= used;
        count -= used;
        return s;
    }

    // ---- tables
    template <class C>
    void readLengths(C& code, int nn, int nbit, int special)
    {
        const int n = int(take(unsigned(nbit)));
        if (n == 0) {
            const int s = int(take(unsigned(nbit)));
            if (s >= nn)
                throw BadData{};
            code.single(s);
            return;
        }
        if (n > nn)
            throw BadData{};
        uint8_t lengths[32] = {};
        for (int i = 0; i < n;) {
            unsigned len = take(3);
            if (len == 7) {
                while (take(1)) {
                    if (++len > kMaxBits)
                        throw BadData{};
                }
            }
            lengths[i++] = uint8_t(len);
            if (i == special) {
                i += int(take(2));  // so many zero lengths follow
                if (i > nn)
                    throw BadData{};
            }
        }
        if (!code.build(lengths, nn))
            throw BadData{};
    }

    void readLiteralLengths()
    {
        const int n = int(take(9));
        if (n == 0) {
            const int s = int(take(9));
            if (s >= kNc)
                throw BadData{};
            c.single(s);
            return;
        }
        if (n > kNc)
            throw BadData{};
        uint8_t lengths[kNc] = {};
        for (int i = 0; i < n;) {
            const int s = symbol(t);
            if (s > 2) {
                lengths[i++] = uint8_t(s - 2);
                continue;
            }
            const int zeros = s == 0 ? 1 : s == 1 ? int(take(4)) + 3 : int(take(9)) + 20;
            if (i + zeros > kNc)
                throw BadData{};
            i += zeros;
        }
        if (!c.build(lengths, kNc))
            throw BadData{};
    }

    void startBlock()
    {
        blockLeft = take(16);
        readLengths(t, kNt, 5, 3);
        readLiteralLengths();
        readLengths(p, np, pbit, -1);
    }

    // ---- output
    // Decodes until about kOutput new bytes are in or the entry is complete.
    void decode()
    {
        if (delivered >= kHistory + kOutput) {
            std::memmove(out.data(), out.data() + produced - kHistory, kHistory);
            produced = delivered = kHistory;
        }
        uint8_t* o = out.data();
        size_t at = produced;
        const size_t limit = kHistory + kOutput;
        while (at < limit && total < size) {
            if (blockLeft == 0)
                startBlock();
            --blockLeft;
            const int sym = symbol(c);
            if (sym < 256) {
                o[at++] = uint8_t(sym);
                ++total;
                continue;
            }
            size_t len = size_t(sym - 256 + 3);
            const int ps = symbol(p);
            const size_t dist = (ps <= 1 ? size_t(ps) : (size_t(1) << (ps - 1)) + take(unsigned(ps - 1))) + 1;
            if (dist > kHistory)
                throw BadData{};
            if (len > size - total)
                len = size_t(size - total);  // a match past the end: only the entry's bytes count
            const uint8_t* from = o + at - dist;
            uint8_t* to = o + at;
            if (dist >= 8) {
                for (size_t i = 0; i < len; i += 8)
                    std::memcpy(to + i, from + i, 8);
            } else {
                for (size_t i = 0; i < len; ++i)
                    to[i] = from[i];
            }
            at += len;
            total += len;
        }
        produced = at;
    }
};

bool LhDecoder::Handles(std::string_view method)
{
    return method == "-lh4-" || method == "-lh5-" || method == "-lh6-" || method == "-lh7-";
}

LhDecoder::LhDecoder(std::string_view method, int fd, uint64_t offset, uint64_t packedSize, uint64_t size)
    : s_(std::make_unique<State>())
{
    s_->fd = fd;
    s_->offset = offset;
    s_->left = packedSize;
    s_->size = size;
    const int historyBits = method == "-lh4-" ? 12 : method == "-lh5-" ? 13 : method == "-lh6-" ? 15 : 16;
    s_->np = historyBits <= 13 ? 14 : historyBits + 1;
    s_->pbit = historyBits <= 13 ? 4 : 5;
    std::memset(s_->out.data(), ' ', kHistory);
}

LhDecoder::~LhDecoder() = default;

std::span<const uint8_t> LhDecoder::next()
{
    if (error_)
        return {};
    State& s = *s_;
    try {
        if (s.delivered == s.produced)
            s.decode();
    } catch (const BadData&) {
        error_ = ARC_ERR_CHECKSUM;
        return {};
    } catch (const CutShort&) {
        error_ = s.readError ? ARC_ERR_READ : ARC_ERR_CHECKSUM;
        return {};
    }
    const std::span<const uint8_t> block(s.out.data() + s.delivered, s.produced - s.delivered);
    s.delivered = s.produced;
    crc_ = Crc16(block.data(), block.size(), crc_);
    return block;
}

}
