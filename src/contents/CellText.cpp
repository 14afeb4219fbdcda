#include "contents/CellText.h"

#include <QDate>
#include <QLocale>

namespace CellText {

namespace {

QLocale NumberLocale()
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc;
}

}

QString FormatSizeKB(int64_t bytes)
{
    return NumberLocale().toString(double(bytes) / 1024.0, 'f', 2) + QStringLiteral("KB");
}

QString FormatCrcHex(uint32_t value, int digits)
{
    const QString hex = QStringLiteral("00000000") + QString::number(value, 16).toUpper();
    return hex.right(qBound(0, digits, 8));
}

QString GeneralNumber(double value)
{
    return NumberLocale().toString(value, 'g', 15);
}

QString FormatRatioText(int32_t perMille)
{
    return GeneralNumber(perMille / 10.0) + u'%';
}

QString FormatDosStamp(uint16_t dosDate, uint16_t dosTime)
{
    const int year = 1980 + (dosDate >> 9);
    const int month = (dosDate >> 5) & 0x0F;
    const int day = dosDate & 0x1F;
    const int hour = dosTime >> 11;
    const int minute = (dosTime >> 5) & 0x3F;
    const int second = (dosTime & 0x1F) * 2;
    // A value that is no valid date or time reads as the zero file time, as the native conversion leaves it.
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return QStringLiteral("1601/01/01 00:00:00");
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(year)
        .arg(month, 2, 10, QChar(u'0'))
        .arg(day, 2, 10, QChar(u'0'))
        .arg(hour, 2, 10, QChar(u'0'))
        .arg(minute, 2, 10, QChar(u'0'))
        .arg(second, 2, 10, QChar(u'0'));
}

QString GetAttributeText(uint32_t attributes)
{
    struct Bit {
        uint32_t mask;
        char16_t set;
        char16_t clear;
    };
    static constexpr Bit bits[] = {{0x20, u'A', u'-'}, {0x01, u'R', u'W'}, {0x02, u'H', u'-'}, {0x04, u'S', u'-'},
                                   {0x10, u'D', u'-'}, {0x08, u'L', u'-'}, {0x40, u'G', u'-'}};
    QString text;
    text.reserve(7);
    for (const Bit& b : bits)
        text += QChar(attributes & b.mask ? b.set : b.clear);
    return text;
}

QString ByteToHex2(uint8_t value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QChar(u'0')).toUpper();
}

}
