// One SZDD file expanded into a counting sink.
#include "FuzzFile.h"
#include "ArchiverCommon.h"
#include "SzddExpand.h"

#include <cstdlib>

namespace {

class CountingSink final : public arc::DataSink {
public:
    explicit CountingSink(uint64_t limit) : limit_(limit) {}
    int consume(const void*, size_t size) override
    {
        total += size;
        // Nothing past the length the header gives may be written.
        if (total > limit_)
            std::abort();
        return ARC_OK;
    }
    uint64_t total = 0;

private:
    uint64_t limit_;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    if (!file.ok())
        return 0;
    const bool szdd = size >= 14 && std::string_view(reinterpret_cast<const char*>(data), 8)
                                         == std::string_view("SZDD\x88\xf0\x27\x33", 8);
    const uint64_t limit = szdd ? uint64_t(data[10]) | uint64_t(data[11]) << 8 | uint64_t(data[12]) << 16
                                      | uint64_t(data[13]) << 24
                                : size;
    CountingSink sink(limit);
    lz::Expand(file.fd(), sink);
    return 0;
}
