#include "LzhEdit.h"

#include "ArchiverCommon.h"
#include "FileIo.h"
#include "LittleEndian.h"
#include "LzhHeader.h"
#include "NameDecode.h"
#include "SafeWriter.h"
#include "WorkFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LzhEdit {
namespace {

// Error numbers only the editing commands give.
constexpr int kHeaderChecksum = 0x8016;
constexpr int kNoWorkFile = 0x8025;

constexpr int kEnd = -1;                  // ParseAt: the end mark or the end of the file
constexpr uint64_t kMaxLevel3Header = 1u << 20;
constexpr uint64_t kStubScan = 1u << 20;  // how far a self-extracting stub may reach

uint8_t Sum(const uint8_t* p, size_t n)
{
    unsigned s = 0;
    for (size_t i = 0; i < n; ++i)
        s += p[i];
    return uint8_t(s);
}

struct File {
    int fd = -1;
    ~File() { if (fd >= 0) ::close(fd); }
};

struct Ext {
    uint8_t type;
    std::vector<uint8_t> data;
};

// One parsed header: the whole header's bytes and its extended headers.
struct Header {
    Member m;
    std::vector<uint8_t> bytes;  // the base header (level 0 and 1) or the whole header (level 2 and 3)
    std::vector<Ext> exts;
    size_t baseSize = 0;
    int width = 2;  // width of the extended headers' size fields
};

// Walks a chain of extended headers held in buf[pos, limit); the first size is `next`.
int ParseExts(const uint8_t* buf, size_t pos, size_t limit, uint32_t next, int width, std::vector<Ext>& exts)
{
    while (next != 0) {
        if (next < uint32_t(1 + width) || pos + next > limit)
            return ARC_ERR_BROKEN_HEADER;
        Ext e;
        e.type = buf[pos];
        e.data.assign(buf + pos + 1, buf + pos + next - width);
        exts.push_back(std::move(e));
        uint32_t following = arc::LeN(buf + pos + next - width, width);
        pos += next;
        next = following;
    }
    return 0;
}

void NameFromExts(const std::vector<Ext>& exts, std::string& name)
{
    std::string dir;
    for (const Ext& e : exts) {
        if (e.type == 0x01)
            name.assign(e.data.begin(), e.data.end());
        else if (e.type == 0x02) {
            dir.clear();
            for (uint8_t c : e.data)
                dir += c == 0xFF ? '/' : char(c);
        }
    }
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    name = dir + name;
}

// Offset of the CRC field of a header's CRC extension (type 0), 0 when it has none.
size_t CrcFieldPos(const std::vector<Ext>& exts, size_t extStart, int width)
{
    size_t pos = extStart;
    for (const Ext& e : exts) {
        if (e.type == 0x00 && e.data.size() >= 2)
            return pos + 1;
        pos += 1 + e.data.size() + size_t(width);
    }
    return 0;
}

bool LooksLikeMethod(const uint8_t* m)
{
    return m[0] == '-' && m[1] == 'l' && m[4] == '-';
}

// Parses the header at off. Answers 0, kEnd, or an error number.
int ParseAt(int fd, uint64_t off, uint64_t fileSize, Header& h)
{
    if (off >= fileSize)
        return kEnd;
    uint8_t first[32] = {};
    size_t avail = size_t(std::min<uint64_t>(sizeof first, fileSize - off));
    if (!arc::ReadAt(fd, off, first, avail))
        return ARC_ERR_READ;
    if (first[0] == 0)
        return kEnd;
    if (avail < 22)
        return ARC_ERR_BROKEN_HEADER;
    if (!LooksLikeMethod(first + 2))
        return ARC_ERR_BROKEN_HEADER;
    h = Header{};
    h.m.offset = off;
    h.m.level = first[20];
    h.m.method.assign(reinterpret_cast<const char*>(first) + 2, 5);
    switch (h.m.level) {
    case 0:
    case 1: {
        size_t total = size_t(first[0]) + 2;
        size_t n = first[21];
        size_t need = h.m.level == 0 ? 24 + n : 27 + n;
        if (total < need || off + total > fileSize)
            return ARC_ERR_BROKEN_HEADER;
        h.bytes.resize(total);
        if (!arc::ReadAt(fd, off, h.bytes.data(), total))
            return ARC_ERR_READ;
        if (Sum(h.bytes.data() + 2, total - 2) != h.bytes[1])
            return kHeaderChecksum;
        h.baseSize = total;
        h.m.rawName.assign(reinterpret_cast<const char*>(h.bytes.data()) + 22, n);
        uint64_t packed = arc::LeN(h.bytes.data() + 7, 4);
        if (h.m.level == 0) {
            h.m.headerSize = total;
            h.m.dataSize = packed;
            break;
        }
        // Level 1: the extended headers follow the base header and count in its skip size.
        uint64_t pos = off + total;
        uint32_t next = arc::LeN(h.bytes.data() + total - 2, 2);
        uint64_t extTotal = 0;
        std::vector<uint8_t> ext;
        while (next != 0) {
            if (next < 3 || extTotal + next > packed || pos + next > fileSize)
                return ARC_ERR_BROKEN_HEADER;
            ext.resize(next);
            if (!arc::ReadAt(fd, pos, ext.data(), next))
                return ARC_ERR_READ;
            h.exts.push_back({ext[0], std::vector<uint8_t>(ext.begin() + 1, ext.end() - 2)});
            pos += next, extTotal += next;
            next = arc::LeN(ext.data() + next - 2, 2);
        }
        h.m.headerSize = total + extTotal;
        h.m.dataSize = packed - extTotal;
        std::string name = h.m.rawName;
        NameFromExts(h.exts, name);
        h.m.rawName = name;
        break;
    }
    case 2:
    case 3: {
        h.width = h.m.level == 2 ? 2 : 4;
        size_t base = h.m.level == 2 ? 26 : 32;
        uint64_t total = h.m.level == 2 ? arc::LeN(first, 2) : (avail >= 32 ? arc::LeN(first + 24, 4) : 0);
        if (h.m.level == 3 && arc::LeN(first, 2) != 4)
            return ARC_ERR_BROKEN_HEADER;
        if (avail < base || total < base || total > kMaxLevel3Header || off + total > fileSize)
            return ARC_ERR_BROKEN_HEADER;
        h.bytes.resize(size_t(total));
        if (!arc::ReadAt(fd, off, h.bytes.data(), size_t(total)))
            return ARC_ERR_READ;
        h.baseSize = base;
        uint32_t next = arc::LeN(h.bytes.data() + base - h.width, h.width);
        if (int rc = ParseExts(h.bytes.data(), base, size_t(total), next, h.width, h.exts); rc != 0)
            return rc;
        if (size_t at = CrcFieldPos(h.exts, base, h.width); at != 0) {
            std::vector<uint8_t> copy = h.bytes;
            copy[at] = copy[at + 1] = 0;
            if (lzh::Crc16(copy.data(), copy.size()) != uint16_t(arc::LeN(h.bytes.data() + at, 2)))
                return kHeaderChecksum;
        }
        h.m.headerSize = total;
        h.m.dataSize = arc::LeN(h.bytes.data() + 7, 4);
        NameFromExts(h.exts, h.m.rawName);
        break;
    }
    default:
        return ARC_ERR_BROKEN_HEADER;
    }
    if (h.m.dataSize > fileSize || off + h.m.headerSize + h.m.dataSize > fileSize)
        return ARC_ERR_BROKEN_HEADER;
    return 0;
}

int WalkFrom(int fd, uint64_t start, uint64_t fileSize, Archive& a, std::vector<Header>* headers)
{
    a.members.clear();
    if (headers)
        headers->clear();
    uint64_t off = start;
    for (;;) {
        Header h;
        int rc = ParseAt(fd, off, fileSize, h);
        if (rc == kEnd)
            break;
        if (rc != 0)
            return rc;
        off += h.m.headerSize + h.m.dataSize;
        a.members.push_back(h.m);
        if (headers)
            headers->push_back(std::move(h));
    }
    a.firstHeader = start;
    a.end = off;
    return 0;
}

int Open(const std::string& path, File& f, uint64_t& size)
{
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0)
        return ARC_ERR_CANNOT_OPEN;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return ARC_ERR_CANNOT_OPEN;
    size = uint64_t(st.st_size);
    return 0;
}

