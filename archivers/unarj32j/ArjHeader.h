// ARJ headers: "60 EA", a basic header with its CRC-32, extended headers with theirs. The first header of a
// volume is its main header, each later one a file header followed by the packed data.
#pragma once

#include <cstdint>
#include <string>

namespace arj {

enum : uint8_t {
    kFlagGarbled = 0x01,
    kFlagVolume = 0x04,       // main: more volumes follow; file: continues in the next volume
    kFlagContinued = 0x08,    // file: continued from the previous volume
};

enum : uint8_t { kTypeBinary = 0, kTypeText = 1, kTypeMain = 2, kTypeDirectory = 3, kTypeLabel = 4, kTypeChapter = 5 };

struct Header {
    uint64_t offset = 0;       // of the "60 EA"
    uint64_t dataOffset = 0;   // first byte after the header and its extended headers
    uint8_t hostOs = 0;
    uint8_t flags = 0;
    uint8_t method = 0;        // file header; main header: security version
    uint8_t fileType = 0;
    uint8_t garbleModifier = 0;
    uint32_t dosStamp = 0;     // modified: DOS date (high 16 bits) and time; seconds since 1970 from Unix hosts
    uint32_t packedSize = 0;
    uint32_t originalSize = 0;
    uint32_t crc = 0;
    uint16_t filespecPosition = 0;
    uint16_t accessMode = 0;
    uint32_t partPosition = 0; // file header: where this part starts in the whole file (continued parts)
    uint8_t encryptionVersion = 0; // main header
    std::string name;          // stored bytes, path included
};

// Reads the header at offset. 0; -1 at the end-of-archive mark; ARC_ERR_BROKEN_HEADER (no mark, a size out of
// range, a CRC that does not match) or ARC_ERR_READ (the file ends inside the header).
int ReadHeader(int fd, uint64_t fileSize, uint64_t offset, Header& h);

// The offset of the first main header: at the start of the file or, in a self-extractor, after the stub (the
// first "60 EA" with a sane size, a matching CRC and the main header's file type). -1 when none is found.
int64_t FindMainHeader(int fd, uint64_t fileSize);

// From a header whose CRC failed, the next offset where a whole header with a matching CRC starts; -1 if none.
int64_t FindNextHeader(int fd, uint64_t fileSize, uint64_t from);

}
