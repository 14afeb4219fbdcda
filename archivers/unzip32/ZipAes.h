// WinZip AES (method 99) decrypted by our own code, because libarchive's block-at-a-time decryption is the
// slower part of such an extraction: PBKDF2-HMAC-SHA1 keys (1000 rounds) checked by the stored password
// verifier, AES-CTR with a little-endian counter over large buffers, HMAC-SHA1 of the ciphertext checked against
// the 10 bytes stored behind it. The entries' stored and deflated data are decoded here.
#pragma once

#include "Passwords.h"
#include "SafeWriter.h"

#include <cstdint>
#include <string>

namespace zipr {

struct AesEntry {
    uint64_t dataOffset = 0;  // the salt's offset
    uint64_t packedSize = 0;  // salt, verifier, data and authentication code
    uint64_t size = 0;
    uint32_t crc = 0;
    bool checkCrc = false;    // AE-1 keeps the CRC; AE-2 leaves it to the authentication code
    int strength = 0;         // 1, 2, 3: AES-128, -192, -256
    uint16_t method = 0;      // of the data inside: 0 stored, 8 deflate
};

// Whether ExtractAes decodes an entry of this inner method and strength.
bool AesHandles(int strength, uint16_t method);

// Tries the known passwords and then the prompt (arc::PasswordTries) until one passes the verifier, then writes
// the entry into sink. 0, the sink's answer, ARC_ERR_PASSWORD (no password opens it), ARC_ERR_CHECKSUM or
// ARC_ERR_READ.
int ExtractAes(int fd, const AesEntry& entry, arc::Passwords& passwords, const std::string& name,
               arc::DataSink& sink);

}
