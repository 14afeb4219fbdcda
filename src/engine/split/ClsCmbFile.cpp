// Recognition of split-file sets.
#include "engine/split/ClsCmbFile.h"

#include "services/PathText.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace {

// Presence for recognition: anything whose attributes can be read, folders and hidden files included.
bool ExistsByAttr(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

// The first length bytes of path, zero-filled where the file is shorter; throws when it cannot be read.
QByteArray ReadPrefix(const QString& path, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::system_error(EACCES, std::generic_category(), path.toStdString());
    QByteArray bytes = file.read(length);
    bytes.resize(length, '\0');
    return bytes;
}

// A number as a header writes it in text; throws when the characters are no decimal number.
int DecimalField(const QByteArray& header, qsizetype from, qsizetype length, const QString& path)
{
    bool ok = false;
    const int n = header.mid(from, length).trimmed().toInt(&ok, 10);
    if (!ok)
        throw std::invalid_argument("no decimal number in the header of " + path.toStdString());
    return n;
}

}

ArcType ClsCmbFile::DivCheckFile()
{
    const QFileInfo info(fileName_);
    if (!info.exists())
        throw std::system_error(ENOENT, std::generic_category(), fileName_.toStdString());
    if (info.size() == 0)
        return ArcTypeUnknown;
    if (IsPokonyaFile())
        return ArcTypeUnknown;
    switch (GetJdivType()) {
    case 1: return ArcTypeJydiv1;
    case 2: return ArcTypeJydiv2;
    case 3: return ArcTypeJydiv3;
    default: break;
    }
    // The name endings these tests require exclude each other: at most one holds.
    if (IsRizSet())
        return ArcTypeRiz;
    if (IsBKunSet())
        return ArcTypeBunkatsuKun;
    if (IsNormalSet000())
        return ArcTypeNormal000;
    if (IsNormalSet001())
        return ArcTypeNormal001;
    if (IsNormalSet0())
        return ArcTypeNormal0;
    if (IsNormalSet1())
        return ArcTypeNormal1;
    return ArcTypeUnknown;
}

bool ClsCmbFile::IsPokonyaFile() const
{
    // Files of that tool are never split sets; a file that cannot be read simply is not one of them.
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(129).startsWith("Pokonya");
}

bool ClsCmbFile::EndsWithAndHas(const char* ending, const char* sibling) const
{
    return fileName_.toLower().endsWith(QLatin1String(ending))
        && ExistsByAttr(FuncMdl::RemoveExt(fileName_) + QLatin1String(sibling));
}

int ClsCmbFile::GetJdivType() const
{
    if (!EndsWithAndHas(".d01", ".d02"))
        return 0;
    const QByteArray head = ReadPrefix(fileName_, 129);
    const uint8_t first = uint8_t(head[0]);
    if (head.contains("-JD3-") && first == 3)
        return 3;
    if (first == 2)
        return 2;
    if (head.mid(12, 4) == "    ")
        return 1;
    return 0;
}

bool ClsCmbFile::IsRizSet() const
{
    if (!EndsWithAndHas(".riz", ".z00"))
        return false;
    const QByteArray head = ReadPrefix(fileName_, 513);
    // The header names the set's last part: three characters less two when it starts with "0", else four.
    const int last = head[0] == '0' ? DecimalField(head, 0, 3, fileName_) - 2 : DecimalField(head, 0, 4, fileName_);
    const QString number = QString::number(last);
    return ExistsByAttr(FuncMdl::RemoveExt(fileName_) + QLatin1String(".z")
                        + (number.size() == 1 ? QLatin1Char('0') + number : number));
}

bool ClsCmbFile::IsBKunSet() const { return EndsWithAndHas(".d000", ".d001"); }
bool ClsCmbFile::IsNormalSet000() const { return EndsWithAndHas(".000", ".001"); }
bool ClsCmbFile::IsNormalSet001() const { return EndsWithAndHas(".001", ".002"); }
bool ClsCmbFile::IsNormalSet0() const { return EndsWithAndHas(".0", ".1"); }
bool ClsCmbFile::IsNormalSet1() const { return EndsWithAndHas(".1", ".2"); }
