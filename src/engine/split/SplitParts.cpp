#include "engine/split/SplitParts.h"

#include "services/PathText.h"

#include <sys/stat.h>

#include <QFile>

namespace SplitParts {

namespace {

// Two digits up to 99, then plain decimal: d01..d99, d100 (also z00..z99, z100).
QString TwoDigitsOrMore(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Parts are tried one number at a time and the list ends at the first number that is not found.
template <typename NameOf>
void AppendUntilGap(QStringList& list, int first, int last, NameOf nameOf)
{
    for (int n = first; n <= last; ++n) {
        const QString name = nameOf(n);
        if (!IsListablePart(name))
            return;
        list.append(name);
    }
}

}

bool IsListablePart(const QString& path)
{
    // A regular file, also through a symbolic link. Hiddenness is not asked: on this platform it is a property
    // of the set's shared base name, so it would drop every part of a set at once, never end a list midway.
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    return !native.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QStringList ListNormalParts(const QString& selectedPart)
{
    const QString base = FuncMdl::RemoveExt(selectedPart) + QLatin1Char('.');
    // The mode rests on the selected name's last two characters only; both modes start at 0.
    const bool plain = selectedPart.endsWith(QLatin1String(".0")) || selectedPart.endsWith(QLatin1String(".1"));
    auto nameOf = [&](int n) {
        return base + (plain ? QString::number(n) : QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
    };
    // Three-digit names run out at 999; like other splitters' sets the numbers go on as 1000, 1001, ...
    constexpr int kLast = 32000;
    QStringList list;
    const int first = IsListablePart(nameOf(0)) ? 0 : 1;  // a missing number 0 is skipped, no other gap is
    AppendUntilGap(list, first, kLast, nameOf);
    return list;
}

QStringList ListJdivParts(const QString& selectedPart)
{
    const QString base = FuncMdl::RemoveExt(selectedPart) + QLatin1String(".d");
    QStringList list;
    AppendUntilGap(list, 1, 32895, [&](int n) { return base + TwoDigitsOrMore(n); });
    return list;
}

QStringList ListRizParts(const QString& selectedPart)
{
    const QString base = FuncMdl::RemoveExt(selectedPart);
    // The selected X.RIZ is the set's first part under its own spelling; on a case-sensitive file system the
    // name built in lower case would miss it and its payload would silently drop out of the join.
    const bool selectedIsRiz = selectedPart.endsWith(QLatin1String(".riz"), Qt::CaseInsensitive);
    QStringList list{selectedIsRiz ? selectedPart : base + QLatin1String(".riz")};
    AppendUntilGap(list, 0, 32895, [&](int n) { return base + QLatin1String(".z") + TwoDigitsOrMore(n); });
    return list;
}

QStringList ListBKunParts(const QString& selectedPart)
{
    const QString base = FuncMdl::RemoveExt(selectedPart) + QLatin1String(".d");
    QStringList list;
    AppendUntilGap(list, 0, 999, [&](int n) { return base + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); });
    return list;
}

QStringList ListPartsForType(int32_t arcType, const QString& selectedPart)
{
    switch (arcType) {
    case ArcTypeJydiv1:
    case ArcTypeJydiv2:
    case ArcTypeJydiv3:
        return ListJdivParts(selectedPart);
    case ArcTypeRiz:
        return ListRizParts(selectedPart);
    case ArcTypeBunkatsuKun:
        return ListBKunParts(selectedPart);
    case ArcTypeNormal000:
    case ArcTypeNormal001:
    case ArcTypeNormal0:
    case ArcTypeNormal1:
        return ListNormalParts(selectedPart);
    default:
        return {};
    }
}

}
