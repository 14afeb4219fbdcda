// The archiver-library probes and entry counts of ClsFile.
#include "engine/detect/ClsFile.h"

#include "ArchiverAce.h"
#include "ArchiverCommon.h"
#include "ArchiverLz.h"
#include "ArchiverRar.h"
#include "engine/commands/RarAceArchives.h"
#include "platform/ArchiverLoader.h"
#include "services/PathText.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <stdexcept>

using RarAce::AceArchive;
using RarAce::AceLibrary;
using RarAce::RarArchive;
using RarAce::RarLibrary;

namespace {

QByteArray LibraryText(const QString& text) { return text.toUtf8(); }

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

int32_t ClsFile::CheckRarArchive(int32_t mode) const
{
    (void)mode;  // the detector always asks in list mode
    if (fileName_.isEmpty())
        return -1;
    const RarLibrary api;
    if (!api.canWalk())
        return -1;
    RarArchive walk(api, FuncMdl::GetShortPathText(fileName_), RAR_OPEN_LIST);
    if (!walk.isOpen())
        return walk.openResult();
    while (walk.readHeader() == RAR_OK) {  // any non-zero result ends the walk
        if (walk.header().Flags & RAR_ENTRY_ENCRYPTED)
            return 2;
        if (!(walk.header().Attributes & RAR_ATTR_DIRECTORY))
            return 1;
        const int skipped = walk.process(RAR_SKIP, nullptr, nullptr);
        if (skipped != RAR_OK)
            return skipped;
    }
    return 1;  // the end of the archive or any header error
}

int32_t ClsFile::CheckAceArchive() const
{
    const AceLibrary api;
    if (!api.canWalk())
        return -1;
    AceArchive walk(api, FuncMdl::GetShortPathText(fileName_), ACE_OPEN_LIST);
    if (walk.openResult() != 0)
        return walk.openResult();
    if (const int first = walk.readHeader(); first != ACE_OK)
        return first;
    const QByteArray here = LibraryText(QDir::currentPath());
    for (;;) {
        const bool folder = walk.header().Attributes & ACE_ATTR_DIRECTORY;
        const int result = walk.process(ACE_SKIP, here.constData());
        if (result == ACE_PASSWORD_NEEDED)
            return ACE_PASSWORD_NEEDED;
        if (!folder && result == ACE_OK)
            return 0;
        if (walk.readHeader() != ACE_OK)
            return 0;
    }
}

int32_t ClsFile::CountRarFiles() const
{
    const RarLibrary api;
    if (!api.canWalk())
        ThrowMissing("Unrar.DLL", "RAROpenArchive");
    RarArchive walk(api, FuncMdl::GetShortPathText(fileName_), RAR_OPEN_LIST);
    if (!walk.isOpen())
        return -1;
    int32_t count = 0;
    while (walk.readHeader() == RAR_OK) {
        if (!(walk.header().Attributes & RAR_ATTR_DIRECTORY))
            ++count;
        if (walk.process(RAR_SKIP, nullptr, nullptr) != RAR_OK)
            return -1;
    }
    return count;
}

int32_t ClsFile::CountAceFiles() const
{
    const AceLibrary api;
    if (!api.canWalk())
        ThrowMissing("Unace.DLL", "ACEOpenArchive");
    AceArchive walk(api, FuncMdl::GetShortPathText(fileName_), ACE_OPEN_LIST);
    if (walk.openResult() != 0)
        return 0;
    int32_t count = 0;
    while (walk.readHeader() == ACE_OK) {
        if (!(walk.header().Attributes & ACE_ATTR_DIRECTORY))
            ++count;
        walk.process(ACE_SKIP, "");  // a skip that fails shows in the next header's answer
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
