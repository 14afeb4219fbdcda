// The common backend of the archiver libraries. A format is a Reader (open, next entry with its facts, its data);
// a library is a Library record (name, switch and command tables, reader factory, command dispatch). The backend
// runs x/e/l/v/t, the probe and count calls and the find walk over any Reader, and BRSK_DEFINE_COMMON_INTERFACE
// exports the C entry points of a library in one line.
//
// A library source looks like this:
//
//   const arc::Library kUnzip = { ... };
//   BRSK_DEFINE_COMMON_INTERFACE(UnZip, kUnzip)
//
// and its dispatch is a switch on the command: case Op::Extract: return job.extract(); ...
#pragma once

#include "ArchiverCommon.h"
#include "CommandLine.h"
#include "EntryGuard.h"
#include "Passwords.h"
#include "SafeWriter.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace arc {

enum class EntryKind { File, Directory, Symlink, Hardlink, Other };

// One entry as a reader delivers it. path is decoded UTF-8 (DecodeName) with "/" between folders, as stored:
// it may still hold "..", a leading "/" or a drive letter; the backend decides what may be written.
struct Entry {
    std::string path;
    std::string linkTarget;     // Symlink: the target as stored; Hardlink: the path of the entry linked to
    EntryKind kind = EntryKind::File;
    uint64_t size = 0;
    uint64_t packedSize = 0;
    uint32_t crc = 0;
    int64_t mtime = 0;          // seconds since the epoch, 0 when unknown
    uint32_t mode = 0;          // Unix permission bits, when hasMode
    bool hasMode = false;
    uint8_t dosAttributes = 0;  // 0x01 read-only, 0x02 hidden, 0x04 system, 0x10 folder, 0x20 archive
    bool encrypted = false;
    uint32_t osType = 0;
    uint32_t flags = 0;         // ArcFindInfo.FlagWord
    std::string method;         // "-lh5-", "Deflate", ...
    int error = 0;              // non-zero: the entry cannot be made (this error) though the walk goes on
    std::string errorDetail;    // what the report names beside that error (the missing volume, say)
};

class Reader {
public:
    virtual ~Reader() = default;
    // 0, ARC_ERR_CANNOT_OPEN (no such or unreadable file) or ARC_ERR_NOT_ARCHIVE.
    virtual int open(const std::string& path) = 0;
    // Called before open() by the commands, with the request in hand (e.g. to go past damaged headers).
    virtual void configure(const Request& request) {}
    // Offered before open() by the commands: a format that decrypts its entries keeps the reference, asks it for
    // passwords in readData() and answers true. Otherwise encrypted entries answer ARC_ERR_PASSWORD unread.
    virtual bool usePasswords(Passwords& passwords) { return false; }
    // 0 when an entry was delivered, -1 at the end, else an error number (ARC_ERR_BROKEN_HEADER, ARC_ERR_READ).
    // Data not read is skipped.
    virtual int next(Entry& entry) = 0;
    // Streams the current entry's data into sink in large blocks and verifies its checksum and length. 0, the
    // sink's own answer, ARC_ERR_CHECKSUM, ARC_ERR_UNSUPPORTED_METHOD, ARC_ERR_PASSWORD or ARC_ERR_READ.
    virtual int readData(DataSink& sink) = 0;
};

class Job;

struct Library {
    const char* name;                    // "Unlha32", for reports
    uint16_t version;                    // GetVersion: version x 100
    bool stopOnNonZero;                  // progress answer: non-zero means stop (UnZip, Tar) or go on (others)
    bool letterCommand;                  // "x ..." (true) or "-x ..." (false)
    bool backslashSeparates;             // "\" in entry names counts as a folder separator
    int crcDigits;                       // 4 for the 16-bit CRC of LZH, else 8
    std::span<const CommandRule> commands;
    std::span<const SwitchRule> switches;
    std::unique_ptr<Reader> (*makeReader)();
    // Runs job.request(); usually job.extract()/list()/test() by op, and the library's own commands.
    int (*dispatch)(Job& job);
    // CheckArchive; nullptr: the file opens and its first entry reads.
    int (*check)(const char* path, int mode);
    // Request defaults of this library before the switches apply; may be nullptr.
    void (*defaults)(Request& req);
    // The command line as the parser is to read it (Tar spells out its short forms); nullptr: as given.
    std::string (*rewriteLine)(std::string_view cmdLine) = nullptr;
};

