// The RAR and ACE members: no command line; the archive is opened, walked entry by entry and closed.
#include "engine/commands/ClsArcCmd.h"

#include "ArchiverAce.h"
#include "ArchiverRar.h"
#include "engine/detect/ArcProbe.h"
#include "engine/commands/CallBackProcMdl.h"
#include "engine/commands/ProgbarMdl.h"
#include "engine/commands/RarAceArchives.h"
#include "platform/LibraryFieldText.h"
#include "platform/WindowHandle.h"
#include "services/IniAccess.h"
#include "services/PathText.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>

#include <memory>

using RarAce::AceArchive;
using RarAce::AceLibrary;
using RarAce::RarArchive;
using RarAce::RarLibrary;

namespace {

const QString kAppTitle = QStringLiteral("BrskSrc");

bool isFolder(const RarEntryHeader& h) { return (h.Attributes & RAR_ATTR_DIRECTORY) != 0; }

// The archiver error number of a RAR result; a code without a number of its own keeps its value.
int32_t rarFailure(int code)
{
    if (code == RAR_BAD_PASSWORD)
        return 0x800A;
    const int32_t mapped = ClsArcCmd::MapRarError(code);
    return mapped ? mapped : code;
}

// Probe (with the RAR members' message), resolve and open for extraction; nullptr when any step fails, with the
// error number set from a failed open.
std::unique_ptr<RarArchive> openForExtraction(const RarLibrary& api, const QString& fileName, int32_t& errorNumber)
{
    if (!ArcProbe::Check(ArcProbe::Rar) || !api.complete())
        return nullptr;
    auto archive = std::make_unique<RarArchive>(api, FuncMdl::GetShortPathText(fileName), RAR_OPEN_EXTRACT);
    if (!archive->isOpen()) {
        errorNumber = ClsArcCmd::MapRarError(archive->openResult());
        return nullptr;
    }
    return archive;
}

// The destination the ACE library is given to test an entry: the current folder.
QByteArray currentFolder() { return (QDir::currentPath() + QLatin1Char('/')).toUtf8(); }

// The caption of the owner window, kept for the length of a test and put back at its end.
class CaptionGuard {
public:
    explicit CaptionGuard(intptr_t hWnd) : hWnd_(hWnd), kept_(platform::GetWindowCaption(hWnd).left(512)) {}
    ~CaptionGuard() { platform::SetWindowCaption(hWnd_, kept_); }
    void show(const QString& entry) { platform::SetWindowCaption(hWnd_, QStringLiteral("検査中...  ") + entry); }

private:
    intptr_t hWnd_;
    QString kept_;
};

}

int32_t ClsArcCmd::IsRarPass(int32_t iMode)
{
    if (fileName_.isEmpty())
        return -1;
    // Without the library there is nothing to ask; the member called next shows the RAR message itself.
    RarLibrary api;
    if (!api.complete())
        return -1;
    RarArchive archive(api, FuncMdl::GetShortPathText(fileName_), RAR_OPEN_LIST);
    if (!archive.isOpen())
        return archive.openResult();
    const bool lookAtFlags = iMode < 1 || iMode > 2;
    bool encryptedSeen = false;
    int read = archive.readHeader();
    // Encrypted headers: the first header cannot be read without the password.
    if (read == RAR_BAD_PASSWORD)
        return 2;
    for (; read == 0; read = archive.readHeader()) {
        const bool encrypted = (archive.header().Flags & RAR_ENTRY_ENCRYPTED) != 0;
        encryptedSeen = encryptedSeen || encrypted;
        if (lookAtFlags) {
            if (encrypted)
                return 2;
            if (!isFolder(archive.header()))
                return 1;
        }
        const int skip = api.processFile(archive.handle(), RAR_SKIP, "", "");
        if (skip != 0)
            return skip;
    }
    return encryptedSeen ? 2 : 1;
}

bool ClsArcCmd::testRarPassword(const QString& password)
{
    if (password.isEmpty())
        return false;
    RarLibrary api;
    RarArchive archive(api, FuncMdl::GetShortPathText(fileName_), RAR_OPEN_EXTRACT);
    if (!archive.isOpen()) {
        errorNumber_ = MapRarError(archive.openResult());
        return false;
    }
    const QByteArray pw = password.toUtf8();
    int read = archive.readHeader();
    api.setPassword(archive.handle(), pw.constData());
    if (read == RAR_BAD_PASSWORD)
        read = archive.readHeader();  // encrypted headers open with the password
    while (read == 0) {
        if (api.processFile(archive.handle(), RAR_TEST, "", "") != 0)
            return false;
        if (!isFolder(archive.header()))
            return true;
        read = archive.readHeader();
    }
    return false;
}

