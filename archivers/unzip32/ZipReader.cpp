#include "ZipReader.h"

#include "Deflate64.h"
#include "ZipAes.h"
#include "ZipCrypto.h"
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
    // Data that cannot be decoded is the damage of one entry, as a wrong CRC is.
    if (m.find("decompression failed") != std::string_view::npos || m.find("data error") != std::string_view::npos ||
        m.find("wrong size") != std::string_view::npos)
        return ARC_ERR_CHECKSUM;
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
        base_ = 0;
        const int r = zipdir::ReadDirectory(fd_, size, records_, names_);
        return r == ARC_ERR_BROKEN_HEADER ? ARC_ERR_NOT_ARCHIVE : r;
    }

    int next(arc::Entry& e) override
    {
        index_ = started_ ? std::min(index_ + 1, base_ + records_.size()) : 0;
        started_ = true;
        // The records handed over are not needed again (a walk from the start opens a new reader): a listing
        // of a million entries gives their memory back as it goes.
        for (; base_ < index_ && !records_.empty(); ++base_)
            records_.pop_front();
        if (index_ >= base_ + records_.size())
            return -1;
        zipdir::Record& r = records_[index_ - base_];
        // Some writers keep the Unix time only in the local header: looked for there when the record hints at one.
        if (r.unixTime == 0 && (r.unixTimeField || r.hostOs == 3))
            r.unixTime = zipdir::LocalUnixTime(fd_, r);
        // A name in a code page may have its UTF-8 form only in the local header. One writer made the archive:
        // when the first such name has no field there, the others have none either.
        if (!r.unicodeField && !r.utf8Flag && localUnicode_ != Local::None && HasHighByte(names_.view(r.rawName))) {
            const bool field = zipdir::LocalUnicodePath(fd_, r, names_);
            if (localUnicode_ == Local::Unknown)
                localUnicode_ = field ? Local::Kept : Local::None;
        }
        if (r.unicodeName.size != 0)
            e.path = arc::DecodeName(names_.view(r.unicodeName), true);
        else
            e.path = arc::DecodeName(names_.view(r.rawName), r.utf8Flag);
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
            // The target is the entry's data; libarchive hands it over with the header. A link whose target
            // cannot be read is an error of its own, never a silent gap.
            const int r2 = e.encrypted && !passwords_ ? ARC_ERR_PASSWORD : alignTo(index_);
            const char* target = r2 == ARC_OK ? archive_entry_symlink_utf8(current_) : nullptr;
            if (target && *target)
                e.linkTarget = target;
            else
                e.error = r2 != ARC_OK ? r2 : LinkError(r.method);
        }
        if (e.kind == arc::EntryKind::Directory && (e.path.empty() || e.path.back() != '/'))
            e.path += '/';
        asking_ = e.path;
        knownGiven_ = 0;
        return ARC_OK;
    }

    int readData(arc::DataSink& sink) override
    {
        if (!started_ || index_ >= base_ + records_.size())
            return ARC_ERR_READ;
        const zipdir::Record& rec = records_[index_ - base_];
        if ((rec.flags & 0x0001) && !passwords_)
            return ARC_ERR_PASSWORD;
        if (rec.method == 99 && AesHandles(rec.aesStrength, rec.aesMethod)) {
            AesEntry aes;
            if (const int r = Sealed(rec, rec.aesMethod, aes))
                return r;
            aes.checkCrc = rec.aesVersion == 1;
            aes.strength = rec.aesStrength;
            const int r = ExtractAes(fd_, aes, *passwords_, asking_, sink);
            if (r == ARC_OK)
                passwords_->entryOpened();
            return r;
        }
        // Traditional encryption (not the strong kind) of stored and deflated data: decrypted here, so that a wrong
        // password that passes the check byte is known as wrong and another is asked for.
        if ((rec.flags & 0x0041) == 0x0001 && (rec.method == 0 || rec.method == 8)) {
            ZipCryptoEntry z;
            if (const int r = Sealed(rec, rec.method, z))
                return r;
            // Written with a data descriptor, the CRC was not known yet: the time's high byte stands in.
            z.check = (rec.flags & 0x0008) ? uint8_t(rec.dosTime >> 8) : uint8_t(rec.crc >> 24);
            return ExtractZipCrypto(fd_, z, *passwords_, asking_, sink);
        }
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
            if (r != ARCHIVE_OK) {
                int error = ArchiveError(la_);
                // Data that does not match once a password was taken: the password was wrong (it passed only
                // the quick check). libarchive keeps it, so it cannot be asked again here.
                if ((rec.flags & 0x0001) && error == ARC_ERR_CHECKSUM)
                    error = ARC_ERR_PASSWORD;
                // libarchive reads nothing more after a fatal error; each entry has its own offset, so the
                // next one is found by a fresh walk.
                if (r == ARCHIVE_FATAL)
                    restartWalk();
                return error;
            }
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
        // A known writer fault states the size 4 GiB (or a multiple) too large: the CRC has been checked and
        // the data has ended, so the data is whole.
        if (total != rec.size && (total > rec.size || (rec.size - total) % (uint64_t(1) << 32) != 0))
            return ARC_ERR_CHECKSUM;
        if ((rec.flags & 0x0001) && passwords_)
            passwords_->entryOpened();
        return ARC_OK;
    }

