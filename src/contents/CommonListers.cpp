// The listers that walk an archive through the common find-first / find-next interface.
#include "contents/ClsArcOp.h"

#include <QFile>

#include <cstring>

#include "ArchiverCommon.h"
#include "contents/CellText.h"
#include "contents/EntryRowFormat.h"
#include "contents/ListerSupport.h"
#include "forms/ListView.h"
#include "platform/ArchiverLoader.h"
#include "services/IniAccess.h"

using namespace CellText;

struct ClsArcOp::Family {
    const char* library;        // logical library name
    const char* missingText;    // message when it is not installed
    const char* prefix;         // entry-point prefix
    uint32_t openMode;
    void (ClsArcOp::*setColumns)();
    RowLayout layout;
    int crcDigits;
};

namespace {

constexpr int L = ListView::lvwColumnLeft;
constexpr int R = ListView::lvwColumnRight;
constexpr int C = ListView::lvwColumnCenter;

}

void ClsArcOp::AddColumns(std::initializer_list<std::pair<const char*, int>> columns)
{
    for (const auto& [caption, alignment] : columns)
        lv_->ColumnHeadersAdd(QString::fromUtf8(caption), alignment);
}

void ClsArcOp::SetColumnsUnlha()
{
    AddColumns({{"格納ファイル名", L}, {"ファイルの種類", L}, {"解凍後サイズ", R}, {"圧縮サイズ", R},
                {"CRC", C}, {"属性", C}, {"圧縮率", C}, {"日時", L}});
}
void ClsArcOp::SetColumnsUnZip() { SetColumnsUnlha(); }
void ClsArcOp::SetColumnsUnGca() { SetColumnsUnlha(); }

void ClsArcOp::SetColumnsBga()
{
    AddColumns({{"格納ファイル名", L}, {"ファイルの種類", L}, {"解凍後サイズ", R}, {"圧縮サイズ", R},
                {"属性", C}, {"日時", L}});
}

void ClsArcOp::SetColumnsCab()
{
    AddColumns({{"格納ファイル名", L}, {"ファイルの種類", L}, {"解凍後サイズ", R}, {"属性", C}, {"日時", L}});
}
void ClsArcOp::SetColumnsTar() { SetColumnsCab(); }

void ClsArcOp::SetColumnsYz1()
{
    AddColumns({{"格納ファイル名", L}, {"ファイルの種類", L}, {"解凍後サイズ", R}, {"属性", C}});
}

bool ClsArcOp::LibraryMissing(const char* logicalName, const char* message) const
{
    if (!platform::FindArchiverDll(QString::fromLatin1(logicalName)).isEmpty())
        return false;
    FuncMdl::ShowMessage(QString::fromUtf8(message), 16, QString());
    return true;
}

bool ClsArcOp::EnsureEntryIcons(const QString& name)
{
    if (iconVisible_)
        EnsureSmallIcon(name);
    if (largeIconVisible_)
        EnsureLargeIcon(name);
    return iconVisible_ && largeIconVisible_;
}

int ClsArcOp::AddEntryItem(const QString& name)
{
    if (EnsureEntryIcons(name))
        return lv_->ListItemsAdd(name, largeIconKey_, smallIconKey_);
    return lv_->ListItemsAdd(name);
}

void ClsArcOp::AddEntryRecord(const QString& name, ListRecord& record)
{
    const bool icons = EnsureEntryIcons(name);
    record.typeText = rowFormat_->Keep(GetFileTypeEx(name));
    if (icons)
        lv_->ListItemsAddRecord(name, record, rowFormat_, largeIconKey_, smallIconKey_);
    else
        lv_->ListItemsAddRecord(name, record, rowFormat_);
}

void ClsArcOp::AddCommonRow(const ArcFindInfo& info)
{
    ListRecord record;
    record.size = info.UnpackedSize;
    record.packedSize = info.PackedSize;
    record.crc = info.EntryCrc;
    record.ratio = info.RatioPerMille;
    record.dosDate = info.DosDate;
    record.dosTime = info.DosTime;
    record.attributeText = rowFormat_->Keep(FieldText(info.AttributeText));
    AddEntryRecord(FieldText(info.EntryPath), record);
}