void ClsArcCmd::CommandUnrar(const QString& strPassWord)
{
    RarLibrary api;
    const std::unique_ptr<RarArchive> opened = openForExtraction(api, fileName_, errorNumber_);
    if (!opened)
        return;
    RarArchive& archive = *opened;
    api.setDataProc(archive.handle(), &CallBackProcMdl::RarProcessDataCallback);
    int read = archive.readHeader();

    if (IsRarPass(0) == 2) {
        const char* problem = nullptr;
        if (strPassWord.isEmpty())
            problem = "パスワードが設定されていません。";
        else if (!testRarPassword(strPassWord))
            problem = "パスワードが間違っています。";
        if (problem) {
            FuncMdl::ShowMessage(QString::fromUtf8(problem), 48, kAppTitle);
            errorNumber_ = MapRarError(RAR_EREAD);
            return;
        }
        api.setPassword(archive.handle(), strPassWord.toUtf8().constData());
        if (read == RAR_BAD_PASSWORD)
            read = archive.readHeader();
    }

    // The library places each entry under the output folder by its own name through its safe writer; no
    // output path is ever built here from a header name, which may hold "../" or be absolute.
    const QByteArray folder = FuncMdl::CutAtNull(outPut_).toUtf8();
    while (read == 0) {
        CallBackProcMdl::ResetRarBytesDone();
        ProgbarMdl::SetProgressPos(ProgbarMdl::hProgressBar, 0);
        ProgbarMdl::SetProgressRange(ProgbarMdl::hProgressBar, 0, static_cast<int64_t>(archive.header().UnpackedSize));
        CallBackProcMdl::SetProgressLabel(7, FieldText(archive.header().EntryName));
        const int result = api.processFile(archive.handle(), RAR_EXTRACT, folder.constData(), "");
        // The walk goes on past a failed entry, but the first failure is kept: an extraction that left entries
        // behind is not reported as a success.
        if (result != 0 && errorNumber_ == 0)
            errorNumber_ = rarFailure(result);
        if (result == RAR_EOPEN)
            break;
        read = archive.readHeader();
        if (CallBackProcMdl::GetAbortFlag() == -1) {
            CallBackProcMdl::SetAbortFlag(0);
            break;
        }
    }
    // A header that cannot be read before the end block is damage (an archive cut short), not its end.
    if (read != 0 && read != RAR_END_ARCHIVE && errorNumber_ == 0)
        errorNumber_ = rarFailure(read);
}

void ClsArcCmd::TestRar(const QString& strPassWord)
{
    RarLibrary api;
    const std::unique_ptr<RarArchive> opened = openForExtraction(api, fileName_, errorNumber_);
    if (!opened)
        return;
    RarArchive& archive = *opened;
    int64_t good = 0;
    int64_t failed = 0;
    {
        CaptionGuard caption(hWnd_);
        if (!strPassWord.isEmpty())
            api.setPassword(archive.handle(), strPassWord.toUtf8().constData());
        int read = archive.readHeader();
        for (; read == 0; read = archive.readHeader()) {
            caption.show(FieldText(archive.header().EntryName));
            const int result = api.processFile(archive.handle(), RAR_TEST, "", "");
            // A code without a number of its own still fails the entry.
            errorNumber_ = result == 0 ? 0 : rarFailure(result);
            if (errorNumber_ != 0)
                ++failed;
            else
                ++good;
            if (result == RAR_EOPEN)
                break;
        }
        // A header that cannot be read before the end block (an archive cut short, or encrypted headers that
        // the password does not open) fails the archive: the entries after it were not tested.
        if (read != 0 && read != RAR_END_ARCHIVE)
            ++failed;
    }
    errorNumber_ = static_cast<int32_t>(failed);
    resultBuffer_ = QStringLiteral("Examing From ") + fileName_ + QStringLiteral("\r\n\r\n")
        + QString::number(good + failed) + QStringLiteral("\t:Total Number\r\n") + QString::number(good)
        + QStringLiteral("\t:NotErrorFiles\r\n") + QString::number(failed)
        + QStringLiteral("\t:ErrorFiles Ex)Encrypt,BrokenFile,Not Enough Files...");
}

int32_t ClsArcCmd::IsAcePass()
{
    AceLibrary api;
    if (!api.complete())
        return -1;
    AceArchive archive(api, FuncMdl::GetShortPathText(fileName_), ACE_OPEN_EXTRACT);
    if (archive.openResult() != 0 || !archive.isOpen())
        return archive.openResult() != 0 ? archive.openResult() : -1;
    const int first = archive.readHeader();
    if (first != 0)
        return first;
    const QByteArray here = currentFolder();
    int read = 0;
    while (read == 0) {
        const int result = api.processFile(archive.handle(), ACE_TEST, here.constData());
        if (result == ACE_PASSWORD_NEEDED)
            return ACE_PASSWORD_NEEDED;
        if (result == 0 && (archive.header().Attributes & ACE_ATTR_DIRECTORY) == 0)
            return 0;
        read = archive.readHeader();
    }
    return 0;
}

