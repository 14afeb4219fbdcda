// Our own walk over the file headers of a RAR 4 or RAR 5 archive. libarchive reads the data, but it gives neither
// the stored CRC nor (for RAR 5) the encryption of an entry, and folds attributes into a Unix mode; those facts
// come from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rar {

struct EntryFacts {
    std::string rawName;       // the stored name bytes (RAR 4: up to the NUL of a Unicode name)
    bool nameIsUtf8 = false;   // RAR 5 names
    bool unicodeName = false;  // RAR 4: a Unicode form follows the plain name
    bool folder = false;
    bool encrypted = false;
    bool hasCrc = false;
    uint32_t crc = 0;
    uint32_t dosTime = 0;      // DOS date in the high 16 bits, time in the low (0 when unknown)
    int64_t unixTime = 0;      // RAR 5 times; 0 when the archive gave a DOS time
    uint32_t attributes = 0;   // DOS form: 0x01 read-only, 0x10 folder, 0x20 archive
    uint64_t packedSize = 0;
    uint64_t unpackedSize = 0;
    uint32_t hostOs = 0;
    uint32_t unpackVersion = 0;
    uint32_t method = 0;
};

enum class WalkResult {
    Ok,              // every header read up to the end block or the end of the file
    NotRar,          // no RAR signature
    HeadersLocked,   // the headers themselves are encrypted: nothing can be listed without the password
    Broken,          // a header is damaged or cut; `entries` holds the ones before it
    CannotOpen,
};

struct Walk {
    int version = 0;  // 4 or 5
    WalkResult result = WalkResult::Ok;
    std::vector<EntryFacts> entries;
};

Walk ReadHeaders(const std::string& path);

// Windows attribute bits from a host's attribute word: Unix hosts store a mode, which is turned into the DOS form.
uint32_t DosAttributes(bool unixHost, uint32_t stored, bool folder);

}  // namespace rar
