// lz32.so: the LZ expansion interface for SZDD (MS-COMPRESS) files. LZOpenFileA opens a source (style 0) or names
// a destination (style 0x1000); LZCopy expands the one into the other. The destination is written through the
// backend's safe writer: under a temporary name, renamed into place only when the whole file expanded, so a
// failed copy leaves nothing behind and never a link followed.
#include "ArchiverLz.h"
#include "Backend.h"
#include "EntryGuard.h"
#include "SzddExpand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Slot {
    bool used = false;
    bool create = false;
    int fd = -1;          // source: the open file
    std::string path;     // destination: the file to make
};

constexpr size_t kSlots = 64;
std::mutex gMutex;
Slot gSlots[kSlots];

// Handles are 1-based so that 0 never passes for one.
int HandleOf(size_t slot) { return int(slot) + 1; }

Slot* Find(int handle)
{
    if (handle < 1 || size_t(handle) > kSlots || !gSlots[handle - 1].used)
        return nullptr;
    return &gSlots[handle - 1];
}

void Record(LzOpenRecord* rec, const char* path, int err)
{
    if (!rec)
        return;
    rec->ErrorCode = err;
    arc::CopyText(rec->PathName, sizeof rec->PathName, path ? path : "");
}

int OpenSlot(bool create, int fd, const char* path)
{
    std::lock_guard lock(gMutex);
    for (size_t i = 0; i < kSlots; ++i) {
        if (!gSlots[i].used) {
            gSlots[i] = Slot{true, create, fd, path};
            return HandleOf(i);
        }
    }
    return lz::LZERROR_GLOBALLOC;
}

}

BRSK_ARCHIVER_API int LZOpenFileA(const char* path, LzOpenRecord* record, uint16_t style);
BRSK_ARCHIVER_API int64_t LZCopy(int source, int target);
BRSK_ARCHIVER_API void LZClose(int handle);

static int OpenLz(const char* path, LzOpenRecord* record, uint16_t style)
{
    if (!path || !*path) {
        Record(record, path, EINVAL);
        return lz::LZERROR_BADVALUE;
    }
    if (style & LZ_OPEN_CREATE) {
        // Nothing is made yet: the file appears, whole, when LZCopy has expanded into it.
        const int h = OpenSlot(true, -1, path);
        Record(record, path, h < 0 ? ENOMEM : 0);
        return h;
    }
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Record(record, path, fd < 0 ? errno : EISDIR);
        if (fd >= 0)
            close(fd);
        return lz::LZERROR_BADINHANDLE;
    }
    const int h = OpenSlot(false, fd, path);
    if (h < 0)
        close(fd);
    Record(record, path, h < 0 ? ENOMEM : 0);
    return h;
}

static int64_t CopyLz(int source, int target)
{
    int fd;
    std::string dest;
    {
        std::lock_guard lock(gMutex);
        const Slot* s = Find(source);
        const Slot* t = Find(target);
        if (!s || s->create)
            return lz::LZERROR_BADINHANDLE;
        if (!t || !t->create)
            return lz::LZERROR_BADOUTHANDLE;
        fd = s->fd;
        dest = t->path;
    }
    const size_t slash = dest.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : dest.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? dest : dest.substr(slash + 1);
    std::vector<std::string> parts;
    if (name.empty() || !arc::SplitEntryPath(name, false, parts) || parts.size() != 1)
        return lz::LZERROR_BADOUTHANDLE;

    arc::SafeWriter writer;
    if (writer.open(folder, arc::WritePolicy{}) != ARC_OK)
        return lz::LZERROR_BADOUTHANDLE;
    struct stat st {};
    fstat(fd, &st);
    const arc::WriteFacts facts{int64_t(st.st_mtime), uint32_t(st.st_mode & 0777), true, false};
    arc::SafeWriter::File file;
    arc::Skip skip = arc::Skip::None;
    if (writer.createFile(parts, facts, file, skip) != ARC_OK || skip != arc::Skip::None)
        return lz::LZERROR_BADOUTHANDLE;
    const int64_t n = lz::Expand(fd, file);
    if (n < 0)
        return n; // the temporary file goes with `file`
    return writer.commit(file, facts) == ARC_OK ? n : int64_t(lz::LZERROR_WRITE);
}

static void CloseLz(int handle)
{
    std::lock_guard lock(gMutex);
    if (Slot* s = Find(handle)) {
        if (s->fd >= 0)
            close(s->fd);
        *s = Slot{};
    }
}

// The exported entry points: each body runs guarded, so that no exception reaches the caller.
int LZOpenFileA(const char* path, LzOpenRecord* record, uint16_t style)
{
    return arc::Guarded(int(lz::LZERROR_GLOBALLOC), int(lz::LZERROR_BADINHANDLE),
                        [&] { return OpenLz(path, record, style); });
}

int64_t LZCopy(int source, int target)
{
    return arc::Guarded(int64_t(lz::LZERROR_GLOBALLOC), int64_t(lz::LZERROR_READ),
                        [&] { return CopyLz(source, target); });
}

void LZClose(int handle)
{
    arc::Guarded([&] { CloseLz(handle); });
}
