#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "forms/ImageList.h"

// The rows and columns of a list view in plain vectors. Rows added by AppendRow are held back from the views
// until Flush(), so that a lister adding many thousand rows costs one insertion for the views, not one per row.
class ListViewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Alignment { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

    explicit ListViewModel(QObject* parent = nullptr);

    // Columns (0-based here).
    int ColumnCount() const { return int(columns_.size()); }
    void AddColumn(const QString& caption, int alignment);
    QString ColumnCaption(int column) const;
    int ColumnAlignment(int column) const;
    void ClearColumns();

    // Rows (0-based here). Cell 0 is the row's text; cells past the last set one read as "".
    int RowCount() const { return int(rows_.size()); }     // committed and held-back rows
    int AppendRow(const QString& text, const QString& largeIconKey, const QString& smallIconKey);
    void SetCell(int row, int column, const QString& text);
    QString Cell(int row, int column) const;
    QString SmallIconKey(int row) const { return rows_[size_t(row)].smallKey; }
    QString LargeIconKey(int row) const { return rows_[size_t(row)].largeKey; }
    void RemoveRow(int row);
    void ClearRows();
    void Flush();

    void SetImageLists(ImageList* small, ImageList* large);
    void SetShowLargeIcons(bool large);
    // Asked before an edited first-column text is stored; answers true to keep it.
    void SetEditCheck(std::function<bool(int row, const QString& text)> check) { editCheck_ = std::move(check); }

    // Stable sort by the texts of one column, letter case ignored, as the list view's own sort does.
    void SortRows(int column, Qt::SortOrder order);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    struct Column {
        QString caption;
        int alignment = AlignLeft;
    };
    struct Row {
        QList<QString> cells;
        QString smallKey;
        QString largeKey;
    };

    std::vector<Column> columns_;
    std::vector<Row> rows_;
    int committed_ = 0;                 // rows the views know of
    bool largeIcons_ = false;
    QPointer<ImageList> small_;
    QPointer<ImageList> large_;
    std::function<bool(int, const QString&)> editCheck_;
};
