#pragma once

#include "forms/ListBoxControl.h"

#include <QString>

// The file list: the files of one folder that match the pattern, in name order, several rows selectable.
// Row i of the control is row i of the widget. Click fires when the user changes the selection (not when code
// does), as the selection road expects.
class FileList : public ListBoxControl {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    QString Path() const { return path_; }
    void SetPath(const QString& folder);   // throws FormsError for a path that is no folder
    // Patterns separated by ";" ("*.lzh;*.zip"), matched without regard to case; "*.*" and "*" match every name.
    QString Pattern() const { return pattern_; }
    void SetPattern(const QString& pattern);
    // Reads the folder again; the selection is dropped.
    void Refresh();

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
    void Fill();
    QListWidgetItem* Row(int index) const;

    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    QString filledPath_;
    int quiet_ = 0;   // > 0 while code changes the rows or the selection
};
