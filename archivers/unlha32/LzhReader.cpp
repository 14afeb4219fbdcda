#include "LzhReader.h"

#include "LzhHeader.h"
#include "NameDecode.h"

extern "C" {
#include <lhasa.h>
}

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace lzh {

namespace {

// How far into a file a member header is looked for: self-extracting stubs are far smaller.
constexpr size_t kScanSize = 256 * 1024;
constexpr size_t kBlock = 64 * 1024; // a block that stays in the cache beats a larger one

bool KnownMethod(const char* method)
{
    return std::string_view(method) == LHA_COMPRESS_TYPE_DIR || lha_decoder_for_name(const_cast<char*>(method));
}

class LzhReader final : public arc::Reader {
public:
    ~LzhReader() override { closeStream(); if (fd_ >= 0) ::close(fd_); }

    void configure(const arc::Request& req) override { skipBroken_ = req.skipBroken; }

    int open(const std::string& path) override
    {
        if (const int r = arc::OpenArchiveFile(path, fd_, fileSize_))
            return r;
        const int64_t first = FindFirstHeader(fd_, kScanSize, KnownMethod);
        if (first < 0 || !startAt(uint64_t(first)))
            return ARC_ERR_NOT_ARCHIVE;
        return ARC_OK;
    }

    int next(arc::Entry& e) override
    {
        if (!reader_)
            return damaged_ ? ARC_ERR_BROKEN_HEADER : -1;
        for (;;) {
            LHAFileHeader* h = lha_reader_next_file(reader_);
            if (h) {
                header_ = h;
                headerStart_ = expectNext_;
                expectNext_ = headerStart_ + h->raw_data_len + h->compressed_length;
                fill(*h, e);
                return ARC_OK;
            }
            header_ = nullptr;
            // liblhasa answers NULL both at the end and at a damaged header: the bytes where the next header
            // should stand tell which.
            uint8_t b = 0;
            if (expectNext_ == fileSize_ ||
                (expectNext_ < fileSize_ && ::pread(fd_, &b, 1, off_t(expectNext_)) == 1 && b == 0)) {
                closeStream();
                return damaged_ ? ARC_ERR_BROKEN_HEADER : -1;
            }
            damaged_ = true;
            if (!skipBroken_ || !resync(expectNext_ + 1)) {
                closeStream();
                return ARC_ERR_BROKEN_HEADER;
            }
        }
    }

    // The data is decoded straight from the file with liblhasa's decoder: its CRC comes with it, and the
    // compressed bytes are read in large blocks.
    int readData(arc::DataSink& sink) override
    {
        if (!header_)
            return ARC_ERR_READ;
        if (std::string_view(header_->compress_method) == LHA_COMPRESS_TYPE_DIR)
            return ARC_OK;
        LHADecoderType* type = lha_decoder_for_name(header_->compress_method);
        if (!type)
            return ARC_ERR_UNSUPPORTED_METHOD;
        dataPos_ = headerStart_ + header_->raw_data_len;
        dataLeft_ = header_->compressed_length;
        compressed_.resize(kBlock);
        cPos_ = cLen_ = 0;
        readFailed_ = false;
        std::unique_ptr<LHADecoder, void (*)(LHADecoder*)> decoder(
            lha_decoder_new(type, ReadCompressed, this, header_->length), lha_decoder_free);
        if (!decoder)
            return ARC_ERR_READ;
        if (buffer_.empty())
            buffer_.resize(kBlock);
        uint64_t total = 0;
        for (;;) {
            const size_t n = lha_decoder_read(decoder.get(), buffer_.data(), buffer_.size());
            if (n == 0)
                break;
            total += n;
            if (const int r = sink.consume(buffer_.data(), n))
                return r;
        }
        if (readFailed_)
            return ARC_ERR_READ;
        if (total != header_->length)
            return expectNext_ > fileSize_ ? ARC_ERR_READ : ARC_ERR_CHECKSUM;
        return lha_decoder_get_crc(decoder.get()) == header_->crc ? ARC_OK : ARC_ERR_CHECKSUM;
    }

private:
    // liblhasa asks for a few bytes at a time: the stream reads ahead in blocks of its own.
    static int StreamRead(void* handle, void* buf, size_t len)
    {
        auto* self = static_cast<LzhReader*>(handle);
        uint8_t* dst = static_cast<uint8_t*>(buf);
        size_t done = 0;
        while (done < len) {
            if (self->inPos_ == self->inLen_) {
                if (len - done >= kBlock) {
                    const ssize_t n = self->readFile(dst + done, len - done);
                    if (n < 0)
                        return done ? int(done) : -1;
                    if (n == 0)
                        break;
                    done += size_t(n);
                    continue;
                }
                const ssize_t n = self->readFile(self->input_.data(), self->input_.size());
                if (n < 0)
                    return done ? int(done) : -1;
                if (n == 0)
                    break;
                self->inPos_ = 0;
                self->inLen_ = size_t(n);
            }
            const size_t take = std::min(len - done, self->inLen_ - self->inPos_);
            std::memcpy(dst + done, self->input_.data() + self->inPos_, take);
            self->inPos_ += take;
            done += take;
        }
        return int(done);
    }
    static int StreamSkip(void* handle, size_t bytes)
    {
        auto* self = static_cast<LzhReader*>(handle);
        const size_t buffered = self->inLen_ - self->inPos_;
        if (bytes <= buffered) {
            self->inPos_ += bytes;
            return 1;
        }
        self->inPos_ = self->inLen_ = 0;
        return ::lseek(self->fd_, off_t(bytes - buffered), SEEK_CUR) >= 0;
    }
    // The decoders ask for a few bytes at a time: they are served from a block read ahead.
    static size_t ReadCompressed(void* buf, size_t len, void* handle)
    {
        auto* self = static_cast<LzhReader*>(handle);
        if (self->cPos_ == self->cLen_) {
            const size_t want = size_t(std::min<uint64_t>(self->compressed_.size(), self->dataLeft_));
            if (want == 0)
                return 0;
            ssize_t n;
            do
                n = ::pread(self->fd_, self->compressed_.data(), want, off_t(self->dataPos_));
            while (n < 0 && errno == EINTR);
            if (n <= 0) {
                self->readFailed_ = n < 0;
                self->dataLeft_ = 0;
                return 0;
            }
            self->dataPos_ += uint64_t(n);
            self->dataLeft_ -= uint64_t(n);
            self->cPos_ = 0;
            self->cLen_ = size_t(n);
        }
        const size_t take = std::min(len, self->cLen_ - self->cPos_);
        std::memcpy(buf, self->compressed_.data() + self->cPos_, take);
        self->cPos_ += take;
        return take;
    }
    ssize_t readFile(void* buf, size_t len)
    {
        for (;;) {
            const ssize_t n = ::read(fd_, buf, len);
            if (n >= 0)
                return n;
            if (errno != EINTR) {
                readFailed_ = true;
                return -1;
            }
        }
    }
    static void StreamClose(void*) {}

    bool startAt(uint64_t offset)
    {
        closeStream();
        if (::lseek(fd_, off_t(offset), SEEK_SET) < 0)
            return false;
        input_.resize(kBlock);
        inPos_ = inLen_ = 0;
        static const LHAInputStreamType kType = {StreamRead, StreamSkip, StreamClose};
        stream_ = lha_input_stream_new(&kType, this);
        if (!stream_)
            return false;
        reader_ = lha_reader_new(stream_);
        if (!reader_)
            return false;
        // Folders come once, where they stand; the backend sets nothing on them afterwards.
        lha_reader_set_dir_policy(reader_, LHA_READER_DIR_PLAIN);
        expectNext_ = offset;
        return true;
    }

    // Looks for the next plausible member header after damage and goes on from there.
    bool resync(uint64_t from)
    {
        std::vector<uint8_t> buf(kBlock + 512);
        while (from < fileSize_) {
            const ssize_t got = ::pread(fd_, buf.data(), buf.size(), off_t(from));
            if (got < 22)
                return false;
            const size_t n = size_t(got);
            for (size_t i = 0; i + 22 <= n && i < kBlock; ++i)
                if (buf[i + 2] == '-' && LooksLikeHeader(buf.data() + i, n - i))
                    return startAt(from + i);
            from += kBlock;
        }
        return false;
    }

    void closeStream()
    {
        header_ = nullptr;
        if (reader_) {
            lha_reader_free(reader_);
            reader_ = nullptr;
        }
        if (stream_) {
            lha_input_stream_free(stream_);
            stream_ = nullptr;
        }
    }

    void fill(const LHAFileHeader& h, arc::Entry& e)
    {
        RawFacts raw;
        std::string name;
        if (h.raw_data && ParseRawHeader(h.raw_data, h.raw_data_len, raw)) {
            name = arc::DecodePath(raw.name);
        } else {
            // Level 3 or an odd header: liblhasa's own split of the name.
            name = arc::DecodePath(std::string(h.path ? h.path : "") + (h.filename ? h.filename : ""));
        }
        const bool isDirMethod = std::string_view(h.compress_method) == LHA_COMPRESS_TYPE_DIR;
        if (h.symlink_target) {
            e.kind = arc::EntryKind::Symlink;
            const size_t bar = name.find('|');
            if (bar != std::string::npos) {
                e.linkTarget = name.substr(bar + 1);
                name.resize(bar);
            } else {
                e.linkTarget = arc::DecodeName(h.symlink_target);
            }
            while (!name.empty() && name.back() == '/')
                name.pop_back();
        } else if (isDirMethod) {
            e.kind = arc::EntryKind::Directory;
            if (!name.empty() && name.back() != '/')
                name += '/';
        }
        if (LHA_FILE_HAVE_EXTRA(&h, LHA_FILE_UNIX_PERMS)) {
            const unsigned type = h.unix_perms & 0170000;
            if (type == 0020000 || type == 0060000 || type == 0010000 || type == 0140000)
                e.kind = arc::EntryKind::Other; // devices, FIFOs, sockets
            e.mode = h.unix_perms & 07777;
            e.hasMode = true;
        }
        e.path = std::move(name);
        e.size = h.length;
        e.packedSize = h.compressed_length;
        e.crc = h.crc;
        e.mtime = h.timestamp;
        e.osType = h.os_type;
        e.method = h.compress_method;
        if (raw.haveAttributes)
            e.dosAttributes = raw.dosAttributes;
    }

    int fd_ = -1;
    uint64_t fileSize_ = 0;
    LHAInputStream* stream_ = nullptr;
    LHAReader* reader_ = nullptr;
    LHAFileHeader* header_ = nullptr;
    uint64_t headerStart_ = 0, expectNext_ = 0;
    uint64_t dataPos_ = 0, dataLeft_ = 0;
    bool skipBroken_ = false, damaged_ = false, readFailed_ = false;
    std::vector<uint8_t> buffer_;          // decoded data
    std::vector<uint8_t> input_;           // read-ahead of the archive
    size_t inPos_ = 0, inLen_ = 0;
    std::vector<uint8_t> compressed_;      // read-ahead of the entry's compressed data
    size_t cPos_ = 0, cLen_ = 0;
};

}

std::unique_ptr<arc::Reader> MakeReader() { return std::make_unique<LzhReader>(); }

int CheckArchive(const char* path, int mode)
{
    LzhReader reader;
    if (reader.open(path) != ARC_OK)
        return 0;
    arc::Entry e;
    return reader.next(e) == ARC_OK ? 1 : 0;
}

}