private:
    // libarchive's seekable walk delivers one header per local header, in the order of their offsets, as our
    // records are: header k is record k. Names are never compared (an MS-DOS folder without "/", a local name
    // other than the central one would set the walks apart).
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
            return laError_;
        if (laFatal_ != ARC_OK)
            return laFatal_;
        if (laIndex_ != SIZE_MAX && laIndex_ >= k)
            return ARC_ERR_READ; // the data of an entry is read once
        while (laIndex_ == SIZE_MAX || laIndex_ < k) {
            const int r = archive_read_next_header(la_, &current_);
            laIndex_ = laIndex_ == SIZE_MAX ? 0 : laIndex_ + 1;
            consumed_ = false;
            laError_ = ARC_OK;
            if (r == ARCHIVE_EOF) {
                laFatal_ = ARC_ERR_BROKEN_HEADER;
                return laFatal_;
            }
            if (r == ARCHIVE_FATAL) {
                laFatal_ = ArchiveError(la_);
                return laFatal_;
            }
            if (r < ARCHIVE_WARN)
                laError_ = ArchiveError(la_); // this entry only; the next header can still be read
        }
        return laError_;
    }

    void restartWalk()
    {
        archive_read_free(la_);
        la_ = nullptr;
        current_ = nullptr;
        laIndex_ = SIZE_MAX;
        consumed_ = false;
        laError_ = ARC_OK;
    }

    static int LinkError(uint16_t method)
    {
        return method == 0 || method == 8 ? ARC_ERR_READ : ARC_ERR_UNSUPPORTED_METHOD;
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

    // The facts of an entry we decrypt ourselves, whose data is of `method` inside.
    int Sealed(const zipdir::Record& rec, uint16_t method, SealedEntry& e) const
    {
        e.packedSize = rec.packedSize;
        e.size = rec.size;
        e.crc = rec.crc;
        e.method = method;
        return DataOffset(rec, e.dataOffset);
    }

    // The passwords that opened entries on our side first, then the prompt.
    static const char* AskPassword(struct archive*, void* self)
    {
        auto* z = static_cast<ZipReader*>(self);
        if (z->knownGiven_ < z->passwords_->known().size())
            return z->passwords_->known()[z->knownGiven_++].c_str();
        return z->passwords_->ask(z->asking_, z->answer_) ? z->answer_.c_str() : nullptr;
    }

    static bool HasHighByte(std::string_view s)
    {
        return std::any_of(s.begin(), s.end(), [](char c) { return uint8_t(c) >= 0x80; });
    }

    enum class Local { Unknown, Kept, None };
    Local localUnicode_ = Local::Unknown;  // whether this archive keeps Unicode names in its local headers
    arc::Passwords* passwords_ = nullptr;
    std::string asking_;  // the entry whose data is read, for the prompt
    size_t knownGiven_ = 0;  // known passwords handed to libarchive for that entry
    std::string answer_;
    std::string path_;
    int fd_ = -1;
    std::deque<zipdir::Record> records_;   // from record base_ on
    zipdir::Names names_;                  // of all the records
    size_t base_ = 0;
    size_t index_ = 0;                     // of the current record, counted from the first
    bool started_ = false;
    struct archive* la_ = nullptr;
    struct archive_entry* current_ = nullptr;
    size_t laIndex_ = SIZE_MAX;
    bool consumed_ = false;
    int laError_ = ARC_OK; // the current header's own failure
    int laFatal_ = ARC_OK; // libarchive's walk cannot go on
};

}

std::unique_ptr<arc::Reader> MakeReader() { return std::make_unique<ZipReader>(); }

}
