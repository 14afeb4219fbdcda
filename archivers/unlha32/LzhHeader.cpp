#include "LzhHeader.h"

#include "LittleEndian.h"

#include <unistd.h>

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

bool IsMethod(const uint8_t* m)
{
    // "-lh5-", "-lzs-", "-pm2-" and methods no decoder knows: a member all the same, answered as unsupported.
    const auto alnum = [](uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); };
    return m[0] == '-' && m[4] == '-' && alnum(m[1]) && alnum(m[2]) && alnum(m[3]);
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
    return false;
}

int64_t FindFirstHeader(int fd, size_t scan, bool (*known)(const char* method))
{
    std::vector<uint8_t> buf(scan + 512);
    const ssize_t got = ::pread(fd, buf.data(), buf.size(), 0);
    if (got < 22)
        return -1;
    const size_t n = size_t(got);
    for (size_t i = 0; i + 22 <= n && i < scan; ++i) {
        if (buf[i + 2] != '-')
            continue;
        if (LooksLikeHeader(buf.data() + i, n - i) &&
            known(std::string(reinterpret_cast<const char*>(buf.data() + i + 2), 5).c_str()))
            return int64_t(i);
    }
    return -1;
}

bool ParseRawHeader(const uint8_t* raw, size_t size, RawFacts& f)
{
    if (size < 24)
        return false;
    const uint8_t level = raw[20];
    std::string fileName, dirName;
    size_t ext = 0; // offset of the first extended header's size field
    if (level == 0 || level == 1) {
        const size_t len = raw[21];
        if (22 + len > size)
            return false;
        fileName.assign(reinterpret_cast<const char*>(raw + 22), len);
        f.haveAttributes = true;
        f.dosAttributes = raw[19];
        if (level == 1)
            ext = 22 + len + 3;
    } else if (level == 2) {
        ext = 24;
    } else {
        return false;
    }
    if (ext != 0) {
        if (ext + 2 > size)
            return false;
        size_t next = arc::Le16(raw + ext);
        size_t q = ext + 2;
        while (next != 0) {
            if (next < 3 || q + next > size)
                return false;
            const uint8_t type = raw[q];
            const uint8_t* data = raw + q + 1;
            const size_t dataLen = next - 3;
            if (type == 0x01)
                fileName.assign(reinterpret_cast<const char*>(data), dataLen);
            else if (type == 0x02)
                dirName.assign(reinterpret_cast<const char*>(data), dataLen);
            else if (type == 0x40 && dataLen >= 1) {
                f.haveAttributes = true;
                f.dosAttributes = data[0];
            }
            const size_t following = arc::Le16(raw + q + next - 2);
            q += next;
            next = following;
        }
    }
    // Folder header parts are separated by 0xFF, which no CP932 or UTF-8 text holds.
    for (char& c : dirName)
        if (static_cast<uint8_t>(c) == 0xFF)
            c = '/';
    for (char& c : fileName)
        if (static_cast<uint8_t>(c) == 0xFF)
            c = '/';
    if (!dirName.empty() && dirName.back() != '/')
        dirName += '/';
    f.name = dirName + fileName;
    return true;
}

}