std::shared_ptr<EntryRowFormat> ClsArcOp::MakeRowFormat(RowLayout layout, int crcDigits)
{
    using Cell = EntryRowFormat::Cell;
    switch (layout) {
    case RowLayout::Full:
        return std::make_shared<EntryRowFormat>(std::initializer_list<Cell>{Cell::Type, Cell::Unpacked, Cell::Packed,
            Cell::Crc, Cell::Attributes, Cell::Ratio, Cell::Stamp}, crcDigits);
    case RowLayout::Bga:
        return std::make_shared<EntryRowFormat>(std::initializer_list<Cell>{Cell::Type, Cell::Unpacked, Cell::Packed,
            Cell::Attributes, Cell::Stamp}, crcDigits);
    case RowLayout::CabTar:
        return std::make_shared<EntryRowFormat>(std::initializer_list<Cell>{Cell::Type, Cell::Unpacked,
            Cell::Attributes, Cell::Stamp}, crcDigits);
    case RowLayout::Yz1:
        break;
    }
    return std::make_shared<EntryRowFormat>(std::initializer_list<Cell>{Cell::Type, Cell::Unpacked,
        Cell::Attributes}, crcDigits);
}

void ClsArcOp::ListCommon(const Family& family)
{
    (this->*family.setColumns)();
    if (LibraryMissing(family.library, family.missingText))
        return;
    const platform::ArchiverLibrary lib{QString::fromLatin1(family.library)};
    const QByteArray prefix(family.prefix);
    const auto open = lib.resolve<ArcOpenArchiveFn>((prefix + "OpenArchive").constData());
    const auto findFirst = lib.resolve<ArcFindFirstFn>((prefix + "FindFirst").constData());
    const auto findNext = lib.resolve<ArcFindNextFn>((prefix + "FindNext").constData());
    const auto close = lib.resolve<ArcCloseArchiveFn>((prefix + "CloseArchive").constData());
    // A library that cannot be loaded or lacks an entry point is as good as missing.
    if (!open || !findFirst || !findNext || !close) {
        FuncMdl::ShowMessage(QString::fromUtf8(family.missingText), 16, QString());
        return;
    }
    const intptr_t handle = open(hwnd_, QFile::encodeName(fileName_).constData(), family.openMode);
    if (handle == 0)
        return;
    const ScopedArchiveClose<ArcCloseArchiveFn> closer{close, handle};
    rowFormat_ = MakeRowFormat(family.layout, family.crcDigits);
    ArcFindInfo info;
    std::memset(&info, 0, sizeof info);
    int rc = findFirst(handle, "*.*", &info);
    for (; rc == 0; rc = findNext(handle, &info))
        AddCommonRow(info);
    if (rc != -1)
        ReportListingCutShort(rc);
}

const ClsArcOp::Family ClsArcOp::kFamilies[8] = {
    {"Unlha32.dll", "Unlha32.DLLが見つかりません", "Unlha", ARC_OPEN_LIST_MODE, &ClsArcOp::SetColumnsUnlha,
     RowLayout::Full, 4},
    {"UnZip32.dll", "UnZip32.DLLが見つかりません", "UnZip", 0, &ClsArcOp::SetColumnsUnZip, RowLayout::Full, 8},
    {"Cab32.dll", "Cab32.DLLが見つかりません", "Cab", 0, &ClsArcOp::SetColumnsCab, RowLayout::CabTar, 8},
    {"Bga32.dll", "Bga32.DLLが見つかりません", "Bga", 0, &ClsArcOp::SetColumnsBga, RowLayout::Bga, 8},
    {"Yz1.dll", "Yz1.DLLが見つかりません", "Yz1", 0, &ClsArcOp::SetColumnsYz1, RowLayout::Yz1, 8},
    {"UnArj32j.dll", "UnArj32j.DLLが見つかりません", "Unarj", 0, &ClsArcOp::SetColumnsUnlha, RowLayout::Full,
     8},
    {"UnGCA32.dll", "UnGCA32.DLLが見つかりません", "UnGCA", 0, &ClsArcOp::SetColumnsUnGca, RowLayout::Full, 8},
    {"Tar32.dll", "Tar32.DLLが見つかりません", "Tar", 0, &ClsArcOp::SetColumnsTar, RowLayout::CabTar, 8},
};

void ClsArcOp::OpenArcUnlha() { ListCommon(kFamilies[0]); }
void ClsArcOp::OpenArcUnZip() { ListCommon(kFamilies[1]); }
void ClsArcOp::OpenArcCab() { ListCommon(kFamilies[2]); }
void ClsArcOp::OpenArcBga() { ListCommon(kFamilies[3]); }
void ClsArcOp::OpenArcYz1() { ListCommon(kFamilies[4]); }
void ClsArcOp::OpenArcUnArj() { ListCommon(kFamilies[5]); }
void ClsArcOp::OpenArcUnGca() { ListCommon(kFamilies[6]); }
void ClsArcOp::OpenArcTar() { ListCommon(kFamilies[7]); }
