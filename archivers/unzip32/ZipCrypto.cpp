#include "ZipCrypto.h"

#include "ArchiverCommon.h"
#include "FileIo.h"
#include "ZipDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace zipr {

namespace {

constexpr size_t kChunk = 256 * 1024;
constexpr size_t kHeader = 12;

class Keys {
public:
    explicit Keys(const std::string& password)
    {
        for (const char c : password)
            update(uint8_t(c));
    }
    ~Keys() { k0_ = k1_ = k2_ = 0; }
    // Decrypts one byte in place and takes the plain byte into the keys.
    uint8_t decrypt(uint8_t c)
    {
        const uint32_t t = (k2_ | 2) & 0xFFFF;
        const uint8_t plain = c ^ uint8_t((t * (t ^ 1)) >> 8);
        update(plain);
        return plain;
    }

private:
    static uint32_t Crc(uint32_t crc, uint8_t b) { return uint32_t(Table()[(crc ^ b) & 0xFF]) ^ (crc >> 8); }
    static const z_crc_t* Table()
    {
        static const z_crc_t* table = get_crc_table();
        return table;
    }
    void update(uint8_t b)
    {
        k0_ = Crc(k0_, b);
        k1_ = (k1_ + (k0_ & 0xFF)) * 134775813u + 1;
        k2_ = Crc(k2_, uint8_t(k1_ >> 24));
    }
    uint32_t k0_ = 0x12345678, k1_ = 0x23456789, k2_ = 0x34567890;
};

// The data behind the header, decrypted and decoded into sink. 0, the sink's answer, ARC_ERR_CHECKSUM (the data
// does not decode or match its CRC and length) or ARC_ERR_READ.
int Decode(int fd, const ZipCryptoEntry& e, Keys& keys, arc::DataSink& sink)
{
    Decoder decoder(e.method, sink);
    std::vector<uint8_t> data(kChunk);
    uint64_t at = e.dataOffset + kHeader;
    for (uint64_t left = e.packedSize - kHeader; left > 0;) {
        const size_t n = size_t(std::min<uint64_t>(left, kChunk));
        if (!arc::ReadAt(fd, at, data.data(), n))
            return ARC_ERR_READ;
        for (size_t i = 0; i < n; ++i)
            data[i] = keys.decrypt(data[i]);
        if (const int r = decoder.feed(data.data(), n))
            return r;
        at += n;
        left -= n;
    }
    return decoder.complete() && decoder.total() == e.size && decoder.crc() == e.crc ? ARC_OK : ARC_ERR_CHECKSUM;
}

}  // namespace

int ExtractZipCrypto(int fd, const ZipCryptoEntry& e, arc::Passwords& passwords, const std::string& name,
                     arc::DataSink& sink)
{
    uint8_t head[kHeader];
    if (e.packedSize < kHeader)
        return ARC_ERR_CHECKSUM;  // no room for the header: damaged
    if (!arc::ReadAt(fd, e.dataOffset, head, kHeader))
        return ARC_ERR_READ;
    bool tried = false;
    std::string pw;
    int result = ARC_ERR_PASSWORD;
    for (arc::PasswordTries tries(passwords, name); tries.next(pw);) {
        Keys keys(pw);
        uint8_t last = 0;
        for (const uint8_t c : head)
            last = keys.decrypt(c);
        if (last != e.check)
            continue;
        // A password that passed the check byte and then failed the CRC was a wrong one: the next one starts
        // the entry again.
        if (tried && sink.restart() != ARC_OK)
            break;
        tried = true;
        const int r = Decode(fd, e, keys, sink);
        if (r == ARC_OK)
            tries.opened();
        if (r != ARC_ERR_CHECKSUM) {
            result = r;
            break;
        }
    }
    std::fill(pw.begin(), pw.end(), '\0');
    return result;
}

}
