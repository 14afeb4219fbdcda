#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "forms/ListRecord.h"

class QListView;
class QPixmap;
class QStackedLayout;
class QTreeView;
class ImageList;
class ListViewModel;

// The list-view control: column headers with captions and alignment, rows with a text, sub-items and icon keys,
// several rows selectable, and four view modes over one model. Rows and columns are numbered from 1 as the
// control's collections number them; sub-item j is column j + 1. Added rows reach the views in one batch at the
// next read or turn of the event loop; a sorted list puts them in order then, so fill a row's sub-items right
// after adding it, before anything reads the list.
class ListView : public QWidget {
    Q_OBJECT
public:
    enum ViewMode { lvwIcon = 0, lvwSmallIcon = 1, lvwList = 2, lvwReport = 3 };
    enum ColumnAlignment { lvwColumnLeft = 0, lvwColumnRight = 1, lvwColumnCenter = 2 };
    enum LabelEditMode { lvwAutomatic = 0, lvwManual = 1 };
    enum SortOrderMode { lvwAscending = 0, lvwDescending = 1 };

    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    // Column headers.
    int ColumnHeadersAdd(const QString& caption, int alignment = lvwColumnLeft);   // the new column's number
    int ColumnHeadersCount() const;
    QString ColumnHeaderText(int column) const;
    int ColumnHeaderAlignment(int column) const;
    int ColumnWidth(int column) const;          // pixels
    void SetColumnWidth(int column, int width);
    void ColumnHeadersClear();

    // Rows.
    int ListItemsAdd(const QString& text, const QString& largeIconKey = {}, const QString& smallIconKey = {});
    // A row of a long listing: its name and numbers, its sub-items made by format when read (ListRecord.h).
    int ListItemsAddRecord(const QString& name, const ListRecord& record,
                           const std::shared_ptr<const RowFormat>& format, const QString& largeIconKey = {},
                           const QString& smallIconKey = {});
    int ListItemsCount() const;
    QString ItemText(int item) const;
    void SetItemText(int item, const QString& text);
    QString SubItem(int item, int subItem) const;
    void SetSubItem(int item, int subItem, const QString& text);
    QString ItemSmallIcon(int item) const;
    QString ItemLargeIcon(int item) const;
    bool ItemSelected(int item) const;
    void SetItemSelected(int item, bool selected);
    void ListItemsRemove(int item);
    void ListItemsClear();
    int SelectedItem() const;                   // the focused row, 0 when there is none
    void SetSelectedItem(int item);
    int SelectedCount() const;
    // The first row (0-based) whose whole text equals text, letter case ignored; -1 when none.
    int FindItem(const QString& text) const;

    // The control's window handle, for routines that are handed a handle.
    intptr_t hWnd();

    // Images: small icons for the small-icon, list and report views, large ones for the icon view.
    void SetSmallIcons(ImageList* images);
    void SetIcons(ImageList* images);

    int View() const { return view_; }
    void SetView(int view);

    int LabelEdit() const { return labelEdit_; }
    void SetLabelEdit(int mode);
    void StartLabelEdit();

    int SortKey() const { return sortKey_; }    // 0-based column
    void SetSortKey(int column);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    int SortOrder() const { return sortOrder_; }
    void SetSortOrder(int order);

    // Fits columns 1 to count to the wider of header and contents; 0 when count is 0 or less, else 1.
    int LvAutoSizeColumns(int count);

    // Hands rows added since the last call to the views; reads call it themselves.
    void Flush() const;

    ListViewModel* Model() const { return model_; }
    QTreeView* ReportView() const { return report_; }

    // Display options of the report view.
    void SetFullRowSelect(bool on);
    bool FullRowSelect() const { return fullRowSelect_; }
    void SetGridLines(bool on);
    bool GridLines() const { return gridLines_; }
    void SetPicture(const QPixmap& picture);   // a null pixmap removes the background picture
    bool HasPicture() const { return hasPicture_; }

signals:
    void ColumnClick(int column);               // 0-based
    void DblClick();
    void GotFocus();
    void KeyDown(int keyCode, int shift);       // virtual-key code; shift 1 Shift, 2 Ctrl, 4 Alt
    void KeyUp(int keyCode, int shift);
    void Click();                               // the left button released over the rows
    void MouseUp(int button, int shift, int x, int y);   // button 1 left, 2 right, 4 middle
    void AfterLabelEdit(bool& cancel, const QString& newText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Row(int item) const;                    // 1-based item to model row; throws std::out_of_range
    void ApplySort() const;
    void ScheduleFlush();
    QWidget* CurrentView() const;

    ListViewModel* model_;
    QTreeView* report_;
    QListView* icons_;
    QStackedLayout* stack_;
    ImageList* small_ = nullptr;
    ImageList* large_ = nullptr;
    int view_ = lvwReport;
    int labelEdit_ = lvwAutomatic;
    int sortKey_ = 0;
    bool sorted_ = false;
    bool fullRowSelect_ = true;
    bool gridLines_ = false;
    bool hasPicture_ = false;
    int sortOrder_ = lvwAscending;
    mutable bool flushQueued_ = false;
    mutable bool sortDirty_ = false;
};