// One command run: parsed request, report, progress.
class Job {
public:
    Job(const Library& lib, intptr_t hwnd) : lib_(lib), hwnd_(hwnd), passwords_(hwnd) {}

    const Library& library() const { return lib_; }
    Request& request() { return req_; }
    intptr_t window() const { return hwnd_; }
    std::string& report() { return report_; }

    int extract();  // x / e: every matching entry through SafeWriter
    int list();     // l / v: the list report
    int test();     // t: reads every matching entry and checks it

    // Report lines; every command writes through these so that the forms stay one.
    void reportLine(std::string_view tag, std::string_view path, int error = 0);

private:
    int openReader(std::unique_ptr<Reader>& reader);
    // An encrypted entry that the reader cannot decrypt answers ARC_ERR_PASSWORD without being read.
    bool undecryptable(const Entry& e) const { return e.encrypted && !decrypts_; }
    const Library& lib_;
    intptr_t hwnd_;
    Passwords passwords_;
    bool decrypts_ = false;
    Request req_;
    std::string report_;
};

// Calls the callback registered for a window while an entry is read: begin, at least every 64 KiB and at the
// end, finish. Each answers true when the user asked to stop.
class Progress {
public:
    Progress(const Library& lib, intptr_t hwnd);
    bool active() const { return proc_ != nullptr; }
    bool begin(const std::string& name, uint64_t size, const std::string& destination);
    bool advance(uint64_t bytesSoFar);
    // Work that writes nothing (see DataSink::pace): the callback is asked at every MiB of it, the bytes
    // written so far unchanged.
    bool paced(uint64_t workSoFar);
    bool finish(uint64_t bytesSoFar);

private:
    bool call(uint32_t state);
    const Library& lib_;
    intptr_t hwnd_;
    ArchiverProc proc_;
    uint64_t lastReported_ = 0;
    uint64_t lastPaced_ = 0;
    ArcExtractInfo info_;
};

// Short Japanese reason of an error number, for report lines.
const char* ReasonText(int error);

// A sink that hands blocks on and reports progress; answers ARC_ERR_STOPPED when the user stops.
class ProgressSink final : public DataSink {
public:
    ProgressSink(DataSink* target, Progress& progress) : target_(target), progress_(progress) {}
    int consume(const void* data, size_t size) override;
    int consumeZeros(uint64_t size) override;
    int restart() override;
    int pace(uint64_t bytes) override;
    uint64_t total() const { return total_; }

private:
    DataSink* target_;  // nullptr: the data is only counted (test)
    Progress& progress_;
    uint64_t total_ = 0;
    uint64_t paced_ = 0;
};

// The dispatch of a library that has only the common commands: extract, list or test by the request's op.
int DispatchByOp(Job& job);

// Implementations behind the exported entry points.
int RunCommand(const Library& lib, intptr_t hwnd, const char* cmdLine, char* out, uint32_t outSize);
int CheckArchive(const Library& lib, const char* path, int mode);
int GetFileCount(const Library& lib, const char* path);
intptr_t OpenArchive(const Library& lib, intptr_t hwnd, const char* path, uint32_t mode);
int FindFirst(intptr_t handle, const char* pattern, ArcFindInfo* info);
int FindNext(intptr_t handle, ArcFindInfo* info);
int CloseArchive(intptr_t handle);
int SetOwnerWindow(intptr_t hwnd, ArchiverProc proc);
int KillOwnerWindow(intptr_t hwnd);  // drops the window's password prompt too

// The fields of ArcFindInfo from an entry (also used by the libraries' own list forms).
void FillFindInfo(const Library& lib, const Entry& e, ArcFindInfo& info);
void DosStamp(int64_t mtime, uint16_t& date, uint16_t& time);
int64_t FromDosStamp(uint16_t date, uint16_t time); // local time, as DOS stamps are
std::string AttributeText(const Entry& e);
uint16_t RatioPerMille(uint64_t packed, uint64_t unpacked);

