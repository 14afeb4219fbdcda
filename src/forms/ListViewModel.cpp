#include "forms/ListViewModel.h"

#include <algorithm>
#include <numeric>

ListViewModel::ListViewModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListViewModel::AddColumn(const QString& caption, int alignment)
{
    const int at = ColumnCount();
    beginInsertColumns({}, at, at);
    columns_.push_back({caption, alignment});
    endInsertColumns();
}

QString ListViewModel::ColumnCaption(int column) const
{
    return column >= 0 && column < ColumnCount() ? columns_[size_t(column)].caption : QString();
}

int ListViewModel::ColumnAlignment(int column) const
{
    return column >= 0 && column < ColumnCount() ? columns_[size_t(column)].alignment : AlignLeft;
}

void ListViewModel::ClearColumns()
{
    if (columns_.empty())
        return;
    beginRemoveColumns({}, 0, ColumnCount() - 1);
    columns_.clear();
    endRemoveColumns();
}

int ListViewModel::AppendRow(const QString& text, const QString& largeIconKey, const QString& smallIconKey)
{
    Row row;
    row.texts = std::make_unique<Texts>();
    row.texts->cells.reserve(std::max<qsizetype>(1, ColumnCount()));
    row.texts->cells.append(text);
    row.texts->smallKey = smallIconKey;
    row.texts->largeKey = largeIconKey;
    rows_.push_back(std::move(row));
    return RowCount() - 1;
}

int ListViewModel::AppendRecord(const QString& name, const ListRecord& record,
                                const std::shared_ptr<const RowFormat>& format, const QString& largeIconKey,
                                const QString& smallIconKey)
{
    if (format_ != format)
        format_ = format;
    Row row;
    row.record = record;
    row.isRecord = true;
    const QByteArray utf8 = name.toUtf8();
    row.name = names_.Add(utf8);
    row.nameSize = uint32_t(utf8.size());
    if (!largeIconKey.isEmpty() || !smallIconKey.isEmpty()) {
        Texts& t = TextsOf(row);
        t.smallKey = smallIconKey;
        t.largeKey = largeIconKey;
    }
    rows_.push_back(std::move(row));
    return RowCount() - 1;
}

ListViewModel::Texts& ListViewModel::TextsOf(Row& row)
{
    if (!row.texts)
        row.texts = std::make_unique<Texts>();
    return *row.texts;
}

QString ListViewModel::SmallIconKey(int row) const
{
    const Row& r = rows_[size_t(row)];
    return r.texts ? r.texts->smallKey : QString();
}

QString ListViewModel::LargeIconKey(int row) const
{
    const Row& r = rows_[size_t(row)];
    return r.texts ? r.texts->largeKey : QString();
}

void ListViewModel::SetCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= RowCount() || column < 0)
        return;
    Row& r = rows_[size_t(row)];
    Texts& t = TextsOf(r);
    if (t.cells.size() <= column)
        t.cells.resize(column + 1);
    t.cells[column] = text;
    if (column < 64)
        t.set |= uint64_t(1) << column;
    if (row < committed_)
        emit dataChanged(index(row, column), index(row, column));
}

QString ListViewModel::Cell(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0)
        return {};
    const Row& r = rows_[size_t(row)];
    if (r.texts && column < r.texts->cells.size() && (!r.isRecord || column >= 64 || (r.texts->set >> column) & 1))
        return r.texts->cells[column];
    if (!r.isRecord)
        return {};
    if (column == 0)
        return QString::fromUtf8(r.name, qsizetype(r.nameSize));
    return format_ ? format_->CellText(r.record, column) : QString();
}

void ListViewModel::RemoveRow(int row)
{
    Flush();
    if (row < 0 || row >= RowCount())
        return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    committed_ = RowCount();
    endRemoveRows();
}

void ListViewModel::ClearRows()
{
    beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
    names_.Clear();
    format_.reset();
    committed_ = 0;
    endResetModel();
}

void ListViewModel::Flush()
{
    if (committed_ == RowCount())
        return;
    beginInsertRows({}, committed_, RowCount() - 1);
    committed_ = RowCount();
    endInsertRows();
}

void ListViewModel::SetImageLists(ImageList* small, ImageList* large)
{
    small_ = small;
    large_ = large;
    if (committed_ > 0)
        emit dataChanged(index(0, 0), index(committed_ - 1, 0), {Qt::DecorationRole});
}

void ListViewModel::SetShowLargeIcons(bool large)
{
    if (largeIcons_ == large)
        return;
    largeIcons_ = large;
    if (committed_ > 0)
        emit dataChanged(index(0, 0), index(committed_ - 1, 0), {Qt::DecorationRole});
}

void ListViewModel::SortRows(int column, Qt::SortOrder order)
{
    Flush();
    if (rows_.size() < 2)
        return;
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // The column's texts are made once for the sort, not once per comparison.
    std::vector<QString> keys(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        keys[i] = Cell(int(i), column);
    std::vector<int> order0(rows_.size());
    std::iota(order0.begin(), order0.end(), 0);
    auto less = [&](int a, int b) {
        const int c = QString::compare(keys[size_t(a)], keys[size_t(b)], Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    };
    std::stable_sort(order0.begin(), order0.end(), less);
    keys = {};
    std::deque<Row> sorted;
    std::vector<int> newPos(rows_.size());
    for (size_t i = 0; i < order0.size(); ++i) {
        sorted.push_back(std::move(rows_[size_t(order0[i])]));
        newPos[size_t(order0[i])] = int(i);
    }
    rows_ = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after.append(i.isValid() ? index(newPos[size_t(i.row())], i.column()) : i);
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

int ListViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : committed_;
}

int ListViewModel::columnCount(const QModelIndex& parent) const
{
    // A list view without column headers still shows its rows' texts.
    return parent.isValid() ? 0 : std::max(1, ColumnCount());
}

static Qt::Alignment ToQt(int alignment)
{
    switch (alignment) {
    case ListViewModel::AlignRight: return Qt::AlignRight | Qt::AlignVCenter;
    case ListViewModel::AlignCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= committed_)
        return {};
    const Row& row = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // The first column always reads from the left, as the native list view draws it.
        return index.column() == 0 ? QVariant() : QVariant(int(ToQt(ColumnAlignment(index.column()))));
    case Qt::DecorationRole: {
        if (index.column() != 0)
            return {};
        ImageList* list = largeIcons_ ? large_.data() : small_.data();
        if (!row.texts)
            return {};
        const QString& key = largeIcons_ ? row.texts->largeKey : row.texts->smallKey;
        if (!list || key.isEmpty())
            return {};
        const QIcon icon = list->Icon(key);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    default:
        return {};
    }
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return ColumnCaption(section);
    if (role == Qt::TextAlignmentRole)
        return int(ToQt(ColumnAlignment(section)));
    return {};
}

Qt::ItemFlags ListViewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        f |= Qt::ItemIsEditable;      // the view's edit triggers decide when an edit may start
    return f;
}

bool ListViewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != 0)
        return false;
    const int row = index.row();
    const QString text = value.toString();
    if (editCheck_ && !editCheck_(row, text))
        return false;
    SetCell(row, 0, text);
    return true;
}
