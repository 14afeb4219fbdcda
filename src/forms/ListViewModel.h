#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "forms/ImageList.h"
#include "forms/ListRecord.h"
#include "forms/NameStore.h"

// The rows and columns of a list view in plain vectors. Rows added by AppendRow are held back from the views
// until Flush(), so that a lister adding many thousand rows costs one insertion for the views, not one per row.
// A row is either a text row (its cells as texts) or a record row of a long listing: its name in the shared
// name store and its numbers, the other cells made by the listing's RowFormat when read. A cell set on a record
// row (a rename, say) is kept as text beside the record.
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
    // A record row, its cells made by format (the same object for every row of one listing).
    int AppendRecord(const QString& name, const ListRecord& record, const std::shared_ptr<const RowFormat>& format,
                     const QString& largeIconKey = {}, const QString& smallIconKey = {});
    void SetCell(int row, int column, const QString& text);
    QString Cell(int row, int column) const;
    QString SmallIconKey(int row) const;
    QString LargeIconKey(int row) const;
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
    // What a row holds besides its record: texts set on it and its icon keys. Most rows of a long listing have
    // none, so it is kept apart.
    struct Texts {
        QList<QString> cells;
        uint64_t set = 0;        // record rows: the cells (0..63) set as text; text rows: every cell is
        QString smallKey;
        QString largeKey;
    };
    struct Row {
        ListRecord record;
        const char* name = nullptr;   // UTF-8 in names_; record rows only
        uint32_t nameSize = 0;
        bool isRecord = false;
        std::unique_ptr<Texts> texts;
    };
    Texts& TextsOf(Row& row);

    std::vector<Column> columns_;
    std::deque<Row> rows_;    // grows without moving what it holds: no second copy at a million rows
    NameStore names_;
    std::shared_ptr<const RowFormat> format_;   // of the record rows
    int committed_ = 0;                 // rows the views know of
    bool largeIcons_ = false;
    QPointer<ImageList> small_;
    QPointer<ImageList> large_;
    std::function<bool(int, const QString&)> editCheck_;
};
