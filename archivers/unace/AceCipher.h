// Decryption of encrypted ACE members: Blowfish in CBC mode, keyed from the password by ACE's own hash.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ace {

// The five key words ACE derives from a password (at most its first 50 bytes count).
std::array<uint32_t, 5> PasswordKey(std::string_view password);

class Cipher {
public:
    explicit Cipher(std::string_view password);
    // Starts a member: the chain begins again from zero.
    void restart() { chainL_ = chainR_ = 0; }
    // Decrypts size bytes in place; size is a multiple of 8.
    void decrypt(uint8_t* data, size_t size);

private:
    uint32_t f(uint32_t x) const;
    void encryptBlock(uint32_t& l, uint32_t& r) const;
    void decryptBlock(uint32_t& l, uint32_t& r) const;
    uint32_t p_[18];
    uint32_t s_[4][256];
    uint32_t chainL_ = 0, chainR_ = 0;
};

}
