#include "services/ControlHelpers.h"

#include "forms/DirList.h"
#include "forms/DriveList.h"
#include "forms/FileList.h"
#include "forms/ListView.h"
#include "platform/FolderSlash.h"
#include "services/IniAccess.h"
#include "services/PathText.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

#include <exception>

namespace FuncMdl {
namespace {

QString LowerExt(const QString& name) { return GetExtText(name).toLower(); }

}

int32_t LbFindString(QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

int32_t LbSetCurSel(QListWidget* list, int32_t index)
{
    if (index < 0 || index >= list->count())
        return -1;
    const QSignalBlocker quiet(list);
    list->setCurrentRow(index);
    return index;
}

int32_t LbSetTopIndex(QListWidget* list, int32_t index)
{
    QListWidgetItem* item = list->item(index);
    if (!item)
        return -1;
    list->scrollToItem(item, QAbstractItemView::PositionAtTop);
    return 0;
}

int32_t LbSetSel(QListWidget* list, int32_t index, bool selected)
{
    if (index < -1 || index >= list->count())
        return -1;
    const QSignalBlocker quiet(list);
    if (index == -1) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(selected);
    } else {
        list->item(index)->setSelected(selected);
    }
    return 0;
}

int32_t LbGetSelCount(QListWidget* list) { return int32_t(list->selectedItems().size()); }

int32_t LvGetSelectedCount(ListView* view) { return view->SelectedCount(); }

int32_t LvFindItem(ListView* view, const QString& text) { return view->FindItem(text); }

int32_t LvAutoSizeColumns(ListView* view, int32_t count) { return view->LvAutoSizeColumns(count); }

int32_t CbShowDropDown(QComboBox* combo)
{
    combo->showPopup();
    return 1;
}

int32_t CbFindString(QComboBox* combo, const QString& text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

void DirListGoUpOrEnter(DirList& dirList)
{
    try {
        if (dirList.ListIndex() == -1) {
            const QString left = dirList.Path();
            dirList.SetPath(dirList.List(-2));   // the root has no parent: throws, nothing changes
            // The folder left is looked for among the subfolders by its whole name: a search by the name's
            // beginning over every row would stop at an ancestor or a sibling that merely starts the same way.
            for (int i = 0; i < dirList.ListCount(); ++i) {
                if (GetLastFolderName(dirList.List(i)) != GetLastFolderName(left))
                    continue;
                dirList.SetListIndex(i);
                const int32_t row = dirList.currentRow();
                if (row >= 4)
                    LbSetTopIndex(&dirList, row - 3);
                break;
            }
        } else {
            dirList.SetPathKeepingPlace(dirList.List(dirList.ListIndex()));
        }
    } catch (const std::exception&) {
        // A step that cannot be made (no parent, a folder gone) leaves the list where it is.
    }
}

void SetPathDrvOb(const QString& path, DirList& dirList, DriveList& driveList)
{
    QString target = path;
    if (target.isEmpty()) {
        target = GetAppPath();
        if (target.size() > 1)
            target.chop(1);
    }
    try {
        driveList.SetDrive(GetDriveRoot(target));
        dirList.SetPath(target);
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("パス移動:SetPathDrvOb関数内にて発生\r\n\r\n") + path
                        + QStringLiteral("\r\n\r\nファイル、またはパスが削除されているか存在しません。"),
                    16, QString());
    }
}

QString GetDirListPath(const DirList& dirList, bool withSlash)
{
    // A root ("/", a mount point given with its "/") already ends in the separator.
    return withSlash ? platform::WithSlash(dirList.Path()) : dirList.Path();
}

QString GetSelectedFilePath(const DirList& dirList, const FileList& fileList)
{
    return platform::WithSlash(dirList.Path()) + fileList.List(fileList.ListIndex());
}

QString GetSelectedFilesNul(const DirList& dirList, const FileList& fileList)
{
    QStringList paths;
    GetSelectedFiles(paths, dirList, fileList);
    if (paths.isEmpty())
        return QString();
    QString out;
    for (const QString& p : std::as_const(paths))
        out += p + QChar(0);
    return out + QChar(0);
}

void GetSelectedFiles(QStringList& paths, const DirList& dirList, const FileList& fileList)
{
    const QString folder = platform::WithSlash(dirList.Path());
    for (int i = 0; i < fileList.ListCount(); ++i)
        if (fileList.Selected(i))
            paths.append(folder + fileList.List(i));
}

void ListRemoveCurrent(QListWidget& listBox)
{
    const int a = listBox.currentRow();
    if (a == -1)
        return;
    delete listBox.takeItem(a);
    if (listBox.count() > 0)
        listBox.setCurrentRow(a == listBox.count() ? a - 1 : a);
}

void FileListInvertSel(FileList& fileList)
{
    for (int i = 0; i < fileList.ListCount(); ++i)
        LbSetSel(&fileList, i, !fileList.Selected(i));
}

void FileListSelectSameExt(FileList& fileList)
{
    if (fileList.ListCount() == 0)
        return;
    const QString ext = LowerExt(fileList.List(fileList.ListIndex()));
    for (int i = 0; i < fileList.ListCount(); ++i)
        LbSetSel(&fileList, i, LowerExt(fileList.List(i)) == ext);
}

void LvSelectSameExt(ListView& listView)
{
    const QString ext = LowerExt(listView.ItemText(listView.SelectedItem()));
    for (int i = 1; i <= listView.ListItemsCount(); ++i)
        listView.SetItemSelected(i, LowerExt(listView.ItemText(i)) == ext);
}

void LvRemoveSelectedItems(ListView& listView)
{
    // Folder rows (ending in "/") go too: the deletion they follow named every selected row.
    QStringList texts;
    for (int i = 1; i <= listView.ListItemsCount(); ++i)
        if (listView.ItemSelected(i))
            texts.append(listView.ItemText(i));
    for (const QString& text : std::as_const(texts)) {
        const int32_t row = LvFindItem(&listView, text);
        if (row >= 0)
            listView.ListItemsRemove(row + 1);
    }
}

}
