// The RAR and ACE listers: entry-by-entry walks over the libraries' own records. Folder entries get no row.
#include "contents/ClsArcOp.h"

#include "ArchiverAce.h"
#include "ArchiverRar.h"
#include "contents/CellText.h"
#include "contents/EntryRowFormat.h"
#include "contents/ListerSupport.h"
#include "engine/commands/ClsArcCmd.h"
#include "engine/commands/RarAceArchives.h"
#include "forms/ListView.h"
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
    if (!rowFormat_) {
        using Cell = EntryRowFormat::Cell;
        rowFormat_ = std::make_shared<EntryRowFormat>(std::initializer_list<Cell>{Cell::Type, Cell::Unpacked,
            Cell::Packed, Cell::Crc, Cell::Attributes, Cell::Stamp}, 8);
    }
    ListRecord record;
    record.size = unpacked;
    record.packedSize = packed;
    record.crc = crc;
    record.attributeText = rowFormat_->Keep(GetAttributeText(attributes));
    record.dosDate = HighWordOf(dosDateTime);
    record.dosTime = LowWordOf(dosDateTime);
    AddEntryRecord(name, record);
}

void ClsArcOp::OpenArcUnRar()
{
    SetColumnsUnRar();
    if (LibraryMissing("Unrar.dll", "Unrar.DLLが見つかりません"))
        return;
    const RarAce::RarLibrary api;
    if (!api.canWalk()) {
        FuncMdl::ShowMessage(QStringLiteral("Unrar.DLLが見つかりません"), 16, QString());
        return;
    }
    RarAce::RarArchive archive(api, fileName_, RAR_OPEN_LIST);
    if (!archive.isOpen())
        return;
    int read = 0;
    while ((read = archive.readHeader()) == 0) {
        const RarEntryHeader& h = archive.header();
        AddWalkEntry(FieldText(h.EntryName), h.UnpackedSize, h.PackedSize, h.FileCrc, h.Attributes, h.DosDateTime);
        if ((read = archive.process(RAR_SKIP, "", "")) != 0)
            break;
    }
    // Encrypted headers without a password are no damage: the password step asks for them.
    if (read != 0 && read != RAR_END_ARCHIVE && read != RAR_BAD_PASSWORD) {
        const int32_t mapped = ClsArcCmd::MapRarError(read);
        ReportListingCutShort(mapped ? mapped : read);
    }
}

void ClsArcOp::OpenArcUnAce()
{
    SetColumnsUnAce();
    if (LibraryMissing("Unace.dll", "Unace.DLLが見つかりません"))
        return;
    const RarAce::AceLibrary api;
    if (!api.canWalk()) {
        FuncMdl::ShowMessage(QStringLiteral("Unace.DLLが見つかりません"), 16, QString());
        return;
    }
    // The ACE library is given the short form of the path: empty when the file has gone.
    RarAce::AceArchive archive(api, FuncMdl::GetShortPathText(fileName_), ACE_OPEN_LIST);
    if (!archive.isOpen() || archive.openResult() != 0)
        return;
    int read = 0;
    while ((read = archive.readHeader()) == 0) {
        const AceEntryHeader& h = archive.header();
        AddWalkEntry(FieldText(h.EntryName), h.UnpackedSize, h.PackedSize, h.FileCrc, h.Attributes, h.DosDateTime);
        // The library answers the skip of an encrypted member with "password needed" (the type probe learns of
        // the password so): that member is listed like the others, only a failed skip ends the list.
        const int skipped = archive.process(ACE_SKIP, "");
        if (skipped != 0 && skipped != ACE_PASSWORD_NEEDED) {
            read = skipped;
            break;
        }
    }
    if (read != ACE_END_OF_ARCHIVE)
        ReportListingCutShort(read);
}
