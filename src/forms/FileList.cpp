#include "forms/FileList.h"

#include "forms/FormsError.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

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

// The names of the folder's files, in no order: every entry but folders (and links to folders), hidden names
// left out as a file manager's default view does. The kind comes with the folder's own listing; only links and
// entries of a file system that does not tell are looked at one by one.
QStringList FolderFileNames(const QString& folder)
{
    QStringList names;
    const QByteArray path = QFile::encodeName(folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return names;   // a folder that cannot be read shows no files
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        unsigned char type = e->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st {};
            // A link to a folder is a folder; a broken link is listed, as a file that cannot be opened.
            if (::fstatat(dirFd, e->d_name, &st, 0) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            else if (type == DT_UNKNOWN && ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
                     && S_ISDIR(st.st_mode))
                type = DT_DIR;
        }
        if (type != DT_DIR)
            names.append(QFile::decodeName(e->d_name));
    }
    ::closedir(dir);
    return names;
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
    QStringList names = FolderFileNames(path_);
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
    const QSet<QString> now(names.cbegin(), names.cend());
    QSet<QString> before;
    before.reserve(count());
    QListWidgetItem* top = itemAt(0, 0);
    const int topRow = top ? row(top) : -1;
    for (int r = count() - 1; r >= 0; --r) {
        QListWidgetItem* it = item(r);
        const QString name = it->text();
        if (now.contains(name)) {
            before.insert(name);
            continue;
        }
        if (it == top)
            top = nullptr;
        delete takeItem(r);
    }
    names.removeIf([&](const QString& name) { return before.contains(name); });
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
