#include "RarPlainStream.h"

#include "FileIo.h"
#include "RarCrypto.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace rar {

namespace {
constexpr size_t kChunk = 256 * 1024;  // a multiple of the cipher's block
}

PlainStream::PlainStream(const std::string& path, std::vector<PlainPart> parts)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), parts_(std::move(parts)), buf_(kChunk)
{
    for (const PlainPart& p : parts_) {
        starts_.push_back(total_);
        total_ += p.size;
    }
}

PlainStream::~PlainStream()
{
    for (auto& [entry, k] : keys_)
        std::memset(k.key, 0, sizeof k.key);
    if (fd_ >= 0)
        ::close(fd_);
}

bool PlainStream::setKey(int entry, const uint8_t* key, size_t keySize, const uint8_t iv[16])
{
    const bool stale = handedOut_.erase(entry) > 0;
    Key& k = keys_[entry];
    std::memcpy(k.key, key, keySize);
    k.size = keySize;
    std::memcpy(k.iv, iv, 16);
    return stale;
}

int PlainStream::open(struct archive* a)
{
    pos_ = 0;
    archive_read_set_seek_callback(a, &PlainStream::Seek);
    return archive_read_open2(a, this, nullptr, &PlainStream::Read, &PlainStream::Skip, nullptr);
}

la_ssize_t PlainStream::Read(struct archive*, void* self, const void** buf)
{
    return static_cast<PlainStream*>(self)->read(buf);
}

la_int64_t PlainStream::Skip(struct archive*, void* self, la_int64_t request)
{
    auto* s = static_cast<PlainStream*>(self);
    const uint64_t n = std::min<uint64_t>(uint64_t(std::max<la_int64_t>(request, 0)), s->total_ - s->pos_);
    s->pos_ += n;
    return la_int64_t(n);
}

la_int64_t PlainStream::Seek(struct archive*, void* self, la_int64_t offset, int whence)
{
    auto* s = static_cast<PlainStream*>(self);
    const la_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? la_int64_t(s->pos_) : la_int64_t(s->total_);
    const la_int64_t to = base + offset;
    if (to < 0 || uint64_t(to) > s->total_)
        return ARCHIVE_FATAL;
    s->pos_ = uint64_t(to);
    return to;
}

la_ssize_t PlainStream::read(const void** buf)
{
    if (pos_ >= total_)
        return 0;
    const size_t i = size_t(std::upper_bound(starts_.begin(), starts_.end(), pos_) - starts_.begin()) - 1;
    const PlainPart& p = parts_[i];
    const uint64_t o = pos_ - starts_[i];
    if (p.bytes.size() == p.size && !p.bytes.empty()) {
        *buf = p.bytes.data() + o;
        pos_ = starts_[i] + p.size;
        return la_ssize_t(p.size - o);
    }
    if (p.entry >= 0)
        handedOut_.insert(p.entry);
    const auto key = p.entry >= 0 ? keys_.find(p.entry) : keys_.end();
    const uint64_t whole = p.storedSize & ~uint64_t(15);
    if (key == keys_.end() || o >= whole) {
        // Data as stored: an entry in the clear, or one whose key is not known (it is never delivered then).
        const size_t n = size_t(std::min<uint64_t>(kChunk, p.size - o));
        if (!arc::ReadAt(fd_, p.fileOffset + o, buf_.data(), n))
            return ARCHIVE_FATAL;
        *buf = buf_.data();
        pos_ += n;
        return la_ssize_t(n);
    }
    const uint64_t a = o & ~uint64_t(15);
    const size_t n = size_t(std::min<uint64_t>(kChunk, whole - a));
    uint8_t iv[16];
    if (a == 0)
        std::memcpy(iv, key->second.iv, 16);
    else if (!arc::ReadAt(fd_, p.fileOffset + a - 16, iv, 16))
        return ARCHIVE_FATAL;
    if (!arc::ReadAt(fd_, p.fileOffset + a, buf_.data(), n))
        return ARCHIVE_FATAL;
    CbcDecrypt(key->second.key, key->second.size, iv).run(buf_.data(), n);
    const uint64_t end = std::min<uint64_t>(a + n, p.size);
    *buf = buf_.data() + (o - a);
    pos_ += end - o;
    return la_ssize_t(end - o);
}

}  // namespace rar