// The first offset at which a member header parses: 0 for a plain archive, later for a self-extracting one.
int FindStart(int fd, uint64_t fileSize, uint64_t& start)
{
    start = 0;
    uint8_t head[8] = {};
    size_t got = size_t(std::min<uint64_t>(fileSize, sizeof head));
    if (!arc::ReadAt(fd, 0, head, got))
        return ARC_ERR_READ;
    if (got == 1 && head[0] == 0)
        return 0;  // nothing but the end mark: an archive whose members were all deleted
    if (got == sizeof head && LooksLikeMethod(head + 2))
        return 0;  // a header at the start: its faults are reported, not skipped
    uint64_t limit = std::min(fileSize, kStubScan);
    std::vector<uint8_t> buf(static_cast<size_t>(limit));
    if (!arc::ReadAt(fd, 0, buf.data(), buf.size()))
        return ARC_ERR_READ;
    Header h;
    for (size_t i = 1; i + 22 <= buf.size(); ++i)
        if (buf[i] != 0 && LooksLikeMethod(&buf[i + 2]) && buf[i + 20] <= 3 && ParseAt(fd, i, fileSize, h) == 0) {
            start = i;
            return 0;
        }
    return ARC_ERR_NOT_ARCHIVE;
}

int ReadAll(const std::string& path, File& f, Archive& a, std::vector<Header>* headers)
{
    a = Archive{};
    if (int rc = Open(path, f, a.fileSize); rc != 0)
        return rc;
    uint64_t start = 0;
    if (int rc = FindStart(f.fd, a.fileSize, start); rc != 0)
        return rc;
    return WalkFrom(f.fd, start, a.fileSize, a, headers);
}

