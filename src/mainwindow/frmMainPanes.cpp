// The navigation panes of the main window, the selection road that identifies and lists the file selected, and
// the two timers that poll the change notifications.
#include "mainwindow/frmMain.h"

#include "engine/detect/FileFacts.h"
#include "engine/operations/Operations.h"
#include "forms/DirList.h"
#include "forms/DriveList.h"
#include "forms/FileList.h"
#include "forms/FolderNames.h"
#include "forms/FormsError.h"
#include "forms/ListView.h"
#include "forms/MenuArray.h"
#include "forms/Twips.h"
#include "forms/VirtualKeys.h"
#include "platform/ChangeNotification.h"
#include "resources/Version.h"
#include "services/ControlHelpers.h"
#include "services/FileSystem.h"
#include "services/IniAccess.h"
#include "services/PathText.h"
#include "services/ShellFacades.h"
#include "mainwindow/StatusMdl.h"

#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QCoreApplication>
#include <QMenu>
#include <QRadioButton>

namespace {

const QString kTitle = QStringLiteral("Brosskandelar");

// The hourglass for as long as the scope lasts, also when it is left by an error.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString ProgramFolderText()
{
    QString folder = FuncMdl::GetAppPath();
    if (folder.size() > 1)
        folder.chop(1);
    return folder;
}

}

void frmMain::Drive1_Change()
{
    try {
        Dir1->SetPath(Drive1->Drive());
        ShowOutputFreeSpace();
    } catch (const std::exception& e) {
        FuncMdl::ShowMessage(QString::fromStdString(e.what()), 16, QStringLiteral("エラー"));
        FuncMdl::SetPathDrvOb(ProgramFolderText(), *Dir1, *Drive1);
    }
}

void frmMain::Dir1_Change()
{
    try {
        File1->SetPath(Dir1->Path());
        // The folder list is one tree here: a step across a mount point shows the new volume in the drive list.
        Drive1->FollowPath(Dir1->Path());
        ShowOutputFreeSpace();
        WatchCurrentFolder();
    } catch (const std::exception&) {
        // Without a message, as the folder list's own failures are: back to the program's folder.
        FuncMdl::SetPathDrvOb(ProgramFolderText(), *Dir1, *Drive1);
    }
}

void frmMain::WatchCurrentFolder()
{
    CloseNotifications();
    const QString folder = FuncMdl::GetDirListPath(*Dir1, true);
    hFolderChange_ = FuncMdl::WatchFolder(folder);
    hDriveChange_ = FuncMdl::WatchFolderTree(FuncMdl::GetDriveRoot(folder));
}

void frmMain::Dir1_MouseUp(int button, int, int xTwips, int)
{
    if (Twips::FromPixels(Dir1->width()) - xTwips <= 400)   // a release on the scroll bar
        return;
    if (button == VirtualKeys::vbLeftButton) {
        FuncMdl::DirListGoUpOrEnter(*Dir1);
        ResetControls();
    } else if (button == VirtualKeys::vbRightButton) {
        ShowPopup(mnuDir_PopUp);
    }
}

void frmMain::FolderListToParent()
{
    // The root has no parent; a parent that vanished with its child gives way to the nearest folder left.
    QString target = Dir1->Path();
    while (target != QLatin1String("/")) {
        target = FuncMdl::GetParentPath(target);
        if (target.size() > 1)
            target.chop(1);
        try {
            Dir1->SetPath(target);
            return;
        } catch (const FormsError&) {
        }
    }
}

void frmMain::Dir1_KeyUp(int keyCode, int)
{
    switch (keyCode) {
    case VirtualKeys::vbKeySpace:
        FuncMdl::DirListGoUpOrEnter(*Dir1);
        ResetControls();
        break;
    case VirtualKeys::vbKeyDelete: DeleteInFocusedPane(); break;
    case VirtualKeys::vbKeyF2: mnuDir_PopUp_s->Item(6)->trigger(); break;
    case VirtualKeys::vbKeyF4: Combo1_GotFocus(); break;
    case VirtualKeys::vbKeyF5: Dir1->Refresh(); break;
    case VirtualKeys::vbKeyBack: FolderListToParent(); break;
    case VirtualKeys::vbKeyApps: ShowPopup(mnuDir_PopUp); break;
    default: break;
    }
}

void frmMain::File1_KeyUp(int keyCode, int)
{
    switch (keyCode) {
    case VirtualKeys::vbKeySpace: mnuFile_PopUp_s->Item(1)->trigger(); break;
    case VirtualKeys::vbKeyF2: mnuFile_PopUp_ss->Item(4)->trigger(); break;
    case VirtualKeys::vbKeyDelete: DeleteInFocusedPane(); break;
    case VirtualKeys::vbKeyApps: ShowPopup(mnuFile_PopUp); break;
    case VirtualKeys::vbKeyF3:
        if (File1->ListCount() > 0) {
            try {
                FuncMdl::FileListSelectSameExt(*File1);
            } catch (const std::exception&) {
                return;   // no current row: nothing to compare with
            }
            File1_Click();
        }
        break;
    case VirtualKeys::vbKeyF4: Combo1_GotFocus(); break;
    case VirtualKeys::vbKeyF5: ResetControls(); break;
    default: break;
    }
}

