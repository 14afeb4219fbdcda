#include "RarHeaders.h"

#include "FileIo.h"
#include "LittleEndian.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace rar {
namespace {

constexpr uint64_t kStubScan = 1u << 20;   // how far a self-extracting stub may reach
constexpr uint32_t kMaxHeader5 = 2u << 20; // RAR 5 headers are at most 2 MB by the format
const uint8_t kSig4[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
const uint8_t kSig5[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00};

class Reader {
public:
    explicit Reader(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t size() const { return size_; }
    bool read(uint64_t off, void* buf, size_t n) const
    {
        if (off > size_ || n > size_ - off)
            return false;
        return arc::ReadAt(fd_, off, buf, n);
    }

private:
    int fd_;
    uint64_t size_;
};

uint32_t Crc32(const uint8_t* p, size_t n)
{
    return uint32_t(::crc32(0, p, uInt(n)));
}

uint32_t DosFromUnix(int64_t t)
{
    time_t tt = time_t(t);
    struct tm tm {};
    if (!::localtime_r(&tt, &tm) || tm.tm_year < 80)
        return 0;
    return uint32_t(((tm.tm_year - 80) << 25) | ((tm.tm_mon + 1) << 21) | (tm.tm_mday << 16) | (tm.tm_hour << 11) |
                    (tm.tm_min << 5) | (tm.tm_sec / 2));
}

// A cursor over one header's bytes; every read is checked against the end.
struct Cursor {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    bool ok = true;
    uint64_t vint()
    {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= n) {
                ok = false;
                return 0;
            }
            uint8_t b = p[at++];
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        ok = false;
        return 0;
    }
    uint32_t u32()
    {
        if (n - at < 4 || at > n) {
            ok = false;
            return 0;
        }
        uint32_t v = arc::LeN(p + at, 4);
        at += 4;
        return v;
    }
    uint64_t u64()
    {
        uint64_t lo = u32();
        return lo | uint64_t(u32()) << 32;
    }
    bool skip(uint64_t k)
    {
        if (k > n - at) {
            ok = false;
            return false;
        }
        at += size_t(k);
        return true;
    }
};

bool FindSignature(const Reader& r, uint64_t& off, int& version)
{
    uint64_t limit = std::min<uint64_t>(r.size(), kStubScan);
    std::vector<uint8_t> buf(static_cast<size_t>(limit));
    if (!r.read(0, buf.data(), buf.size()))
        return false;
    for (size_t i = 0; i + sizeof kSig4 <= buf.size(); ++i) {
        if (std::memcmp(&buf[i], kSig4, sizeof kSig4) == 0) {
            off = i + sizeof kSig4, version = 4;
            return true;
        }
        if (i + sizeof kSig5 <= buf.size() && std::memcmp(&buf[i], kSig5, sizeof kSig5) == 0) {
            off = i + sizeof kSig5, version = 5;
            return true;
        }
    }
    return false;
}

// What the headers of one volume say about the set.
struct VolumeFacts {
    bool isVolume = false;      // one volume of a set
    bool newNumbering = false;  // RAR 4: the volumes are named "x.partN.rar"
    bool nextVolume = false;    // the end block says another volume follows
};

// A part of an entry split over volumes joins the entry of its first part: the packed sizes add up, and the last
// part's CRC is the whole data's (the earlier parts hold the CRC of their own packed bytes).
void AddEntry(std::vector<EntryFacts>& out, EntryFacts&& e)
{
    if (e.splitBefore) {
        if (!out.empty() && out.back().splitAfter) {
            EntryFacts& first = out.back();
            first.packedSize += e.packedSize;
            first.crc = e.crc;
            first.hasCrc = e.hasCrc;
            first.splitAfter = e.splitAfter;
        }
        return; // a part whose beginning lies in a volume not read is no entry of its own
    }
    out.push_back(std::move(e));
}

WalkResult Walk4(const Reader& r, uint64_t off, std::vector<EntryFacts>& out, VolumeFacts& vol)
{
    for (;;) {
        uint8_t head[7];
        if (off == r.size())
            return WalkResult::Ok;  // no end block: old writers stop so
        if (!r.read(off, head, sizeof head))
            return WalkResult::Broken;
        uint8_t type = head[2];
        uint32_t flags = arc::LeN(head + 3, 2);
        uint32_t size = arc::LeN(head + 5, 2);
        if (size < 7)
            return WalkResult::Broken;
        std::vector<uint8_t> block(size);
        if (!r.read(off, block.data(), size))
            return WalkResult::Broken;
        if ((Crc32(block.data() + 2, size - 2) & 0xFFFF) != arc::LeN(head, 2) && type != 0x72)
            return WalkResult::Broken;
        uint64_t add = 0;
        if (type == 0x73 && (flags & 0x0080))
            return WalkResult::HeadersLocked;
        if (type == 0x73) {
            vol.isVolume = (flags & 0x0001) != 0;
            vol.newNumbering = (flags & 0x0010) != 0;
        }
        if (type == 0x7B) {
            vol.nextVolume = (flags & 0x0001) != 0;
            return WalkResult::Ok;
        }
        if ((flags & 0x8000) || type == 0x74 || type == 0x7A) {
            if (size < 11)
                return WalkResult::Broken;
            add = arc::LeN(block.data() + 7, 4);
        }
        if (type == 0x74) {
            if (size < 32)
                return WalkResult::Broken;
            const uint8_t* b = block.data();
            EntryFacts e;
            e.packedSize = arc::LeN(b + 7, 4);
            e.unpackedSize = arc::LeN(b + 11, 4);
            e.hostOs = b[15];
            e.crc = arc::LeN(b + 16, 4);
            e.hasCrc = true;
            e.dosTime = arc::LeN(b + 20, 4);
            e.unpackVersion = b[24];
            e.method = b[25];
            uint32_t nameSize = arc::LeN(b + 26, 2);
            uint32_t attr = arc::LeN(b + 28, 4);
            size_t at = 32;
            if (flags & 0x0100) {
                if (size < at + 8)
                    return WalkResult::Broken;
                uint64_t highPack = arc::LeN(b + 32, 4), highUnp = arc::LeN(b + 36, 4);
                e.packedSize |= highPack << 32;
                e.unpackedSize |= highUnp << 32;
                add = e.packedSize;
                at += 8;
            }
            if (size < at + nameSize)
                return WalkResult::Broken;
            e.rawName.assign(reinterpret_cast<const char*>(b + at), nameSize);
            if (flags & 0x0200) {
                e.unicodeName = true;
                // A Unicode name follows a NUL after the plain one; libarchive decodes it.
                size_t nul = e.rawName.find('\0');
                if (nul != std::string::npos)
                    e.rawName.resize(nul);
            }
            e.folder = (flags & 0x00E0) == 0x00E0;
            e.encrypted = (flags & 0x0004) != 0;
            e.splitBefore = (flags & 0x0001) != 0;
            e.splitAfter = (flags & 0x0002) != 0;
            e.attributes = DosAttributes(e.hostOs == 3, attr, e.folder);
            AddEntry(out, std::move(e));
        }
        if (add > r.size() || off + size + add > r.size())
            return WalkResult::Broken;
        off += size + add;
    }
}

WalkResult Walk5(const Reader& r, uint64_t off, std::vector<EntryFacts>& out, VolumeFacts& vol)
{
    for (;;) {
        if (off == r.size())
            return WalkResult::Ok;
        uint8_t first[4 + 3];
        size_t firstLen = size_t(std::min<uint64_t>(sizeof first, r.size() - off));
        if (firstLen < 5 || !r.read(off, first, firstLen))
            return WalkResult::Broken;
        Cursor sizeCur{first + 4, firstLen - 4};
        uint64_t headSize = sizeCur.vint();
        if (!sizeCur.ok || headSize == 0 || headSize > kMaxHeader5)
            return WalkResult::Broken;
        size_t sizeLen = sizeCur.at;
        uint64_t total = 4 + sizeLen + headSize;
        if (total > r.size() - off)
            return WalkResult::Broken;
        std::vector<uint8_t> block(static_cast<size_t>(total));
        if (!r.read(off, block.data(), block.size()))
            return WalkResult::Broken;
        if (Crc32(block.data() + 4, block.size() - 4) != arc::LeN(block.data(), 4))
            return WalkResult::Broken;
        Cursor c{block.data() + 4 + sizeLen, size_t(headSize)};
        uint64_t type = c.vint();
        uint64_t hflags = c.vint();
        uint64_t extraSize = (hflags & 0x01) ? c.vint() : 0;
        uint64_t dataSize = (hflags & 0x02) ? c.vint() : 0;
        if (!c.ok || extraSize > headSize)
            return WalkResult::Broken;
        if (type == 4)
            return WalkResult::HeadersLocked;
        if (type == 1)
            vol.isVolume = (c.vint() & 0x0001) != 0;
        if (type == 5) {
            vol.nextVolume = (c.vint() & 0x0001) != 0;
            return WalkResult::Ok;
        }
        if (type == 2) {
            EntryFacts e;
            uint64_t fileFlags = c.vint();
            e.unpackedSize = c.vint();
            uint64_t attr = c.vint();
            if (fileFlags & 0x02)
                e.unixTime = c.u32();
            if (fileFlags & 0x04) {
                e.crc = c.u32();
                e.hasCrc = true;
            }
            uint64_t comp = c.vint();
            e.hostOs = uint32_t(c.vint());
            uint64_t nameLen = c.vint();
            if (!c.ok || nameLen > c.n - c.at)
                return WalkResult::Broken;
            e.rawName.assign(reinterpret_cast<const char*>(c.p + c.at), size_t(nameLen));
            c.at += size_t(nameLen);
            e.nameIsUtf8 = true;
            e.folder = (fileFlags & 0x01) != 0;
            e.packedSize = dataSize;
            e.unpackVersion = uint32_t(comp & 0x3F);
            e.method = uint32_t((comp >> 7) & 0x07);
            e.attributes = DosAttributes(e.hostOs == 1, uint32_t(attr), e.folder);
            // The extra area is the header's last extraSize bytes.
            if (extraSize > 0) {
                Cursor x{c.p + (c.n - size_t(extraSize)), size_t(extraSize)};
                while (x.ok && x.at < x.n) {
                    uint64_t recSize = x.vint();
                    size_t recStart = x.at;
                    if (!x.ok || recSize == 0 || recSize > x.n - x.at)
                        return WalkResult::Broken;
                    Cursor rec{x.p + recStart, size_t(recSize)};
                    uint64_t recType = rec.vint();
                    if (recType == 0x01) {
                        e.encrypted = true;
                    } else if (recType == 0x04) {
                        rec.vint(); // flags
                        e.fileVersion = rec.vint();
                    } else if (recType == 0x05) {
                        // Redirection: 1 Unix link, 2 Windows link, 3 junction, 4 hard link, 5 copy of a file.
                        const uint64_t redirType = rec.vint();
                        rec.vint(); // flags
                        const uint64_t nameLen = rec.vint();
                        if (rec.ok && nameLen <= rec.n - rec.at) {
                            e.linkTarget.assign(reinterpret_cast<const char*>(rec.p + rec.at), size_t(nameLen));
                            e.hardLink = redirType == 4 || redirType == 5;
                        }
                    }
                    else if (recType == 0x03) {
                        uint64_t tflags = rec.vint();
                        if (tflags & 0x02)
                            e.unixTime = (tflags & 0x01) ? int64_t(rec.u32())
                                                         : int64_t(rec.u64() / 10000000u) - 11644473600;
                    }
                    x.at = recStart + size_t(recSize);
                }
            }
            if (e.unixTime > 0)
                e.dosTime = DosFromUnix(e.unixTime);
            e.splitBefore = (hflags & 0x0008) != 0;
            e.splitAfter = (hflags & 0x0010) != 0;
            AddEntry(out, std::move(e));
        }
        if (dataSize > r.size() - off - total)
            return WalkResult::Broken;
        off += total + dataSize;
    }
}

}  // namespace

uint32_t DosAttributes(bool unixHost, uint32_t stored, bool folder)
{
    if (!unixHost)
        return (stored & 0x27) | (folder ? 0x10u : 0u);
    uint32_t dos = folder ? 0x10u : 0x20u;
    if (!(stored & 0200))
        dos |= 0x01;
    return dos;
}

Walk ReadHeaders(const std::string& path)
{
    Walk w;
    std::string volume = path;
    // A set has far fewer volumes; the bound keeps a hostile chain of names finite.
    for (int n = 0; n < 10000; ++n) {
        const int fd = ::open(volume.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (fd >= 0)
                ::close(fd);
            if (n == 0) {
                w.result = WalkResult::CannotOpen;
            } else {
                w.missingVolume = volume;
                if (!w.entries.empty() && w.entries.back().splitAfter)
                    w.entries.back().incomplete = true;
            }
            return w;
        }
        Reader r(fd, uint64_t(st.st_size));
        uint64_t off = 0;
        int version = 0;
        VolumeFacts vol;
        if (!FindSignature(r, off, version) || (n > 0 && version != w.version)) {
            w.result = n == 0 ? WalkResult::NotRar : WalkResult::Broken;
        } else {
            w.version = version;
            w.result = version == 4 ? Walk4(r, off, w.entries, vol) : Walk5(r, off, w.entries, vol);
        }
        ::close(fd);
        if (w.result == WalkResult::NotRar || w.result == WalkResult::CannotOpen)
            return w;
        w.volumes.push_back(volume);
        const bool continues = !w.entries.empty() && w.entries.back().splitAfter;
        if (w.result != WalkResult::Ok || !vol.isVolume || (!vol.nextVolume && !continues))
            return w;
        volume = NextVolumeName(volume, w.version == 5 || vol.newNumbering);
    }
    return w;
}

std::string NextVolumeName(const std::string& path, bool newNumbering)
{
    const size_t base = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    const size_t dot = path.rfind('.');
    const bool hasExt = dot != std::string::npos && dot >= base;
    if (newNumbering && hasExt) {
        // The last run of digits before the extension: "part1" -> "part2", "part09" -> "part10".
        size_t end = dot, start = dot;
        while (start > base && std::isdigit(static_cast<unsigned char>(path[start - 1])))
            --start;
        if (start < end) {
            std::string digits = path.substr(start, end - start);
            size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9')
                digits[--i] = '0';
            if (i == 0)
                digits.insert(digits.begin(), '1');
            else
                ++digits[i - 1];
            return path.substr(0, start) + digits + path.substr(end);
        }
    }
    // "x.rar" -> "x.r00" ... "x.r99" -> "x.s00", in the letter case of the extension.
    const std::string ext = hasExt ? path.substr(dot + 1) : std::string();
    if (ext.size() == 3 && std::isalpha(static_cast<unsigned char>(ext[0])) &&
        std::isdigit(static_cast<unsigned char>(ext[1])) && std::isdigit(static_cast<unsigned char>(ext[2]))) {
        int number = (ext[1] - '0') * 10 + (ext[2] - '0') + 1;
        char letter = ext[0];
        if (number == 100) {
            number = 0;
            ++letter;
        }
        return path.substr(0, dot + 1) + letter + char('0' + number / 10) + char('0' + number % 10);
    }
    const bool upper = !ext.empty() && std::isupper(static_cast<unsigned char>(ext[0]));
    return (hasExt ? path.substr(0, dot) : path) + (upper ? ".R00" : ".r00");
}

}  // namespace rar
