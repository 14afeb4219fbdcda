// The RAR and ACE listers: entry-by-entry walks over the libraries' own records. Folder entries get no row.
#include "contents/ClsArcOp.h"

#include <QFile>

#include <cstring>
#include <memory>

#include "ArchiverAce.h"
#include "ArchiverRar.h"
#include "contents/CellText.h"
#include "contents/ListerSupport.h"
#include "forms/ListView.h"
#include "platform/ArchiverLoader.h"
#include "services/IniAccess.h"
#include "services/PathText.h"

using namespace CellText;

namespace {

constexpr uint32_t kFolderAttribute = 0x10;

}

void ClsArcOp::SetColumnsUnRar()
{
    AddColumns({{"格納ファイル名", ListView::lvwColumnLeft}, {"ファイルの種類", ListView::lvwColumnLeft},
                {"解凍後サイズ", ListView::lvwColumnRight}, {"圧縮サイズ", ListView::lvwColumnRight},
                {"CRC", ListView::lvwColumnCenter}, {"属性", ListView::lvwColumnCenter},
                {"日時", ListView::lvwColumnLeft}});
}
void ClsArcOp::SetColumnsUnAce() { SetColumnsUnRar(); }

void ClsArcOp::AddWalkEntry(const QString& name, uint64_t unpacked, uint64_t packed, uint32_t crc,
                            uint32_t attributes, uint32_t dosDateTime)
{
    // The folder bit alone decides, whatever system the archive came from.
    if (attributes & kFolderAttribute)
        return;
    const int item = AddEntryItem(name);
    lv_->SetSubItem(item, 1, GetFileTypeEx(name));
    lv_->SetSubItem(item, 2, FormatSizeKB(int64_t(unpacked)));
    lv_->SetSubItem(item, 3, FormatSizeKB(int64_t(packed)));
    lv_->SetSubItem(item, 4, FormatCrcHex(crc, 8));
    lv_->SetSubItem(item, 5, GetAttributeText(attributes));
    lv_->SetSubItem(item, 6, FormatDosStamp(HighWordOf(dosDateTime), LowWordOf(dosDateTime)));
}

void ClsArcOp::OpenArcUnRar()
{
    SetColumnsUnRar();
    if (LibraryMissing("Unrar.dll", "Unrar.DLLが見つかりません"))
        return;
    const platform::ArchiverLibrary lib{QStringLiteral("Unrar.dll")};
    const auto open = lib.resolve<RarOpenArchiveFn>("RAROpenArchive");
    const auto readHeader = lib.resolve<RarReadHeaderFn>("RARReadHeader");
    const auto process = lib.resolve<RarProcessFileFn>("RARProcessFile");
    const auto close = lib.resolve<RarCloseArchiveFn>("RARCloseArchive");
    if (!open || !readHeader || !process || !close) {
        FuncMdl::ShowMessage(QStringLiteral("Unrar.DLLが見つかりません"), 16, QString());
        return;
    }
    const QByteArray path = QFile::encodeName(fileName_);
    char comment[256] = {};
    RarOpenInfo oi;
    std::memset(&oi, 0, sizeof oi);
    oi.ArchivePath = path.constData();
    oi.OpenMode = RAR_OPEN_LIST;
    oi.CommentBuf = comment;
    oi.CommentBufSize = sizeof comment;
    const intptr_t handle = open(&oi);
    if (handle == 0)
        return;
    const ScopedArchiveClose<RarCloseArchiveFn> closer{close, handle};
    auto header = std::make_unique<RarEntryHeader>();
    while (readHeader(handle, header.get()) == 0) {
        AddWalkEntry(FieldText(header->EntryName), header->UnpackedSize, header->PackedSize, header->FileCrc,
                     header->Attributes, header->DosDateTime);
        if (process(handle, RAR_SKIP, "", "") != 0)
            break;
    }
}

void ClsArcOp::OpenArcUnAce()
{
    SetColumnsUnAce();
    if (LibraryMissing("Unace.dll", "Unace.DLLが見つかりません"))
        return;
    const platform::ArchiverLibrary lib{QStringLiteral("Unace.dll")};
    const auto open = lib.resolve<AceOpenArchiveFn>("ACEOpenArchive");
    const auto readHeader = lib.resolve<AceReadHeaderFn>("ACEReadHeader");
    const auto process = lib.resolve<AceProcessFileFn>("ACEProcessFile");
    const auto close = lib.resolve<AceCloseArchiveFn>("ACECloseArchive");
    if (!open || !readHeader || !process || !close) {
        FuncMdl::ShowMessage(QStringLiteral("Unace.DLLが見つかりません"), 16, QString());
        return;
    }
    // The ACE library is given the short form of the path: empty when the file has gone.
    const QByteArray path = QFile::encodeName(FuncMdl::GetShortPathText(fileName_));
    AceOpenInfo oi;
    std::memset(&oi, 0, sizeof oi);
    oi.ArchivePath = path.constData();
    oi.OpenMode = ACE_OPEN_LIST;
    const intptr_t handle = open(&oi);
    if (handle == 0)
        return;
    const ScopedArchiveClose<AceCloseArchiveFn> closer{close, handle};
    if (oi.OpenResult != 0)
        return;
    auto header = std::make_unique<AceEntryHeader>();
    while (readHeader(handle, header.get()) == 0) {
        AddWalkEntry(FieldText(header->EntryName), header->UnpackedSize, header->PackedSize, header->FileCrc,
                     header->Attributes, header->DosDateTime);
        if (process(handle, ACE_SKIP, "") != 0)
            break;
    }
}
