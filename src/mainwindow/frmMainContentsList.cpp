// What the contents list does with the user's mouse and keys: in-place rename, column sort, opening an entry,
// its keys and its context menu.
#include "mainwindow/frmMain.h"

#include "contents/FileTypeText.h"
#include "engine/detect/ArcType.h"
#include "engine/operations/Operations.h"
#include "forms/ListView.h"
#include "forms/MenuArray.h"
#include "forms/VirtualKeys.h"
#include "services/ControlHelpers.h"
#include "services/IniAccess.h"
#include "services/PathText.h"
#include "services/ShellFacades.h"
#include "services/SpecialFolders.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <exception>

namespace {

const QString kTitle = QStringLiteral("Brosskandelar");
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
constexpr int kKeyEnter = 13;
constexpr int kKeyN = 78;
constexpr int kKeyX = 88;

// The families whose single entries can be extracted for opening.
bool OpensEntries(int32_t type)
{
    switch (type) {
    case ArcTypeLzh: case ArcTypeZip: case ArcTypeCab: case ArcTypeBga: case ArcTypeArj: case ArcTypeIsh:
    case ArcTypeTar:
        return true;
    default:
        return false;
    }
}

}

void frmMain::ConnectContentsList()
{
    connect(ListView1, &ListView::AfterLabelEdit, this, &frmMain::ListView1_AfterLabelEdit);
    connect(ListView1, &ListView::ColumnClick, this, &frmMain::ListView1_ColumnClick);
    connect(ListView1, &ListView::DblClick, this, &frmMain::ListView1_DblClick);
    connect(ListView1, &ListView::KeyUp, this, &frmMain::ListView1_KeyUp);
    connect(ListView1, &ListView::MouseUp, this, &frmMain::ListView1_MouseUp);
}

QString frmMain::CurrentEntry() const
{
    const int row = ListView1->SelectedItem();
    return row > 0 ? ListView1->ItemText(row) : QString();
}

void frmMain::ListView1_AfterLabelEdit(bool& cancel, const QString& newText)
{
    if (newText.isEmpty()) {
        cancel = true;
        return;
    }
    const int32_t type = ClassMdl::CurrentFileType;
    if (type == ArcTypeLzh || type == ArcTypeBga) {
        // The row keeps the new text only when the archive now holds it.
        cancel = !RenameArchiveEntry(CurrentEntry(), newText);
        if (!cancel)
            ShowArchiveChanged();
        return;
    }
    FuncMdl::ShowMessage(QStringLiteral("LHA,BZA,GZA書庫以外での名前の変更はサポートされていません"), 64, kTitle);
    cancel = true;
}

void frmMain::ListView1_ColumnClick(int column)
{
    ListView1->SetSortKey(column);
    ListView1->SetSorted(true);
    ListView1->SetSortOrder(ListView1->SortOrder() == ListView::lvwAscending ? ListView::lvwDescending
                                                                             : ListView::lvwAscending);
}

QString frmMain::WorkFolder()
{
    // Without a private temporary folder there is no work folder: the bare name would be relative.
    return ClassMdl::GetTempFolder(true, false).isEmpty() ? QString() : ClassMdl::GetTempFolder(true, true);
}

QString frmMain::ExtractEntryForOpening(const QString& entry)
{
    const QString work = WorkFolder();
    if (work.isEmpty() || entry.isEmpty())
        return QString();
    ClassMdl::ExtractMatchingEntries(Label1->text(), hWnd(), work, FuncMdl::QuotePath(entry));
    const QString name = FuncMdl::GetFileNameOnly(FuncMdl::ReplaceChar(entry, u'\\', QStringLiteral("/")));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    const QString flat = work + name;
    if (QFileInfo::exists(flat))
        return flat;
    // A family that keeps the entry's folders (TAR) has put the copy below them, never above the work folder.
    const QString kept = QDir::cleanPath(work + FuncMdl::ReplaceChar(entry, u'\\', QStringLiteral("/")));
    return kept.startsWith(work) && QFileInfo::exists(kept) ? kept : flat;
}

void frmMain::ListView1_DblClick()
{
    CommandScope running(*this);
    try {
        if (ListView1->ListItemsCount() == 0 || !OpensEntries(ClassMdl::CurrentFileType))
            return;
        const QString entry = CurrentEntry();
        const QString file = ExtractEntryForOpening(entry);
        if (file.isEmpty())
            return;
        const QString companion = HelpContentsCompanion(entry);
        if (!companion.isEmpty())
            ClassMdl::ExtractMatchingEntries(Label1->text(), hWnd(), WorkFolder(), FuncMdl::QuotePath(companion));
        // An absolute path inside the work folder: no entry name can read as a switch to the program.
        OpenWithProgram(file);
    } catch (const std::exception& e) {
        ShowEventError(QStringLiteral("ListView1_DblClick"), e);
    }
}

void frmMain::ListView1_KeyUp(int keyCode, int shift)
{
    try {
        ListKey(keyCode, shift);
    } catch (const std::exception& e) {
        ShowEventError(QStringLiteral("ListView1_KeyUp"), e);
    }
}

void frmMain::ListKey(int keyCode, int shift)
{
    switch (keyCode) {
    case VirtualKeys::vbKeySpace: ListView1_DblClick(); break;
    case VirtualKeys::vbKeyDelete: DeleteInFocusedPane(); break;
    case VirtualKeys::vbKeyF2: mnulv_PopUp_sss->Item(1)->trigger(); break;
    case VirtualKeys::vbKeyApps:
        if (ListView1->SelectedItem() > 0) {
            mnulv_PopUp_s->Item(1)->setText(ClassMdl::GetFileTypeText(CurrentEntry()) + QStringLiteral("のみ処理"));
            ShowPopup(mnulv_PopUp);
        }
        break;
    default: break;
    }
    if (shift == kCtrl && keyCode == kKeyX) {
        if (ListView1->ListItemsCount() >= 2 && ListView1->SelectedItem() > 0)
            FuncMdl::LvSelectSameExt(*ListView1);
    } else if (shift == kAlt && keyCode == kKeyEnter) {
        mnulv_PopUp_sss->Item(3)->trigger();
    } else if (shift == kCtrl && keyCode == kKeyN) {
        mnuExViewer_s->Item(0)->trigger();
    } else if (shift == kCtrl && keyCode == kKeyEnter) {
        ListView1_DblClick();
    }
}

void frmMain::ListView1_MouseUp(int button, int, int, int)
{
    try {
        ListMenuAtMouse(button);
    } catch (const std::exception& e) {
        ShowEventError(QStringLiteral("ListView1_MouseUp"), e);
    }
}

void frmMain::ListMenuAtMouse(int button)
{
    const int32_t type = ClassMdl::CurrentFileType;
    if (button != VirtualKeys::vbRightButton || ListView1->ListItemsCount() == 0 || ListView1->SelectedItem() <= 0
        || type == 0 || (type >= 20 && type <= 25))
        return;
    const QString entry = CurrentEntry();
    mnulv_PopUp_s->Item(1)->setText(ClassMdl::GetFileTypeText(entry) + u'(' + FuncMdl::GetExtText(entry) + u')'
                                    + QStringLiteral("のみ処理"));
    ShowPopup(mnulv_PopUp);
}
