// LZH member headers read from their raw bytes (levels 0 to 3 with every extended header that carries a fact we
// use), where the archive lies (also behind a self-extracting stub), and the CRC-16 of the format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lzh {

// CRC-16 as LZH uses it (polynomial 0xA001, reflected, start 0); crc carries on over several blocks.
uint16_t Crc16(const void* data, size_t size, uint16_t crc = 0);

// True when buf[0..size) starts with a plausible member header of level 0 to 3.
bool LooksLikeHeader(const uint8_t* buf, size_t size);

struct Header {
    uint64_t offset = 0;      // of the header in the file
    uint64_t dataOffset = 0;  // of the compressed data
    uint64_t packedSize = 0;
    uint64_t size = 0;
    std::string method;       // "-lh5-"
    uint8_t level = 0;
    uint8_t osType = 0;
    uint16_t crc = 0;
    int64_t mtime = 0;        // seconds since the epoch, 0 when unknown
    bool mtimeIsDos = false;  // mtime still to be made from dosDate/dosTime (local time)
    uint16_t dosDate = 0, dosTime = 0;
    std::string name;         // folder and file name as stored, "/" between folders (0xFF and the folder
                              // header's separators made "/"; "\" of level 0/1 names left as it is)
    bool nameIsUtf8 = false;  // the name came from the UTF-16 headers
    bool haveAttributes = false;
    uint8_t dosAttributes = 0;
    bool hasMode = false;
    uint16_t unixMode = 0;

    // Where the next header stands (saturated: a hostile packed size must not wrap around).
    uint64_t end() const { return packedSize > UINT64_MAX - dataOffset ? UINT64_MAX : dataOffset + packedSize; }
    bool isDirectory() const { return method == "-lhd-"; }
};

enum class HeaderRead { Ok, End, Broken };

// Reads the member header at `at`. End: the end mark (a 0 byte) or the end of the file stands there.
HeaderRead ReadHeader(int fd, uint64_t fileSize, uint64_t at, Header& h);

// Where the archive starts within the first `scan` bytes of the file, -1 when nowhere. A self-extracting stub
// may hold small archives of its own: the archive whose members run to the end of the file is the one, else the
// first header of a method known(method) can decode, else the first header at all.
int64_t FindArchiveStart(int fd, uint64_t fileSize, size_t scan, bool (*known)(const char* method));

}
