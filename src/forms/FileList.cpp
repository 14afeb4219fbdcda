#include "forms/FileList.h"

#include "forms/FolderNames.h"
#include "forms/FormsError.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

QList<QRegularExpression> PatternExpressions(const QString& pattern)
{
    QList<QRegularExpression> out;
    for (QString p : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*");
        out.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                      QRegularExpression::CaseInsensitiveOption));
    }
    return out;
}

bool MatchesEveryName(const QString& pattern)
{
    const QStringList parts = pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return std::any_of(parts.begin(), parts.end(), [](const QString& p) {
        const QString t = p.trimmed();
        return t == QLatin1String("*") || t == QLatin1String("*.*");
    });
}

}

// Name order of the rows: letter case aside, digits by their value.
class FileList::NameOrder {
public:
    NameOrder()
    {
        collator_.setCaseSensitivity(Qt::CaseInsensitive);
        collator_.setNumericMode(true);
    }
    bool Less(const QString& a, const QString& b) const { return collator_.compare(a, b) < 0; }
    void Sort(QStringList& names) const
    {
        std::sort(names.begin(), names.end(), [this](const QString& a, const QString& b) { return Less(a, b); });
    }

private:
    QCollator collator_;
};

FileList::FileList(QWidget* parent) : ListBoxControl(parent), order_(std::make_unique<NameOrder>())
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    path_ = QDir::currentPath();
    Fill();
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (quiet_ == 0)
            emit Click();
    });
}

FileList::~FileList() = default;

void FileList::SetPath(const QString& folder)
{
    QString next = QDir::cleanPath(folder);
    const QFileInfo info(next);
    if (folder.isEmpty() || !info.isDir())
        throw FormsError(QStringLiteral("パスが見つかりません。"));
    const bool moved = next != path_;
    path_ = next;
    Fill();
    if (moved)
        emit PathChange();
}

void FileList::SetPattern(const QString& pattern)
{
    pattern_ = pattern;
    Fill();
    emit PatternChange();
}

void FileList::Refresh() { Fill(); }

void FileList::HoldFills()
{
    ++held_;
}

void FileList::ReleaseFills()
{
    if (held_ > 0 && --held_ == 0 && stale_)
        Fill();
}

void FileList::Fill()
{
    if (held_ > 0) {
        stale_ = true;
        return;
    }
    stale_ = false;
    QStringList names;
    ReadFolderNames(path_, &names, nullptr);
    if (!MatchesEveryName(pattern_)) {
        const QList<QRegularExpression> patterns = PatternExpressions(pattern_);
        names.removeIf([&](const QString& name) {
            return std::none_of(patterns.begin(), patterns.end(),
                                [&](const QRegularExpression& re) { return re.match(name).hasMatch(); });
        });
    }
    ++quiet_;
    if (path_ == filledPath_)
        UpdateRows(names);
    else {
        order_->Sort(names);
        clear();
        addItems(names);
        filledPath_ = path_;
    }
    --quiet_;
}

void FileList::UpdateRows(QStringList& names)
{
    // The same folder read again (a change poll, a refresh): only the rows of names that went or came change,
    // so the rows, the current row and the place scrolled to stay. The selection is dropped, as a refresh does.
    clearSelection();
    QSet<QString> added(names.cbegin(), names.cend());   // what is left of it once the rows are gone through
    QListWidgetItem* top = itemAt(0, 0);
    const int topRow = top ? row(top) : -1;
    for (int r = count() - 1; r >= 0; --r) {
        QListWidgetItem* it = item(r);
        if (added.remove(it->text()))
            continue;
        if (it == top)
            top = nullptr;
        delete takeItem(r);
    }
    names = QStringList(added.cbegin(), added.cend());
    order_->Sort(names);
    // Each new name goes where the order puts it, found by halving among the rows.
    int from = 0;
    for (const QString& name : names) {
        int lo = from, hi = count();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (order_->Less(item(mid)->text(), name))
                lo = mid + 1;
            else
                hi = mid;
        }
        insertItem(lo, name);
        from = lo + 1;
    }
    // The row that was at the top stays there; when it went, the one that took its place does.
    if (!top && topRow >= 0)
        top = item(std::min(topRow, count() - 1));
    if (top)
        scrollToItem(top, QAbstractItemView::PositionAtTop);
}

QListWidgetItem* FileList::Row(int index) const
{
    QListWidgetItem* it = item(index);
    if (!it)
        throw FormsError(QStringLiteral("インデックスが有効範囲にありません。"));
    return it;
}

void FileList::SetListIndex(int index)
{
    ++quiet_;
    if (index < 0)
        setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
    else
        setCurrentItem(Row(index), QItemSelectionModel::NoUpdate);
    --quiet_;
}

QString FileList::List(int index) const { return Row(index)->text(); }

bool FileList::Selected(int index) const { return Row(index)->isSelected(); }

void FileList::SetSelected(int index, bool selected)
{
    QListWidgetItem* it = Row(index);
    ++quiet_;
    it->setSelected(selected);
    --quiet_;
}

void FileList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}
