#include "forms/NameStore.h"

#include <cstring>

const char* NameStore::Add(QByteArrayView name)
{
    const size_t n = size_t(name.size());
    if (n == 0)
        return "";
    if (n > kBlock / 4) {
        long_.push_back(std::make_unique<char[]>(n));
        std::memcpy(long_.back().get(), name.data(), n);
        return long_.back().get();
    }
    if (kBlock - used_ < n) {
        blocks_.push_back(std::make_unique<char[]>(kBlock));
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, name.data(), n);
    used_ += n;
    return at;
}

void NameStore::Clear()
{
    blocks_.clear();
    long_.clear();
    used_ = kBlock;
}
