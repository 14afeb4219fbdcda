// Traditional PKWARE encryption ("ZipCrypto") of stored and deflated entries, decrypted by our own code: libarchive
// keeps the first password that passes an entry's check byte, and about one wrong password in 256 does, so it
// could never be asked for another one. Here a password that passes the check byte and then fails the CRC is
// taken as wrong and the next one is tried.
#pragma once

#include "Passwords.h"
#include "SafeWriter.h"
#include "ZipDecoder.h"

#include <cstdint>
#include <string>

namespace zipr {

// The data: the 12-byte encryption header, then the encrypted data.
struct ZipCryptoEntry : SealedEntry {
    uint8_t check = 0;        // what the header's last byte decrypts to: the CRC's or the DOS time's high byte
};

// Tries the known passwords and then the prompt until one passes the check byte and the entry's CRC, writing the
// entry into sink (started again for each password tried). 0, the sink's answer, ARC_ERR_PASSWORD or
// ARC_ERR_READ.
int ExtractZipCrypto(int fd, const ZipCryptoEntry& entry, arc::Passwords& passwords, const std::string& name,
                     arc::DataSink& sink);

}