// Splits "a/b/c" into the folder bytes "a/b/" and the name "c".
void SplitPath(const std::string& raw, std::string& dir, std::string& name)
{
    size_t slash = raw.rfind('/');
    dir = slash == std::string::npos ? std::string() : raw.substr(0, slash + 1);
    name = slash == std::string::npos ? raw : raw.substr(slash + 1);
}

std::vector<uint8_t> DirExt(const std::string& dir)
{
    std::vector<uint8_t> d;
    for (char c : dir)
        d.push_back(c == '/' ? 0xFF : uint8_t(c));
    return d;
}

// Appends the extension chain; answers its size. `exts` keep their order; the first size is written by the caller.
void AppendExts(std::vector<uint8_t>& out, const std::vector<Ext>& exts, int width)
{
    for (size_t i = 0; i < exts.size(); ++i) {
        out.push_back(exts[i].type);
        out.insert(out.end(), exts[i].data.begin(), exts[i].data.end());
        uint32_t next = i + 1 < exts.size() ? uint32_t(1 + exts[i + 1].data.size() + width) : 0;
        size_t at = out.size();
        out.resize(at + size_t(width));
        arc::PutLeN(&out[at], next, width);
    }
}

uint32_t FirstSize(const std::vector<Ext>& exts, int width)
{
    return exts.empty() ? 0 : uint32_t(1 + exts.front().data.size() + width);
}

// Sets the CRC of a header that carries a CRC extension: CRC16 of the whole header with the field zero.
void FixHeaderCrc(std::vector<uint8_t>& bytes, size_t extStart, const std::vector<Ext>& exts, int width)
{
    if (size_t at = CrcFieldPos(exts, extStart, width); at != 0) {
        bytes[at] = bytes[at + 1] = 0;
        arc::PutLeN(&bytes[at], lzh::Crc16(bytes.data(), bytes.size()), 2);
    }
}

