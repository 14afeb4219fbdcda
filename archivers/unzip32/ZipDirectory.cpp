#include "ZipDirectory.h"

#include "ArchiverCommon.h"
#include "FileIo.h"
#include "LittleEndian.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace zipdir {

namespace {

constexpr uint32_t kEndSig = 0x06054b50, kEnd64Sig = 0x06064b50, kLocator64Sig = 0x07064b50, kCentralSig = 0x02014b50;
constexpr size_t kDirectoryWindow = 1 << 20;


// Info-ZIP's extended time stamp (0x5455: flags, then the modification time when bit 0 is set) and its older
// Unix field (0x5855: access time, then modification time). 0 when the field holds none.
int64_t UnixTimeField(uint16_t id, const uint8_t* d, size_t sz)
{
    if (id == 0x5455 && sz >= 5 && (d[0] & 1))
        return int32_t(arc::Le32(d + 1));
    if (id == 0x5855 && sz >= 8)
        return int32_t(arc::Le32(d + 4));
    return 0;
}

// Calls f(id, data, size) for each field of an extra area, up to the first that does not fit.
template <typename F>
void ForEachField(const uint8_t* p, size_t len, F&& f)
{
    while (len >= 4) {
        const uint16_t id = arc::Le16(p), sz = arc::Le16(p + 2);
        if (size_t(sz) + 4 > len)
            return;
        f(id, p + 4, size_t(sz));
        p += 4 + sz;
        len -= 4 + size_t(sz);
    }
}

// Info-ZIP's Unicode path field (0x7075): its UTF-8 name, valid only while it belongs to the stored name as it
// stands (its CRC matches); else empty.
NameRef UnicodePath(const uint8_t* d, size_t sz, NameRef rawName, Names& names)
{
    if (sz < 5 || d[0] != 1)
        return {};
    const std::string_view raw = names.view(rawName);
    const uint32_t crc = arc::Le32(d + 1);
    if (crc != uint32_t(crc32(0, reinterpret_cast<const Bytef*>(raw.data()), uInt(raw.size()))))
        return {};
    return names.add(std::string_view(reinterpret_cast<const char*>(d + 5), sz - 5));
}

void ReadExtra(const uint8_t* p, size_t len, Record& r, Names& names, bool sizeMax, bool packedMax,
               bool offsetMax)
{
    ForEachField(p, len, [&](uint16_t id, const uint8_t* d, size_t sz) {
        if (id == 0x0001) {
            // ZIP64: only the fields that stand at their maximum in the record follow, in this order.
            size_t at = 0;
            if (sizeMax && at + 8 <= sz) { r.size = arc::Le64(d + at); at += 8; }
            if (packedMax && at + 8 <= sz) { r.packedSize = arc::Le64(d + at); at += 8; }
            if (offsetMax && at + 8 <= sz) { r.localOffset = arc::Le64(d + at); at += 8; }
        } else if (id == 0x7075) {
            r.unicodeField = true;
            r.unicodeName = UnicodePath(d, sz, r.rawName, names);
        } else if (id == 0x9901 && sz >= 7 && d[2] == 'A' && d[3] == 'E') {
            r.aesVersion = arc::Le16(d);
            r.aesStrength = d[4];
            r.aesMethod = arc::Le16(d + 5);
        } else if (id == 0x5455 || id == 0x5855) {
            r.unixTimeField = true;
            if (const int64_t t = UnixTimeField(id, d, sz); t != 0 && (id == 0x5455 || r.unixTime == 0))
                r.unixTime = t; // the extended stamp wins over the older field
        }
    });
}

// The extra area of the record's local header; false when there is none or it cannot be read.
bool LocalExtra(int fd, const Record& r, std::vector<uint8_t>& extra)
{
    uint8_t head[30];
    if (!arc::ReadAt(fd, r.localOffset, head, sizeof head) || arc::Le32(head) != 0x04034b50)
        return false;
    const size_t nameLen = arc::Le16(head + 26), extraLen = arc::Le16(head + 28);
    extra.resize(extraLen);
    return extraLen > 0 && arc::ReadAt(fd, r.localOffset + 30 + nameLen, extra.data(), extra.size());
}

}

