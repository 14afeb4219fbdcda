// A bzip2, xz, zstd, lz4, lzip or compress stream decompressed by a libarchive handle of its own (raw format), so that the
// stream is read to its end after the tar reader has stopped: libarchive checks the stream's closing checksum,
// index and footer only there.
#pragma once

#include "Feed.h"

namespace tar {

class DecompressFeed final : public Feed {
public:
    explicit DecompressFeed(int fd) : fd_(fd) {}
    ~DecompressFeed() override;
    DecompressFeed(const DecompressFeed&) = delete;
    DecompressFeed& operator=(const DecompressFeed&) = delete;

    // Opens the file through the compression layers. false: not openable or not compressed at all.
    bool open();
    // The outermost compression (ARCHIVE_FILTER_*) and the number of layers.
    int filter() const { return filter_; }
    int layers() const { return layers_; }
    const char* filterName() const;

    int openArchive(archive* a) override;
    int drain() override;
    int error() const override { return error_; }

private:
    static la_ssize_t Read(archive* a, void* self, const void** buffer);
    la_ssize_t read(const void** buffer);

    int fd_;
    archive* raw_ = nullptr;
    int filter_ = ARCHIVE_FILTER_NONE;
    int layers_ = 0;
    bool ended_ = false;
    int error_ = 0;
};

}
