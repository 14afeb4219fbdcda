// The key derivations and the cipher of encrypted RAR archives. RAR 2.9/3.x: AES-128-CBC, key and IV from 2^18
// SHA-1 rounds over the password (UTF-16LE) and an 8-byte salt. RAR 5: AES-256-CBC, PBKDF2-HMAC-SHA256 over the
// password (UTF-8) and a 16-byte salt with 2^n rounds; 16 and 32 rounds more give the key that transforms the
// checksums and the password check value.
#pragma once

#include <nettle/aes.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace rar {

constexpr int kRar5MaxLg2Count = 24;  // the format's largest iteration count is 2^24

struct Rar3Key {
    uint8_t key[16];
    uint8_t iv[16];
};
// password: UTF-8, turned into UTF-16LE as the format hashes it; saltSize 0 (archives without a salt) or 8.
void DeriveRar3(std::string_view password, const uint8_t* salt, size_t saltSize, Rar3Key& out);

struct Rar5Key {
    uint8_t key[32];
    uint8_t hashKey[32];
    uint8_t check[8];
};
// lg2Count must be at most kRar5MaxLg2Count (the caller refuses larger ones before any work).
void DeriveRar5(std::string_view password, const uint8_t salt[16], int lg2Count, Rar5Key& out);

// Keys derived during one run, by password, salt and iteration count: an archive's entries usually share one salt,
// and one RAR 5 derivation at the format's largest count takes more than a second. The keys are wiped with it.
class KeyCache {
public:
    KeyCache() = default;
    ~KeyCache();
    KeyCache(const KeyCache&) = delete;
    KeyCache& operator=(const KeyCache&) = delete;

    void rar3(std::string_view password, const uint8_t* salt, size_t saltSize, Rar3Key& out);
    void rar5(std::string_view password, const uint8_t salt[16], int lg2Count, Rar5Key& out);
    // Derivations made so far (the ones the cache could not answer).
    size_t derivations() const { return derivations_; }

private:
    struct Slot {
        std::string password;
        uint8_t salt[16];
        size_t saltSize;
        int lg2Count;  // -1 for RAR 3
        Rar3Key k3;
        Rar5Key k5;
    };
    Slot* find(std::string_view password, const uint8_t* salt, size_t saltSize, int lg2Count);
    Slot& add(std::string_view password, const uint8_t* salt, size_t saltSize, int lg2Count);
    std::deque<Slot> slots_;
    size_t derivations_ = 0;
};

// A stored check value is 8 bytes and the first 4 bytes of their SHA-256: false when damaged.
bool Rar5CheckIntact(const uint8_t stored[12]);
// The CRC-32 as an archive with "tweaked checksums" stores it: an HMAC under the hash key, folded to 32 bits.
uint32_t Rar5TweakCrc(const uint8_t hashKey[32], uint32_t crc);

// PBKDF2-HMAC-SHA256 for one 32-byte block; out receives the values after each of the `counts` (increasing).
void Pbkdf2Sha256(std::string_view password, const uint8_t* salt, size_t saltSize, const uint32_t* counts,
                  size_t nCounts, uint8_t (*out)[32]);

// AES-CBC decryption with a 128- or 256-bit key.
class CbcDecrypt {
public:
    CbcDecrypt(const uint8_t* key, size_t keySize, const uint8_t iv[16]);
    // size: a multiple of 16; in place.
    void run(uint8_t* data, size_t size);

private:
    bool wide_;
    aes128_ctx ctx128_;
    aes256_ctx ctx256_;
    uint8_t iv_[16];
};

}  // namespace rar
