// Feeds one archive to a reader: every entry, its facts as the find record takes them, and its data.
#include "Backend.h"

#if defined(BRSK_FUZZ_LZH)
#include "LzhReader.h"
static std::unique_ptr<arc::Reader> Make() { return lzh::MakeReader(); }
static const arc::Library kLib = {.name = "fuzz", .crcDigits = 4};
#elif defined(BRSK_FUZZ_CAB)
#include "CabReader.h"
static std::unique_ptr<arc::Reader> Make() { return cab::MakeReader(); }
static const arc::Library kLib = {.name = "fuzz", .crcDigits = 8};
#elif defined(BRSK_FUZZ_TAR)
#include "TarReader.h"
static std::unique_ptr<arc::Reader> Make() { return tar::MakeReader(); }
static const arc::Library kLib = {.name = "fuzz", .crcDigits = 8};
#elif defined(BRSK_FUZZ_ARJ)
#include "ArjReader.h"
static std::unique_ptr<arc::Reader> Make() { return arj::MakeReader(); }
static const arc::Library kLib = {.name = "fuzz", .crcDigits = 8};
#elif defined(BRSK_FUZZ_BGA)
#include "BgaReader.h"
static std::unique_ptr<arc::Reader> Make() { return bga::MakeReader(); }
static const arc::Library kLib = {.name = "fuzz", .crcDigits = 8};
#else
#include "ZipReader.h"
static std::unique_ptr<arc::Reader> Make() { return zipr::MakeReader(); }
static const arc::Library kLib = {.name = "fuzz", .crcDigits = 8};
#endif

#include "FuzzFile.h"

#include <cstdio>

namespace {

class NullSink final : public arc::DataSink {
public:
    int consume(const void*, size_t size) override
    {
        total += size;
        // A reader must never produce without end; 1 GiB from a fuzz input would be a fault.
        return total > (uint64_t(1) << 30) ? ARC_ERR_WRITE : ARC_OK;
    }
    uint64_t total = 0;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    if (!file.ok())
        return 0;
    const char* path = file.path().c_str();
#if defined(BRSK_FUZZ_TAR)
    tar::ArchiveType(path);
#endif
    auto reader = Make();
    arc::Request req;
    req.skipBroken = size & 1;
    req.password = (size & 2) ? "pw" : ""; // readers of garbled or encrypted data take the other road too
    reader->configure(req);
    // Encrypted entries are opened with the fixtures' passwords ("secret") through the prompt.
    static const int registered = arc::SetPasswordPrompt(1, [](intptr_t, const char*, char* buf, uint32_t n) {
        std::snprintf(buf, n, "secret");
        return 1;
    });
    (void)registered;
    arc::Passwords passwords(1);
    reader->usePasswords(passwords);
    if (reader->open(path) == ARC_OK) {
        for (int i = 0; i < 10000; ++i) {
            arc::Entry e;
            if (reader->next(e) != ARC_OK)
                break;
            ArcFindInfo info;
            arc::FillFindInfo(kLib, e, info);
            std::vector<std::string> parts;
            arc::SplitEntryPath(e.path, true, parts);
            NullSink sink;
            if (e.kind == arc::EntryKind::File)
                reader->readData(sink);
        }
    }
    return 0;
}
