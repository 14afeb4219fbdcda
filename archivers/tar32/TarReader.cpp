#include "TarReader.h"

#include "DecompressFeed.h"
#include "GzipFeed.h"
#include "LittleEndian.h"
#include "NameDecode.h"

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tar {

namespace {

// 64 KiB reads measured faster than 256 KiB ones: the buffer stays in the cache while the kernel copies into it.
constexpr size_t kReadBlock = 64 * 1024;

int TypeOf(int format, int filter)
{
    if ((format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR) {
        switch (filter) {
        case ARCHIVE_FILTER_NONE: return TAR_TYPE_TAR;
        case ARCHIVE_FILTER_GZIP: return TAR_TYPE_TAR_GZ;
        case ARCHIVE_FILTER_COMPRESS: return TAR_TYPE_TAR_Z;
        case ARCHIVE_FILTER_BZIP2: return TAR_TYPE_TAR_BZ2;
        case ARCHIVE_FILTER_XZ: return TAR_TYPE_TAR_XZ;
        case ARCHIVE_FILTER_ZSTD: return TAR_TYPE_TAR_ZST;
        case ARCHIVE_FILTER_LZ4: return TAR_TYPE_TAR_LZ4;
        case ARCHIVE_FILTER_LZIP: return TAR_TYPE_TAR_LZIP;
        }
    } else if ((format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW) {
        // Without a compression layer "raw" would take any file at all.
        switch (filter) {
        case ARCHIVE_FILTER_GZIP: return TAR_TYPE_GZ;
        case ARCHIVE_FILTER_BZIP2: return TAR_TYPE_BZ2;
        case ARCHIVE_FILTER_XZ: return TAR_TYPE_XZ;
        }
    }
    return TAR_TYPE_NONE;
}

// The name bytes as stored. libarchive keeps a pax UTF-8 name only in its UTF-8 form when the locale cannot hold
// it; that form is asked for only then, since asking converts.
std::string RawName(archive_entry* ae, const char* (*mbs)(archive_entry*), const char* (*utf8)(archive_entry*),
                    bool& markedUtf8)
{
    const char* p = mbs(ae);
    markedUtf8 = false;
    if (!p) {
        p = utf8(ae);
        markedUtf8 = p != nullptr;
    }
    return p ? p : "";
}

int HeaderError(archive* a)
{
    const int e = archive_errno(a);
    return e == EIO || e == ENOMEM ? ARC_ERR_READ : ARC_ERR_BROKEN_HEADER;
}

class TarReader final : public arc::Reader {
public:
    ~TarReader() override
    {
        if (a_)
            archive_read_free(a_);
        if (fd_ >= 0)
            close(fd_);
    }

    void configure(const arc::Request& req) override
    {
        extracting_ = req.op == arc::Op::Extract;
    }

    int open(const std::string& path) override
    {
        path_ = path;
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            return ARC_ERR_CANNOT_OPEN;
        if (fstat(fd_, &st_) != 0 || !S_ISREG(st_.st_mode))
            return ARC_ERR_CANNOT_OPEN;
        a_ = archive_read_new();
        if (!a_)
            return ARC_ERR_CANNOT_OPEN;
        archive_read_support_format_tar(a_);
        archive_read_support_format_raw(a_);
        int opened;
        int filter = ARCHIVE_FILTER_NONE;
        int layers = 0;
        if (HasGzipMagic(fd_)) {
            feed_ = std::make_unique<GzipFeed>(fd_); // inflated here, so that its CRC is checked
            opened = feed_->openArchive(a_);
            filter = ARCHIVE_FILTER_GZIP;
            layers = 1;
        } else if (auto d = std::make_unique<DecompressFeed>(fd_); d->open()) {
            filter = d->filter();
            layers = d->layers();
            filterName_ = d->filterName();
            feed_ = std::move(d);
            opened = feed_->openArchive(a_);
        } else {
            d.reset();
            if (lseek(fd_, 0, SEEK_SET) != 0)
                return ARC_ERR_READ;
            opened = archive_read_open_fd(a_, fd_, kReadBlock);
        }
        if (opened != ARCHIVE_OK)
            return ARC_ERR_NOT_ARCHIVE;
        // The format is known only once the first header is read; keep that entry for the first next().
        firstResult_ = archive_read_next_header(a_, &first_);
        if (firstResult_ < ARCHIVE_WARN)
            return ARC_ERR_NOT_ARCHIVE;
        // An uncompressed file whose first block is zeros only (a blank disk image, a split part) says nothing
        // of being a tar. One of headers without entries (a volume label, global attributes) is an empty tar.
        if (firstResult_ == ARCHIVE_EOF && filter == ARCHIVE_FILTER_NONE && FirstBlockIsZeros())
            return ARC_ERR_NOT_ARCHIVE;
        // Exactly one compression layer at most.
        type_ = layers <= 1 ? TypeOf(archive_format(a_), filter) : TAR_TYPE_NONE;
        if (type_ == TAR_TYPE_NONE)
            return ARC_ERR_NOT_ARCHIVE;
        lone_ = type_ == TAR_TYPE_GZ || type_ == TAR_TYPE_BZ2 || type_ == TAR_TYPE_XZ;
        if (filter == ARCHIVE_FILTER_GZIP)
            filterName_ = "gzip";
        method_ = lone_ || filter != ARCHIVE_FILTER_NONE ? filterName_ : "tar";
        return ARC_OK;
    }

    int type() const { return type_; }

    int next(arc::Entry& e) override
    {
        archive_entry* ae = nullptr;
        int r;
        if (firstResult_ != kTaken) {
            r = firstResult_;
            ae = first_;
            firstResult_ = kTaken;
        } else {
            r = archive_read_next_header(a_, &ae);
        }
        if (r == ARCHIVE_EOF)
            return feed_ && feed_->drain() ? feed_->error() : -1;
        if (r < ARCHIVE_WARN)
            return feed_ && feed_->error() ? feed_->error() : HeaderError(a_);
        entrySize_ = -1;
        sparse_ = false;
        if (lone_)
            FillLone(e);
        else
            Fill(ae, e);
        return ARC_OK;
    }

    int readData(arc::DataSink& sink) override
    {
        // The holes of a sparse file stay holes in the file written (no zeros are written, so a small archive
        // claiming an enormous sparse file takes neither disk nor time). Outside extraction the holes carry
        // nothing to check and are left out.
        const bool fillHoles = extracting_ || !sparse_;
        uint64_t done = 0;
        for (;;) {
            const void* buf = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(a_, &buf, &size, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (r < ARCHIVE_WARN)
                return feed_ && feed_->error() ? feed_->error() : ARC_ERR_READ; // truncated or corrupt data
            if (offset < 0 || (entrySize_ >= 0 && uint64_t(offset) + size > uint64_t(entrySize_)))
                return ARC_ERR_BROKEN_HEADER;
            if (!fillHoles)
                done = uint64_t(offset);
            else if (const int z = Zeros(sink, uint64_t(offset), done)) // a hole of a sparse file
                return z;
            if (const int c = Hand(sink, static_cast<const char*>(buf), size, done))
                return c;
        }
        if (entrySize_ >= 0 && fillHoles)
            return Zeros(sink, uint64_t(entrySize_), done);
        return ARC_OK;
    }

private:
    static constexpr int kTaken = 1000;

    // Blocks are handed on in pieces that end at the entry's 64 KiB marks: libarchive's blocks fall a little
    // short of 64 KiB, and progress is reported per 64 KiB handed on.
    static int Hand(arc::DataSink& sink, const char* p, size_t size, uint64_t& done)
    {
        constexpr uint64_t kMark = 64 * 1024;
        while (size > 0) {
            const size_t n = size_t(std::min<uint64_t>(size, kMark - done % kMark));
            if (const int c = sink.consume(p, n))
                return c;
            p += n;
            size -= n;
            done += n;
        }
        return ARC_OK;
    }

    bool FirstBlockIsZeros() const
    {
        char block[512];
        const ssize_t n = pread(fd_, block, sizeof block, 0);
        return n <= 0 || std::all_of(block, block + n, [](char c) { return c == 0; });
    }

    static int Zeros(arc::DataSink& sink, uint64_t upTo, uint64_t& done)
    {
        if (done >= upTo)
            return ARC_OK;
        const uint64_t n = upTo - done;
        done = upTo;
        return sink.consumeZeros(n);
    }

    void Fill(archive_entry* ae, arc::Entry& e)
    {
        bool utf8 = false;
        const std::string raw = RawName(ae, archive_entry_pathname, archive_entry_pathname_utf8, utf8);
        e.path = arc::DecodeName(raw, utf8);
        const mode_t type = archive_entry_filetype(ae);
        if (archive_entry_hardlink(ae) || archive_entry_hardlink_utf8(ae)) {
            e.kind = arc::EntryKind::Hardlink;
            const std::string target = RawName(ae, archive_entry_hardlink, archive_entry_hardlink_utf8, utf8);
            e.linkTarget = arc::DecodeName(target, utf8);
        } else if (type == AE_IFREG) {
            e.kind = arc::EntryKind::File;
        } else if (type == AE_IFDIR) {
            e.kind = arc::EntryKind::Directory;
        } else if (type == AE_IFLNK) {
            e.kind = arc::EntryKind::Symlink;
            const std::string target = RawName(ae, archive_entry_symlink, archive_entry_symlink_utf8, utf8);
            e.linkTarget = arc::DecodeName(target, utf8);
        } else {
            e.kind = arc::EntryKind::Other; // devices, FIFOs, sockets
        }
        sparse_ = archive_entry_sparse_count(ae) > 0;
        if (e.kind == arc::EntryKind::File && archive_entry_size_is_set(ae)) {
            entrySize_ = archive_entry_size(ae);
            e.size = e.packedSize = uint64_t(entrySize_);
        }
        e.mtime = archive_entry_mtime_is_set(ae) ? int64_t(archive_entry_mtime(ae)) : 0;
        e.mode = uint32_t(archive_entry_perm(ae));
        e.hasMode = true;
        e.dosAttributes = (e.mode & 0200) ? 0 : 0x01;
        e.method = method_;
    }

    void FillLone(arc::Entry& e)
    {
        e.path = arc::DecodeName(LoneEntryName(path_));
        e.kind = arc::EntryKind::File;
        e.packedSize = uint64_t(st_.st_size);
        // gzip keeps the length (modulo 4 GiB) in its last four bytes; the other forms learn it only by reading.
        unsigned char tail[4];
        if (type_ == TAR_TYPE_GZ && st_.st_size >= 18 && pread(fd_, tail, 4, st_.st_size - 4) == 4)
            e.size = arc::Le32(tail);
        e.mtime = int64_t(st_.st_mtime);
        e.mode = uint32_t(st_.st_mode & 0777);
        e.hasMode = true;
        e.dosAttributes = (e.mode & 0200) ? 0 : 0x01;
        e.method = method_;
    }

    archive* a_ = nullptr;
    std::unique_ptr<Feed> feed_; // compressed files only
    std::string filterName_;
    int fd_ = -1;
    struct stat st_ {};
    std::string path_;
    archive_entry* first_ = nullptr;
    int firstResult_ = kTaken;
    int type_ = TAR_TYPE_NONE;
    bool lone_ = false;
    std::string method_;
    la_int64_t entrySize_ = -1;
    bool sparse_ = false;
    bool extracting_ = false;
};

}

std::string LoneEntryName(const std::string& archivePath)
{
    const size_t slash = archivePath.rfind('/');
    std::string name = slash == std::string::npos ? archivePath : archivePath.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

int ArchiveType(const char* path)
{
    if (!path)
        return TAR_TYPE_NONE;
    TarReader reader;
    return reader.open(path) == ARC_OK ? reader.type() : TAR_TYPE_NONE;
}

std::unique_ptr<arc::Reader> MakeReader()
{
    return std::make_unique<TarReader>();
}

}
