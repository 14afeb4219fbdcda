#include "ArjHeader.h"

#include "ArchiverCommon.h"
#include "FileIo.h"
#include "LittleEndian.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace arj {

namespace {

constexpr uint32_t kMaxBasic = 2600;
constexpr uint32_t kMinFirstSize = 30;
constexpr uint64_t kStubScan = 1 << 20; // self-extractor stubs are far smaller

uint32_t Crc(const uint8_t* p, size_t n) { return uint32_t(crc32_z(0, p, n)); }

// The basic header of size b at offset (after mark and size) with its CRC; false if the CRC does not match.
bool ReadBasic(int fd, uint64_t fileSize, uint64_t offset, uint32_t b, std::vector<uint8_t>& bytes)
{
    if (offset + 4 + b + 4 > fileSize)
        return false;
    bytes.resize(b + 4);
    return arc::ReadAt(fd, offset + 4, bytes.data(), bytes.size()) && Crc(bytes.data(), b) == arc::Le32(&bytes[b]);
}

// The first offset from `from` (below `limit`) where a header with a matching CRC starts, of the main header's
// type if mainOnly.
int64_t Scan(int fd, uint64_t fileSize, uint64_t from, uint64_t limit, bool mainOnly)
{
    constexpr size_t kBlock = 64 * 1024;
    std::vector<uint8_t> buf(kBlock + 4), basic;
    limit = std::min(limit, fileSize);
    for (uint64_t at = from; at < limit; at += kBlock) {
        const size_t n = size_t(std::min<uint64_t>(buf.size(), fileSize - at));
        if (n < 4 || !arc::ReadAt(fd, at, buf.data(), n))
            return -1;
        for (size_t i = 0; i + 4 <= n && i < kBlock; ++i) {
            if (buf[i] != 0x60 || buf[i + 1] != 0xEA)
                continue;
            const uint32_t b = arc::Le16(&buf[i + 2]);
            if (b < kMinFirstSize || b > kMaxBasic || !ReadBasic(fd, fileSize, at + i, b, basic))
                continue;
            if (basic[0] < kMinFirstSize || basic[0] > b || (mainOnly && basic[6] != kTypeMain))
                continue;
            return int64_t(at + i);
        }
    }
    return -1;
}

}

int ReadHeader(int fd, uint64_t fileSize, uint64_t offset, Header& h)
{
    uint8_t head[4];
    if (offset + 4 > fileSize || !arc::ReadAt(fd, offset, head, 4))
        return ARC_ERR_READ;
    if (head[0] != 0x60 || head[1] != 0xEA)
        return ARC_ERR_BROKEN_HEADER;
    const uint32_t b = arc::Le16(head + 2);
    if (b == 0)
        return -1;
    if (b < kMinFirstSize || b > kMaxBasic)
        return ARC_ERR_BROKEN_HEADER;
    if (offset + 4 + b + 4 > fileSize)
        return ARC_ERR_READ;
    std::vector<uint8_t> basic;
    if (!ReadBasic(fd, fileSize, offset, b, basic))
        return ARC_ERR_BROKEN_HEADER;
    const uint8_t* p = basic.data();
    const uint32_t first = p[0];
    if (first < kMinFirstSize || first >= b)
        return ARC_ERR_BROKEN_HEADER;
    const auto* nameEnd = static_cast<const uint8_t*>(std::memchr(p + first, 0, b - first));
    if (!nameEnd)
        return ARC_ERR_BROKEN_HEADER;
    h = Header{};
    h.offset = offset;
    h.hostOs = p[3];
    h.flags = p[4];
    h.method = p[5];
    h.fileType = p[6];
    h.garbleModifier = p[7];
    h.dosStamp = arc::Le32(p + 8);
    h.packedSize = arc::Le32(p + 12);
    h.originalSize = arc::Le32(p + 16);
    h.crc = arc::Le32(p + 20);
    h.filespecPosition = arc::Le16(p + 24);
    h.accessMode = arc::Le16(p + 26);
    h.encryptionVersion = p[28];
    if (first >= 34)
        h.partPosition = arc::Le32(p + 30);
    h.name.assign(reinterpret_cast<const char*>(p + first), size_t(nameEnd - (p + first)));

    // Extended headers: none is used, but each must be whole and match its CRC.
    uint64_t pos = offset + 4 + b + 4;
    std::vector<uint8_t> ext;
    for (;;) {
        uint8_t size[2];
        if (pos + 2 > fileSize || !arc::ReadAt(fd, pos, size, 2))
            return ARC_ERR_READ;
        pos += 2;
        const uint32_t n = arc::Le16(size);
        if (n == 0)
            break;
        if (pos + n + 4 > fileSize)
            return ARC_ERR_READ;
        ext.resize(n + 4);
        if (!arc::ReadAt(fd, pos, ext.data(), ext.size()))
            return ARC_ERR_READ;
        if (Crc(ext.data(), n) != arc::Le32(&ext[n]))
            return ARC_ERR_BROKEN_HEADER;
        pos += n + 4;
    }
    h.dataOffset = pos;
    return ARC_OK;
}

int64_t FindMainHeader(int fd, uint64_t fileSize) { return Scan(fd, fileSize, 0, kStubScan, true); }

int64_t FindNextHeader(int fd, uint64_t fileSize, uint64_t from) { return Scan(fd, fileSize, from, fileSize, false); }

}
