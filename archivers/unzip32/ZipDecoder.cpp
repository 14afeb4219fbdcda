#include "ZipDecoder.h"

#include "ArchiverCommon.h"

namespace zipr {

namespace {
constexpr size_t kOut = 256 * 1024;
}

Decoder::Decoder(uint16_t method, arc::DataSink& sink) : method_(method), sink_(sink), out_(method == 8 ? kOut : 0)
{
    if (method_ == 8)
        ready_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK;
}

Decoder::~Decoder()
{
    if (ready_)
        inflateEnd(&z_);
}

int Decoder::feed(const uint8_t* p, size_t n)
{
    if (method_ == 0)
        return emit(p, n);
    if (!ready_)
        return ARC_ERR_READ;
    z_.next_in = const_cast<uint8_t*>(p);
    z_.avail_in = uInt(n);
    while (z_.avail_in > 0 && !ended_) {
        z_.next_out = out_.data();
        z_.avail_out = uInt(out_.size());
        const int rc = inflate(&z_, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            return ARC_ERR_CHECKSUM;
        ended_ = rc == Z_STREAM_END;
        if (const int r = emit(out_.data(), out_.size() - z_.avail_out))
            return r;
        if (rc == Z_BUF_ERROR && z_.avail_out != 0)
            break;
    }
    return ARC_OK;
}

int Decoder::emit(const uint8_t* p, size_t n)
{
    if (n == 0)
        return ARC_OK;
    crc_ = uint32_t(crc32_z(crc_, p, n));
    total_ += n;
    return sink_.consume(p, n);
}

}
