// Our own walk over the file headers of a RAR 4 or RAR 5 archive. libarchive reads the data, but it gives neither
// the stored CRC nor (for RAR 5) the encryption of an entry, and folds attributes into a Unix mode; those facts
// come from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rar {

class KeyCache;

// How an encrypted entry's data (or an archive's headers) are decrypted.
struct CryptInfo {
    int version = 0;           // 3: RAR 2.9/3.x AES-128; 5: RAR 5 AES-256; 0: a cipher we do not have
    uint8_t salt[16] = {};
    size_t saltSize = 0;       // RAR 3: 0 or 8; RAR 5: 16
    uint8_t iv[16] = {};
    int lg2Count = 0;          // RAR 5
    bool hasCheck = false;     // RAR 5: check holds the password check value and its checksum
    uint8_t check[12] = {};
    bool tweaked = false;      // RAR 5: the stored checksums are transformed with the hash key
    bool refused = false;      // a field past the format's limits (an iteration count above 2^24)
};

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
    bool stored = false;       // no compression
    CryptInfo crypt;           // when encrypted
    uint64_t fileVersion = 0;  // RAR 5 file versions: the entry is version n of its name ("name;n")
    bool hardLink = false;     // RAR 5: a hard link (or a copy) of linkTarget, no data of its own
    std::string linkTarget;    // RAR 5 redirection target, UTF-8 as stored
    bool splitBefore = false;  // the data begins in an earlier volume
    bool splitAfter = false;   // the data goes on in the next volume
    bool incomplete = false;   // the next volume, which holds the rest of the data, is missing
};

// The archive as libarchive is given it when anything in it is encrypted: every header in plain form (encryption
// records and salts removed, the encrypted headers decrypted) and the entries' data, decrypted on the way
// (RarPlainStream). A part is either header bytes or a range of the file.
struct PlainPart {
    std::string bytes;         // header bytes; empty for a data part
    uint64_t fileOffset = 0;   // data part: where the stored data begins
    uint64_t storedSize = 0;   // data part: bytes in the file (a multiple of 16 when encrypted)
    uint64_t size = 0;         // bytes of this part in the plain stream
    int entry = -1;            // data part of an encrypted entry: its index; -1: copied as stored
};

enum class WalkResult {
    Ok,              // every header read up to the end block or the end of the file
    NotRar,          // no RAR signature
    HeadersLocked,   // the headers themselves are encrypted: nothing can be listed without the password
    Broken,          // a header is damaged or cut; `entries` holds the ones before it
    CannotOpen,
    WrongPassword,   // the headers are encrypted and the password given does not open them
};

struct Walk {
    int version = 0;  // 4 or 5
    WalkResult result = WalkResult::Ok;
    std::vector<EntryFacts> entries;       // an entry split over volumes is one entry
    bool headersEncrypted = false;
    std::vector<PlainPart> plain;          // filled when an entry or the headers are encrypted
    std::vector<std::string> volumes;      // the files read, the given one first
    std::string missingVolume;             // the next volume, when it is needed and not there
};

// password: UTF-8, used only for encrypted headers ("" when none is known yet: HeadersLocked). When the archive
// is the first of a volume set, the volumes after it are walked too, found by their naming rules (an encrypted
// set is read as its first volume only).
// Keys for encrypted headers come from cache when one is given.
Walk ReadHeaders(const std::string& path, const std::string& password = std::string(), KeyCache* cache = nullptr);

// The name of the volume after `path`: "x.part1.rar" -> "x.part2.rar" (RAR 5, and RAR 4 with the new
// numbering), "x.rar" -> "x.r00" -> "x.r01" (RAR 4).
std::string NextVolumeName(const std::string& path, bool newNumbering);

// Windows attribute bits from a host's attribute word: Unix hosts store a mode, which is turned into the DOS form.
uint32_t DosAttributes(bool unixHost, uint32_t stored, bool folder);

}  // namespace rar
