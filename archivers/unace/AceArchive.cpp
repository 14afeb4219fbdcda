#include "AceArchive.h"

#include "ArchiverCommon.h"
#include "Backend.h"
#include "FileIo.h"
#include "LittleEndian.h"

#include <unistd.h>
#include <zlib.h>

#include <cstring>

namespace ace {

namespace {

constexpr uint64_t kSearchLimit = 1 << 20;  // how far into a file (a self-extractor) the archive may start
constexpr uint8_t kMainBlock = 0, kFileBlock32 = 1, kRecovery32 = 2, kFileBlock64 = 3;
constexpr uint16_t kMainMultiVolume = 1u << 11;
constexpr char kSignature[] = "**ACE**";

uint16_t HeaderCrc(const uint8_t* p, size_t n)
{
    // ACE's CRC is zlib's register without the final inversion; headers keep its low 16 bits.
    return uint16_t(~::crc32(0, p, uInt(n)) & 0xFFFF);
}

class Volume {
public:
    explicit Volume(const std::string& path)
    {
        if (arc::OpenArchiveFile(path, fd_, size_) != ARC_OK) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = -1;
        }
    }
    ~Volume()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;
    bool ok() const { return fd_ >= 0; }
    uint64_t size() const { return size_; }

    // One block at pos: its HEAD_SIZE bytes in body when the CRC matches.
    bool block(uint64_t pos, std::vector<uint8_t>& body) const
    {
        uint8_t head[4];
        if (pos + 4 > size_ || !arc::ReadAt(fd_, pos, head, 4))
            return false;
        const uint16_t size = arc::Le16(head + 2);
        if (size < 3 || pos + 4 + size > size_)
            return false;
        body.resize(size);
        return arc::ReadAt(fd_, pos + 4, body.data(), size) && HeaderCrc(body.data(), size) == arc::Le16(head);
    }

    // The first main block in the file's start whose CRC matches.
    bool findStart(uint64_t& start) const
    {
        std::vector<uint8_t> buf(size_t(std::min(size_, kSearchLimit + 14)));
        if (!arc::ReadAt(fd_, 0, buf.data(), buf.size()))
            return false;
        std::vector<uint8_t> body;
        for (size_t i = 7; i + 7 <= buf.size(); ++i) {
            if (std::memcmp(buf.data() + i, kSignature, 7) != 0)
                continue;
            if (block(i - 7, body) && body[0] == kMainBlock)
                return (start = i - 7), true;
        }
        return false;
    }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

struct FileHeader {
    Member member;
    uint64_t partSize = 0;
};

// A file block's fields; false when they do not fit in it.
bool ParseFile(const std::vector<uint8_t>& b, FileHeader& out)
{
    const bool wide = b[0] == kFileBlock64;
    const size_t w = wide ? 8 : 4;
    const size_t fixed = 3 + 2 * w + 4 + 4 + 4 + 1 + 1 + 2 + 2 + 2;  // through the name size
    if (b.size() < fixed)
        return false;
    Member& m = out.member;
    const uint8_t* p = b.data() + 1;
    m.flags = arc::Le16(p);
    p += 2;
    out.partSize = wide ? arc::Le64(p) : arc::Le32(p);
    p += w;
    m.size = wide ? arc::Le64(p) : arc::Le32(p);
    p += w;
    m.dosDateTime = arc::Le32(p);
    m.attributes = arc::Le32(p + 4);
    m.crc = ~arc::Le32(p + 8);
    m.compression = p[12];
    m.quality = p[13];
    m.parameters = arc::Le16(p + 14);
    const size_t nameSize = arc::Le16(p + 18);
    if (fixed + nameSize > b.size())
        return false;
    m.rawName.assign(reinterpret_cast<const char*>(b.data() + fixed), nameSize);
    return true;
}

}

std::string VolumeName(const std::string& first, size_t n)
{
    const size_t dot = first.rfind('.');
    const size_t slash = first.rfind('/');
    std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                           ? first
                           : first.substr(0, dot);
    const bool upper = dot != std::string::npos && dot + 1 < first.size() && first[dot + 1] >= 'A' &&
                       first[dot + 1] <= 'Z';
    const size_t i = n - 1;  // .c00 .. .c99, then .d00 ..
    char ext[8];
    std::snprintf(ext, sizeof ext, ".%c%02zu", char((upper ? 'C' : 'c') + i / 100), i % 100);
    return stem + ext;
}

int ReadArchive(const std::string& path, Archive& archive)
{
    archive = Archive{};
    bool multiVolume = false;
    std::vector<uint8_t> body;
    for (size_t v = 0;; ++v) {
        const std::string name = v == 0 ? path : VolumeName(path, v);
        Volume vol(name);
        if (!vol.ok()) {
            if (v == 0)
                return ARC_ERR_CANNOT_OPEN;
            break;  // the set ends here; a member that wanted more stays incomplete
        }
        uint64_t pos = 0;
        if (!vol.findStart(pos)) {
            if (v == 0)
                return ARC_ERR_NOT_ARCHIVE;
            break;
        }
        archive.volumes.push_back(name);
        vol.block(pos, body);
        if (body.size() < 26)
            return v == 0 ? ARC_ERR_NOT_ARCHIVE : ARC_OK;
        const uint16_t mainFlags = arc::Le16(body.data() + 1);
        if (v == 0) {
            archive.hostOs = body[12];
            multiVolume = (mainFlags & kMainMultiVolume) != 0;
        }
        pos += 4 + body.size();
        while (pos < vol.size()) {
            if (!vol.block(pos, body)) {
                archive.broken = true;
                return ARC_OK;
            }
            const uint8_t type = body[0];
            const uint16_t flags = arc::Le16(body.data() + 1);
            uint64_t data = 0;
            if (type == kFileBlock32 || type == kFileBlock64) {
                FileHeader fh;
                if (!ParseFile(body, fh)) {
                    archive.broken = true;
                    return ARC_OK;
                }
                data = fh.partSize;
                const Part part{archive.volumes.size() - 1, pos + 4 + body.size(), fh.partSize};
                if (fh.member.flags & kFileContinuedFromPrevious) {
                    // The next part of the member the previous volume ended with; the CRC is the last part's.
                    if (!archive.members.empty() && !archive.members.back().complete &&
                        archive.members.back().rawName == fh.member.rawName) {
                        Member& m = archive.members.back();
                        m.parts.push_back(part);
                        m.packedSize += fh.partSize;
                        m.crc = fh.member.crc;
                        m.complete = !(fh.member.flags & kFileContinuesInNext);
                    }
                } else {
                    Member m = std::move(fh.member);
                    m.packedSize = fh.partSize;
                    m.parts.push_back(part);
                    m.complete = !(m.flags & kFileContinuesInNext);
                    archive.members.push_back(std::move(m));
                }
            } else if (flags & 1) {
                // Another block with data after it (recovery records): its size follows the flags.
                if (type == kRecovery32 && body.size() >= 7)
                    data = arc::Le32(body.data() + 3);
                else if (body.size() >= 11)
                    data = arc::Le64(body.data() + 3);
            }
            // Data that runs past the end of its volume: the file was cut short there.
            if (data > vol.size() || pos + 4 + body.size() + data > vol.size())
                return (archive.broken = true), ARC_OK;
            pos += 4 + body.size() + data;
        }
        if (!multiVolume)
            break;
    }
    return ARC_OK;
}

}
