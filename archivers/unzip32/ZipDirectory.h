// The central directory of a ZIP file, read by ourselves: it alone holds every fact the find record and the
// list need (raw name bytes and the UTF-8 mark, CRC, packed size, method, attributes).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace zipdir {

struct Record {
    uint64_t packedSize = 0, size = 0;
    uint64_t localOffset = 0;
    int64_t unixTime = 0;     // from the Info-ZIP Unix time fields, 0 when absent
    // The name bytes as stored, or the Info-ZIP Unicode path field when present and current: in Directory::names,
    // which is smaller than the 4 GiB a directory may have at most.
    uint32_t nameAt = 0, nameSize = 0;
    uint32_t crc = 0;
    uint32_t externalAttributes = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t dosTime = 0, dosDate = 0;
    // WinZip AES (method 99): the extra field's strength (1, 2, 3), version (1 AE-1, 2 AE-2) and inner method.
    uint16_t aesVersion = 0, aesMethod = 0;
    uint8_t aesStrength = 0;
    uint8_t hostOs = 0;       // high byte of "version made by": 0 DOS, 3 Unix, 10 NTFS, ...
    bool utf8 = false;        // general purpose bit 11, or the name is the Unicode path field
    bool unixTimeField = false; // such a field stands in the record, with or without a modification time
};

// The records in the order of their local headers (the order of the data in the file), their names side by side.
// A deque, so that a reader can let go of the records it has handed over.
struct Directory {
    std::deque<Record> records;
    std::string names;
    std::string_view name(const Record& r) const { return std::string_view(names).substr(r.nameAt, r.nameSize); }
};

// 0, or ARC_ERR_NOT_ARCHIVE when no end record is found, ARC_ERR_BROKEN_HEADER when the directory is damaged,
// ARC_ERR_READ.
int ReadDirectory(int fd, uint64_t fileSize, Directory& directory);

// The Unix time of the record's local header fields, for writers that keep it only there; 0 when none.
int64_t LocalUnixTime(int fd, const Record& r);

const char* MethodText(uint16_t method);

}
