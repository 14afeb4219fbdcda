#include "LzhReader.h"

#include "FileIo.h"
#include "LhDecoder.h"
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
constexpr size_t kMacBinaryHeader = 128;

bool KnownMethod(const char* method)
{
    return std::string_view(method) == LHA_COMPRESS_TYPE_DIR || LhDecoder::Handles(method) ||
           lha_decoder_for_name(const_cast<char*>(method));
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int64_t EntryTime(const Header& h) { return h.mtimeIsDos ? arc::FromDosStamp(h.dosDate, h.dosTime) : h.mtime; }

// MacLHA stores a file as MacBinary: a 128-byte header, the data fork, the resource fork, each padded to 128 bytes
// (the padding at the end is sometimes left out). The header is taken for one only when it fits the entry: the
// data fork alone is then written. Its time is the Mac's local time, so it may stand a time zone off the entry's.
// Answers the data fork's length, -1 when the bytes are no MacBinary header of this entry.
int64_t MacBinaryDataFork(const uint8_t* b, const Header& h)
{
    constexpr int64_t kMacEpoch = 2082844800; // 1904-01-01 to 1970-01-01
    constexpr int64_t kZoneSlack = 14 * 3600;
    const size_t nameLength = b[1];
    if (b[0] != 0 || b[74] != 0 || b[82] != 0 || nameLength < 1 || nameLength > 63)
        return -1;
    const std::string_view macName(reinterpret_cast<const char*>(b + 2), nameLength);
    const std::string_view name(h.name);
    const bool nameMatches = name == macName ||
        (name.size() > macName.size() && name.ends_with(macName) &&
         (name[name.size() - macName.size() - 1] == '/' || name[name.size() - macName.size() - 1] == '\\'));
    if (!nameMatches)
        return -1;
    const uint64_t data = Be32(b + 83), resource = Be32(b + 87);
    const uint64_t whole = kMacBinaryHeader + data + resource;
    if (whole != h.size && (whole + kMacBinaryHeader - 1) / kMacBinaryHeader * kMacBinaryHeader != h.size)
        return -1;
    const int64_t modified = int64_t(Be32(b + 95)) - kMacEpoch;
    const int64_t entry = EntryTime(h);
    if (entry == 0 || modified < entry - kZoneSlack || modified > entry + kZoneSlack)
        return -1;
    return int64_t(data);
}

class LzhReader final : public arc::Reader {
public:
    ~LzhReader() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    void configure(const arc::Request& req) override { skipBroken_ = req.skipBroken; }

    int open(const std::string& path) override
    {
        if (const int r = arc::OpenArchiveFile(path, fd_, fileSize_))
            return r;
        const int64_t first = FindArchiveStart(fd_, fileSize_, kScanSize, KnownMethod);
        if (first < 0)
            return ARC_ERR_NOT_ARCHIVE;
        pos_ = uint64_t(first);
        return ARC_OK;
    }

    int next(arc::Entry& e) override
    {
        have_ = false;
        if (ended_)
            return damaged_ ? ARC_ERR_BROKEN_HEADER : -1;
        for (;;) {
            const HeaderRead r = ReadHeader(fd_, fileSize_, pos_, header_);
            if (r == HeaderRead::Ok) {
                have_ = true;
                pos_ = header_.end();
                fill(header_, e);
                return ARC_OK;
            }
            if (r == HeaderRead::End) {
                ended_ = true;
                return damaged_ ? ARC_ERR_BROKEN_HEADER : -1;
            }
            damaged_ = true;
            if (!skipBroken_ || !resync(pos_ + 1)) {
                ended_ = true;
                return ARC_ERR_BROKEN_HEADER;
            }
        }
    }

    // The data is decoded straight from the file, by our own decoder for -lh4- to -lh7- and by liblhasa's for
    // the other methods; the compressed bytes are read in large blocks.
    int readData(arc::DataSink& sink) override
    {
        if (!have_)
            return ARC_ERR_READ;
        if (header_.isDirectory() || symlink_)
            return ARC_OK;
        if (header_.size > SIZE_MAX)
            return ARC_ERR_UNSUPPORTED_METHOD;
        // A MacBinary header is known only once its 128 bytes are in: they are held back until then.
        const bool mac = header_.osType == 'm' && header_.size >= kMacBinaryHeader;
        uint8_t head[kMacBinaryHeader];
        size_t held = 0;
        uint64_t total = 0;
        uint64_t keep = UINT64_MAX; // bytes still to be written: the data fork's under a MacBinary header
        const auto deliver = [&](const uint8_t* p, size_t n) -> int {
            total += n;
            if (mac && held < kMacBinaryHeader) {
                const size_t take = std::min(n, kMacBinaryHeader - held);
                std::memcpy(head + held, p, take);
                held += take;
                p += take;
                n -= take;
                if (held < kMacBinaryHeader)
                    return ARC_OK;
                if (const int64_t fork = MacBinaryDataFork(head, header_); fork >= 0)
                    keep = uint64_t(fork);
                else if (const int r = sink.consume(head, held))
                    return r;
            }
            if (n > keep)
                n = size_t(keep);
            if (keep != UINT64_MAX)
                keep -= n;
            return n > 0 ? sink.consume(p, n) : ARC_OK;
        };
        const auto finish = [&](int error, bool crcMatches) -> int {
            if (mac && held < kMacBinaryHeader && held > 0)
                if (const int r = sink.consume(head, held))
                    return r;
            if (error == ARC_ERR_READ || (error != ARC_OK && header_.end() > fileSize_))
                return ARC_ERR_READ;
            if (error != ARC_OK)
                return error;
            if (total != header_.size)
                return header_.end() > fileSize_ ? ARC_ERR_READ : ARC_ERR_CHECKSUM;
            return crcMatches ? ARC_OK : ARC_ERR_CHECKSUM;
        };
        if (LhDecoder::Handles(header_.method)) {
            LhDecoder decoder(header_.method, fd_, header_.dataOffset, header_.packedSize, header_.size);
            for (;;) {
                const std::span<const uint8_t> block = decoder.next();
                if (block.empty())
                    break;
                if (const int r = deliver(block.data(), block.size()))
                    return r;
            }
            return finish(decoder.error(), decoder.crc() == header_.crc);
        }
        LHADecoderType* type = lha_decoder_for_name(header_.method.data());
        if (!type)
            return ARC_ERR_UNSUPPORTED_METHOD;
        dataPos_ = header_.dataOffset;
        dataLeft_ = header_.packedSize;
        compressed_.resize(kBlock);
        cPos_ = cLen_ = 0;
        readFailed_ = false;
        std::unique_ptr<LHADecoder, void (*)(LHADecoder*)> decoder(
            lha_decoder_new(type, ReadCompressed, this, size_t(header_.size)), lha_decoder_free);
        if (!decoder)
            return ARC_ERR_READ;
        if (buffer_.empty())
            buffer_.resize(kBlock);
        for (;;) {
            const size_t n = lha_decoder_read(decoder.get(), buffer_.data(), buffer_.size());
            if (n == 0)
                break;
            if (const int r = deliver(buffer_.data(), n))
                return r;
        }
        return finish(readFailed_ ? ARC_ERR_READ : ARC_OK, lha_decoder_get_crc(decoder.get()) == header_.crc);
    }

private:
    // The decoders ask for a few bytes at a time: they are served from a block read ahead. A request is always
    // met in full unless the data ends, also across the end of a block (some decoders take less as the end).
    static size_t ReadCompressed(void* buf, size_t len, void* handle)
    {
        auto* self = static_cast<LzhReader*>(handle);
        auto* dst = static_cast<uint8_t*>(buf);
        size_t done = 0;
        while (done < len) {
            if (self->cPos_ == self->cLen_ && !self->refill())
                break;
            const size_t take = std::min(len - done, self->cLen_ - self->cPos_);
            std::memcpy(dst + done, self->compressed_.data() + self->cPos_, take);
            self->cPos_ += take;
            done += take;
        }
        return done;
    }

    bool refill()
    {
        const size_t want = size_t(std::min<uint64_t>(compressed_.size(), dataLeft_));
        if (want == 0)
            return false;
        const long n = arc::ReadSomeAt(fd_, dataPos_, compressed_.data(), want);
        if (n <= 0) {
            readFailed_ = n < 0;
            dataLeft_ = 0;
            return false;
        }
        dataPos_ += uint64_t(n);
        dataLeft_ -= uint64_t(n);
        cPos_ = 0;
        cLen_ = size_t(n);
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
                if (buf[i + 2] == '-' && LooksLikeHeader(buf.data() + i, n - i)) {
                    pos_ = from + i;
                    return true;
                }
            from += kBlock;
        }
        return false;
    }

    void fill(const Header& h, arc::Entry& e)
    {
        std::string name = arc::DecodePath(h.name, h.nameIsUtf8);
        // LHa for UNIX stores a symbolic link as "name|target".
        const unsigned type = h.hasMode ? h.unixMode & 0170000 : 0;
        const size_t bar = name.find('|');
        symlink_ = type == 0120000 || (bar != std::string::npos && h.isDirectory() && !h.hasMode);
        if (symlink_) {
            e.kind = arc::EntryKind::Symlink;
            if (bar != std::string::npos) {
                e.linkTarget = name.substr(bar + 1);
                name.resize(bar);
            }
            if (e.linkTarget.empty())
                e.error = ARC_ERR_BROKEN_HEADER; // a link without its target: this entry fails, the walk goes on
            while (!name.empty() && name.back() == '/')
                name.pop_back();
        } else if (h.isDirectory()) {
            e.kind = arc::EntryKind::Directory;
            if (!name.empty() && name.back() != '/')
                name += '/';
        }
        if (h.hasMode) {
            if (type == 0020000 || type == 0060000 || type == 0010000 || type == 0140000)
                e.kind = arc::EntryKind::Other; // devices, FIFOs, sockets
            e.mode = h.unixMode & 07777;
            e.hasMode = true;
        }
        e.path = std::move(name);
        e.size = h.size;
        e.packedSize = h.packedSize;
        e.crc = h.crc;
        e.mtime = EntryTime(h);
        e.osType = h.osType;
        e.method = h.method;
        if (h.haveAttributes)
            e.dosAttributes = h.dosAttributes;
    }

    int fd_ = -1;
    uint64_t fileSize_ = 0;
    uint64_t pos_ = 0; // where the next header stands
    Header header_;
    bool have_ = false, symlink_ = false;
    bool skipBroken_ = false, damaged_ = false, ended_ = false, readFailed_ = false;
    uint64_t dataPos_ = 0, dataLeft_ = 0;
    std::vector<uint8_t> buffer_;          // decoded data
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
