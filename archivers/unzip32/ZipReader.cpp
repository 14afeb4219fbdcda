#include "ZipReader.h"

#include "Deflate64.h"
#include "FileIo.h"
#include "LittleEndian.h"
#include "NameDecode.h"
#include "ZipDirectory.h"

#include <archive.h>
#include <archive_entry.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace zipr {

namespace {

constexpr size_t kBlock = 64 * 1024; // read size: a block that stays in the cache beats a larger one
// How many directory records libarchive may be seen to leave out before the walks count as apart.
constexpr size_t kAlignWindow = 64;

int ArchiveError(struct archive* a)
{
    const char* msg = archive_error_string(a);
    const std::string_view m = msg ? msg : "";
    if (m.find("CRC") != std::string_view::npos || m.find("crc") != std::string_view::npos)
        return ARC_ERR_CHECKSUM;
    if (m.find("nsupported") != std::string_view::npos || m.find("not supported") != std::string_view::npos)
        return ARC_ERR_UNSUPPORTED_METHOD;
    if (m.find("ncrypt") != std::string_view::npos || m.find("assphrase") != std::string_view::npos)
        return ARC_ERR_PASSWORD;
    if (m.find("runcated") != std::string_view::npos || archive_errno(a) == EIO)
        return ARC_ERR_READ;
    return ARC_ERR_READ;
}

class ZipReader final : public arc::Reader {
public:
    ~ZipReader() override
    {
        if (la_)
            archive_read_free(la_);
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool usePasswords(arc::Passwords& passwords) override
    {
        passwords_ = &passwords;
        return true;
    }

    int open(const std::string& path) override
    {
        path_ = path;
        uint64_t size = 0;
        if (const int r = arc::OpenArchiveFile(path, fd_, size))
            return r;
        const int r = zipdir::ReadDirectory(fd_, size, records_);
        return r == ARC_ERR_BROKEN_HEADER ? ARC_ERR_NOT_ARCHIVE : r;
    }

    int next(arc::Entry& e) override
    {
        index_ = started_ ? std::min(index_ + 1, records_.size()) : 0;
        started_ = true;
        if (index_ >= records_.size())
            return -1;
        const zipdir::Record& r = records_[index_];
        if (!r.unicodeName.empty())
            e.path = arc::DecodeName(r.unicodeName, true);
        else
            e.path = arc::DecodeName(r.rawName, r.utf8Flag);
        // Windows tools write "\" between folders; after decoding no Shift-JIS trail byte can be mistaken for one.
        for (char& c : e.path)
            if (c == '\\')
                c = '/';
        e.size = r.size;
        e.packedSize = r.packedSize;
        e.crc = r.crc;
        e.mtime = r.unixTime ? r.unixTime : arc::FromDosStamp(r.dosDate, r.dosTime);
        e.method = zipdir::MethodText(r.method);
        e.encrypted = (r.flags & 0x0001) != 0;
        e.osType = r.hostOs;
        e.flags = r.flags;
        e.dosAttributes = uint8_t(r.externalAttributes & 0xFF);
        const bool unixHost = r.hostOs == 3 || r.hostOs == 19; // Unix, OS X
        const uint32_t mode = r.externalAttributes >> 16;
        if (!e.path.empty() && e.path.back() == '/')
            e.kind = arc::EntryKind::Directory;
        else if (e.dosAttributes & 0x10)
            e.kind = arc::EntryKind::Directory;
        if (unixHost && mode != 0) {
            e.mode = mode & 07777;
            e.hasMode = true;
            switch (mode & 0170000) {
            case 0040000: e.kind = arc::EntryKind::Directory; break;
            case 0120000: e.kind = arc::EntryKind::Symlink; break;
            case 0100000: case 0: break;
            // zip reading a pipe marks the entry so; what it holds is the data read, an ordinary file.
            case 0010000: e.kind = r.size > 0 ? arc::EntryKind::File : arc::EntryKind::Other; break;
            default: e.kind = arc::EntryKind::Other; break;
            }
        }
        if (e.kind == arc::EntryKind::Symlink) {
            // The target is the entry's data; libarchive hands it over with the header.
            if (e.encrypted || alignTo(index_) != ARC_OK || !archive_entry_symlink(current_))
                e.kind = arc::EntryKind::Other;
            else
                e.linkTarget = archive_entry_symlink(current_);
        }
        if (e.kind == arc::EntryKind::Directory && (e.path.empty() || e.path.back() != '/'))
            e.path += '/';
        asking_ = e.path;
        return ARC_OK;
    }

    int readData(arc::DataSink& sink) override
    {
        if (!started_ || index_ >= records_.size())
            return ARC_ERR_READ;
        const zipdir::Record& rec = records_[index_];
        if ((rec.flags & 0x0001) && !passwords_)
            return ARC_ERR_PASSWORD;
        if (rec.method == 9) {
            if (rec.flags & 0x0001)
                return ARC_ERR_UNSUPPORTED_METHOD; // encrypted Deflate64: no decryption outside libarchive
            uint64_t dataOffset = 0;
            if (const int r = DataOffset(rec, dataOffset))
                return r;
            return InflateDeflate64(fd_, dataOffset, rec.packedSize, rec.size, rec.crc, sink);
        }
        if (const int r = alignTo(index_))
            return r;
        uint64_t total = 0;
        for (;;) {
            const void* buf = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(la_, &buf, &size, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (r != ARCHIVE_OK)
                return ArchiveError(la_);
            if (uint64_t(offset) != total) {
                // A sparse gap: zeros, written out (ZIP has none, but never hand back a shorter file).
                static const char zeros[65536] = {};
                while (total < uint64_t(offset)) {
                    const size_t n = size_t(std::min<uint64_t>(sizeof zeros, uint64_t(offset) - total));
                    if (const int w = sink.consume(zeros, n))
                        return w;
                    total += n;
                }
            }
            if (size > 0) {
                if (const int w = sink.consume(buf, size))
                    return w;
                total += size;
            }
        }
        consumed_ = true;
        if (total != rec.size)
            return ARC_ERR_CHECKSUM;
        if ((rec.flags & 0x0001) && passwords_)
            passwords_->entryOpened();
        return ARC_OK;
    }

private:
    bool sameEntry(size_t k) const
    {
        const zipdir::Record& r = records_[k];
        if (archive_entry_size_is_set(current_) && uint64_t(archive_entry_size(current_)) != r.size &&
            archive_entry_filetype(current_) == AE_IFREG)
            return false;
        if (const char* name = archive_entry_pathname(current_))
            return SameName(r.rawName, name) || SameName(r.unicodeName, name);
        if (const char* name = archive_entry_pathname_utf8(current_))
            return SameName(r.unicodeName, name) || SameName(arc::DecodeName(r.rawName, r.utf8Flag), name);
        return true;
    }

    // libarchive hands some names over with "\" turned into "/", so the two are taken as one here.
    static bool SameName(std::string_view a, std::string_view b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return x == y || ((x == '\\' || x == '/') && (y == '\\' || y == '/'));
        });
    }

