#include "AceDecoder.h"

#include "AceHuffman.h"
#include "AceModes.h"
#include "ArchiverCommon.h"
#include "LittleEndian.h"
#include "SafeWriter.h"

#include <cstring>
#include <memory>

namespace ace {

namespace {

constexpr size_t kMask = Decoder::kDictionarySize - 1;
constexpr uint64_t kFlushAt = 256 * 1024;  // pending output handed on at this size, long before the ring wraps
constexpr int kMainSymbols = 284, kLengthSymbols = 255;
constexpr int kModeSwitch = 283;

enum Mode { kLz77 = 0, kDelta = 1, kExe = 2, kPic = 7 };

}

// The state of one member: reset at every member start, solid or not. Only the dictionary outlives it.
struct Decoder::Member {
    Member(Decoder& d, ByteSource& in, uint64_t size, bool blocked, arc::DataSink& out)
        : dec(d), bits(in), size(size), blocked(blocked), out(out), flushed(d.pos_)
    {
    }

    Decoder& dec;
    BitReader bits;
    const uint64_t size;
    const bool blocked;
    arc::DataSink& out;
    int error = 0;

    uint64_t produced = 0;  // bytes added to the dictionary by this member
    uint64_t emitted = 0;   // bytes handed to out
    uint64_t flushed;       // dictionary position up to which bytes went to the mode's output

    HuffmanTree mainTree, lengthTree;
    int remaining = 0;  // symbols left in the LZ77 block
    uint32_t history[4] = {};
    int mode = kLz77;

    int deltaWidth = 0, deltaLength = 0;
    uint8_t deltaSum = 0;
    std::vector<uint8_t> deltaBytes;
    int exeArgument = 0;
    std::vector<uint8_t> exeBytes;  // decoded, not yet translated and handed on
    std::unique_ptr<Sound> sound;
    std::unique_ptr<Pic> pic;

    bool corrupt()
    {
        if (error == 0)
            error = bits.readError() ? ARC_ERR_READ : ARC_ERR_CHECKSUM;
        return false;
    }

    void emit(const uint8_t* p, size_t n)
    {
        if (error || n == 0)
            return;
        if (const int r = out.consume(p, n))
            error = r;
        emitted += n;
    }

    void put(uint8_t b)
    {
        dec.dict_[dec.pos_++ & kMask] = b;
        ++produced;
    }

    // Hands the dictionary's new bytes to the output of the mode that made them.
    void flush()
    {
        while (flushed < dec.pos_) {
            const size_t at = size_t(flushed & kMask);
            const size_t n = size_t(std::min<uint64_t>(dec.pos_ - flushed, Decoder::kDictionarySize - at));
            const uint8_t* p = dec.dict_.get() + at;
            if (mode == kDelta)
                delta(p, n);
            else if (mode == kExe)
                exe(p, n);
            else
                emit(p, n);
            flushed += n;
        }
    }

    // DELTA: blocks of deltaLength bytes, byte differences of deltaWidth interleaved planes.
    void delta(const uint8_t* p, size_t n)
    {
        while (n > 0) {
            const size_t take = std::min(n, size_t(deltaLength) - deltaBytes.size());
            deltaBytes.insert(deltaBytes.end(), p, p + take);
            p += take;
            n -= take;
            if (deltaBytes.size() == size_t(deltaLength))
                deltaBlock();
        }
    }
    void deltaBlock()
    {
        const size_t length = deltaBytes.size(), planes = size_t(deltaWidth), per = length / planes;
        for (uint8_t& y : deltaBytes)
            y = deltaSum = uint8_t(deltaSum + y);
        std::vector<uint8_t> z(length);
        for (size_t p = 0; p < per; ++p)
            for (size_t k = 0; k < planes; ++k)
                z[p * planes + k] = deltaBytes[k * per + p];
        deltaBytes.clear();
        emit(z.data(), z.size());
    }

    // EXE: call and jump targets were made relative to their position in the member's output.
    void exe(const uint8_t* p, size_t n)
    {
        exeBytes.insert(exeBytes.end(), p, p + n);
        uint8_t* b = exeBytes.data();
        const size_t len = exeBytes.size();
        size_t i = 0;
        while (i + 4 < len) {
            const uint32_t at = uint32_t(emitted + i);
            if (b[i] == 0xE8 && exeArgument != 0) {
                arc::PutLeN(b + i + 1, arc::Le32(b + i + 1) - at, 4);
                i += 5;
            } else if (b[i] == 0xE8 || b[i] == 0xE9) {
                arc::PutLeN(b + i + 1, uint32_t(arc::Le16(b + i + 1) - at), 2);
                i += 3;
            } else {
                ++i;
            }
        }
        emit(b, i);
        exeBytes.erase(exeBytes.begin(), exeBytes.begin() + long(i));
    }
    // The bytes held back at the end of an EXE run go out as they are.
    void exeEnd()
    {
        emit(exeBytes.data(), exeBytes.size());
        exeBytes.clear();
    }

    bool copy(uint32_t distance, uint32_t length)
    {
        if (uint64_t(distance) + 1 > dec.pos_ - dec.start_ || distance + 1 > Decoder::kDictionarySize)
            return corrupt();
        length = uint32_t(std::min<uint64_t>(length, size - produced));
        uint8_t* d = dec.dict_.get();
        size_t to = size_t(dec.pos_ & kMask), from = size_t((dec.pos_ - distance - 1) & kMask);
        if (to + length <= Decoder::kDictionarySize && from + length <= Decoder::kDictionarySize) {
            if (distance + 1 >= length)
                std::memcpy(d + to, d + from, length);
            else
                for (uint32_t i = 0; i < length; ++i)
                    d[to + i] = d[from + i];
        } else {
            for (uint32_t i = 0; i < length; ++i)
                d[(to + i) & kMask] = d[(from + i) & kMask];
        }
        dec.pos_ += length;
        produced += length;
        return true;
    }

