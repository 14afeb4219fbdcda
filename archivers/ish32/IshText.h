// What an ISH text holds: the files found among its lines (a header record, then blocks of data lines with their
// two check lines), decoded with the error correction of the blocks, and multi-volume files joined.
#pragma once

#include "IshLine.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

struct Header {
    std::vector<uint8_t> raw;  // the record
    Encoding encoding = Encoding::Jis7;
    size_t length = 0;         // L: bytes of the data records
    uint8_t volume = 0;        // 0: a single file
    uint32_t size = 0;         // the whole file, also in a volume
    uint32_t perVolume = 0;
    uint16_t dosTime = 0, dosDate = 0;
    bool hasTime = false;
    std::string rawName;       // "STEM.EXT" from the 8.3 fields, CP932

    // Volumes belong together when these header bytes are equal.
    std::string setKey() const { return std::string(raw.begin() + 2, raw.begin() + 44); }
    uint32_t volumes() const { return perVolume ? uint32_t((uint64_t(size) + perVolume - 1) / perVolume) : 0; }
    // Bytes this header's data lines carry: the file, or this volume's slice of it.
    uint64_t sliceLength() const;
};

// A block: records by sequence number (1 ... L); an empty record was not found.
struct Block {
    std::vector<std::vector<uint8_t>> records;
    int last = 0;  // the latest sequence number placed
};

struct Segment {
    Header header;
    std::vector<Block> blocks;
};

// Reads text incrementally; segments() then holds every header found with the data lines after it.
class TextParser {
public:
    void feed(std::string_view chunk);
    void finish();
    const std::vector<Segment>& segments() const { return segments_; }
    // No line so far could be a header, and the input looks binary: nothing ISH can follow that counts.
    bool hopeless() const { return segments_.empty() && sawNul_; }

private:
    void line(std::string_view l);
    bool header(std::string_view l, std::vector<uint8_t>& record) const;
    void place(std::vector<uint8_t>&& record);
    std::string pending_;
    bool sawNul_ = false;
    std::vector<Segment> segments_;
};

// The data of one segment, blocks rebuilt where lines were lost. `repaired` counts the lines rebuilt; on failure
// `damage` names the block and lines that could not be rebuilt. False also when the payload CRC fails.
bool DecodeSegment(const Segment& s, std::vector<uint8_t>& data, int& repaired, std::string& damage);

// One file of a text: a single file, or the volumes of one file that were found.
struct Item {
    Header header;                          // of the first part found
    std::vector<const Segment*> parts;      // single: one; volumes: indexed by volume number - 1
    bool volumeSet() const { return header.volume != 0; }
    std::string name() const;               // UTF-8
};

// The files of the segments, in the order they first appear; volumes of one file grouped.
std::vector<Item> Items(const std::vector<Segment>& segments);

// Decodes an item: a single file, or the joined volumes checked against the whole file's CRCs. False with a
// description of what failed.
bool DecodeItem(const Item& item, std::vector<uint8_t>& data, int& repaired, std::string& damage);

}
