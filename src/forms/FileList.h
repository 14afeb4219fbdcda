#pragma once

#include "forms/ListBoxControl.h"

#include <QString>

#include <memory>

// The file list: the files of one folder that match the pattern, in name order, several rows selectable.
// Row i of the control is row i of the widget. Click fires when the user changes the selection (not when code
// does), as the selection road expects.
class FileList : public ListBoxControl {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);
    ~FileList() override;

    QString Path() const { return path_; }
    void SetPath(const QString& folder);   // throws FormsError for a path that is no folder
    // Patterns separated by ";" ("*.lzh;*.zip"), matched without regard to case; "*.*" and "*" match every name.
    QString Pattern() const { return pattern_; }
    void SetPattern(const QString& pattern);
    // Reads the folder again; only rows of names that went or came change, the current row and the place
    // scrolled to stay, the selection is dropped.
    void Refresh();
    // While held, moves and refreshes are only noted; the release reads the folder once for all of them (a
    // start-up that moves the list and resets it reads a large folder once). Reads in between see the old rows.
    void HoldFills();
    void ReleaseFills();

    int ListCount() const { return count(); }
    int ListIndex() const { return currentRow(); }    // -1 when no row is current
    void SetListIndex(int index);                     // moves the current row, leaves the selection alone
    QString List(int index) const;                    // file name of row index; throws FormsError outside
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);

signals:
    void Click();
    void DblClick();
    void PathChange();
    void PatternChange();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class NameOrder;
    void Fill();
    void UpdateRows(QStringList& names);
    QListWidgetItem* Row(int index) const;

    std::unique_ptr<NameOrder> order_;

    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    QString filledPath_;
    int quiet_ = 0;   // > 0 while code changes the rows or the selection
    int held_ = 0;
    bool stale_ = false;   // a fill was asked for while held
};
