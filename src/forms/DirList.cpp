#include "forms/DirList.h"

#include "forms/FolderNames.h"

#include "forms/FormsError.h"
#include "platform/FolderSlash.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kIndentPixels = 10;

// Rows are indented by their depth, as a tree drawn in a plain list.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted(option);
        shifted.rect.adjust(index.data(kLevelRole).toInt() * kIndentPixels, 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.rwidth() += index.data(kLevelRole).toInt() * kIndentPixels;
        return s;
    }
};

QString Normalised(const QString& folder)
{
    return platform::WithoutSlash(
        QDir::cleanPath(QDir::isAbsolutePath(folder) ? folder : QDir::current().absoluteFilePath(folder)));
}

QStringList AncestorsOf(const QString& path)
{
    QStringList out{QStringLiteral("/")};
    QString walk;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walk += QLatin1Char('/') + part;
        out.append(walk);
    }
    return out;
}

}

DirList::DirList(QWidget* parent) : ListBoxControl(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new IndentDelegate(this));
    setUniformItemSizes(true);
    path_ = Normalised(QDir::currentPath());
    Fill();
}

void DirList::SetPath(const QString& folder)
{
    if (folder.isEmpty())
        throw FormsError(QStringLiteral("パスが見つかりません。"));
    const QString next = Normalised(folder);
    const QFileInfo info(next);
    if (!info.isDir() || !info.isExecutable())
        throw FormsError(QStringLiteral("パスが見つかりません。"));
    const bool moved = next != path_;
    path_ = next;
    Fill();
    if (moved)
        emit Change();
}

void DirList::SetPathKeepingPlace(const QString& folder)
{
    const int before = currentRow() >= 0 ? visualItemRect(item(currentRow())).top() : 0;
    SetPath(folder);
    QListWidgetItem* current = item(currentRow());
    if (!current)
        return;
    QScrollBar* bar = verticalScrollBar();
    const int rowHeight = std::max(1, visualItemRect(current).height());
    const int shift = visualItemRect(current).top() - before;   // pixels to scroll down by
    bar->setValue(bar->value() + (verticalScrollMode() == ScrollPerItem ? shift / rowHeight : shift));
    scrollToItem(current, EnsureVisible);
}

void DirList::Refresh()
{
    // The poll of the current folder calls this on every change of its files; only a change of the subfolders
    // themselves redraws the list, and then the highlighted folder and the scroll position stay where they were.
    if (ReadSubfolders() == subfolders_)
        return;
    const QString highlighted = currentRow() >= 0 ? List(ListIndex()) : QString();
    const int scroll = verticalScrollBar()->value();
    Fill();
    const int row = int(subfolders_.indexOf(highlighted));
    if (row >= 0)
        SetListIndex(row);
    verticalScrollBar()->setValue(scroll);
}

QStringList DirList::ReadSubfolders() const
{
    QStringList found;
    ReadFolderNames(path_, nullptr, &found);
    const QString prefix = path_.endsWith(u'/') ? path_ : path_ + u'/';
    for (QString& name : found)
        name.prepend(prefix);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::sort(found.begin(), found.end(), [&](const QString& a, const QString& b) {
        return collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
    return found;
}

void DirList::Fill()
{
    ancestors_ = AncestorsOf(path_);
    subfolders_ = ReadSubfolders();

    const bool blocked = blockSignals(true);
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (int level = 0; level < ancestors_.size(); ++level) {
        auto* item = new QListWidgetItem(open, level == 0 ? QStringLiteral("/") : QFileInfo(ancestors_[level]).fileName());
        item->setData(kLevelRole, level);
        addItem(item);
    }
    const int subLevel = int(ancestors_.size());
    for (const QString& s : std::as_const(subfolders_)) {
        auto* item = new QListWidgetItem(closed, QFileInfo(s).fileName());
        item->setData(kLevelRole, subLevel);
        addItem(item);
    }
    setCurrentRow(int(ancestors_.size()) - 1);
    blockSignals(blocked);
}

int DirList::ListIndex() const { return currentRow() - int(ancestors_.size()); }

void DirList::SetListIndex(int index) { setCurrentRow(index + int(ancestors_.size())); }

QString DirList::List(int index) const
{
    if (index >= 0 && index < subfolders_.size())
        return subfolders_[index];
    const qsizetype level = ancestors_.size() + index;   // -1 is the last ancestor, the current folder
    if (index < 0 && level >= 0)
        return ancestors_[level];
    throw FormsError(QStringLiteral("インデックスが有効範囲にありません。"));
}

