#include "LzhHeader.h"

#include "FileIo.h"
#include "LittleEndian.h"
#include "NameDecode.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace lzh {

namespace {

// Four tables: four bytes per step instead of one.
constexpr std::array<std::array<uint16_t, 256>, 4> MakeTables()
{
    std::array<std::array<uint16_t, 256>, 4> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = uint16_t(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? uint16_t((c >> 1) ^ 0xA001) : uint16_t(c >> 1);
        t[0][i] = c;
    }
    for (unsigned i = 0; i < 256; ++i)
        for (int k = 1; k < 4; ++k)
            t[k][i] = uint16_t((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}
constexpr auto kTables = MakeTables();

constexpr uint64_t kMaxLevel3Header = 1u << 20; // the format allows 4 GiB; no real header comes near 1 MiB

bool IsMethod(const uint8_t* m)
{
    // "-lh5-", "-lzs-", "-pm2-" and methods no decoder knows: a member all the same, answered as unsupported.
    const auto alnum = [](uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); };
    return m[0] == '-' && m[4] == '-' && alnum(m[1]) && alnum(m[2]) && alnum(m[3]);
}

std::string Bytes(const uint8_t* p, size_t n)
{
    // A name ends at its NUL: Amiga tools put a comment behind it.
    const void* nul = std::memchr(p, 0, n);
    return std::string(reinterpret_cast<const char*>(p), nul ? size_t(static_cast<const uint8_t*>(nul) - p) : n);
}

// UTF-16LE name bytes as UTF-8; U+FFFF and "\" separate folders as 0xFF does in the byte forms.
std::string Utf16Name(const uint8_t* p, size_t n)
{
    std::string out;
    for (size_t i = 0; i + 1 < n; i += 2) {
        uint32_t c = arc::Le16(p + i);
        if (c == 0)
            break;
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < n) {
            const uint32_t low = arc::Le16(p + i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c == 0xFFFF || c == '\\')
            c = '/';
        if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The facts of the extended headers, gathered before they are put together.
struct Extended {
    std::string file, dir, file16, dir16;
    bool haveFile = false, haveDir = false, haveFile16 = false, haveDir16 = false;
    bool haveSizes = false;
    uint64_t packed = 0, size = 0;
    int64_t windowsTime = 0, unixTime = 0;

    void take(uint8_t type, const uint8_t* d, size_t n, Header& h)
    {
        switch (type) {
        case 0x01: file = Bytes(d, n); haveFile = true; break;
        case 0x02: dir = Bytes(d, n); haveDir = true; break;
        case 0x40:
            if (n >= 1) {
                h.haveAttributes = true;
                h.dosAttributes = d[0];
            }
            break;
        case 0x41:
            // Creation, last write and last access as Windows file times: the last write is the one kept.
            if (n >= 16 && arc::Le64(d + 8) != 0)
                windowsTime = int64_t(arc::Le64(d + 8) / 10000000u) - 11644473600;
            break;
        case 0x42:
            if (n >= 16) {
                haveSizes = true;
                packed = arc::Le64(d);
                size = arc::Le64(d + 8);
            }
            break;
        case 0x44: file16 = Utf16Name(d, n); haveFile16 = true; break;
        case 0x45: dir16 = Utf16Name(d, n); haveDir16 = true; break;
        case 0x50:
            if (n >= 2) {
                h.hasMode = true;
                h.unixMode = arc::Le16(d);
            }
            break;
        case 0x54:
            if (n >= 4)
                unixTime = int32_t(arc::Le32(d));
            break;
        default: break;
        }
    }
};

// Walks a chain of extended headers held in raw[at..size): each is [type][data][size of the next], sizeWidth
// bytes for the sizes. False when one runs past the end.
bool TakeChain(const uint8_t* raw, size_t size, size_t at, uint64_t next, int sizeWidth, Extended& x, Header& h)
{
    while (next != 0) {
        if (next < uint64_t(1 + sizeWidth) || next > size - at || at > size)
            return false;
        const size_t n = size_t(next);
        x.take(raw[at], raw + at + 1, n - 1 - size_t(sizeWidth), h);
        next = arc::LeN(raw + at + n - size_t(sizeWidth), sizeWidth);
        at += n;
    }
    return true;
}

std::string JoinName(std::string dir, std::string file)
{
    // Folder header parts are separated by 0xFF, which no CP932 or UTF-8 text holds.
    for (char& c : dir)
        if (static_cast<uint8_t>(c) == 0xFF)
            c = '/';
    for (char& c : file)
        if (static_cast<uint8_t>(c) == 0xFF)
            c = '/';
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir + file;
}

void Finish(Extended& x, Header& h)
{
    if (x.haveFile16 || x.haveDir16) {
        // The UTF-16 forms are exact; a part given only in bytes is decoded on its own.
        std::string dir = x.haveDir16 ? x.dir16 : x.haveDir ? arc::DecodeName(JoinName(x.dir, "")) : "";
        std::string file = x.haveFile16 ? x.file16 : arc::DecodeName(x.haveFile ? x.file : h.name);
        h.name = JoinName(dir, file);
        h.nameIsUtf8 = true;
    } else {
        h.name = JoinName(x.dir, x.haveFile ? x.file : h.name);
    }
    if (x.haveSizes) {
        h.packedSize = x.packed;
        h.size = x.size;
    }
    if (x.windowsTime > 0)
        h.mtime = x.windowsTime;
    else if (x.unixTime != 0)
        h.mtime = x.unixTime;
    if (h.mtime != 0)
        h.mtimeIsDos = false;
}

}

uint16_t Crc16(const void* data, size_t size, uint16_t crc)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (; size >= 4; p += 4, size -= 4) {
        const unsigned x = crc ^ (p[0] | (p[1] << 8));
        crc = uint16_t(kTables[3][x & 0xFF] ^ kTables[2][x >> 8] ^ kTables[1][p[2]] ^ kTables[0][p[3]]);
    }
    for (; size > 0; ++p, --size)
        crc = uint16_t((crc >> 8) ^ kTables[0][(crc ^ *p) & 0xFF]);
    return crc;
}

bool LooksLikeHeader(const uint8_t* b, size_t size)
{
    if (size < 22 || !IsMethod(b + 2))
        return false;
    const uint8_t level = b[20];
    if (level == 0 || level == 1) {
        const size_t len = b[0];
        if (len < 20 || size < len + 2)
            return false;
        uint8_t sum = 0;
        for (size_t i = 2; i < len + 2; ++i)
            sum = uint8_t(sum + b[i]);
        return sum == b[1];
    }
    if (level == 2)
        return arc::Le16(b) >= 26;
    if (level == 3)
        return arc::Le16(b) == 4 && size >= 32 && arc::Le32(b + 24) >= 32;
    return false;
}

HeaderRead ReadHeader(int fd, uint64_t fileSize, uint64_t at, Header& h)
{
    h = Header{};
    h.offset = at;
    if (at > fileSize)
        return HeaderRead::Broken;
    if (at == fileSize)
        return HeaderRead::End;
    uint8_t b[32] = {};
    const size_t have = size_t(std::min<uint64_t>(sizeof b, fileSize - at));
    if (!arc::ReadAt(fd, at, b, have))
        return HeaderRead::Broken;
    if (b[0] == 0)
        return HeaderRead::End;
    if (have < 22 || !IsMethod(b + 2))
        return HeaderRead::Broken;
    const uint8_t level = b[20];
    uint64_t headerSize = 0;
    if (level == 0 || level == 1)
        headerSize = uint64_t(b[0]) + 2;
    else if (level == 2)
        headerSize = uint64_t(arc::Le16(b)) + (b[23] == 'K' ? 2 : 0); // OS-9/68k leaves out the size field itself
    else if (level == 3 && have >= 28 && arc::Le16(b) == 4)
        headerSize = arc::Le32(b + 24);
    else
        return HeaderRead::Broken;
    if (headerSize < 24 || headerSize > kMaxLevel3Header || headerSize > fileSize - at)
        return HeaderRead::Broken;
    std::vector<uint8_t> raw(static_cast<size_t>(headerSize));
    if (!arc::ReadAt(fd, at, raw.data(), raw.size()))
        return HeaderRead::Broken;
    const size_t size = raw.size();
    h.level = level;
    h.method.assign(reinterpret_cast<const char*>(raw.data() + 2), 5);
    h.packedSize = arc::Le32(raw.data() + 7);
    h.size = arc::Le32(raw.data() + 11);
    Extended x;
    if (level == 0 || level == 1) {
        uint8_t sum = 0;
        for (size_t i = 2; i < size; ++i)
            sum = uint8_t(sum + raw[i]);
        const size_t len = raw[21];
        if (sum != raw[1] || 22 + len + 2 > size)
            return HeaderRead::Broken;
        h.dosTime = arc::Le16(raw.data() + 15);
        h.dosDate = arc::Le16(raw.data() + 17);
        h.mtimeIsDos = true;
        h.haveAttributes = true;
        h.dosAttributes = raw[19];
        h.name = Bytes(raw.data() + 22, len);
        h.crc = arc::Le16(raw.data() + 22 + len);
        const size_t rest = 22 + len + 2;
        if (level == 0) {
            // LHa for UNIX adds its own area to level-0 headers: OS 'U', a version, time, mode, uid, gid.
            if (size >= rest + 12 && raw[rest] == 'U') {
                h.osType = 'U';
                h.mtime = int32_t(arc::Le32(raw.data() + rest + 2));
                h.hasMode = true;
                h.unixMode = arc::Le16(raw.data() + rest + 6);
                h.mtimeIsDos = h.mtime == 0;
            } else if (size >= rest + 12 && raw[rest] == 'K') {
                // OS-9/68k writes the same area, with mode, uid and gid at its end and sometimes the time twice.
                // Only the time is taken: what its mode field holds is not a Unix mode for certain.
                h.osType = 'K';
                h.mtime = int32_t(arc::Le32(raw.data() + rest + 2));
                h.mtimeIsDos = h.mtime == 0;
            }
            h.dataOffset = at + size;
        } else {
            if (size < rest + 3)
                return HeaderRead::Broken;
            h.osType = raw[rest];
            // Level 1 keeps its extended headers in front of the data, counted in the packed size.
            uint64_t next = arc::Le16(raw.data() + size - 2);
            uint64_t pos = at + size, extTotal = 0;
            std::vector<uint8_t> ext;
            // Real headers have a handful; a chain of thousands of tiny ones is damage, not worth a read each.
            for (int count = 0; next != 0; ++count) {
                if (next < 3 || next > fileSize - pos || count == 1024)
                    return HeaderRead::Broken;
                ext.resize(size_t(next));
                if (!arc::ReadAt(fd, pos, ext.data(), ext.size()))
                    return HeaderRead::Broken;
                x.take(ext[0], ext.data() + 1, ext.size() - 3, h);
                pos += next;
                extTotal += next;
                next = arc::Le16(ext.data() + ext.size() - 2);
            }
            Finish(x, h);
            if (extTotal > h.packedSize)
                return HeaderRead::Broken;
            h.packedSize -= extTotal;
            h.dataOffset = pos;
            return HeaderRead::Ok;
        }
    } else {
        // Levels 2 and 3: Unix time, file CRC, OS, then the extended headers inside the header's own size.
        const int width = level == 2 ? 2 : 4;
        const size_t first = level == 2 ? 24 : 28;
        h.mtime = int32_t(arc::Le32(raw.data() + 15));
        h.crc = arc::Le16(raw.data() + 21);
        h.osType = raw[23];
        if (size < first + size_t(width))
            return HeaderRead::Broken;
        if (!TakeChain(raw.data(), size, first + size_t(width), arc::LeN(raw.data() + first, width), width, x, h))
            return HeaderRead::Broken;
        h.dataOffset = at + size;
    }
    Finish(x, h);
    return HeaderRead::Ok;
}

int64_t FindArchiveStart(int fd, uint64_t fileSize, size_t scan, bool (*known)(const char* method))
{
    std::vector<uint8_t> buf(size_t(std::min<uint64_t>(fileSize, scan + 512)));
    if (buf.size() < 22 || !arc::ReadAt(fd, 0, buf.data(), buf.size()))
        return -1;
    const size_t n = buf.size();
    int64_t firstKnown = -1, firstAny = -1;
    for (size_t i = 0; i + 22 <= n && i < scan; ++i) {
        if (buf[i + 2] != '-' || !LooksLikeHeader(buf.data() + i, n - i))
            continue;
        const bool isKnown = known(std::string(reinterpret_cast<const char*>(buf.data() + i + 2), 5).c_str());
        if (i == 0 && isKnown)
            return 0; // an archive at the start is no stub
        // Walk the members from here: an archive whose members run to the end of the file is the one.
        Header h;
        uint64_t at = i;
        HeaderRead r;
        while ((r = ReadHeader(fd, fileSize, at, h)) == HeaderRead::Ok)
            at = h.end();
        const bool whole = r == HeaderRead::End;
        if (whole && at + 1 >= fileSize)
            return int64_t(i);
        if (i == 0 && whole)
            return 0;
        if (firstKnown < 0 && isKnown)
            firstKnown = int64_t(i);
        // Of methods no decoder knows, only a complete member chain counts: a stray match is too likely.
        if (firstAny < 0 && whole)
            firstAny = int64_t(i);
        if (whole) {
            // A whole archive inside the stub (its help text, say): the one searched for comes after it.
            if (at >= n)
                break;
            if (at > i)
                i = size_t(at - 1);
        }
    }
    return firstKnown >= 0 ? firstKnown : firstAny;
}

}
