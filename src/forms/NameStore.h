#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <memory>
#include <vector>

// The names of a long listing, UTF-8, side by side in large blocks: one allocation for thousands of names, and
// no block is ever moved, so a name's address stays valid until Clear().
class NameStore {
public:
    const char* Add(QByteArrayView name);
    void Clear();

private:
    static constexpr size_t kBlock = 64 * 1024;   // below the allocator's own-mapping size: reuses freed heap
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<std::unique_ptr<char[]>> long_;   // names too long to share a block
    size_t used_ = kBlock;   // in the last block; full before the first name
};
