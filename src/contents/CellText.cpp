#include "contents/CellText.h"

#include <QDate>
#include <QLocale>

#include <cstdint>

namespace CellText {

namespace {

QLocale NumberLocale()
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc;
}

// The cells are made once per entry of long listings, so they are written digit by digit into one buffer
// instead of going through the locale's floating-point formatting or printf.
class CellBuffer {
public:
    void Char(char16_t c) { buf_[n_++] = c; }
    void Text(QStringView t)
    {
        for (QChar c : t)
            Char(c.unicode());
    }
    void Digits(uint64_t v, int minDigits = 1)
    {
        char16_t tmp[24];
        int t = 0;
        do {
            tmp[t++] = char16_t(u'0' + v % 10);
            v /= 10;
        } while (v);
        while (t < minDigits)
            tmp[t++] = u'0';
        while (t)
            Char(tmp[--t]);
    }
    void Hex(uint32_t v, int digits)
    {
        for (int i = digits - 1; i >= 0; --i)
            Char(u"0123456789ABCDEF"[(v >> (4 * i)) & 0xF]);
    }
    QString Result() const { return QString(reinterpret_cast<const QChar*>(buf_), n_); }

private:
    char16_t buf_[64];
    int n_ = 0;
};

// "<whole><decimal point><fraction digits><suffix>" in the user's decimal point.
QString FixedText(uint64_t whole, uint64_t fraction, int fractionDigits, bool negative, QStringView suffix)
{
    CellBuffer b;
    if (negative)
        b.Char(u'-');
    b.Digits(whole);
    if (fractionDigits > 0) {
        b.Text(QLocale().decimalPoint().left(4));
        b.Digits(fraction, fractionDigits);
    }
    b.Text(suffix);
    return b.Result();
}

}

QString FormatSizeKB(int64_t bytes)
{
    // Hundredths of a kilobyte, a half rounded away from zero as the "#0.00" pattern does.
    constexpr int64_t kExact = INT64_MAX / 100 - 1024;
    if (bytes > kExact || bytes < -kExact)
        return NumberLocale().toString(double(bytes) / 1024.0, 'f', 2) + QStringLiteral("KB");
    const bool negative = bytes < 0;
    const int64_t hundredths = ((negative ? -bytes : bytes) * 100 + 512) / 1024;
    if (hundredths == 0)
        return FixedText(0, 0, 2, false, u"KB");
    return FixedText(hundredths / 100, hundredths % 100, 2, negative, u"KB");
}

QString FormatCrcHex(uint32_t value, int digits)
{
    CellBuffer b;
    b.Hex(value, qBound(0, digits, 8));
    return b.Result();
}

QString GeneralNumber(double value)
{
    return NumberLocale().toString(value, 'g', 15);
}

QString FormatRatioText(int32_t perMille)
{
    const bool negative = perMille < 0;
    const int64_t magnitude = negative ? -int64_t(perMille) : int64_t(perMille);
    return FixedText(magnitude / 10, magnitude % 10, magnitude % 10 ? 1 : 0, negative, u"%");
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
    CellBuffer b;
    b.Digits(uint64_t(year));
    b.Char(u'/');
    b.Digits(uint64_t(month), 2);
    b.Char(u'/');
    b.Digits(uint64_t(day), 2);
    b.Char(u' ');
    b.Digits(uint64_t(hour), 2);
    b.Char(u':');
    b.Digits(uint64_t(minute), 2);
    b.Char(u':');
    b.Digits(uint64_t(second), 2);
    return b.Result();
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
    CellBuffer b;
    b.Hex(value, 2);
    return b.Result();
}

}
