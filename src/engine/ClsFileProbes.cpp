// The archiver-library probes and entry counts of ClsFile.
#include "engine/ClsFile.h"

#include "ArchiverAce.h"
#include "ArchiverCommon.h"
#include "ArchiverLz.h"
#include "ArchiverRar.h"
#include "platform/ArchiverLoader.h"
#include "services/PathText.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <stdexcept>

namespace {

QByteArray LibraryText(const QString& text) { return text.toUtf8(); }

QByteArray ShortPath(const QString& path) { return LibraryText(FuncMdl::GetShortPathText(path)); }

// Names the library in the error a count passes to its caller when the library cannot be used.
[[noreturn]] void ThrowMissing(const char* logicalName, const char* entry)
{
    throw std::runtime_error(QStringLiteral("%1 (%2) を読み込めません。")
                                 .arg(QLatin1String(logicalName), QLatin1String(entry))
                                 .toStdString());
}

}

int32_t ClsFile::LibraryCheckAnswer(const char* logicalName, const char* checkEntry) const
{
    const platform::ArchiverLibrary lib{QString::fromLatin1(logicalName)};
    const auto check = lib.resolve<ArcCheckArchiveFn>(checkEntry);
    // A family whose library is absent (or lacks the entry) is skipped without a word.
    if (!check)
        return 0;
    return check(LibraryText(fileName_).constData(), 0);
}

bool ClsFile::LibraryAccepts(const char* logicalName, const char* checkEntry) const
{
    return LibraryCheckAnswer(logicalName, checkEntry) != 0;
}

std::optional<int32_t> ClsFile::LibraryFileCount(const char* logicalName, const char* countEntry) const
{
    const platform::ArchiverLibrary lib{QString::fromLatin1(logicalName)};
    const auto count = lib.resolve<ArcGetFileCountFn>(countEntry);
    if (!count)
        return std::nullopt;
    return count(LibraryText(fileName_).constData());
}

int32_t ClsFile::RequiredFileCount(const char* logicalName, const char* countEntry) const
{
    const auto n = LibraryFileCount(logicalName, countEntry);
    if (!n)
        ThrowMissing(logicalName, countEntry);
    return *n;
}

bool ClsFile::IsMsCompressFile() const
{
    const platform::ArchiverLibrary lib(QStringLiteral("lz32.dll"));
    const auto open = lib.resolve<LzOpenFileFn>("LZOpenFileA");
    const auto close = lib.resolve<LzCloseFn>("LZClose");
    if (!open || !close)
        return false;
    LzOpenRecord record{};
    const int handle = open(LibraryText(fileName_).constData(), &record, LZ_OPEN_READ);
    if (handle < 0)  // negative answers are failures; 0 is a valid handle here
        return false;
    close(handle);
    return true;
}

bool ClsFile::IsFileUnreadable() const
{
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    char probe[256];
    return file.read(probe, sizeof probe) < 0;
}

bool ClsFile::IsIshArchive() const
{
    const platform::ArchiverLibrary lib(QStringLiteral("Ish32.DLL"));
    const auto list = lib.resolve<IshFileListFn>("IshFileList");
    if (!list)
        return false;
    char buffer[512] = {};
    return list(LibraryText(fileName_).constData(), buffer, sizeof buffer) == 0;
}

bool ClsFile::IsTarArchive() const
{
    // Every failure inside means "not TAR"; nothing here throws past the library calls.
    const platform::ArchiverLibrary lib(QStringLiteral("Tar32.DLL"));
    const auto version = lib.resolve<ArcGetVersionFn>("TarGetVersion");
    if (!version)
        return false;
    const QByteArray path = LibraryText(fileName_);
    if (version() > 56) {
        const auto type = lib.resolve<TarGetArchiveTypeFn>("TarGetArchiveType");
        if (!type)
            return false;
        const int answer = type(path.constData());
        return answer < -1 || answer > 0;
    }
    const auto command = lib.resolve<ArcCommandFn>("Tar");
    const auto check = lib.resolve<ArcCheckArchiveFn>("TarCheckArchive");
    if (!command || !check)
        return false;
    char out[512] = {};
    const QByteArray line = LibraryText(QStringLiteral("tnf ") + FuncMdl::QuotePath(fileName_));
    if (command(hWnd_, line.constData(), out, sizeof out) > 32799)
        return false;
    return check(path.constData(), 0) != 0;
}

