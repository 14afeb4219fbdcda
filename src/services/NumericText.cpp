#include "services/NumericText.h"

namespace FuncMdl {
namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::optional<int32_t> ParseLongText(const QString& text)
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';

    // Mantissa digits without the point; `point` = how many of them stand before it.
    QString digits;
    qsizetype point = 0;
    while (i < s.size() && IsDigit(s[i])) digits += s[i++];
    point = digits.size();
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) digits += s[i++];
    }
    if (digits.isEmpty()) return std::nullopt;

    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) expNegative = s[i++] == u'-';
        if (i >= s.size() || !IsDigit(s[i])) return std::nullopt;
        qint64 exponent = 0;
        while (i < s.size() && IsDigit(s[i])) {
            exponent = std::min<qint64>(exponent * 10 + (s[i++].unicode() - u'0'), 1000000);
        }
        point += expNegative ? -exponent : exponent;
    }
    if (i != s.size()) return std::nullopt;

    if (digits.count(u'0') == digits.size()) return 0;
    // Drop leading zeros so that the length of the whole part tells an overflow.
    qsizetype lead = 0;
    while (lead < digits.size() - 1 && digits[lead] == u'0' && point - lead > 0) ++lead;
    digits.remove(0, lead);
    point -= lead;

    if (point > 10) return std::nullopt;
    if (point < 0) return 0;   // below 0.1: rounds to zero
    const QString whole = point <= 0 ? QString() : digits.left(point).leftJustified(point, u'0');
    const QString fraction = digits.mid(point);

    qint64 value = whole.isEmpty() ? 0 : whole.toLongLong();
    if (!fraction.isEmpty()) {
        const QChar first = fraction[0];
        const bool restZero = fraction.mid(1).count(u'0') == fraction.size() - 1;
        if (first > u'5' || (first == u'5' && (!restZero || value % 2 == 1))) ++value;
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return int32_t(value);
}

}
