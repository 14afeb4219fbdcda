#include "forms/FileList.h"

#include "forms/FormsError.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>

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

}

FileList::FileList(QWidget* parent) : ListBoxControl(parent)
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

void FileList::Fill()
{
    const QList<QRegularExpression> patterns = PatternExpressions(pattern_);
    QStringList names;
    const QDir dir(path_);
    // Hidden names stay out of the list, as they do in a file manager's default view.
    for (const QFileInfo& e : dir.entryInfoList(QDir::Files | QDir::System, QDir::NoSort)) {
        const QString name = e.fileName();
        if (std::any_of(patterns.begin(), patterns.end(),
                        [&](const QRegularExpression& re) { return re.match(name).hasMatch(); }))
            names.append(name);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });

    // The same folder read again (a change poll) keeps its scroll position.
    const int scroll = path_ == filledPath_ ? verticalScrollBar()->value() : 0;
    ++quiet_;
    clear();
    addItems(names);
    --quiet_;
    filledPath_ = path_;
    verticalScrollBar()->setValue(scroll);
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
