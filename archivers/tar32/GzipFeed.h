// A gzip stream inflated here and handed to libarchive as plain bytes. libarchive's own gzip reader checks
// neither the CRC nor the length that close each gzip member, so a damaged tar.gz or .gz would pass as whole;
// this feed checks both (the CRC with libdeflate's fast routine, which keeps the check nearly free).
#pragma once

#include "Feed.h"

#include <archive.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace tar {

bool HasGzipMagic(int fd);

class GzipFeed final : public Feed {
public:
    explicit GzipFeed(int fd);
    ~GzipFeed() override;
    GzipFeed(const GzipFeed&) = delete;
    GzipFeed& operator=(const GzipFeed&) = delete;

    // Opens `a` on the inflated stream.
    int openArchive(archive* a) override;
    // Inflates what is left, so that a wrong trailer shows although the reader stopped before it.
    int drain() override;
    // 0, or what went wrong: ARC_ERR_CHECKSUM (CRC or length), ARC_ERR_READ (broken or truncated stream).
    int error() const override { return error_; }

private:
    enum class State { Header, Data, Trailer, Between, Done };

    static la_ssize_t Read(archive* a, void* self, const void** buffer);
    la_ssize_t read(const void** buffer);
    bool fill(size_t n);    // at least n bytes in hand, unless the file ends first
    int readHeader();       // 0 or an error number; consumes the member header
    int readTrailer();

    int fd_;
    z_stream z_ {};
    bool zOk_ = false;
    State state_ = State::Header;
    int error_ = 0;
    int pendingError_ = 0;       // found while output before it is still to be handed on
    std::vector<unsigned char> in_, out_;
    size_t pos_ = 0, end_ = 0;   // the unread input is in_[pos_, end_)
    uint32_t crc_ = 0;
    uint32_t size_ = 0;          // modulo 2^32, as the trailer keeps it
};

}
