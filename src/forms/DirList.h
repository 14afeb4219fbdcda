#pragma once

#include "forms/ListBoxControl.h"

#include <QString>
#include <QStringList>

// The folder list: the folders from the root down to the current folder, then the current folder's subfolders.
// Rows are numbered as the handlers use them: -1 the current folder, -2 its parent, -3 the one above, ...; 0 and
// up the subfolders in name order. The widget's own rows (the native rows) count from 0 at the root.
// Paths have no trailing "/" except the root "/" itself.
class DirList : public ListBoxControl {
    Q_OBJECT
public:
    explicit DirList(QWidget* parent = nullptr);

    QString Path() const { return path_; }
    // Moves the list to folder; fires Change when the folder differs. Throws FormsError for a path that is no
    // folder that can be entered; the list then keeps its folder.
    void SetPath(const QString& folder);
    // SetPath for a folder the user picked from the list: its row stays where the highlighted row stood, so that
    // the next click lands where the user aims; the list scrolls only to keep the row in view.
    void SetPathKeepingPlace(const QString& folder);

    // The highlighted row in the numbering above; the current folder's row (-1) after every move.
    int ListIndex() const;
    void SetListIndex(int index);
    int ListCount() const { return int(subfolders_.size()); }
    // Full path of row i; throws FormsError for a row that does not exist (List(-2) at the root).
    QString List(int index) const;
    // Reads the current folder's subfolders again.
    void Refresh();

signals:
    void Change();

private:
    void Fill();
    QStringList ReadSubfolders() const;

    QString path_;
    QStringList ancestors_;    // full paths from the root down to the current folder
    QStringList subfolders_;   // full paths, in name order
};
