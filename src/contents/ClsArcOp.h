#pragma once

#include <QString>
#include <QHash>
#include <QIcon>
#include <QStringList>

#include "forms/ListRecord.h"

#include <cstdint>
#include <memory>

class EntryRowFormat;
class ImageList;
class ListView;
struct ArcFindInfo;

// The contents lister: fills a list view with the column headers of one file's family and one row per entry.
// One object per listing: set the properties, make the one listing call the file's type code asks for, let go.
// It reads the file and changes nothing. Errors of the list view, the image lists or a malformed header pass to
// the caller as exceptions.
class ClsArcOp {
public:
    // Properties (write-only).
    void TargethWnd(intptr_t hwnd) { hwnd_ = hwnd; }
    void TargetLv(ListView* lv) { lv_ = lv; }
    void strFileName(const QString& path) { fileName_ = path; }
    void TargetImglv(ImageList* images) { imgSmall_ = images; }
    void TargetImglvBig(ImageList* images) { imgLarge_ = images; }
    void IconVisible(bool visible) { iconVisible_ = visible; }
    void LargeIconVisible(bool visible) { largeIconVisible_ = visible; }

    // Listers through the RAR and ACE entry walks.
    void OpenArcUnRar();
    void OpenArcUnAce();
    // Listers through the common find-first / find-next interface.
    void OpenArcYz1();
    void OpenArcBga();
    void OpenArcUnGca();
    void OpenArcUnArj();
    void OpenArcTar();
    void OpenArcCab();
    void OpenArcUnZip();
    void OpenArcUnlha();
    // Listers that read a header or a text listing themselves.
    void OpenArcLz();
    void OpenArcIsh();
    void OpenFileFCD();
    // One summary row for a split set.
    void DivNormalOpenFile();
    void DivRizOpenFile();
    void DivBKunOpenFile();
    void DivJdivOpenFile();

    // The type name of an entry name or path, as the type column shows it.
    QString GetFileTypeEx(const QString& name);

    // The one listing call for a type code, as the main window dispatches it; false (nothing done) for a code
    // that has no listing.
    bool ListByType(int32_t arcType);
    static bool HasListing(int32_t arcType);

    // Header-read helpers, public so that their rules can be checked on their own.
    static int64_t ParseIshSize(const QString& line);
    static QString ParseIshDate(const QString& line);
    static QString ParseIshTime(const QString& line);
    static QString GuessExpandedName(const QString& path);
    static QString SzddRatioText(int64_t fileLength, int64_t expandedSize);

    // Icon sources and keys of an entry name.
    static QString GetTypeIconSource(const QString& name);
    static int32_t GetTypeIconIndex(const QString& name);
    QString SmallIconKey() const { return smallIconKey_; }
    QString LargeIconKey() const { return largeIconKey_; }

private:
    // One family of the common interface: its library, message, entry-point prefix, open mode and columns.
    enum class RowLayout { Full, Bga, CabTar, Yz1 };
    struct Family;
    static const Family kFamilies[8];

    void ListCommon(const Family& family);
    static std::shared_ptr<EntryRowFormat> MakeRowFormat(RowLayout layout, int crcDigits);
    void AddCommonRow(const ArcFindInfo& info);
    bool EnsureEntryIcons(const QString& name);   // the icons the flags ask for; true when the row shows them
    int AddEntryItem(const QString& name);   // the item with icons as the flags allow; answers its number
    // A row of a long listing: its numbers now, its texts by rowFormat_ when read.
    void AddEntryRecord(const QString& name, ListRecord& record);
    void AddWalkEntry(const QString& name, uint64_t unpacked, uint64_t packed, uint32_t crc, uint32_t attributes,
                      uint32_t dosDateTime);

    void SetColumnsUnlha();
    void SetColumnsUnZip();
    void SetColumnsUnGca();
    void SetColumnsBga();
    void SetColumnsCab();
    void SetColumnsTar();
    void SetColumnsYz1();
    void SetColumnsUnRar();
    void SetColumnsUnAce();
    void SetColumnsLz();
    void SetColumnsIsh();
    void SetColumnsFCD();
    void SetColumnsSplit();
    void AddColumns(std::initializer_list<std::pair<const char*, int>> columns);

    void ListSplitSet(const QStringList& parts);
    static QString GetSplitSetName(const QString& path);

    int EnsureSmallIcon(const QString& name);
    int EnsureLargeIcon(const QString& name);
    QIcon GetSmallIconPicture(const QString& name);
    QIcon GetLargeIconPicture(const QString& name);
    QIcon GetIconPicture(const QString& name, bool large, QString& key);

    static int64_t GetSzddExpandedSize(const QString& path);
    QByteArray ReadArchiveBytes(int64_t firstPosition, int lastIndex) const;
    bool LibraryMissing(const char* logicalName, const char* message) const;

    intptr_t hwnd_ = 0;
    ListView* lv_ = nullptr;
    ImageList* imgSmall_ = nullptr;
    ImageList* imgLarge_ = nullptr;
    QString smallIconKey_;
    QString largeIconKey_;
    QString fileName_;
    bool iconVisible_ = false;
    bool largeIconVisible_ = false;
    QHash<QString, QString> typeNames_;   // extension -> name, for this listing only
    std::shared_ptr<EntryRowFormat> rowFormat_;   // of the rows of this listing
};
