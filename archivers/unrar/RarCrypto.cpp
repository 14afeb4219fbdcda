#include "RarCrypto.h"

#include <nettle/cbc.h>
#include <nettle/hmac.h>
#include <nettle/memxor.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <cstring>
#include <string>

namespace rar {

namespace {

constexpr uint32_t kRar3Rounds = 0x40000;

std::string Utf16Le(std::string_view utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = uint8_t(utf8[i]);
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < utf8.size()) {
            cp = ((c & 0x1Fu) << 6) | (uint8_t(utf8[i + 1]) & 0x3Fu), n = 2;
        } else if ((c >> 4) == 14 && i + 2 < utf8.size()) {
            cp = ((c & 0x0Fu) << 12) | ((uint8_t(utf8[i + 1]) & 0x3Fu) << 6) | (uint8_t(utf8[i + 2]) & 0x3Fu), n = 3;
        } else if ((c >> 3) == 30 && i + 3 < utf8.size()) {
            cp = ((c & 0x07u) << 18) | ((uint8_t(utf8[i + 1]) & 0x3Fu) << 12) | ((uint8_t(utf8[i + 2]) & 0x3Fu) << 6) |
                 (uint8_t(utf8[i + 3]) & 0x3Fu);
            n = 4;
        }
        i += n;
        const auto unit = [&](uint32_t u) {
            out += char(u & 0xFF);
            out += char(u >> 8);
        };
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 | (cp >> 10));
            unit(0xDC00 | (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

void Wipe(void* p, size_t n)
{
    volatile auto* b = static_cast<volatile uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        b[i] = 0;
}

}  // namespace

void DeriveRar3(std::string_view password, const uint8_t* salt, size_t saltSize, Rar3Key& out)
{
    std::string raw = Utf16Le(password);
    raw.append(reinterpret_cast<const char*>(salt), saltSize);
    sha1_ctx ctx;
    sha1_init(&ctx);
    uint8_t digest[SHA1_DIGEST_SIZE];
    for (uint32_t i = 0; i < kRar3Rounds; ++i) {
        sha1_update(&ctx, raw.size(), reinterpret_cast<const uint8_t*>(raw.data()));
        const uint8_t n[3] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16)};
        sha1_update(&ctx, 3, n);
        if (i % (kRar3Rounds / 16) == 0) {
            sha1_ctx copy = ctx;
            sha1_digest(&copy, SHA1_DIGEST_SIZE, digest);
            out.iv[i / (kRar3Rounds / 16)] = digest[19];
        }
    }
    sha1_digest(&ctx, SHA1_DIGEST_SIZE, digest);
    // The key is the digest's first four 32-bit words, each in little-endian order.
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            out.key[w * 4 + b] = digest[w * 4 + 3 - b];
    Wipe(digest, sizeof digest);
    Wipe(raw.data(), raw.size());
}

void Pbkdf2Sha256(std::string_view password, const uint8_t* salt, size_t saltSize, const uint32_t* counts,
                  size_t nCounts, uint8_t (*out)[32])
{
    hmac_sha256_ctx ctx;
    hmac_sha256_set_key(&ctx, password.size(), reinterpret_cast<const uint8_t*>(password.data()));
    uint8_t u[SHA256_DIGEST_SIZE], f[SHA256_DIGEST_SIZE];
    static const uint8_t kBlock1[4] = {0, 0, 0, 1};
    hmac_sha256_update(&ctx, saltSize, salt);
    hmac_sha256_update(&ctx, 4, kBlock1);
    hmac_sha256_digest(&ctx, sizeof u, u);
    std::memcpy(f, u, sizeof f);
    uint32_t done = 1;
    for (size_t k = 0; k < nCounts; ++k) {
        for (; done < counts[k]; ++done) {
            hmac_sha256_update(&ctx, sizeof u, u);
            hmac_sha256_digest(&ctx, sizeof u, u);
            memxor(f, u, sizeof f);
        }
        std::memcpy(out[k], f, sizeof f);
    }
    Wipe(u, sizeof u);
    Wipe(f, sizeof f);
    Wipe(&ctx, sizeof ctx);
}