void ClsArcCmd::CommandUnAce(const QString& strPassWord)
{
    if (!probe(ArcProbe::AceCommand))
        return;
    AceLibrary api;
    if (!api.complete())
        return;
    AceArchive archive(api, FuncMdl::GetShortPathText(fileName_), ACE_OPEN_EXTRACT);
    if (!archive.isOpen()) {
        errorNumber_ = archive.openResult() > 0 ? archive.openResult() : 0x8018;   // a damaged archive is no success
        return;
    }
    // The abort question reaches a long entry through the data callback, not only between entries.
    if (api.setDataProc)
        api.setDataProc(archive.handle(), &CallBackProcMdl::AceProcessDataCallback);
    int read = archive.readHeader();
    if (!strPassWord.isEmpty())
        api.setPassword(archive.handle(), strPassWord.toUtf8().constData());
    // The destination is the output folder: the library adds the entry's own name through its safe writer.
    const QByteArray folder = FuncMdl::CutAtNull(outPut_).toUtf8();
    while (read == 0) {
        CallBackProcMdl::SetProgressLabel(7, FieldText(archive.header().EntryName));
        // As for RAR, the first entry left behind is kept, so that the extraction does not pass for a success.
        const int result = api.processFile(archive.handle(), ACE_EXTRACT, folder.constData());
        if (result != 0 && errorNumber_ == 0)
            errorNumber_ = result == ACE_PASSWORD_NEEDED ? 0x800A : result;
        read = archive.readHeader();
        QCoreApplication::processEvents();
        if (CallBackProcMdl::GetAceAbortFlag() == -1) {
            CallBackProcMdl::SetAceAbortFlag(0);
            break;
        }
    }
    // A header that cannot be read before the archive's end is damage, not its end.
    if (read != 0 && read != ACE_END_OF_ARCHIVE && errorNumber_ == 0)
        errorNumber_ = read;
    if (archive.close())
        FuncMdl::ShowMessage(QStringLiteral("異常終了"), 64, QStringLiteral("UnAce.DLL"));
}

void ClsArcCmd::TestAce(const QString& strPassWord)
{
    if (!probe(ArcProbe::AceTest))
        return;
    AceLibrary api;
    if (!api.complete())
        return;
    AceArchive archive(api, FuncMdl::GetShortPathText(fileName_), ACE_OPEN_EXTRACT);
    if (archive.openResult() != 0 || !archive.isOpen()) {
        errorNumber_ = archive.openResult() > 0 ? archive.openResult() : 0x8018;   // no success to report
        return;
    }
    if (!strPassWord.isEmpty())
        api.setPassword(archive.handle(), strPassWord.toUtf8().constData());
    const QByteArray here = currentFolder();
    int64_t total = 0;
    int64_t good = 0;
    int64_t locked = 0;   // encrypted entries that no password opened: not tested, which is no damage
    bool closeFailed = false;
    {
        CaptionGuard caption(hWnd_);
        int read = 0;
        while ((read = archive.readHeader()) == 0) {
            caption.show(FieldText(archive.header().EntryName));
            const int result = api.processFile(archive.handle(), ACE_TEST, here.constData());
            if (result == 0)
                ++good;
            else if (result == ACE_PASSWORD_NEEDED || result == 0x800A)
                ++locked;
            ++total;
        }
        // A header that cannot be read before the archive's end: the rest is untested, the archive fails.
        if (read != ACE_END_OF_ARCHIVE)
            ++total;
        closeFailed = archive.close();
    }
    if (closeFailed)
        FuncMdl::ShowMessage(QStringLiteral("異常終了"), 48, kAppTitle);
    errorNumber_ = static_cast<int32_t>(total - good);
    resultBuffer_ = QStringLiteral("Examining from ") + fileName_ + QStringLiteral("\r\n") + QString::number(total)
        + QStringLiteral("\t:The Total Number in File\r\n") + QString::number(good)
        + QStringLiteral("\t:No ErrorFiles\r\n") + QString::number(total - good - locked)
        + QStringLiteral("\t:ErrorFiles   Exsample:CRCError, HeaderBroken, Encrypted...");
    if (locked > 0)
        resultBuffer_ += QStringLiteral("\r\n") + QString::number(locked)
            + QStringLiteral("\t:パスワードがないため検査していません");
}
