#include "GzipFeed.h"

#include "ArchiverCommon.h"
#include "LittleEndian.h"

#include <libdeflate.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tar {

namespace {
constexpr size_t kInBlock = 64 * 1024;
constexpr size_t kOutBlock = 256 * 1024;
enum : unsigned { kFlagHeaderCrc = 0x02, kFlagExtra = 0x04, kFlagName = 0x08, kFlagComment = 0x10 };
}

bool HasGzipMagic(int fd)
{
    unsigned char head[3];
    return pread(fd, head, 3, 0) == 3 && head[0] == 0x1F && head[1] == 0x8B && head[2] == 8;
}

GzipFeed::GzipFeed(int fd) : fd_(fd), in_(kInBlock), out_(kOutBlock)
{
    zOk_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; // raw deflate: the gzip framing is read here
}

GzipFeed::~GzipFeed()
{
    if (zOk_)
        inflateEnd(&z_);
}

int GzipFeed::openArchive(archive* a)
{
    if (!zOk_)
        return ARCHIVE_FATAL;
    return archive_read_open(a, this, nullptr, &GzipFeed::Read, nullptr);
}

la_ssize_t GzipFeed::Read(archive* a, void* self, const void** buffer)
{
    GzipFeed* g = static_cast<GzipFeed*>(self);
    const la_ssize_t n = g->read(buffer);
    if (n < 0)
        archive_set_error(a, EIO, g->error_ == ARC_ERR_CHECKSUM ? "gzip CRC or length wrong" : "gzip stream broken");
    return n;
}

bool GzipFeed::fill(size_t n)
{
    if (end_ - pos_ >= n)
        return true;
    std::memmove(in_.data(), in_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    while (end_ < n) {
        const ssize_t r = ::read(fd_, in_.data() + end_, in_.size() - end_);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        end_ += size_t(r);
    }
    return true;
}

int GzipFeed::readHeader()
{
    if (!fill(10) || in_[pos_] != 0x1F || in_[pos_ + 1] != 0x8B || in_[pos_ + 2] != 8)
        return ARC_ERR_READ;
    const unsigned flags = in_[pos_ + 3];
    pos_ += 10;
    if (flags & kFlagExtra) {
        if (!fill(2))
            return ARC_ERR_READ;
        size_t skip = arc::Le16(&in_[pos_]);
        pos_ += 2;
        while (skip > 0) {
            if (!fill(1))
                return ARC_ERR_READ;
            const size_t n = std::min(skip, end_ - pos_);
            pos_ += n;
            skip -= n;
        }
    }
    for (const unsigned text : {kFlagName, kFlagComment}) {
        if (!(flags & text))
            continue;
        for (;;) { // up to its NUL, however long
            if (!fill(1))
                return ARC_ERR_READ;
            if (in_[pos_++] == 0)
                break;
        }
    }
    if (flags & kFlagHeaderCrc) {
        if (!fill(2))
            return ARC_ERR_READ;
        pos_ += 2;
    }
    inflateReset(&z_);
    crc_ = 0;
    size_ = 0;
    return ARC_OK;
}

int GzipFeed::readTrailer()
{
    if (!fill(8))
        return ARC_ERR_READ;
    const uint32_t crc = arc::Le32(&in_[pos_]), size = arc::Le32(&in_[pos_ + 4]);
    pos_ += 8;
    return crc == crc_ && size == size_ ? ARC_OK : ARC_ERR_CHECKSUM;
}

la_ssize_t GzipFeed::read(const void** buffer)
{
    if (pendingError_) {
        error_ = pendingError_;
        pendingError_ = 0;
    }
    while (error_ == 0) {
        switch (state_) {
        case State::Done:
            return 0;
        case State::Header:
            error_ = readHeader();
            state_ = State::Data;
            break;
        case State::Trailer:
            error_ = readTrailer();
            state_ = State::Between;
            break;
        case State::Between:
            // Zero padding, another member, or trailing bytes that gzip, too, leaves alone.
            if (!fill(1)) {
                state_ = State::Done;
            } else if (in_[pos_] == 0) {
                ++pos_;
            } else {
                state_ = in_[pos_] == 0x1F ? State::Header : State::Done;
            }
            break;
        case State::Data: {
            if (pos_ == end_ && !fill(1)) {
                error_ = ARC_ERR_READ; // the file ends inside the member
                break;
            }
            z_.next_in = in_.data() + pos_;
            z_.avail_in = uInt(end_ - pos_);
            z_.next_out = out_.data();
            z_.avail_out = uInt(out_.size());
            const int r = inflate(&z_, Z_NO_FLUSH);
            pos_ = end_ - z_.avail_in;
            const size_t produced = out_.size() - z_.avail_out;
            crc_ = libdeflate_crc32(crc_, out_.data(), produced);
            size_ += uint32_t(produced);
            int failure = 0;
            if (r == Z_STREAM_END) {
                state_ = State::Trailer;
                if (const int t = readTrailer(); t != ARC_OK)
                    failure = t;
                else
                    state_ = State::Between;
            } else if (r != Z_OK && !(r == Z_BUF_ERROR && z_.avail_in == 0)) {
                failure = ARC_ERR_READ; // broken data, or no progress with input in hand
            }
            if (produced > 0) {
                pendingError_ = failure; // the bytes before the fault still count
                *buffer = out_.data();
                return la_ssize_t(produced);
            }
            error_ = failure;
            break;
        }
        }
    }
    return -1;
}

int GzipFeed::drain()
{
    const void* buffer;
    while (read(&buffer) > 0) {
    }
    return error_;
}

}