// The header of `h` rewritten for the stored path `raw` ("/" between folders).
int RenamedHeader(const Header& h, const std::string& raw, std::vector<uint8_t>& out)
{
    std::string dir, name;
    SplitPath(raw, dir, name);
    out.clear();
    if (h.m.level == 0) {
        std::string stored = raw;
        for (char& c : stored)
            if (c == '/')
                c = '\\';
        size_t n = stored.size();
        size_t tail = h.bytes.size() - (22 + size_t(h.bytes[21]));  // CRC and any extension area
        size_t total = 22 + n + tail;
        if (n > 255 || total - 2 > 255)
            return ARC_ERR_PATH_TOO_LONG;
        out.assign(h.bytes.begin(), h.bytes.begin() + 22);
        out[21] = uint8_t(n);
        out.insert(out.end(), stored.begin(), stored.end());
        out.insert(out.end(), h.bytes.end() - long(tail), h.bytes.end());
        out[0] = uint8_t(total - 2);
        out[1] = Sum(out.data() + 2, total - 2);
        return 0;
    }
    std::vector<Ext> exts;
    for (const Ext& e : h.exts)
        if (e.type != 0x01 && e.type != 0x02)
            exts.push_back(e);
    if (!dir.empty())
        exts.push_back({0x02, DirExt(dir)});
    if (h.m.level == 1) {
        // The file name stays in the base header unless it would not fit there.
        size_t oldN = h.bytes[21];
        size_t middle = h.bytes.size() - 2 - (22 + oldN);  // CRC, OS id and anything before the first size
        bool inBase = 22 + name.size() + middle <= 255;  // the base header's size byte counts from offset 2
        if (!inBase)
            exts.push_back({0x01, std::vector<uint8_t>(name.begin(), name.end())});
        const std::string& baseName = inBase ? name : std::string();
        out.assign(h.bytes.begin(), h.bytes.begin() + 22);
        out[21] = uint8_t(baseName.size());
        out.insert(out.end(), baseName.begin(), baseName.end());
        out.insert(out.end(), h.bytes.begin() + long(22 + oldN), h.bytes.end() - 2);
        out.resize(out.size() + 2);
        arc::PutLeN(&out[out.size() - 2], FirstSize(exts, 2), 2);
        size_t baseTotal = out.size();
        out[0] = uint8_t(baseTotal - 2);
        AppendExts(out, exts, 2);
        uint64_t extTotal = out.size() - baseTotal;
        uint64_t skip = h.m.dataSize + extTotal;
        if (skip > 0xFFFFFFFFu)
            return ARC_ERR_PATH_TOO_LONG;
        arc::PutLeN(&out[7], uint32_t(skip), 4);
        out[1] = Sum(out.data() + 2, baseTotal - 2);
        FixHeaderCrc(out, baseTotal, exts, 2);
        return 0;
    }
    // Levels 2 and 3: one block; the file name always travels in an extension.
    exts.push_back({0x01, std::vector<uint8_t>(name.begin(), name.end())});
    int w = h.width;
    out.assign(h.bytes.begin(), h.bytes.begin() + long(h.baseSize));
    arc::PutLeN(&out[h.baseSize - size_t(w)], FirstSize(exts, w), w);
    AppendExts(out, exts, w);
    if (h.m.level == 2) {
        // A first byte of 0 would read as the end mark: such a header gets one byte of padding.
        if ((out.size() & 0xFF) == 0)
            out.push_back(0);
        if (out.size() > 0xFFFF)
            return ARC_ERR_PATH_TOO_LONG;
        arc::PutLeN(&out[0], uint32_t(out.size()), 2);
    } else {
        arc::PutLeN(&out[24], uint32_t(out.size()), 4);
    }
    FixHeaderCrc(out, h.baseSize, exts, w);
    return 0;
}

}  // namespace

int ReadMembers(const std::string& path, Archive& out)
{
    File f;
    return ReadAll(path, f, out, nullptr);
}