int ReadDirectory(int fd, uint64_t fileSize, std::deque<Record>& records, Names& names)
{
    records.clear();
    names.clear();
    if (fileSize < 22)
        return ARC_ERR_NOT_ARCHIVE;
    // The end record stands in the last 64 KiB + 22 bytes (its comment is at most 65535 bytes).
    const uint64_t tailSize = std::min<uint64_t>(fileSize, 65535 + 22);
    std::vector<uint8_t> tail(tailSize);
    if (!arc::ReadAt(fd, fileSize - tailSize, tail.data(), tail.size()))
        return ARC_ERR_READ;
    int64_t endAt = -1;
    for (int64_t i = int64_t(tailSize) - 22; i >= 0; --i) {
        const uint8_t* p = tail.data() + i;
        if (arc::Le32(p) == kEndSig && uint64_t(i) + 22 + arc::Le16(p + 20) <= tailSize) {
            endAt = i;
            break;
        }
    }
    if (endAt < 0)
        return ARC_ERR_NOT_ARCHIVE;
    const uint8_t* end = tail.data() + endAt;
    const uint64_t endPos = fileSize - tailSize + uint64_t(endAt);
    uint64_t count = arc::Le16(end + 10), cdSize = arc::Le32(end + 12), cdOffset = arc::Le32(end + 16);
    uint64_t cdEnd = endPos; // where the directory ends in the file
    if (endPos >= 20) {
        uint8_t loc[20];
        if (arc::ReadAt(fd, endPos - 20, loc, sizeof loc) && arc::Le32(loc) == kLocator64Sig) {
            const uint64_t at = arc::Le64(loc + 8);
            uint8_t e64[56];
            if (at + 56 > endPos || !arc::ReadAt(fd, at, e64, sizeof e64) || arc::Le32(e64) != kEnd64Sig)
                return ARC_ERR_BROKEN_HEADER;
            count = arc::Le64(e64 + 32);
            cdSize = arc::Le64(e64 + 40);
            cdOffset = arc::Le64(e64 + 48);
            cdEnd = at;
        }
    }
    if (cdSize > cdEnd)
        return ARC_ERR_BROKEN_HEADER;
    // Data in front of the archive (a self-extracting stub) shifts every offset by the same amount.
    const uint64_t cdStart = cdEnd - cdSize;
    if (cdOffset > cdStart)
        return ARC_ERR_BROKEN_HEADER;
    const uint64_t shift = cdStart - cdOffset;
    if (cdSize > (uint64_t(1) << 32))
        return ARC_ERR_BROKEN_HEADER; // no real directory is this large; never allocate by a claim
    // Read a window at a time: the directory of a million entries is some 70 MB that the records repeat.
    std::vector<uint8_t> cd;
    uint64_t cdAt = 0;   // where the window starts in the directory
    const auto window = [&](uint64_t pos, size_t n) -> const uint8_t* {
        if (pos < cdAt || pos + n > cdAt + cd.size()) {
            cdAt = pos;
            cd.resize(size_t(std::min<uint64_t>(cdSize - pos, std::max<size_t>(n, kDirectoryWindow))));
            if (!arc::ReadAt(fd, cdStart + pos, cd.data(), cd.size()))
                return nullptr;
        }
        return cd.data() + (pos - cdAt);
    };
    // The names take what the records' fixed 46 bytes leave of the directory, which lies inside the file. Too
    // large a reservation is not free: it may land on freed heap pages that are still resident.
    names.reserve(size_t(cdSize - 46 * std::min<uint64_t>(count, cdSize / 46)));
    uint64_t pos = 0;
    while (pos + 46 <= cdSize) {
        const uint8_t* p = window(pos, 46);
        if (!p)
            return ARC_ERR_READ;
        if (arc::Le32(p) != kCentralSig)
            break;
        const size_t recordSize = 46 + size_t(arc::Le16(p + 28)) + arc::Le16(p + 30) + arc::Le16(p + 32);
        if (pos + recordSize > cdSize)
            return ARC_ERR_BROKEN_HEADER;
        if (!(p = window(pos, recordSize)))
            return ARC_ERR_READ;
        Record r;
        r.hostOs = p[5];
        r.flags = arc::Le16(p + 8);
        r.utf8Flag = (r.flags & 0x0800) != 0;
        r.method = arc::Le16(p + 10);
        r.dosTime = arc::Le16(p + 12);
        r.dosDate = arc::Le16(p + 14);
        r.crc = arc::Le32(p + 16);
        r.packedSize = arc::Le32(p + 20);
        r.size = arc::Le32(p + 24);
        const size_t nameLen = arc::Le16(p + 28), extraLen = arc::Le16(p + 30), commentLen = arc::Le16(p + 32);
        r.externalAttributes = arc::Le32(p + 38);
        r.localOffset = arc::Le32(p + 42);
        r.rawName = names.add(std::string_view(reinterpret_cast<const char*>(p + 46), nameLen));
        ReadExtra(p + 46 + nameLen, extraLen, r, names, r.size == 0xFFFFFFFF, r.packedSize == 0xFFFFFFFF,
                  r.localOffset == 0xFFFFFFFF);
        r.localOffset += shift;
        if (r.localOffset >= cdStart)
            return ARC_ERR_BROKEN_HEADER;
        records.push_back(std::move(r));
        pos += 46 + nameLen + extraLen + commentLen;
    }
    if (records.size() != count && count != 0xFFFF && records.size() < count)
        return ARC_ERR_BROKEN_HEADER;
    std::vector<uint8_t>().swap(cd);
    // The data order; one local header is one entry, however many directory records point at it. Most writers
    // write the directory in that order already, and sorting a million records costs a second copy of them.
    const auto byOffset = [](const Record& a, const Record& b) { return a.localOffset < b.localOffset; };
    if (!std::is_sorted(records.begin(), records.end(), byOffset))
        std::stable_sort(records.begin(), records.end(), byOffset);
    records.erase(std::unique(records.begin(), records.end(),
                              [](const Record& a, const Record& b) { return a.localOffset == b.localOffset; }),
                  records.end());
    return ARC_OK;
}

