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
    row.cells.reserve(std::max<qsizetype>(1, ColumnCount()));
    row.cells.append(text);
    row.smallKey = smallIconKey;
    row.largeKey = largeIconKey;
    rows_.push_back(std::move(row));
    return RowCount() - 1;
}

void ListViewModel::SetCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= RowCount() || column < 0)
        return;
    QList<QString>& cells = rows_[size_t(row)].cells;
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = text;
    if (row < committed_)
        emit dataChanged(index(row, column), index(row, column));
}

QString ListViewModel::Cell(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0)
        return {};
    const QList<QString>& cells = rows_[size_t(row)].cells;
    return column < cells.size() ? cells[column] : QString();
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
    std::vector<int> order0(rows_.size());
    std::iota(order0.begin(), order0.end(), 0);
    auto less = [&](int a, int b) {
        const int c = QString::compare(Cell(a, column), Cell(b, column), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    };
    std::stable_sort(order0.begin(), order0.end(), less);
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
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
        return index.column() < row.cells.size() ? row.cells[index.column()] : QString();
    case Qt::TextAlignmentRole:
        // The first column always reads from the left, as the native list view draws it.
        return index.column() == 0 ? QVariant() : QVariant(int(ToQt(ColumnAlignment(index.column()))));
    case Qt::DecorationRole: {
        if (index.column() != 0)
            return {};
        ImageList* list = largeIcons_ ? large_.data() : small_.data();
        const QString& key = largeIcons_ ? row.largeKey : row.smallKey;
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