void frmMain::File1_MouseUp(int button, int, int, int)
{
    if (button == VirtualKeys::vbRightButton && FuncMdl::LbGetSelCount(File1) > 0 && fileClickDone_)
        ShowPopup(mnuFile_PopUp);
}

void frmMain::File1_DblClick()
{
    try {
        OpenWithProgram(Label1->text());
    } catch (const std::exception& e) {
        ShowEventError(QString(), e);
    }
}

void frmMain::File1_Click()
{
    CommandScope running(*this);
    fileClickDone_ = false;
    try {
        ListView1->ListItemsClear();
        ListView1->ColumnHeadersClear();
        StatusMdl::SetStatusText(hStatusBar_, QStringLiteral("識別中です... しばらくお待ちください。"));
        setWindowTitle(Version::Caption());
        Label1->setText(FuncMdl::GetSelectedFilePath(*Dir1, *File1));
        if (!FuncMdl::PathExists(Label1->text())) {
            ResetControls();
            fileClickDone_ = true;
            return;
        }
        const WaitCursor hourglass;
        SetExitEnabled(false);
        int32_t type = ClassMdl::GetSplitType(Label1->text());
        if (type == 0)
            type = ClassMdl::GetArcType(Label1->text(), hWnd(), GetSfxScanSize());
        ClassMdl::CurrentFileType = type;
        ShowFileInfo();
        SetFilePopupCaption();
        if (GetShowArchiveItems() || type < 1 || type > 20)
            ShowArchiveContents(Label1->text());
        UpdateToolbarForType();
        UpdateMenusForType();
        UpdateFilePopup();
        if (GetShowEntryCount())
            AppendEntryCountToCaption();
        UpdateFilePopup();
        SetExitEnabled(true);
    } catch (const std::exception& e) {
        // A file that cannot be identified or listed is reported; the window stays as after a reset, so that no
        // command acts on a path whose type was never settled.
        ShowEventError(QString(), e);
        ResetControls();
        SetExitEnabled(true);
    }
    fileClickDone_ = true;
}

void frmMain::DrvTime_Timer()
{
    CommandScope running(*this);
    // A look without waiting: a change that lands a moment later is seen by the next tick.
    const bool signalled = platform::WaitChangeNotification(hDriveChange_, 0);
    QCoreApplication::processEvents();
    if (signalled) {
        ShowOutputFreeSpace();
        FuncMdl::NextChangeNotification(hDriveChange_);
    }
}

void frmMain::TFile_Timer()
{
    CommandScope running(*this);
    const bool signalled = platform::WaitChangeNotification(hFolderChange_, 0);
    QCoreApplication::processEvents();
    if (!signalled)
        return;
    const platform::ChangeHandle watched = hFolderChange_;
    try {
        const FolderReadOnce oneRead;   // the folder list and the file list of the folder: one pass over it
        Dir1->Refresh();
        const QString current = File1->ListIndex() >= 0 ? File1->List(File1->ListIndex()) : QString();
        if (FuncMdl::PathExists(Dir1->Path())) {
            const int32_t n = FuncMdl::LbGetSelCount(File1);
            if (n == 1) {
                File1->Refresh();
                const int32_t row = FuncMdl::LbFindString(File1, current);
                if (row >= 0 && !current.isEmpty()) {
                    FuncMdl::LbSetSel(File1, row, true);
                    // The refill left no row current; without it the next poll would remember nothing and reset.
                    File1->SetListIndex(row);
                } else
                    ResetControls();
            } else {
                ResetControls();
            }
        } else {
            FolderListToParent();
        }
    } catch (const std::exception& e) {
        ShowEventError(QString(), e);
    }
    // Moving to the parent replaced the pair; only a handle still in use is re-armed.
    if (hFolderChange_ == watched)
        FuncMdl::NextChangeNotification(hFolderChange_);
}

void frmMain::Combo1_Click() { ShowOutputFreeSpace(); }

void frmMain::Combo1_GotFocus()
{
    SelectHistoryOutput();
    FuncMdl::CbShowDropDown(Combo1);
}

void frmMain::SelectHistoryOutput()
{
    OptObj[0]->setChecked(true);
    OptObj_Click(0);   // the free space of the history folder's drive, the window-background colour
}

void frmMain::Combo1_FocusEvents(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        if (watched != Combo1)
            return;
        // Only focus that comes from another control: the box gets it back when its own drop-down closes
        // (opening the list again there leaves an unmapped pop-up holding the mouse) and when the window is
        // activated again, which is no move into the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return;
        if (QGuiApplication::mouseButtons() == Qt::NoButton) {
            Combo1_GotFocus();
            return;
        }
        // A click into the box: the list opens when the button is up, or the release would close it at once.
        SelectHistoryOutput();
        dropDownAfterClick_ = true;
        return;
    }
    case QEvent::FocusOut:
        // The arrow's own press has opened the list, or the focus has gone elsewhere.
        if (watched == Combo1)
            dropDownAfterClick_ = false;
        return;
    case QEvent::MouseButtonRelease:
        if (dropDownAfterClick_) {
            dropDownAfterClick_ = false;
            if (!Combo1->view()->isVisible())
                FuncMdl::CbShowDropDown(Combo1);
        }
        return;
    default:
        return;
    }
}

void frmMain::OptObj_Click(int index)
{
    ShowOutputFreeSpace();
    QPalette palette = Combo1->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(index == 0 ? QPalette::Base : QPalette::Button));
    Combo1->setPalette(palette);
}