namespace {

// One RAR walk in list mode over the archive's short path; closed when it goes out of scope.
class RarWalk {
public:
    explicit RarWalk(const QString& path) : lib_(QStringLiteral("Unrar.DLL"))
    {
        open_ = lib_.resolve<RarOpenArchiveFn>("RAROpenArchive");
        read_ = lib_.resolve<RarReadHeaderFn>("RARReadHeader");
        process_ = lib_.resolve<RarProcessFileFn>("RARProcessFile");
        close_ = lib_.resolve<RarCloseArchiveFn>("RARCloseArchive");
        if (!usable())
            return;
        const QByteArray shortPath = ShortPath(path);
        RarOpenInfo info{};
        info.ArchivePath = shortPath.constData();
        info.OpenMode = RAR_OPEN_LIST;
        info.CommentBuf = comment_;
        info.CommentBufSize = sizeof comment_;
        handle_ = open_(&info);
        // A refused open always answers a RAR error number, never 0, 1 or 2.
        openResult_ = handle_ != 0 ? 0 : info.OpenResult != 0 ? int32_t(info.OpenResult) : RAR_EOPEN;
    }
    ~RarWalk()
    {
        if (handle_ != 0)
            close_(handle_);
    }
    RarWalk(const RarWalk&) = delete;
    RarWalk& operator=(const RarWalk&) = delete;

    bool usable() const { return open_ && read_ && process_ && close_; }
    bool isOpen() const { return handle_ != 0; }
    int32_t openResult() const { return openResult_; }
    bool next() { return read_(handle_, header_.get()) == RAR_OK; }  // any non-zero result ends the walk
    int skip() { return process_(handle_, RAR_SKIP, nullptr, nullptr); }
    const RarEntryHeader& header() const { return *header_; }

private:
    platform::ArchiverLibrary lib_;
    RarOpenArchiveFn open_ = nullptr;
    RarReadHeaderFn read_ = nullptr;
    RarProcessFileFn process_ = nullptr;
    RarCloseArchiveFn close_ = nullptr;
    char comment_[256] = {};
    intptr_t handle_ = 0;
    int32_t openResult_ = RAR_EOPEN;
    std::unique_ptr<RarEntryHeader> header_ = std::make_unique<RarEntryHeader>();
};

// One ACE walk in list mode over the archive's short path; closed when it goes out of scope.
class AceWalk {
public:
    explicit AceWalk(const QString& path) : lib_(QStringLiteral("Unace.DLL"))
    {
        open_ = lib_.resolve<AceOpenArchiveFn>("ACEOpenArchive");
        read_ = lib_.resolve<AceReadHeaderFn>("ACEReadHeader");
        process_ = lib_.resolve<AceProcessFileFn>("ACEProcessFile");
        close_ = lib_.resolve<AceCloseArchiveFn>("ACECloseArchive");
        if (!usable())
            return;
        const QByteArray shortPath = ShortPath(path);
        AceOpenInfo info{};
        info.ArchivePath = shortPath.constData();
        info.OpenMode = ACE_OPEN_LIST;
        handle_ = open_(&info);
        // 0 would read as "an ACE archive": a refused open without a code of its own answers -1.
        openResult_ = info.OpenResult != 0 ? int32_t(info.OpenResult) : handle_ == 0 ? -1 : 0;
    }
    ~AceWalk()
    {
        if (handle_ != 0)
            close_(handle_);
    }
    AceWalk(const AceWalk&) = delete;
    AceWalk& operator=(const AceWalk&) = delete;

