#include "LhDecoder.h"

#include "ArchiverCommon.h"
#include "LhAdaptiveCoder.h"
#include "LhBits.h"
#include "LhStaticCoders.h"
#include "LzhHeader.h"

#include <cstring>
#include <variant>

namespace lzh {

namespace {

constexpr size_t kHistory = 65536;       // the largest dictionary (-lh7-)
constexpr size_t kMaxMatch = 287;                // -lh2- and -lh3- can code lengths beyond the 256 used
constexpr size_t kOutput = 1024 * 1024;  // delivered in blocks of about this size

}  // namespace

struct LhDecoder::State {
    LhBits in;
    uint64_t size;
    std::variant<BlockCoder, Lh3Coder, Lh2Coder> coder;
    // Output: the last kHistory bytes (spaces before the start, as the format's dictionary begins) and the new.
    std::vector<uint8_t> out = std::vector<uint8_t>(kHistory + kOutput + kMaxMatch + 16);
    size_t produced = kHistory, delivered = kHistory;
    uint64_t total = 0; // bytes decoded in all

    State(int fd, uint64_t offset, uint64_t packedSize, uint64_t size, std::string_view method)
        : in(fd, offset, packedSize), size(size), coder(MakeCoder(method))
    {
        std::memset(out.data(), ' ', kHistory);
    }

    static std::variant<BlockCoder, Lh3Coder, Lh2Coder> MakeCoder(std::string_view method)
    {
        if (method == "-lh2-")
            return Lh2Coder();
        if (method == "-lh3-")
            return Lh3Coder();
        return BlockCoder(method == "-lh4-" ? 12 : method == "-lh5-" ? 13 : method == "-lh6-" ? 15 : 16);
    }

    // Decodes until about kOutput new bytes are in or the entry is complete.
    void decode()
    {
        if (delivered >= kHistory + kOutput) {
            std::memmove(out.data(), out.data() + produced - kHistory, kHistory);
            produced = delivered = kHistory;
        }
        std::visit([this](auto& c) { decodeWith(c); }, coder);
    }

    template <class Coder>
    void decodeWith(Coder& coder)
    {
        uint8_t* o = out.data();
        size_t at = produced;
        const size_t limit = kHistory + kOutput;
        while (at < limit && total < size) {
            const int sym = coder.code(in);
            if (sym < 256) {
                o[at++] = uint8_t(sym);
                ++total;
                continue;
            }
            size_t len = size_t(sym - 253);
            const size_t dist = coder.distance(in, total);
            if (dist > kHistory)
                throw BadData{};
            if (len > size - total)
                len = size_t(size - total); // a match past the end: only the entry's bytes count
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
    return method == "-lh2-" || method == "-lh3-" || method == "-lh4-" || method == "-lh5-" || method == "-lh6-" ||
           method == "-lh7-";
}

LhDecoder::LhDecoder(std::string_view method, int fd, uint64_t offset, uint64_t packedSize, uint64_t size)
    : s_(std::make_unique<State>(fd, offset, packedSize, size, method))
{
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
        error_ = s.in.readError() ? ARC_ERR_READ : ARC_ERR_CHECKSUM;
        return {};
    }
    const std::span<const uint8_t> block(s.out.data() + s.delivered, s.produced - s.delivered);
    s.delivered = s.produced;
    crc_ = Crc16(block.data(), block.size(), crc_);
    return block;
}

}
