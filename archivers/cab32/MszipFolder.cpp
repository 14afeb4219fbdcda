#include "MszipFolder.h"

#include "ArchiverCommon.h"
#include "FileIo.h"
#include "LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace cab {

namespace {

constexpr unsigned kMaxBlock = 32768;            // uncompressed bytes of a block
constexpr unsigned kMaxPacked = kMaxBlock + 6144;  // the format's bound on a block's stored bytes
constexpr size_t kSpan = 1024 * 1024;              // decoded ahead before the sink gets it

// The cabinet checksum: 32-bit words XORed, the last bytes in an order of their own.
uint32_t Checksum(const uint8_t* p, size_t n, uint32_t sum)
{
    // Eight bytes a step: the XOR of the two halves is the XOR of the two words.
    uint64_t wide = 0;
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        wide ^= w;
    }
    sum ^= uint32_t(arc::Le64(&wide)) ^ uint32_t(arc::Le64(&wide) >> 32);
    for (size_t words = n >> 2; words--; p += 4)
        sum ^= arc::Le32(p);
    uint32_t rest = 0;
    switch (n & 3) {
    case 3: rest |= uint32_t(*p++) << 16; [[fallthrough]];
    case 2: rest |= uint32_t(*p++) << 8; [[fallthrough]];
    case 1: rest |= *p;
    }
    return sum ^ rest;
}

}  // namespace

bool ReadFolderPlaces(int fd, uint64_t cabStart, std::vector<FolderPlace>& places)
{
    uint8_t h[36 + 4];
    if (!arc::ReadAt(fd, cabStart, h, 36) || std::memcmp(h, "MSCF", 4) != 0)
        return false;
    const unsigned folders = arc::Le16(h + 26);
    const unsigned flags = arc::Le16(h + 30);
    if (flags & 0x0003)
        return false;  // part of a set: libmspack joins the cabinets
    uint64_t at = cabStart + 36;
    unsigned folderReserve = 0, blockReserve = 0;
    if (flags & 0x0004) {
        if (!arc::ReadAt(fd, at, h + 36, 4))
            return false;
        folderReserve = h[38];
        blockReserve = h[39];
        at += 4 + arc::Le16(h + 36);
    }
    places.clear();
    for (unsigned i = 0; i < folders; ++i, at += 8 + folderReserve) {
        uint8_t f[8];
        if (!arc::ReadAt(fd, at, f, sizeof f))
            return false;
        places.push_back({cabStart + arc::Le32(f), arc::Le16(f + 4), blockReserve});
    }
    return true;
}

MszipFolder::MszipFolder(int fd, const FolderPlace& place)
    : fd_(fd), place_(place), in_(kMaxPacked), buf_(kMaxBlock + kSpan)
{
    zReady_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK;
    restart();
}

MszipFolder::~MszipFolder()
{
    if (zReady_)
        inflateEnd(&z_);
}

void MszipFolder::restart()
{
    index_ = 0;
    blockPos_ = place_.firstBlock;
    have_ = 0;
    base_ = 0;
}

int MszipFolder::nextBlock()
{
    if (index_ >= place_.blocks)
        return ARC_ERR_CHECKSUM;  // the files claim more data than the folder holds
    const size_t headSize = 8 + place_.blockReserve;
    uint8_t head[8];
    if (!arc::ReadAt(fd_, blockPos_, head, sizeof head))
        return ARC_ERR_READ;
    const unsigned packed = arc::Le16(head + 4), size = arc::Le16(head + 6);
    if (packed < 2 || packed > kMaxPacked || size > kMaxBlock)
        return ARC_ERR_CHECKSUM;
    if (!arc::ReadAt(fd_, blockPos_ + headSize, in_.data(), packed))
        return ARC_ERR_READ;
    if (const uint32_t stored = arc::Le32(head); stored != 0 && Checksum(head + 4, 4, Checksum(in_.data(), packed, 0)) != stored)
        return ARC_ERR_CHECKSUM;
    if (in_[0] != 'C' || in_[1] != 'K')
        return ARC_ERR_CHECKSUM;
    if (have_ + kMaxBlock > buf_.size()) {
        // Full: the last 32 KiB stay as the next block's dictionary.
        std::memmove(buf_.data(), buf_.data() + have_ - kMaxBlock, kMaxBlock);
        base_ += have_ - kMaxBlock;
        have_ = kMaxBlock;
    }
    if (!zReady_ || inflateReset(&z_) != Z_OK)
        return ARC_ERR_CHECKSUM;
    const size_t dict = std::min<size_t>(have_, kMaxBlock);
    if (dict > 0 && inflateSetDictionary(&z_, buf_.data() + have_ - dict, uInt(dict)) != Z_OK)
        return ARC_ERR_CHECKSUM;
    z_.next_in = in_.data() + 2;
    z_.avail_in = packed - 2;
    z_.next_out = buf_.data() + have_;
    z_.avail_out = size;
    const int rc = inflate(&z_, Z_SYNC_FLUSH);
    if ((rc != Z_OK && rc != Z_STREAM_END) || z_.avail_out != 0)
        return ARC_ERR_CHECKSUM;
    have_ += size;
    blockPos_ += headSize + packed;
    ++index_;
    return ARC_OK;
}

int MszipFolder::extract(uint64_t offset, uint64_t length, arc::DataSink& sink)
{
    if (offset < base_)
        restart();  // back to the folder's start
    while (length > 0) {
        const uint64_t end = base_ + have_;
        // Decode on while the wanted piece goes further and there is room; deliver when full or complete.
        if (offset >= end || (offset + length > end && have_ + kMaxBlock <= buf_.size())) {
            if (const int r = nextBlock())
                return r;
            // The data of earlier files, decoded to reach this one, paces the progress callback.
            if (offset >= end)
                if (const int r = sink.pace(base_ + have_ - end))
                    return r;
            continue;
        }
        const size_t from = size_t(offset - base_);
        const size_t n = size_t(std::min<uint64_t>(length, end - offset));
        if (const int r = sink.consume(buf_.data() + from, n))
            return r;
        offset += n;
        length -= n;
    }
    return ARC_OK;
}

}  // namespace cab
