// The plain form of an archive with encrypted parts (Walk::plain) as a stream for libarchive: header parts as they
// are, data parts read from the file and, for an encrypted entry whose key is set, decrypted on the way. Reads are
// stateless (each finds the IV of its first block in the file), so libarchive may skip and seek at will.
#pragma once

#include "RarHeaders.h"

#include <archive.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rar {

class PlainStream {
public:
    PlainStream(const std::string& path, std::vector<PlainPart> parts);
    ~PlainStream();
    PlainStream(const PlainStream&) = delete;
    PlainStream& operator=(const PlainStream&) = delete;

    bool ok() const { return fd_ >= 0; }
    // The AES key (16 or 32 bytes) and IV of an encrypted entry's data. True when bytes of that data were handed
    // out before: the reader that holds them must read them again.
    bool setKey(int entry, const uint8_t* key, size_t keySize, const uint8_t iv[16]);
    // Opens `a` over this stream from its start (libarchive's answer).
    int open(struct archive* a);

private:
    struct Key {
        uint8_t key[32];
        size_t size;
        uint8_t iv[16];
    };
    static la_ssize_t Read(struct archive*, void* self, const void** buf);
    static la_int64_t Skip(struct archive*, void* self, la_int64_t request);
    static la_int64_t Seek(struct archive*, void* self, la_int64_t offset, int whence);
    la_ssize_t read(const void** buf);

    int fd_ = -1;
    std::vector<PlainPart> parts_;
    std::vector<uint64_t> starts_;
    uint64_t total_ = 0;
    uint64_t pos_ = 0;
    std::map<int, Key> keys_;
    std::set<int> handedOut_;  // encrypted entries whose data was read since their key was last set
    std::vector<uint8_t> buf_;
};

}  // namespace rar