    // Brings libarchive's walk to the header of record k. Both walks go in the order of the data; libarchive may
    // leave records out, never add any.
    int alignTo(size_t k)
    {
        if (!la_) {
            la_ = archive_read_new();
            archive_read_support_format_zip_seekable(la_);
            // libarchive keeps every password it was given and tries those first for the next entries; the
            // prompt is asked only when none of them opens an entry.
            if (passwords_)
                archive_read_set_passphrase_callback(la_, this, &ZipReader::AskPassword);
            if (archive_read_open_filename(la_, path_.c_str(), kBlock) != ARCHIVE_OK)
                return ARC_ERR_CANNOT_OPEN;
        }
        if (laIndex_ == k && current_ && !consumed_)
            return ARC_OK;
        for (;;) {
            if (!pending_) {
                const int r = archive_read_next_header(la_, &current_);
                if (r == ARCHIVE_EOF)
                    return ARC_ERR_BROKEN_HEADER;
                if (r < ARCHIVE_WARN)
                    return ArchiveError(la_);
                pending_ = true;
            }
            // Which record is this header? The first at or after `from` that agrees, within a window.
            size_t j = laIndex_ == SIZE_MAX ? 0 : laIndex_ + 1;
            const size_t limit = std::min(records_.size(), j + kAlignWindow);
            while (j < limit && !sameEntry(j))
                ++j;
            if (j >= limit)
                return ARC_ERR_BROKEN_HEADER;
            if (j > k)
                return ARC_ERR_BROKEN_HEADER; // libarchive does not deliver record k; keep its header for later
            laIndex_ = j;
            pending_ = false;
            consumed_ = false;
            if (j == k)
                return ARC_OK;
        }
    }

    // Where the entry's data begins: after its local header, whose name and extra field lengths may differ from
    // the directory's.
    int DataOffset(const zipdir::Record& rec, uint64_t& offset) const
    {
        uint8_t local[30];
        if (!arc::ReadAt(fd_, rec.localOffset, local, sizeof local) || arc::Le32(local) != 0x04034b50)
            return ARC_ERR_BROKEN_HEADER;
        offset = rec.localOffset + 30 + arc::Le16(local + 26) + arc::Le16(local + 28);
        return ARC_OK;
    }

    static const char* AskPassword(struct archive*, void* self)
    {
        auto* z = static_cast<ZipReader*>(self);
        return z->passwords_->ask(z->asking_, z->answer_) ? z->answer_.c_str() : nullptr;
    }

    arc::Passwords* passwords_ = nullptr;
    std::string asking_;  // the entry whose data is read, for the prompt
    std::string answer_;
    std::string path_;
    int fd_ = -1;
    std::vector<zipdir::Record> records_;
    size_t index_ = 0;
    bool started_ = false;
    struct archive* la_ = nullptr;
    struct archive_entry* current_ = nullptr;
    size_t laIndex_ = SIZE_MAX;
    bool pending_ = false, consumed_ = false;
};

}

std::unique_ptr<arc::Reader> MakeReader() { return std::make_unique<ZipReader>(); }

}
