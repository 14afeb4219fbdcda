// The block structure of an ACE archive and its volumes (x.ace, x.c00, x.c01, ...): every member with its facts
// and the parts of its packed data, read once when the archive is opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ace {

enum FileFlag : uint32_t {
    kFileComment = 1u << 1,
    kFileContinuedFromPrevious = 1u << 12,
    kFileContinuesInNext = 1u << 13,
    kFileEncrypted = 1u << 14,
    kFileSolid = 1u << 15,
};

enum Compression : uint8_t { kStored = 0, kLz77 = 1, kBlocked = 2 };

struct Part {
    size_t volume;    // index into Archive::volumes
    uint64_t offset;  // of the packed bytes in that volume
    uint64_t size;
};

struct Member {
    std::string rawName;  // as stored: CP932, "\" between folders
    uint32_t flags = 0;
    uint64_t packedSize = 0;  // all parts together
    uint64_t size = 0;
    uint32_t dosDateTime = 0;  // date in the high 16 bits
    uint32_t attributes = 0;
    uint32_t crc = 0;  // CRC-32 of the data (ACE stores its complement)
    uint8_t compression = kStored;
    uint8_t quality = 0;
    uint16_t parameters = 0;
    std::vector<Part> parts;
    bool complete = true;  // false: a later part is missing

    bool folder() const { return (attributes & 0x10) != 0; }
    bool encrypted() const { return (flags & kFileEncrypted) != 0; }
    bool solid() const { return (flags & kFileSolid) != 0; }
};

struct Archive {
    std::vector<std::string> volumes;
    uint8_t hostOs = 0;
    bool broken = false;  // a damaged block ended the walk; the members before it are there
    std::vector<Member> members;
};

// 0, ARC_ERR_CANNOT_OPEN or ARC_ERR_NOT_ARCHIVE.
int ReadArchive(const std::string& path, Archive& archive);

// The name of volume n after the first (x.c00 for n = 1), in the letter case of the first volume's extension.
std::string VolumeName(const std::string& first, size_t n);

}
