// WinZip AES (method 99) decrypted by our own code, because libarchive's block-at-a-time decryption is the
// slower part of such an extraction: PBKDF2-HMAC-SHA1 keys (1000 rounds) checked by the stored password
// verifier, AES-CTR with a little-endian counter over large buffers, HMAC-SHA1 of the ciphertext checked against
// the 10 bytes stored behind it. The entries' stored and deflated data are decoded on the way (ZipDecoder).
#pragma once

#include "Passwords.h"
#include "SafeWriter.h"
#include "ZipDecoder.h"

#include <cstdint>
#include <string>

namespace zipr {

// The data: salt, verifier, the encrypted data and the authentication code.
struct AesEntry : SealedEntry {
    bool checkCrc = false;    // AE-1 keeps the CRC; AE-2 leaves it to the authentication code
    int strength = 0;         // 1, 2, 3: AES-128, -192, -256
};

// Whether ExtractAes decodes an entry of this inner method and strength.
bool AesHandles(int strength, uint16_t method);

// Tries the known passwords and then the prompt (arc::PasswordTries) until one passes the verifier and the
// authentication code, writing the entry into sink (started again for each password tried). 0, the sink's answer,
// ARC_ERR_PASSWORD (no password opens it), ARC_ERR_CHECKSUM (too short to hold its fields) or ARC_ERR_READ.
int ExtractAes(int fd, const AesEntry& entry, arc::Passwords& passwords, const std::string& name,
               arc::DataSink& sink);

}
