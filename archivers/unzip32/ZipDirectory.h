// The central directory of a ZIP file, read by ourselves: it alone holds every fact the find record and the
// list need (raw name bytes and the UTF-8 mark, CRC, packed size, method, attributes).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace zipdir {

// A name in the directory's Names; empty when size is 0.
struct NameRef {
    uint32_t at = 0, size = 0;
};

// The names of a directory side by side, one allocation for all of them instead of one per record. Smaller than
// the directory, which is at most 4 GiB.
class Names {
public:
    NameRef add(std::string_view name)
    {
        const NameRef ref{uint32_t(bytes_.size()), uint32_t(name.size())};
        bytes_.append(name);
        return ref;
    }
    std::string_view view(NameRef ref) const { return std::string_view(bytes_).substr(ref.at, ref.size); }
    void reserve(size_t n) { bytes_.reserve(n); }
    void clear() { bytes_.clear(); }

private:
    std::string bytes_;
};

// The fields stand widest first, so that a million records take no padding.
struct Record {
    uint64_t packedSize = 0, size = 0;
    uint64_t localOffset = 0;
    int64_t unixTime = 0;     // from the Info-ZIP Unix time fields, 0 when absent
    NameRef rawName;          // name bytes as stored
    NameRef unicodeName;      // the Info-ZIP Unicode path field, when present and current
    uint32_t crc = 0;
    uint32_t externalAttributes = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t dosTime = 0, dosDate = 0;
    // WinZip AES (method 99): the extra field's strength (1, 2, 3), version (1 AE-1, 2 AE-2) and inner method.
    uint16_t aesVersion = 0, aesMethod = 0;
    uint8_t aesStrength = 0;
    uint8_t hostOs = 0;       // high byte of "version made by": 0 DOS, 3 Unix, 10 NTFS, ...
    bool unicodeField = false; // such a field stands in the record, current or not
    bool utf8Flag = false;    // general purpose bit 11
    bool unixTimeField = false; // such a field stands in the record, with or without a modification time
};

// 0, or ARC_ERR_NOT_ARCHIVE when no end record is found, ARC_ERR_BROKEN_HEADER when the directory is damaged,
// ARC_ERR_READ. The records come in the order of their local headers (the order of the data in the file). A deque,
// so that a reader can let go of the records it has handed over.
int ReadDirectory(int fd, uint64_t fileSize, std::deque<Record>& records, Names& names);

// The Unix time of the record's local header fields, for writers that keep it only there; 0 when none.
int64_t LocalUnixTime(int fd, const Record& r);

// The Info-ZIP Unicode path field of the record's local header, for writers that keep it only there: sets
// unicodeName when it is current; true when the header has such a field.
bool LocalUnicodePath(int fd, Record& r, Names& names);

const char* MethodText(uint16_t method);

}