// Opens an archive for reading: a regular file only. 0 with fd and size set, or ARC_ERR_CANNOT_OPEN.
int OpenArchiveFile(const std::string& path, int& fd, uint64_t& size);

// Copies text into a NUL-terminated field, cut at a character boundary.
void CopyText(char* dst, size_t dstSize, std::string_view src);

// A command entry point's body, guarded (EntryGuard.h): when it throws, the report says why in one line.
template <class Body>
int GuardedCommand(char* out, uint32_t outSize, Body&& body) noexcept
{
    bool answered = false;
    const int r = Guarded(int(ARC_ERR_NO_MEMORY), int(ARC_ERR_BROKEN_HEADER), [&] {
        const int answer = body();
        answered = true;
        return answer;
    });
    if (!answered && out && outSize > 0) {
        char line[160];
        std::snprintf(line, sizeof line, "エラー  (%s)\n", ReasonText(r));
        CopyText(out, outSize, line);
    }
    return r;
}

}

// Every entry point's body runs guarded: no exception reaches the caller (EntryGuard.h).
#define BRSK_DEFINE_COMMON_INTERFACE(P, LIB)                                                                 \
    BRSK_DECLARE_COMMON_INTERFACE(P);                                                                        \
    int P(intptr_t hwnd, const char* cmdLine, char* out, uint32_t outSize)                                   \
    {                                                                                                        \
        return arc::GuardedCommand(out, outSize, [&] { return arc::RunCommand(LIB, hwnd, cmdLine, out, outSize); }); \
    }                                                                                                        \
    int P##CheckArchive(const char* path, int mode)                                                          \
    {                                                                                                        \
        return arc::Guarded(0, 0, [&] { return arc::CheckArchive(LIB, path, mode); });                       \
    }                                                                                                        \
    int P##GetFileCount(const char* path)                                                                    \
    {                                                                                                        \
        return arc::Guarded(-1, -1, [&] { return arc::GetFileCount(LIB, path); });                           \
    }                                                                                                        \
    intptr_t P##OpenArchive(intptr_t hwnd, const char* path, uint32_t mode)                                  \
    {                                                                                                        \
        return arc::Guarded(intptr_t(0), intptr_t(0), [&] { return arc::OpenArchive(LIB, hwnd, path, mode); }); \
    }                                                                                                        \
    int P##FindFirst(intptr_t h, const char* pattern, ArcFindInfo* info)                                     \
    {                                                                                                        \
        return arc::Guarded(int(ARC_ERR_NO_MEMORY), int(ARC_ERR_BROKEN_HEADER),                              \
                            [&] { return arc::FindFirst(h, pattern, info); });                               \
    }                                                                                                        \
    int P##FindNext(intptr_t h, ArcFindInfo* info)                                                           \
    {                                                                                                        \
        return arc::Guarded(int(ARC_ERR_NO_MEMORY), int(ARC_ERR_BROKEN_HEADER),                              \
                            [&] { return arc::FindNext(h, info); });                                         \
    }                                                                                                        \
    int P##CloseArchive(intptr_t h) { return arc::Guarded(0, 0, [&] { return arc::CloseArchive(h); }); }    \
    uint16_t P##GetVersion(void) { return (LIB).version; }                                                   \
    int P##SetOwnerWindowEx(intptr_t hwnd, ArchiverProc cb)                                                  \
    {                                                                                                        \
        return arc::Guarded(0, 0, [&] { return arc::SetOwnerWindow(hwnd, cb); });                            \
    }                                                                                                        \
    int P##KillOwnerWindowEx(intptr_t hwnd) { return arc::Guarded(0, 0, [&] { return arc::KillOwnerWindow(hwnd); }); } \
    int P##SetPasswordProcEx(intptr_t hwnd, ArchiverPasswordProc prompt)                                     \
    {                                                                                                        \
        return arc::Guarded(0, 0, [&] { return arc::SetPasswordPrompt(hwnd, prompt); });                     \
    }
