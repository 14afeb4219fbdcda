// What an ISH text holds: the files found among its lines (a header record, then blocks of data lines with their
// two check lines), decoded with the error correction of the blocks, and multi-volume files joined.
//
// Memory stays near the text's size whatever the text claims: a segment keeps its records packed in one array
// (one byte count per block beside it), a file is decoded block by block straight into its sink, and no count
// from a header sizes anything before the lines it needs are known to be there.
#pragma once

#include "IshLine.h"
#include "SafeWriter.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

// Volume numbers are one byte: a set never has more volumes than that.
constexpr uint32_t kMaxVolumes = 255;
constexpr size_t kHeaderBytes = 46;

struct Header {
    std::array<uint8_t, kHeaderBytes> raw{};  // the record's first bytes: every field lies in them
    Encoding encoding = Encoding::Jis7;
    uint8_t length = 0;        // L: bytes of the data records
    uint8_t volume = 0;        // 0: a single file
    bool hasTime = false;
    uint32_t size = 0;         // the whole file, also in a volume
    uint32_t perVolume = 0;
    uint16_t dosTime = 0, dosDate = 0;

    // Volumes belong together when these header bytes are equal.
    std::string_view setKey() const { return {reinterpret_cast<const char*>(raw.data()) + 2, 42}; }
    uint32_t volumes() const { return perVolume ? uint32_t((uint64_t(size) + perVolume - 1) / perVolume) : 0; }
    // Bytes this header's data lines carry: the file, or this volume's slice of it.
    uint64_t sliceLength() const;
    std::string rawName() const;  // "STEM.EXT" from the 8.3 fields, CP932
};

// A header and the data lines after it. Records are kept without their CRC: M = L - 2 bytes each, the sequence
// number first. Blocks follow each other in `records`; `blockSizes` holds how many records each has, in
// ascending sequence numbers.
struct Segment {
    Header header;
    std::vector<uint8_t> records;
    std::vector<uint8_t> blockSizes;
    size_t recordBytes() const { return size_t(header.length) - 2; }
};

// Reads text incrementally and appends every header found, with the data lines after it, to `out` (a deque, so
// that segments never move).
class TextParser {
public:
    explicit TextParser(std::deque<Segment>& out) : out_(out), first_(out.size()) {}
    void feed(std::string_view chunk);
    void finish();
    bool found() const { return out_.size() > first_; }
    // No line so far could be a header, and the input looks binary: nothing ISH can follow that counts.
    bool hopeless() const { return !found() && sawNul_; }

private:
    void line(std::string_view l);
    bool header(std::string_view l, std::vector<uint8_t>& record) const;
    void place(const std::vector<uint8_t>& record);
    void close();  // the segment in hand is complete
    std::deque<Segment>& out_;
    size_t first_;
    std::string pending_;
    std::vector<uint8_t> record_;
    bool sawNul_ = false;
};

// One file of a text: a single file, or the volumes of one file that were found.
struct Item {
    const Segment* first = nullptr;          // the first part found; its header describes the file
    std::vector<const Segment*> volumes;     // volume sets: the parts found, each volume once, in any order
    const Header& header() const { return first->header; }
    bool volumeSet() const { return header().volume != 0; }
    const Segment* part(uint32_t volume) const;  // nullptr when that volume was not found
    std::string name() const;               // UTF-8
};

// The files of the segments, in the order they first appear; volumes of one file grouped.
std::vector<Item> Items(const std::deque<Segment>& segments);

// Whether every part of an item is there with as many blocks as its header needs: a quick check before any
// decoding. False with `damage` naming what is missing.
bool AllPresent(const Item& item, std::string& damage);

// Decodes an item into out (nullptr: only checked): a single file, or the joined volumes checked against the
// whole file's CRCs. Bytes reach out block by block before the CRCs are known: a caller that writes them puts
// the file in place only on success. 0, out's own answer, or ARC_ERR_CHECKSUM with `damage` naming what failed;
// `repaired` counts the lines rebuilt.
int DecodeItem(const Item& item, arc::DataSink* out, int& repaired, std::string& damage);

}
