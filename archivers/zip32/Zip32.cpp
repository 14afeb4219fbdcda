// zip32.so: the ZIP writer. Its one command is "-d": delete the named entries (names, patterns or "@" response
// files), keeping the other entries' compressed data as it is.
#include "Backend.h"
#include "Match.h"
#include "ZipDelete.h"

#include <sys/stat.h>

namespace {

const arc::CommandRule kCommands[] = {{"-d", arc::Op::Other, true, 0}};

int Dispatch(arc::Job& job)
{
    const arc::Request& req = job.request();
    // An empty selection deletes nothing: without names the command would otherwise mean every entry.
    if (req.names.empty()) {
        job.reportLine("エラー", req.archive, ARC_ERR_FILE_NOT_FOUND);
        return ARC_ERR_FILE_NOT_FOUND;
    }
    // Names are whole entry paths: "a.txt" deletes the a.txt at the top, never "sub/a.txt" as well.
    arc::EntryMatcher matcher(req.names, true, false);
    // Progress runs over the archive's size: libzip reports the share of the new archive written.
    struct stat st {};
    const uint64_t size = ::stat(req.archive.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
    arc::Progress progress(job.library(), job.window());
    bool stopped = progress.begin(req.archive, size, req.archive);
    std::vector<std::string> deleted;
    int rc = stopped ? ARC_ERR_STOPPED
                     : zipedit::DeleteEntries(
                           req.archive, [&](const std::string& name) { return matcher.matches(name); },
                           [&](double done) { return progress.advance(uint64_t(done * double(size))); }, deleted);
    if (rc == 0)
        progress.finish(size);  // the archive is replaced by now: a stop asked here changes nothing
    for (const std::string& name : deleted)
        job.reportLine("削除", name);
    if (rc != 0)
        job.reportLine("エラー", req.archive, rc);
    return rc;
}

std::unique_ptr<arc::Reader> NoReader()
{
    return nullptr;
}

const arc::Library kZip32 = {
    .name = "Zip32",
    .version = 300,
    .stopOnNonZero = false,
    .letterCommand = false,
    .backslashSeparates = false,
    .crcDigits = 8,
    .commands = kCommands,
    .switches = {},
    .makeReader = NoReader,
    .dispatch = Dispatch,
    .check = nullptr,
    .defaults = nullptr,
};

}  // namespace

extern "C" {

BRSK_ARCHIVER_API int Zip(intptr_t hwnd, const char* cmdLine, char* out, uint32_t outSize)
{
    return arc::GuardedCommand(out, outSize, [&] { return arc::RunCommand(kZip32, hwnd, cmdLine, out, outSize); });
}

BRSK_ARCHIVER_API uint16_t ZipGetVersion(void)
{
    return kZip32.version;
}

BRSK_ARCHIVER_API int ZipSetOwnerWindowEx(intptr_t hwnd, ArchiverProc callback)
{
    return arc::Guarded(0, 0, [&] { return arc::SetOwnerWindow(hwnd, callback); });
}

BRSK_ARCHIVER_API int ZipKillOwnerWindowEx(intptr_t hwnd)
{
    return arc::Guarded(0, 0, [&] { return arc::KillOwnerWindow(hwnd); });
}

}  // extern "C"