    bool usable() const { return open_ && read_ && process_ && close_; }
    int32_t openResult() const { return openResult_; }
    int read() { return read_(handle_, header_.get()); }
    int skip(const char* destination) { return process_(handle_, ACE_SKIP, destination); }
    const AceEntryHeader& header() const { return *header_; }

private:
    platform::ArchiverLibrary lib_;
    AceOpenArchiveFn open_ = nullptr;
    AceReadHeaderFn read_ = nullptr;
    AceProcessFileFn process_ = nullptr;
    AceCloseArchiveFn close_ = nullptr;
    intptr_t handle_ = 0;
    int32_t openResult_ = -1;
    std::unique_ptr<AceEntryHeader> header_ = std::make_unique<AceEntryHeader>();
};

}

int32_t ClsFile::CheckRarArchive(int32_t mode) const
{
    (void)mode;  // the detector always asks in list mode
    if (fileName_.isEmpty())
        return -1;
    RarWalk walk(fileName_);
    if (!walk.usable())
        return -1;
    if (!walk.isOpen())
        return walk.openResult();
    while (walk.next()) {
        if (walk.header().Flags & RAR_ENTRY_ENCRYPTED)
            return 2;
        if (!(walk.header().Attributes & RAR_ATTR_DIRECTORY))
            return 1;
        const int skipped = walk.skip();
        if (skipped != RAR_OK)
            return skipped;
    }
    return 1;  // the end of the archive or any header error
}

int32_t ClsFile::CheckAceArchive() const
{
    AceWalk walk(fileName_);
    if (!walk.usable())
        return -1;
    if (walk.openResult() != 0)
        return walk.openResult();
    if (const int first = walk.read(); first != ACE_OK)
        return first;
    const QByteArray here = LibraryText(QDir::currentPath());
    for (;;) {
        const bool folder = walk.header().Attributes & ACE_ATTR_DIRECTORY;
        const int result = walk.skip(here.constData());
        if (result == ACE_PASSWORD_NEEDED)
            return ACE_PASSWORD_NEEDED;
        if (!folder && result == ACE_OK)
            return 0;
        if (walk.read() != ACE_OK)
            return 0;
    }
}

int32_t ClsFile::CountRarFiles() const
{
    RarWalk walk(fileName_);
    if (!walk.usable())
        ThrowMissing("Unrar.DLL", "RAROpenArchive");
    if (!walk.isOpen())
        return -1;
    int32_t count = 0;
    while (walk.next()) {
        if (!(walk.header().Attributes & RAR_ATTR_DIRECTORY))
            ++count;
        if (walk.skip() != RAR_OK)
            return -1;
    }
    return count;
}

int32_t ClsFile::CountAceFiles() const
{
    AceWalk walk(fileName_);
    if (!walk.usable())
        ThrowMissing("Unace.DLL", "ACEOpenArchive");
    if (walk.openResult() != 0)
        return 0;
    int32_t count = 0;
    while (walk.read() == ACE_OK) {
        if (!(walk.header().Attributes & ACE_ATTR_DIRECTORY))
            ++count;
        walk.skip("");  // a skip that fails shows in the next header's answer
    }
    return count;
}

int32_t ClsFile::GetCountUnlha() const { return RequiredFileCount("Unlha32.DLL", "UnlhaGetFileCount"); }
int32_t ClsFile::GetCountCab() const { return RequiredFileCount("Cab32.DLL", "CabGetFileCount"); }
int32_t ClsFile::GetCountUnZip() const { return RequiredFileCount("UnZip32.DLL", "UnZipGetFileCount"); }
int32_t ClsFile::GetCountUnRar() const { return CountRarFiles(); }
int32_t ClsFile::GetCountUnAce() const { return CountAceFiles(); }
int32_t ClsFile::GetCountBga() const { return RequiredFileCount("Bga32.DLL", "BgaGetFileCount"); }
int32_t ClsFile::GetCountTar() const { return RequiredFileCount("Tar32.DLL", "TarGetFileCount"); }
int32_t ClsFile::GetCountYz1() const { return RequiredFileCount("Yz1.DLL", "Yz1GetFileCount"); }
int32_t ClsFile::GetCountUnGCA() const { return RequiredFileCount("UnGCA32.DLL", "UnGCAGetFileCount"); }
int32_t ClsFile::GetCountUnArj() const { return RequiredFileCount("Unarj32j.DLL", "UnarjGetFileCount"); }
