#pragma once

// The RAR and ACE libraries' calls and one open archive of each, closed when it goes out of scope: the one way
// the detector, the commands and the contents list walk these archives.
#include "ArchiverAce.h"
#include "ArchiverRar.h"
#include "platform/ArchiverLoader.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace RarAce {

// The RAR library's calls; each is nullptr when the library or the entry point is missing.
struct RarLibrary {
    platform::ArchiverLibrary lib{QStringLiteral("Unrar.dll")};
    RarOpenArchiveFn open = lib.resolve<RarOpenArchiveFn>("RAROpenArchive");
    RarReadHeaderFn readHeader = lib.resolve<RarReadHeaderFn>("RARReadHeader");
    RarProcessFileFn processFile = lib.resolve<RarProcessFileFn>("RARProcessFile");
    RarSetPasswordFn setPassword = lib.resolve<RarSetPasswordFn>("RARSetPassword");
    RarSetProcessDataProcFn setDataProc = lib.resolve<RarSetProcessDataProcFn>("RARSetProcessDataProc");
    RarCloseArchiveFn close = lib.resolve<RarCloseArchiveFn>("RARCloseArchive");

    // Enough for a walk that reads headers and skips.
    bool canWalk() const { return open && readHeader && processFile && close; }
    // Enough for extraction too.
    bool complete() const { return canWalk() && setPassword && setDataProc; }
};

// An open RAR archive (the library must be able to walk).
class RarArchive {
public:
    RarArchive(const RarLibrary& api, const QString& path, uint32_t mode);
    ~RarArchive();
    RarArchive(const RarArchive&) = delete;
    RarArchive& operator=(const RarArchive&) = delete;

    bool isOpen() const { return handle_ != 0; }
    // 0 when open; else the library's error number, RAR_EOPEN when it gave none (never 0, 1 or 2).
    int32_t openResult() const { return openResult_; }
    intptr_t handle() const { return handle_; }
    int readHeader() { return api_.readHeader(handle_, header_.get()); }
    int process(int operation, const char* folder, const char* name)
    {
        return api_.processFile(handle_, operation, folder, name);
    }
    const RarEntryHeader& header() const { return *header_; }

private:
    const RarLibrary& api_;
    char comment_[256] = {};
    intptr_t handle_ = 0;
    int32_t openResult_ = RAR_EOPEN;
    std::unique_ptr<RarEntryHeader> header_ = std::make_unique<RarEntryHeader>();
};

// The ACE library's calls; each is nullptr when the library or the entry point is missing.
struct AceLibrary {
    platform::ArchiverLibrary lib{QStringLiteral("Unace.dll")};
    AceOpenArchiveFn open = lib.resolve<AceOpenArchiveFn>("ACEOpenArchive");
    AceReadHeaderFn readHeader = lib.resolve<AceReadHeaderFn>("ACEReadHeader");
    AceProcessFileFn processFile = lib.resolve<AceProcessFileFn>("ACEProcessFile");
    AceSetPasswordFn setPassword = lib.resolve<AceSetPasswordFn>("ACESetPassword");
    AceCloseArchiveFn close = lib.resolve<AceCloseArchiveFn>("ACECloseArchive");
    AceSetProcessDataProcFn setDataProc = lib.resolve<AceSetProcessDataProcFn>("ACESetProcessDataProc");  // optional

    bool canWalk() const { return open && readHeader && processFile && close; }
    bool complete() const { return canWalk() && setPassword; }
};

// An open ACE archive (the library must be able to walk). The close result is kept: a failed close is a failure
// the commands report.
class AceArchive {
public:
    AceArchive(const AceLibrary& api, const QString& path, uint32_t mode);
    ~AceArchive() { close(); }
    AceArchive(const AceArchive&) = delete;
    AceArchive& operator=(const AceArchive&) = delete;

    bool isOpen() const { return handle_ != 0; }
    // The library's open result; -1 when it refused without a code of its own (0 would read as success).
    int32_t openResult() const { return openResult_; }
    intptr_t handle() const { return handle_; }
    int readHeader() { return api_.readHeader(handle_, header_.get()); }
    int process(int operation, const char* destination) { return api_.processFile(handle_, operation, destination); }
    const AceEntryHeader& header() const { return *header_; }
    // Closes now; true when the close failed. Later calls do nothing.
    bool close();

private:
    const AceLibrary& api_;
    intptr_t handle_ = 0;
    int32_t openResult_ = -1;
    std::unique_ptr<AceEntryHeader> header_ = std::make_unique<AceEntryHeader>();
};

}
