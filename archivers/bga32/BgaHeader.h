// BGA archives (.gza, .bza): a plain sequence of members, each a 28-byte header, the folder and file names
// (CP932, "\" between folders) and the data: one gzip member, one bzip2 stream, or the bytes as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bga {

constexpr uint32_t kHeaderSize = 28;

enum class Method { Gzip, Bzip2 };

struct Member {
    uint64_t offset = 0;        // first byte of the header
    uint32_t namesSize = 0;     // folder and file name bytes after the header
    Method method = Method::Gzip;
    uint32_t packedSize = 0;
    uint32_t originalSize = 0;
    uint16_t dosDate = 0;
    uint16_t dosTime = 0;
    uint8_t attributes = 0;
    uint16_t arcType = 0;
    std::string folder;         // stored bytes, ending in "\" when not empty
    std::string file;
    std::vector<uint8_t> header; // the 28 bytes as stored

    uint64_t dataOffset() const { return offset + kHeaderSize + namesSize; }
    uint64_t end() const { return dataOffset() + packedSize; }
    bool isDirectory() const;
    bool stored() const;        // the data is a raw copy
    std::string path() const;   // decoded, "/" between folders
};

// The member at offset. 0; -1 when no member starts there (the end of the file, or trailing data whose method
// is no BGA one); ARC_ERR_BROKEN_HEADER when a member's method stands there but its checksum does not match;
// ARC_ERR_READ when the file ends inside the header or its names.
int ReadMember(int fd, uint64_t fileSize, uint64_t offset, Member& m);

// The header checksum: the sum of header bytes 4-27 and of the name bytes, each taken as a signed char.
uint32_t Checksum(const uint8_t* header, const std::string& folder, const std::string& file);

// The header of `m` under another name (folder ending in "\" or empty, and file), its checksum made anew.
std::vector<uint8_t> RenamedHeader(const Member& m, const std::string& folder, const std::string& file);

}
