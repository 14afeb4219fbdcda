// MSZIP folders decoded with zlib instead of libmspack's own inflate, which is the slower part of extraction. A
// folder is a run of data blocks, each a deflate stream of at most 32 KiB that continues the previous block's
// history. Used for cabinets that stand alone (no folder continues into another cabinet); libmspack does the rest.
#pragma once

#include "SafeWriter.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cab {

struct FolderPlace {
    uint64_t firstBlock = 0;  // file offset of the first data block
    unsigned blocks = 0;
    unsigned blockReserve = 0;  // reserved bytes in each block header
};

// Where the folders of the cabinet at `cabStart` keep their data, in the order of the folder table. false when
// the cabinet is not one we decode ourselves (it continues another cabinet or is continued by one).
bool ReadFolderPlaces(int fd, uint64_t cabStart, std::vector<FolderPlace>& places);

class MszipFolder {
public:
    MszipFolder(int fd, const FolderPlace& place);
    ~MszipFolder();
    MszipFolder(const MszipFolder&) = delete;
    MszipFolder& operator=(const MszipFolder&) = delete;

    // Hands [offset, offset + length) of the folder's data to sink. Files of a folder come in order, so the
    // decoding goes on from where the last call stopped; an earlier offset starts the folder again.
    // 0, the sink's answer, ARC_ERR_CHECKSUM (a block's checksum or data is wrong) or ARC_ERR_READ.
    int extract(uint64_t offset, uint64_t length, arc::DataSink& sink);

private:
    int nextBlock();  // decodes the next block behind what buf_ holds
    void restart();

    int fd_;
    FolderPlace place_;
    z_stream z_{};
    bool zReady_ = false;
    unsigned index_ = 0;       // blocks decoded
    uint64_t blockPos_ = 0;    // file offset of the next block
    // Decoded data: buf_[0, have_) is the folder's data from offset base_ on. Blocks are decoded one behind the
    // other, so that the sink gets large pieces and a block's dictionary is simply the 32 KiB before it.
    std::vector<uint8_t> in_, buf_;
    size_t have_ = 0;
    uint64_t base_ = 0;
};

}  // namespace cab
