#include "DecompressFeed.h"

#include "ArchiverCommon.h"

#include <cerrno>

namespace tar {

namespace {
constexpr size_t kReadBlock = 64 * 1024;
}

DecompressFeed::~DecompressFeed()
{
    if (raw_)
        archive_read_free(raw_);
}

bool DecompressFeed::open()
{
    raw_ = archive_read_new();
    if (!raw_)
        return false;
    archive_read_support_format_raw(raw_);
    archive_read_support_filter_bzip2(raw_);
    archive_read_support_filter_xz(raw_);
    archive_read_support_filter_zstd(raw_);
    archive_read_support_filter_compress(raw_);
    archive_read_support_filter_lz4(raw_);
    archive_read_support_filter_lzip(raw_);
    archive_entry* ae = nullptr;
    if (archive_read_open_fd(raw_, fd_, kReadBlock) != ARCHIVE_OK || archive_read_next_header(raw_, &ae) < ARCHIVE_WARN)
        return false;
    // The filter list ends with the file itself.
    layers_ = archive_filter_count(raw_) - 1;
    filter_ = layers_ >= 1 ? archive_filter_code(raw_, 0) : ARCHIVE_FILTER_NONE;
    return layers_ >= 1;
}

const char* DecompressFeed::filterName() const
{
    const char* name = raw_ ? archive_filter_name(raw_, 0) : nullptr;
    return name ? name : "";
}

int DecompressFeed::openArchive(archive* a)
{
    return archive_read_open(a, this, nullptr, &DecompressFeed::Read, nullptr);
}

la_ssize_t DecompressFeed::Read(archive* a, void* self, const void** buffer)
{
    DecompressFeed* f = static_cast<DecompressFeed*>(self);
    const la_ssize_t n = f->read(buffer);
    if (n < 0)
        archive_set_error(a, EIO, "compressed stream broken");
    return n;
}

la_ssize_t DecompressFeed::read(const void** buffer)
{
    if (error_)
        return -1;
    if (ended_)
        return 0;
    for (;;) {
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(raw_, buffer, &size, &offset);
        if (r == ARCHIVE_EOF) {
            ended_ = true;
            return 0;
        }
        if (r < ARCHIVE_WARN) {
            error_ = ARC_ERR_READ;
            return -1;
        }
        if (size > 0) // an empty block would read as the end
            return la_ssize_t(size);
    }
}

int DecompressFeed::drain()
{
    const void* buffer;
    while (read(&buffer) > 0) {
    }
    return error_;
}

}