    bool switchMode()
    {
        const int next = int(bits.bits(8));
        int width = 0, length = 0, argument = 0;
        if (next == kDelta) {
            width = int(bits.bits(8));
            length = int(bits.bits(17));
        } else if (next == kExe) {
            argument = int(bits.bits(8));
        }
        if (next > kPic)
            return corrupt();
        flush();
        if (mode == kExe && next != kExe)
            exeEnd();
        if (mode == kDelta && !deltaBytes.empty())
            return corrupt();  // a DELTA block ends only after all its bytes
        if (next == kDelta) {
            if (width == 0 || length == 0 || length % width != 0)
                return corrupt();
            deltaWidth = width;
            deltaLength = length;
        } else if (next == kExe) {
            exeArgument = argument;
        } else if (next >= 3 && next <= 6 && next != mode) {
            sound = std::make_unique<Sound>(next);
        } else if (next == kPic && mode != kPic) {
            pic = std::make_unique<Pic>();
            if (!pic->start(bits))
                return corrupt();
        }
        mode = next;
        return true;
    }

    bool lzSymbol()
    {
        while (remaining == 0) {
            if (!mainTree.read(bits, 11, kMainSymbols) || !lengthTree.read(bits, 11, kLengthSymbols) ||
                bits.failed())
                return corrupt();
            remaining = int(bits.bits(15));
        }
        const int s = mainTree.decode(bits);
        --remaining;
        if (s < 0)
            return corrupt();
        if (s < 256) {
            put(uint8_t(s));
            return true;
        }
        if (s == kModeSwitch)
            return blocked ? switchMode() : corrupt();
        if (s > kModeSwitch)
            return corrupt();
        uint32_t distance;
        int extra;
        if (s < 260) {
            // A recent distance again: it becomes the latest.
            const int i = s - 256;
            distance = history[i];
            for (int k = i; k > 0; --k)
                history[k] = history[k - 1];
            extra = i < 2 ? 2 : 3;
        } else {
            const int k = s - 260;
            distance = k <= 1 ? uint32_t(k) : (uint32_t(1) << (k - 1)) + bits.bits(k - 1);
            for (int h = 3; h > 0; --h)
                history[h] = history[h - 1];
            extra = distance <= 255 ? 2 : distance <= 8191 ? 3 : 4;
        }
        history[0] = distance;
        const int l = lengthTree.decode(bits);
        if (l < 0)
            return corrupt();
        return copy(distance, uint32_t(l + extra));
    }

    // What follows a SOUND or PIC step that gave no bytes.
    bool afterStep(Step step)
    {
        if (step == Step::Switch)
            return switchMode();
        return step == Step::Corrupt ? corrupt() : true;
    }

    bool soundByte()
    {
        uint8_t b = 0;
        const Step step = sound->next(bits, b);
        if (step == Step::Byte)
            put(b);
        return afterStep(step);
    }

    bool picRow()
    {
        const Step step = pic->nextRow(bits);
        if (step == Step::Byte) {
            const auto& row = pic->row();
            const size_t n = size_t(std::min<uint64_t>(row.size(), size - produced));
            for (size_t i = 0; i < n; ++i)
                put(row[i]);
        }
        return afterStep(step);
    }

    int run()
    {
        while (produced < size && error == 0) {
            if (bits.failed()) {
                corrupt();
                break;
            }
            if (dec.pos_ - flushed >= kFlushAt)
                flush();
            if (mode == kPic)
                picRow();
            else if (mode >= 3)
                soundByte();
            else
                lzSymbol();
        }
        if (error)
            return error;
        flush();
        if (mode == kExe)
            exeEnd();
        if (!deltaBytes.empty()) {
            if (deltaBytes.size() % size_t(deltaWidth) != 0)
                corrupt();
            else
                deltaBlock();
        }
        if (error == 0 && bits.readError())
            error = ARC_ERR_READ;
        return error;
    }
};

Decoder::Decoder() : dict_(new uint8_t[kDictionarySize]) {}
Decoder::~Decoder() = default;

int Decoder::unpack(ByteSource& in, uint64_t size, bool blocked, arc::DataSink& out)
{
    Member m(*this, in, size, blocked, out);
    return m.run();
}

int Decoder::store(ByteSource& in, uint64_t size, arc::DataSink& out)
{
    uint64_t left = size;
    while (left > 0) {
        const uint8_t* p = nullptr;
        const long n = in.next(p);
        if (n < 0)
            return ARC_ERR_READ;
        if (n == 0)
            return ARC_ERR_CHECKSUM;  // shorter than its size
        const size_t take = size_t(std::min<uint64_t>(uint64_t(n), left));
        if (const int r = out.consume(p, take))
            return r;
        // Solid members after it may refer to these bytes.
        for (size_t i = 0; i < take;) {
            const size_t at = size_t(pos_ & kMask);
            const size_t chunk = std::min(take - i, kDictionarySize - at);
            std::memcpy(dict_.get() + at, p + i, chunk);
            pos_ += chunk;
            i += chunk;
        }
        left -= take;
    }
    return ARC_OK;
}

}