int Rewrite(const std::string& path, const Archive& archive, const std::vector<Edit>& edits)
{
    File f;
    Archive now;
    std::vector<Header> headers;
    if (int rc = ReadAll(path, f, now, &headers); rc != 0)
        return rc;
    // The walk is made again on the open file, so that what is written matches what is read.
    if (now.members.size() != archive.members.size() || edits.size() != now.members.size())
        return ARC_ERR_READ;
    for (size_t i = 0; i < now.members.size(); ++i)
        if (now.members[i].offset != archive.members[i].offset)
            return ARC_ERR_READ;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0)
        return ARC_ERR_CANNOT_OPEN;

    // A new file beside the archive, synced and put in place whole.
    arc::Replacement out;
    if (int rc = out.open(path); rc != 0)
        return rc == ARC_ERR_DISK_FULL ? rc : kNoWorkFile;
    std::vector<uint8_t> buf(1 << 16);
    if (int rc = arc::CopyRange(f.fd, out.fd(), 0, now.firstHeader, buf); rc != 0)
        return rc;
    for (size_t i = 0; i < headers.size(); ++i) {
        const Header& h = headers[i];
        if (edits[i].kind == Edit::Drop)
            continue;
        if (edits[i].kind == Edit::Rename) {
            std::vector<uint8_t> header;
            if (int rc = RenamedHeader(h, edits[i].newRawName, header); rc != 0)
                return rc;
            if (int err = arc::WriteAll(out.fd(), header.data(), header.size()); err != 0)
                return err;
            if (int rc = arc::CopyRange(f.fd, out.fd(), h.m.offset + h.m.headerSize, h.m.dataSize, buf); rc != 0)
                return rc;
            continue;
        }
        if (int rc = arc::CopyRange(f.fd, out.fd(), h.m.offset, h.m.headerSize + h.m.dataSize, buf); rc != 0)
            return rc;
    }
    if (now.end < now.fileSize) {
        if (int rc = arc::CopyRange(f.fd, out.fd(), now.end, now.fileSize - now.end, buf); rc != 0)
            return rc;
    } else {
        const uint8_t endMark = 0;
        if (int err = arc::WriteAll(out.fd(), &endMark, 1); err != 0)
            return err;
    }
    return out.commit(st.st_mode & 0777);
}

int DeleteMembers(const std::string& path, const std::function<bool(const Member&)>& isTarget, int* deleted)
{
    if (deleted)
        *deleted = 0;
    Archive a;
    if (int rc = ReadMembers(path, a); rc != 0)
        return rc;
    std::vector<Edit> edits(a.members.size());
    int count = 0;
    for (size_t i = 0; i < a.members.size(); ++i)
        if (isTarget(a.members[i])) {
            edits[i].kind = Edit::Drop;
            ++count;
        }
    if (count == 0)
        return ARC_ERR_FILE_NOT_FOUND;
    int rc = Rewrite(path, a, edits);
    if (rc == 0 && deleted)
        *deleted = count;
    return rc;
}

int RenameMember(const std::string& path, const std::function<bool(const Member&)>& isOld,
                 const std::function<bool(const Member&)>& isTaken, const std::string& newName)
{
    if (newName.empty() || newName == "/")
        return ARC_ERR_NAME_NEEDED;
    Archive a;
    if (int rc = ReadMembers(path, a); rc != 0)
        return rc;
    std::vector<Edit> edits(a.members.size());
    int target = -1;
    for (size_t i = 0; i < a.members.size(); ++i) {
        if (target < 0 && isOld(a.members[i]))
            target = int(i);
        else if (isTaken(a.members[i]))
            return ARC_ERR_NAME_TAKEN;
    }
    if (target < 0)
        return ARC_ERR_FILE_NOT_FOUND;
    edits[size_t(target)].kind = Edit::Rename;
    edits[size_t(target)].newRawName = arc::StoredNameLike(a.members[size_t(target)].rawName, newName);
    return Rewrite(path, a, edits);
}

}  // namespace LzhEdit
