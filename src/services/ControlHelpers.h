#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class DirList;
class DriveList;
class FileList;
class ListView;
class QComboBox;
class QListWidget;

// Helpers of the windows on their list controls. The Lb, Lv and Cb routines act on the control the way one
// message to it would: they change what they are asked to and fire none of the control's events. Rows count
// from 0; a search that finds nothing answers -1, as does a row number that does not exist.
namespace FuncMdl {

int32_t LbFindString(QListWidget* list, const QString& text);   // first row beginning with text, any case
int32_t LbSetCurSel(QListWidget* list, int32_t index);         // the row, or -1
int32_t LbSetTopIndex(QListWidget* list, int32_t index);       // 0, or -1
int32_t LbSetSel(QListWidget* list, int32_t index, bool selected);   // index -1: every row; 0, or -1
int32_t LbGetSelCount(QListWidget* list);
int32_t LvGetSelectedCount(ListView* view);
int32_t LvFindItem(ListView* view, const QString& text);       // row whose whole text equals text, any case
int32_t LvAutoSizeColumns(ListView* view, int32_t count);      // 0 when count is 0 or less
int32_t CbShowDropDown(QComboBox* combo);
int32_t CbFindString(QComboBox* combo, const QString& text);   // first item beginning with text, any case

// Steps up from the current folder's row to the parent, highlighting the folder left (scrolled to the fourth
// visible row), or enters the highlighted subfolder. Any failure (the root has no parent) ends it quietly.
void DirListGoUpOrEnter(DirList& dirList);
// Moves the drive list, then the folder list, to path ("" = the program's folder); shows its own box when
// either refuses, leaving what was already set.
void SetPathDrvOb(const QString& path, DirList& dirList, DriveList& driveList);
QString GetDirListPath(const DirList& dirList, bool withSlash);
// Folder + the current row's name; throws FormsError when the file list has no current row.
QString GetSelectedFilePath(const DirList& dirList, const FileList& fileList);
// Every selected row's full path followed by NUL, then one more NUL; "" when none is selected.
QString GetSelectedFilesNul(const DirList& dirList, const FileList& fileList);
void GetSelectedFiles(QStringList& paths, const DirList& dirList, const FileList& fileList);
void ListRemoveCurrent(QListWidget& listBox);
void FileListInvertSel(FileList& fileList);
void FileListSelectSameExt(FileList& fileList);
void LvSelectSameExt(ListView& listView);
void LvRemoveSelectedItems(ListView& listView);

}
