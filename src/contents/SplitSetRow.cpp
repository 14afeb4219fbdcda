// One summary row for a split set: its name, the number of parts, their total size and the first and last part.
#include "contents/ClsArcOp.h"

#include <QFileInfo>

#include <stdexcept>

#include "engine/split/SplitParts.h"
#include "forms/ListView.h"
#include "services/PathText.h"

void ClsArcOp::SetColumnsSplit()
{
    AddColumns({{"結合ファイル名", ListView::lvwColumnLeft}, {"総結合ファイル数", ListView::lvwColumnRight},
                {"総結合サイズ", ListView::lvwColumnRight}, {"最初のファイル", ListView::lvwColumnLeft},
                {"最後のファイル", ListView::lvwColumnLeft}});
}

QString ClsArcOp::GetSplitSetName(const QString& path)
{
    return FuncMdl::GetBaseName(path);
}

void ClsArcOp::ListSplitSet(const QStringList& parts)
{
    SetColumnsSplit();
    if (parts.isEmpty())
        throw std::runtime_error(QStringLiteral("分割ファイルが見つかりません。\n%1").arg(fileName_).toStdString());
    constexpr int64_t kMiB = 1048576;
    int64_t totalMiB = 0;
    for (const QString& part : parts) {
        const QFileInfo fi(part);
        if (!fi.isFile())
            throw std::runtime_error(QStringLiteral("ファイルが見つかりません。\n%1").arg(part).toStdString());
        // Each part is rounded down on its own before the sum.
        totalMiB += fi.size() / kMiB;
    }
    const QString name = GetSplitSetName(parts.first());
    // The summary row always carries the type icons of the set's name.
    EnsureSmallIcon(name);
    EnsureLargeIcon(name);
    const int item = lv_->ListItemsAdd(name, largeIconKey_, smallIconKey_);
    lv_->SetSubItem(item, 1, QString::number(parts.size()) + QStringLiteral("個"));
    lv_->SetSubItem(item, 2, QString::number(totalMiB) + QStringLiteral("MB"));
    lv_->SetSubItem(item, 3, parts.first());
    lv_->SetSubItem(item, 4, parts.last());
}

void ClsArcOp::DivNormalOpenFile() { ListSplitSet(SplitParts::ListNormalParts(fileName_)); }

void ClsArcOp::DivRizOpenFile() { ListSplitSet(SplitParts::ListRizParts(fileName_)); }

void ClsArcOp::DivBKunOpenFile() { ListSplitSet(SplitParts::ListBKunParts(fileName_)); }

void ClsArcOp::DivJdivOpenFile() { ListSplitSet(SplitParts::ListJdivParts(fileName_)); }
