#include "engine/detect/ClsFile.h"

#include "engine/detect/FileSignatures.h"
#include "services/PathText.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace {

constexpr qint64 kHeadSize = 300;

// Up to length bytes from the start of the file, or nothing when it cannot be opened for reading.
std::optional<QByteArray> ReadHead(const QString& path, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(std::max<qint64>(length, 0));
}

}

ArcType ClsFile::GetArcSearch(int32_t lngBufferSize)
{
    const QFileInfo info(fileName_);
    if (!info.exists())
        throw std::system_error(ENOENT, std::generic_category(), fileName_.toStdString());
    if (info.size() == 0)
        return ArcTypeEmpty;

    // The raw head is zero-filled to its full length, as the image check reads fixed offsets in it.
    QByteArray raw(kHeadSize, '\0');
    if (const auto head = ReadHead(fileName_, kHeadSize))
        std::copy(head->cbegin(), head->cend(), raw.begin());
    else if (IsFileUnreadable())
        return ArcTypeNoAccess;
    // else the second attempt could read the file after all: its head counts as all zero.
    const QByteArray headText = FileSignatures::TrimBlanks(raw);

    if (headText.startsWith("SZDD") && IsMsCompressFile())
        return ArcTypeMsCompress;

    const ArcType found = headText.startsWith("MZ") ? SearchExecutable(lngBufferSize) : SearchData(headText, raw);
    if (found != ArcTypeUnknown)
        return found;
    return ImageKind(raw);
}

// An executable may carry a self-extracting archive anywhere in its first lngBufferSize bytes.
ArcType ClsFile::SearchExecutable(int32_t lngBufferSize) const
{
    // Bytes beyond the file would be zeros: the scan never needs more than the file holds.
    const QByteArray scan = ReadHead(fileName_, lngBufferSize).value_or(QByteArray());

    if (scan.contains("UPX"))
        return ArcTypeUpx;
    if (FileSignatures::ContainsLzhMethod(scan) && LibraryAccepts("Unlha32.DLL", "UnlhaCheckArchive"))
        return ArcTypeLzh;
    if (scan.contains("PK") && LibraryAccepts("UnZip32.DLL", "UnZipCheckArchive")
        && LibraryFileCount("UnZip32.DLL", "UnZipGetFileCount").value_or(0) > 0)
        return ArcTypeZip;
    if (const ArcType found = SearchSignedFamilies(scan); found != ArcTypeUnknown)
        return found;
    if (IsTarArchive())
        return ArcTypeTar;
    return ArcTypeUnknown;
}

ArcType ClsFile::SearchData(const QByteArray& headText, const QByteArray& raw) const
{
    const QByteArray lead = headText.left(15);

    if (IsTarArchive())
        return ArcTypeTar;
    if (FileSignatures::ContainsLzhMethod(headText) && LibraryAccepts("Unlha32.DLL", "UnlhaCheckArchive"))
        return ArcTypeLzh;
    // No entry count is asked here: an empty ZIP is still a ZIP.
    if (lead.contains("PK") && LibraryAccepts("UnZip32.DLL", "UnZipCheckArchive"))
        return ArcTypeZip;
    if (const ArcType found = SearchSignedFamilies(lead); found != ArcTypeUnknown)
        return found;
    // The ARJ mark is the file's own first two bytes, not the trimmed text's.
    if (uint8_t(raw[0]) == 0x60 && uint8_t(raw[1]) == 0xEA && LibraryAccepts("Unarj32j.DLL", "UnarjCheckArchive"))
        return ArcTypeArj;
    if (IsIshArchive())
        return ArcTypeIsh;
    if (LibraryCheckAnswer("UnGCA32.DLL", "UnGCACheckArchive") == 1)
        return ArcTypeGca;
    return ArcTypeUnknown;
}

// CAB, RAR, BGA, YZ1 and ACE, each asked of its library only when its mark is in text.
ArcType ClsFile::SearchSignedFamilies(const QByteArray& text) const
{
    if (text.contains("MSCF") && LibraryAccepts("Cab32.DLL", "CabCheckArchive"))
        return ArcTypeCab;
    if (text.contains("Rar!")) {
        const int32_t rar = CheckRarArchive(0);
        if (rar == 1 || rar == 2)  // 2: encrypted entries, still a RAR archive
            return ArcTypeRar;
    }
    // GZIP is asked only when there is no BZ2 text; the library's check is the same either way.
    if ((text.contains("BZ2") || text.contains("GZIP")) && LibraryAccepts("Bga32.DLL", "BgaCheckArchive"))
        return ArcTypeBga;
    if (text.contains("yz01") && LibraryAccepts("Yz1.DLL", "Yz1CheckArchive"))
        return ArcTypeYz1;
    // An ACE archive that wants a password answers 131 and is not taken for ACE.
    if (text.contains("*ACE*") && CheckAceArchive() == 0)
        return ArcTypeAce;
    return ArcTypeUnknown;
}

ArcType ClsFile::ImageKind(const QByteArray& raw) const
{
    if (GetFileExtention(fileName_).toLower() != QLatin1String("fcd"))
        return ArcTypeUnknown;
    switch (FileSignatures::GetFcdHeaderKind(raw)) {
    case 1: return ArcTypeFcdCd;
    case 2: return ArcTypeFcdDvd;
    case 3: return ArcTypeFcdCompressedCd;
    case 4: return ArcTypeFcdRawCd;
    case 5: return ArcTypeFcdCompressedRawCd;
    default: return ArcTypeUnknown;
    }
}

