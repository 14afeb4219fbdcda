// zip32j.so: the entry point the program calls for ZIP deletion. The work is done by zip32.so, which must lie in
// the same folder; without it every call answers ARC_ERR_CANNOT_OPEN.
#include "ArchiverCommon.h"
#include "Backend.h"
#include "EntryGuard.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Looks zip32.so up beside this library (never on the system's search path) and keeps it loaded.
void* Companion(const char* symbol)
{
    static void* handle = [] {
        Dl_info info {};
        if (!dladdr(reinterpret_cast<void*>(&Companion), &info) || !info.dli_fname)
            return static_cast<void*>(nullptr);
        std::string self = info.dli_fname;
        size_t slash = self.rfind('/');
        std::string folder = slash == std::string::npos ? "./" : self.substr(0, slash + 1);
        return dlopen((folder + "zip32.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }();
    return handle ? dlsym(handle, symbol) : nullptr;
}

void Say(char* out, uint32_t outSize, const char* text)
{
    if (!out || outSize == 0)
        return;
    size_t n = std::min<size_t>(std::strlen(text), outSize - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

extern "C" {

// Every body runs guarded (EntryGuard.h): finding the companion may throw, and nothing may reach the caller.
BRSK_ARCHIVER_API int Zip(intptr_t hwnd, const char* cmdLine, char* out, uint32_t outSize)
{
    return arc::GuardedCommand(out, outSize, [&] {
        auto fn = reinterpret_cast<ArcCommandFn>(Companion("Zip"));
        if (!fn) {
            Say(out, outSize, "zip32.so が見つかりません。\n");
            return int(ARC_ERR_CANNOT_OPEN);
        }
        return fn(hwnd, cmdLine, out, outSize);
    });
}

BRSK_ARCHIVER_API uint16_t ZipGetVersion(void)
{
    return arc::Guarded(uint16_t(0), uint16_t(0), [&] {
        auto fn = reinterpret_cast<ArcGetVersionFn>(Companion("ZipGetVersion"));
        return fn ? fn() : uint16_t(0);
    });
}

BRSK_ARCHIVER_API int ZipSetOwnerWindowEx(intptr_t hwnd, ArchiverProc callback)
{
    return arc::Guarded(0, 0, [&] {
        auto fn = reinterpret_cast<ArcSetOwnerWindowExFn>(Companion("ZipSetOwnerWindowEx"));
        return fn ? fn(hwnd, callback) : 0;
    });
}

BRSK_ARCHIVER_API int ZipKillOwnerWindowEx(intptr_t hwnd)
{
    return arc::Guarded(0, 0, [&] {
        auto fn = reinterpret_cast<ArcKillOwnerWindowExFn>(Companion("ZipKillOwnerWindowEx"));
        return fn ? fn(hwnd) : 0;
    });
}

}  // extern "C"
