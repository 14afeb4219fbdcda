#pragma once

#include <QString>
#include <QStringList>

// The names in one folder, in the order the file system gives, hidden names (".x") left out as a file manager's
// default view does: the folders (links to folders among them) into `folders`, everything else into `files`
// (either may be null). The kind comes with the folder's own listing; only links, and entries of a file system
// that does not tell, are looked at one by one, so that a folder of 50,000 files is read in one pass.
void ReadFolderNames(const QString& folder, QStringList* files, QStringList* folders);

// While an object of this class lives, each folder is read once and every ReadFolderNames of it answers from that
// read: a change poll refreshes the folder list and the file list of one folder with one pass over it.
class FolderReadOnce {
public:
    FolderReadOnce();
    ~FolderReadOnce();
    FolderReadOnce(const FolderReadOnce&) = delete;
    FolderReadOnce& operator=(const FolderReadOnce&) = delete;
};