void DeriveRar5(std::string_view password, const uint8_t salt[16], int lg2Count, Rar5Key& out)
{
    const uint32_t n = uint32_t(1) << lg2Count;
    const uint32_t counts[3] = {n, n + 16, n + 32};
    uint8_t values[3][32];
    Pbkdf2Sha256(password, salt, 16, counts, 3, values);
    std::memcpy(out.key, values[0], 32);
    std::memcpy(out.hashKey, values[1], 32);
    std::memset(out.check, 0, sizeof out.check);
    for (int i = 0; i < 32; ++i)
        out.check[i % 8] ^= values[2][i];
    Wipe(values, sizeof values);
}

namespace {
constexpr size_t kCachedKeys = 64;  // salts of one run; a hostile archive with more just derives again
}

KeyCache::~KeyCache()
{
    for (Slot& s : slots_) {
        Wipe(s.password.data(), s.password.size());
        Wipe(&s.k3, sizeof s.k3);
        Wipe(&s.k5, sizeof s.k5);
    }
}

KeyCache::Slot* KeyCache::find(std::string_view password, const uint8_t* salt, size_t saltSize, int lg2Count)
{
    for (Slot& s : slots_)
        if (s.lg2Count == lg2Count && s.saltSize == saltSize && std::memcmp(s.salt, salt, saltSize) == 0 &&
            s.password == password)
            return &s;
    return nullptr;
}

KeyCache::Slot& KeyCache::add(std::string_view password, const uint8_t* salt, size_t saltSize, int lg2Count)
{
    if (slots_.size() >= kCachedKeys) {
        Slot& old = slots_.front();
        Wipe(old.password.data(), old.password.size());
        Wipe(&old.k3, sizeof old.k3);
        Wipe(&old.k5, sizeof old.k5);
        slots_.pop_front();
    }
    Slot& s = slots_.emplace_back();
    s.password.assign(password);
    std::memcpy(s.salt, salt, saltSize);
    s.saltSize = saltSize;
    s.lg2Count = lg2Count;
    ++derivations_;
    return s;
}

void KeyCache::rar3(std::string_view password, const uint8_t* salt, size_t saltSize, Rar3Key& out)
{
    Slot* s = find(password, salt, saltSize, -1);
    if (!s) {
        s = &add(password, salt, saltSize, -1);
        DeriveRar3(password, salt, saltSize, s->k3);
    }
    out = s->k3;
}

void KeyCache::rar5(std::string_view password, const uint8_t salt[16], int lg2Count, Rar5Key& out)
{
    Slot* s = find(password, salt, 16, lg2Count);
    if (!s) {
        s = &add(password, salt, 16, lg2Count);
        DeriveRar5(password, salt, lg2Count, s->k5);
    }
    out = s->k5;
}

bool Rar5CheckIntact(const uint8_t stored[12])
{
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, 8, stored);
    sha256_digest(&ctx, sizeof digest, digest);
    return std::memcmp(digest, stored + 8, 4) == 0;
}

uint32_t Rar5TweakCrc(const uint8_t hashKey[32], uint32_t crc)
{
    const uint8_t le[4] = {uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24)};
    uint8_t digest[SHA256_DIGEST_SIZE];
    hmac_sha256_ctx ctx;
    hmac_sha256_set_key(&ctx, 32, hashKey);
    hmac_sha256_update(&ctx, 4, le);
    hmac_sha256_digest(&ctx, sizeof digest, digest);
    uint32_t out = 0;
    for (int i = 0; i < 32; ++i)
        out ^= uint32_t(digest[i]) << ((i & 3) * 8);
    return out;
}

CbcDecrypt::CbcDecrypt(const uint8_t* key, size_t keySize, const uint8_t iv[16]) : wide_(keySize == 32)
{
    if (wide_)
        aes256_set_decrypt_key(&ctx256_, key);
    else
        aes128_set_decrypt_key(&ctx128_, key);
    std::memcpy(iv_, iv, 16);
}

void CbcDecrypt::run(uint8_t* data, size_t size)
{
    if (wide_)
        cbc_decrypt(&ctx256_, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt), 16, iv_, size, data, data);
    else
        cbc_decrypt(&ctx128_, reinterpret_cast<nettle_cipher_func*>(aes128_decrypt), 16, iv_, size, data, data);
}

}  // namespace rar
