#include "ZipAes.h"

#include "ArchiverCommon.h"
#include "FileIo.h"
#include "ZipDecoder.h"

#include <nettle/aes.h>
#include <nettle/hmac.h>
#include <nettle/memxor.h>
#include <nettle/pbkdf2.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zipr {

namespace {

constexpr size_t kChunk = 256 * 1024;  // a multiple of the cipher's block
constexpr int kRounds = 1000;
constexpr size_t kAuthSize = 10;

// AES encryption with a key of 16, 24 or 32 bytes (CTR only ever encrypts).
class Aes {
public:
    Aes(const uint8_t* key, size_t size) : size_(size)
    {
        if (size == 16)
            aes128_set_encrypt_key(&c128_, key);
        else if (size == 24)
            aes192_set_encrypt_key(&c192_, key);
        else
            aes256_set_encrypt_key(&c256_, key);
    }
    void encrypt(size_t n, uint8_t* dst, const uint8_t* src) const
    {
        if (size_ == 16)
            aes128_encrypt(&c128_, n, dst, src);
        else if (size_ == 24)
            aes192_encrypt(&c192_, n, dst, src);
        else
            aes256_encrypt(&c256_, n, dst, src);
    }

private:
    size_t size_;
    aes128_ctx c128_;
    aes192_ctx c192_;
    aes256_ctx c256_;
};

void Wipe(void* p, size_t n)
{
    volatile auto* b = static_cast<volatile uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        b[i] = 0;
}

// The data behind salt and verifier, decrypted and decoded into sink, then checked against the authentication
// code (and the CRC of AE-1). 0, the sink's answer, ARC_ERR_CHECKSUM or ARC_ERR_READ.
int Decrypt(int fd, const AesEntry& e, const uint8_t* keys, size_t keySize, size_t saltSize, arc::DataSink& sink)
{
    const Aes aes(keys, keySize);
    hmac_sha1_ctx mac;
    hmac_sha1_set_key(&mac, keySize, keys + keySize);
    Decoder decoder(e.method, sink);
    std::vector<uint8_t> data(kChunk), stream(kChunk);
    uint64_t counter = 1;  // the block counter, little-endian in the first 8 bytes of each block
    uint64_t at = e.dataOffset + saltSize + 2;
    uint64_t left = e.packedSize - saltSize - 2 - kAuthSize;
    while (left > 0) {
        const size_t n = size_t(std::min<uint64_t>(left, kChunk));
        if (!arc::ReadAt(fd, at, data.data(), n))
            return ARC_ERR_READ;
        hmac_sha1_update(&mac, n, data.data());
        const size_t blocks = (n + 15) / 16;
        std::memset(stream.data(), 0, blocks * 16);
        for (size_t b = 0; b < blocks; ++b, ++counter)
            for (int k = 0; k < 8; ++k)
                stream[b * 16 + size_t(k)] = uint8_t(counter >> (8 * k));
        aes.encrypt(blocks * 16, stream.data(), stream.data());
        memxor(data.data(), stream.data(), n);
        if (const int r = decoder.feed(data.data(), n))
            return r;
        at += n;
        left -= n;
    }
    uint8_t stored[kAuthSize], digest[SHA1_DIGEST_SIZE];
    if (!arc::ReadAt(fd, at, stored, kAuthSize))
        return ARC_ERR_READ;
    hmac_sha1_digest(&mac, sizeof digest, digest);
    Wipe(&mac, sizeof mac);
    if (std::memcmp(stored, digest, kAuthSize) != 0 || !decoder.complete() || decoder.total() != e.size)
        return ARC_ERR_CHECKSUM;
    if (e.checkCrc && decoder.crc() != e.crc)
        return ARC_ERR_CHECKSUM;
    return ARC_OK;
}

}  // namespace

bool AesHandles(int strength, uint16_t method)
{
    return strength >= 1 && strength <= 3 && (method == 0 || method == 8);
}

int ExtractAes(int fd, const AesEntry& e, arc::Passwords& passwords, const std::string& name, arc::DataSink& sink)
{
    const size_t saltSize = 4 + 4 * size_t(e.strength), keySize = 8 + 8 * size_t(e.strength);
    if (e.packedSize < saltSize + 2 + kAuthSize)
        return ARC_ERR_CHECKSUM;
    uint8_t head[16 + 2];
    if (!arc::ReadAt(fd, e.dataOffset, head, saltSize + 2))
        return ARC_ERR_READ;
    uint8_t keys[2 * 32 + 2];
    bool tried = false;
    int result = ARC_ERR_PASSWORD;
    std::string pw;
    for (arc::PasswordTries tries(passwords, name); tries.next(pw);) {
        pbkdf2_hmac_sha1(pw.size(), reinterpret_cast<const uint8_t*>(pw.data()), kRounds, saltSize, head,
                         2 * keySize + 2, keys);
        if (std::memcmp(keys + 2 * keySize, head + saltSize, 2) != 0)
            continue;
        // About one wrong password in 65536 passes the verifier and then fails the authentication code: the
        // next password starts the entry again.
        if (tried && sink.restart() != ARC_OK)
            break;
        tried = true;
        const int r = Decrypt(fd, e, keys, keySize, saltSize, sink);
        if (r == ARC_OK)
            tries.opened();
        if (r != ARC_ERR_CHECKSUM) {
            result = r;
            break;
        }
    }
    Wipe(keys, sizeof keys);
    Wipe(pw.data(), pw.size());
    return result;
}

}