int64_t LocalUnixTime(int fd, const Record& r)
{
    std::vector<uint8_t> extra;
    int64_t found = 0;
    if (LocalExtra(fd, r, extra))
        ForEachField(extra.data(), extra.size(), [&](uint16_t id, const uint8_t* d, size_t sz) {
            const int64_t t = UnixTimeField(id, d, sz);
            if (t != 0 && (found == 0 || id == 0x5455))
                found = t; // the extended stamp wins over the older field
        });
    return found;
}

bool LocalUnicodePath(int fd, Record& r, Names& names)
{
    std::vector<uint8_t> extra;
    bool field = false;
    if (LocalExtra(fd, r, extra))
        ForEachField(extra.data(), extra.size(), [&](uint16_t id, const uint8_t* d, size_t sz) {
            if (id == 0x7075) {
                field = true;
                r.unicodeName = UnicodePath(d, sz, r.rawName, names);
            }
        });
    return field;
}

const char* MethodText(uint16_t method)
{
    switch (method) {
    case 0: return "Stored";
    case 1: return "Shrunk";
    case 6: return "Implode";
    case 8: return "Deflate";
    case 9: return "Deflat64";
    case 12: return "BZip2";
    case 14: return "LZMA";
    case 93: return "Zstd";
    case 95: return "XZ";
    case 98: return "PPMd";
    case 99: return "AES";
    default: return "Unknown";
    }
}

}
