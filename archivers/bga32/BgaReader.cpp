#include "BgaReader.h"

#include "BgaHeader.h"
#include "FileIo.h"

#include <bzlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace bga {

namespace {

constexpr size_t kBlock = 256 * 1024;

// The packed bytes of a member in blocks; a file shorter than the header says is a read error.
class PackedInput {
public:
    PackedInput(int fd, const Member& m) : fd_(fd), pos_(m.dataOffset()), left_(m.packedSize), buf_(kBlock) {}
    // The next block; false at the end of the member or on a read error (failed() tells which).
    bool next(const uint8_t*& data, size_t& size)
    {
        if (left_ == 0)
            return false;
        size = size_t(std::min<uint64_t>(left_, buf_.size()));
        if (!arc::ReadAt(fd_, pos_, buf_.data(), size)) {
            failed_ = true;
            return false;
        }
        pos_ += size;
        left_ -= size;
        data = buf_.data();
        return true;
    }
    bool failed() const { return failed_; }

private:
    int fd_;
    uint64_t pos_;
    uint64_t left_;
    std::vector<uint8_t> buf_;
    bool failed_ = false;
};

// Hands on decoded bytes, never more than the member's original size.
class Bounded {
public:
    Bounded(arc::DataSink& sink, uint64_t size) : sink_(sink), left_(size) {}
    int consume(const uint8_t* p, size_t n)
    {
        if (n > left_)
            return ARC_ERR_CHECKSUM; // more data than the header says: damaged
        left_ -= n;
        return n ? sink_.consume(p, n) : ARC_OK;
    }
    bool complete() const { return left_ == 0; }

private:
    arc::DataSink& sink_;
    uint64_t left_;
};

int CopyStored(PackedInput& in, const Member& m, Bounded& out)
{
    if (m.packedSize != m.originalSize)
        return ARC_ERR_CHECKSUM;
    const uint8_t* data;
    size_t size;
    while (in.next(data, size))
        if (const int r = out.consume(data, size))
            return r;
    return in.failed() ? ARC_ERR_READ : ARC_OK;
}

// One gzip member; zlib checks its header, CRC-32 and length.
int Gunzip(PackedInput& in, Bounded& out)
{
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return ARC_ERR_READ;
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};
    std::vector<uint8_t> buf(kBlock);
    bool first = true;
    const uint8_t* data;
    size_t size;
    while (in.next(data, size)) {
        // Only real gzip data is taken: no guessing at raw deflate.
        if (first && (size < 3 || data[0] != 0x1F || data[1] != 0x8B || data[2] != 0x08))
            return ARC_ERR_UNSUPPORTED_METHOD;
        first = false;
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = uInt(size);
        do {
            z.next_out = buf.data();
            z.avail_out = uInt(buf.size());
            const int zr = inflate(&z, Z_NO_FLUSH);
            if (zr != Z_OK && zr != Z_STREAM_END && zr != Z_BUF_ERROR)
                return ARC_ERR_CHECKSUM;
            if (const int r = out.consume(buf.data(), buf.size() - z.avail_out))
                return r;
            if (zr == Z_STREAM_END)
                return ARC_OK;
            if (zr == Z_BUF_ERROR)
                break;
        } while (z.avail_in > 0 || z.avail_out == 0);
    }
    return in.failed() ? ARC_ERR_READ : ARC_ERR_CHECKSUM; // the data ended before the stream
}

// One bzip2 stream; libbz2 checks its block and stream CRCs.
int Bunzip2(PackedInput& in, Bounded& out)
{
    bz_stream bz{};
    if (BZ2_bzDecompressInit(&bz, 0, 0) != BZ_OK)
        return ARC_ERR_READ;
    struct End {
        bz_stream& bz;
        ~End() { BZ2_bzDecompressEnd(&bz); }
    } end{bz};
    std::vector<char> buf(kBlock);
    const uint8_t* data;
    size_t size;
    while (in.next(data, size)) {
        bz.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(data));
        bz.avail_in = unsigned(size);
        do {
            bz.next_out = buf.data();
            bz.avail_out = unsigned(buf.size());
            const int br = BZ2_bzDecompress(&bz);
            if (br != BZ_OK && br != BZ_STREAM_END)
                return ARC_ERR_CHECKSUM;
            if (const int r = out.consume(reinterpret_cast<const uint8_t*>(buf.data()), buf.size() - bz.avail_out))
                return r;
            if (br == BZ_STREAM_END)
                return ARC_OK;
        } while (bz.avail_in > 0 || bz.avail_out == 0);
    }
    return in.failed() ? ARC_ERR_READ : ARC_ERR_CHECKSUM;
}

const char* MethodText(const Member& m)
{
    if (m.isDirectory())
        return "";
    if (m.stored())
        return "Stored";
    return m.method == Method::Gzip ? "GZIP" : "BZ2";
}

class BgaReader final : public arc::Reader {
public:
    ~BgaReader() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    int open(const std::string& path) override
    {
        if (const int r = arc::OpenArchiveFile(path, fd_, size_))
            return r;
        Member first;
        return ReadMember(fd_, size_, 0, first) == ARC_OK ? ARC_OK : ARC_ERR_NOT_ARCHIVE;
    }

    int next(arc::Entry& e) override
    {
        have_ = false;
        if (error_)
            return error_;
        const int r = ReadMember(fd_, size_, pos_, member_);
        if (r != ARC_OK)
            return r == -1 ? -1 : (error_ = r);
        pos_ = member_.end();
        have_ = true;
        e.path = member_.path();
        e.kind = member_.isDirectory() ? arc::EntryKind::Directory : arc::EntryKind::File;
        e.size = member_.originalSize;
        e.packedSize = member_.packedSize;
        e.mtime = arc::FromDosStamp(member_.dosDate, member_.dosTime);
        e.dosAttributes = member_.attributes;
        e.method = MethodText(member_);
        return ARC_OK;
    }

    int readData(arc::DataSink& sink) override
    {
        if (!have_)
            return ARC_ERR_READ;
        if (member_.isDirectory())
            return ARC_OK;
        if (member_.end() > size_)
            return ARC_ERR_READ;
        PackedInput in(fd_, member_);
        Bounded out(sink, member_.originalSize);
        int r;
        if (member_.stored())
            r = CopyStored(in, member_, out);
        else if (member_.method == Method::Gzip)
            r = Gunzip(in, out);
        else
            r = Bunzip2(in, out);
        if (r == ARC_OK && !out.complete())
            r = ARC_ERR_CHECKSUM;
        return r;
    }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t pos_ = 0;
    Member member_;
    bool have_ = false;
    int error_ = ARC_OK;
};

}

std::unique_ptr<arc::Reader> MakeReader() { return std::make_unique<BgaReader>(); }

int CheckArchive(const char* path, int)
{
    BgaReader reader;
    return reader.open(path) == ARC_OK ? 1 : 0;
}

}
