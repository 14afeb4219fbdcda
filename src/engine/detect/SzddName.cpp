#include "engine/detect/SzddName.h"

#include "services/PathText.h"

#include <stdexcept>
#include <utility>

QString GuessSzddExpandedName(const QString& path)
{
    static const std::pair<const char16_t*, const char16_t*> table[] = {
        {u"tx_", u"txt"}, {u"ex_", u"exe"}, {u"dl_", u"dll"}, {u"oc_", u"ocx"}, {u"co_", u"com"},
        {u"do_", u"doc"}, {u"ol_", u"ole"}, {u"hl_", u"hlp"}, {u"in_", u"ini"}, {u"da_", u"dat"}};
    const QString name = FuncMdl::GetFileNameOnly(path);
    if (name.size() < 3)
        throw std::invalid_argument(
            QStringLiteral("プロシージャの呼び出し、または引数が不正です。\n%1").arg(path).toStdString());
    const QString lower = FuncMdl::GetExtText(name).toLower();
    for (const auto& [from, to] : table)
        if (lower == QStringView(from))
            return name.left(name.size() - 3) + QString::fromUtf16(to);
    // The squeezed last letter is guessed as the one before the underscore.
    return name.left(name.size() - 3) + lower.left(2) + name.at(name.size() - 2);
}
