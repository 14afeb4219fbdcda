#include "BgaHeader.h"

#include "ArchiverCommon.h"
#include "FileIo.h"
#include "LittleEndian.h"
#include "NameDecode.h"

#include <cstring>
#include <string_view>

namespace bga {

namespace {

// Archives and compressed files that BGA keeps as they are when its arc type says nothing.
bool HasPackedExtension(const std::string& name)
{
    static const char* const kExtensions[] = {"arc", "arj", "bz2", "bza", "cab", "gz",  "gza", "lzh", "lzs",
                                              "pak", "rar", "taz", "tbz", "tgz", "z",   "zip", "zoo"};
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    for (const char* known : kExtensions)
        if (ext == known)
            return true;
    return false;
}

int32_t SignedSum(const uint8_t* p, size_t n, int32_t sum)
{
    for (size_t i = 0; i < n; ++i)
        sum = int32_t(uint32_t(sum) + uint32_t(int32_t(int8_t(p[i]))));
    return sum;
}

}

bool Member::isDirectory() const
{
    const std::string& last = file.empty() ? folder : file;
    return (!last.empty() && last.back() == '\\') || (attributes & 0x10);
}

bool Member::stored() const
{
    if (arcType == 2)
        return true;
    if (arcType != 0)
        return false;
    return packedSize == originalSize && HasPackedExtension(file);
}

std::string Member::path() const { return arc::DecodePath(folder) + arc::DecodePath(file); }

uint32_t Checksum(const uint8_t* header, const std::string& folder, const std::string& file)
{
    int32_t sum = SignedSum(header + 4, kHeaderSize - 4, 0);
    sum = SignedSum(reinterpret_cast<const uint8_t*>(folder.data()), folder.size(), sum);
    sum = SignedSum(reinterpret_cast<const uint8_t*>(file.data()), file.size(), sum);
    return uint32_t(sum);
}

int ReadMember(int fd, uint64_t fileSize, uint64_t offset, Member& m)
{
    if (offset >= fileSize)
        return offset == fileSize ? -1 : ARC_ERR_READ;
    uint8_t h[kHeaderSize];
    const bool whole = offset + kHeaderSize <= fileSize;
    if (!whole || !arc::ReadAt(fd, offset, h, sizeof h)) {
        // A short tail that starts like a member is a cut archive; anything else is trailing data.
        uint8_t mark[8] = {};
        const size_t n = size_t(std::min<uint64_t>(sizeof mark, fileSize - offset));
        if (!arc::ReadAt(fd, offset, mark, n))
            return ARC_ERR_READ;
        return n >= 8 && (!std::memcmp(mark + 4, "GZIP", 4) || !std::memcmp(mark + 4, "BZ2\0", 4)) ? ARC_ERR_READ
                                                                                                     : -1;
    }
    Method method;
    if (!std::memcmp(h + 4, "GZIP", 4))
        method = Method::Gzip;
    else if (!std::memcmp(h + 4, "BZ2\0", 4))
        method = Method::Bzip2;
    else
        return -1;
    const uint32_t folderSize = arc::Le16(h + 24), fileNameSize = arc::Le16(h + 26);
    if (offset + kHeaderSize + folderSize + fileNameSize > fileSize)
        return ARC_ERR_READ;
    std::string names(folderSize + fileNameSize, '\0');
    if (!names.empty() && !arc::ReadAt(fd, offset + kHeaderSize, names.data(), names.size()))
        return ARC_ERR_READ;
    m = Member{};
    m.folder = names.substr(0, folderSize);
    m.file = names.substr(folderSize);
    if (Checksum(h, m.folder, m.file) != arc::Le32(h))
        return ARC_ERR_BROKEN_HEADER;
    m.offset = offset;
    m.namesSize = folderSize + fileNameSize;
    m.method = method;
    m.packedSize = arc::Le32(h + 8);
    m.originalSize = arc::Le32(h + 12);
    m.dosDate = arc::Le16(h + 16);
    m.dosTime = arc::Le16(h + 18);
    m.attributes = h[20];
    m.arcType = arc::Le16(h + 22);
    m.header.assign(h, h + kHeaderSize);
    return ARC_OK;
}

std::vector<uint8_t> RenamedHeader(const Member& m, const std::string& folder, const std::string& file)
{
    std::vector<uint8_t> h = m.header;
    arc::PutLeN(&h[24], uint32_t(folder.size()), 2);
    arc::PutLeN(&h[26], uint32_t(file.size()), 2);
    arc::PutLeN(&h[0], Checksum(h.data(), folder, file), 4);
    h.insert(h.end(), folder.begin(), folder.end());
    h.insert(h.end(), file.begin(), file.end());
    return h;
}

}
