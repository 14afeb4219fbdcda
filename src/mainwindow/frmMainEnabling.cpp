// Which commands the main window offers for the type of the file selected, busy mode, the empty state, and the
// texts that describe the selection (status text, the file menu's first caption, the entry count in the caption,
// the output drive's free space).
#include "mainwindow/frmMain.h"

#include "contents/ClsArcOp.h"
#include "engine/detect/ArcType.h"
#include "engine/operations/Operations.h"
#include "forms/DirList.h"
#include "forms/FileList.h"
#include "forms/ListView.h"
#include "forms/MenuArray.h"
#include "forms/Toolbar.h"
#include "mainwindow/StatusMdl.h"
#include "mainwindow/StepByStep.h"
#include "platform/WindowHandle.h"
#include "resources/StringTable.h"
#include "resources/Version.h"
#include "services/ControlHelpers.h"
#include "services/IniAccess.h"
#include "services/PathText.h"
#include "services/SysInfoFacades.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

#include <system_error>

namespace {

enum class TypeGroup { NothingToDo, Full, NoRename, NoRenameNoDelete, NoDelete, SplitSet };

// Codes outside every group are offered everything, as the full group is.
TypeGroup GroupOf(int32_t code)
{
    switch (code) {
    case ArcTypeUnknown:
    case ArcTypeNoAccess:
    case ArcTypeEmpty: return TypeGroup::NothingToDo;
    case ArcTypeCab:
    case ArcTypeIsh:
    case ArcTypeTar: return TypeGroup::NoRename;
    case ArcTypeRar:
    case ArcTypeYz1:
    case ArcTypeAce:
    case ArcTypeArj:
    case ArcTypeGca:
    case ArcTypeMsCompress: return TypeGroup::NoRenameNoDelete;
    case ArcTypeBga: return TypeGroup::NoDelete;
    default: break;
    }
    if (code >= ArcTypeFcdCd && code <= ArcTypeFcdCompressedRawCd)
        return TypeGroup::NothingToDo;
    if (IsSplitSetType(code))
        return TypeGroup::SplitSet;
    return TypeGroup::Full;
}

void SetRange(Toolbar* bar, int first, int last, bool enabled)
{
    for (int i = first; i <= last; ++i)
        bar->SetEnabled(i, enabled);
}

void SetRange(MenuArray* menu, int first, int last, bool enabled)
{
    for (int i = first; i <= last; ++i)
        if (menu->Exists(i))
            menu->Item(i)->setEnabled(enabled);
}

}

void frmMain::UpdateToolbarForType()
{
    SetRange(Tb_Top, 1, Tb_Top->ButtonsCount(), true);
    Tb_Top->SetEnabled(3, false);
    switch (GroupOf(ClassMdl::CurrentFileType)) {
    case TypeGroup::NothingToDo: SetRange(Tb_Top, 5, 12, false); break;
    case TypeGroup::NoRename: Tb_Top->SetEnabled(11, false); break;
    case TypeGroup::NoRenameNoDelete: SetRange(Tb_Top, 11, 12, false); break;
    case TypeGroup::NoDelete: Tb_Top->SetEnabled(12, false); break;
    case TypeGroup::SplitSet: SetRange(Tb_Top, 6, 12, false); break;
    case TypeGroup::Full: break;
    }
}

void frmMain::UpdateMenusForType()
{
    for (QMenu* menu : {mnuFile, mnuEdit, mnuVisial, mnuHelp})
        menu->menuAction()->setEnabled(true);
    for (MenuArray* items : {mnuFile_s, mnuEdit_s, mnuVisial_s, mnuHelp_s})
        SetRange(items, items->LBound(), items->UBound(), true);
    switch (GroupOf(ClassMdl::CurrentFileType)) {
    case TypeGroup::NothingToDo: SetRange(mnuEdit_s, 4, 12, false); break;
    case TypeGroup::Full: SetRange(mnuEdit_s, 4, 12, true); break;
    case TypeGroup::NoRename:
        SetRange(mnuEdit_s, 4, 12, true);
        SetRange(mnuEdit_s, 12, 12, false);
        break;
    case TypeGroup::NoRenameNoDelete:
        SetRange(mnuEdit_s, 4, 10, true);
        SetRange(mnuEdit_s, 11, 12, false);
        break;
    case TypeGroup::NoDelete:
        SetRange(mnuEdit_s, 4, 12, true);
        SetRange(mnuEdit_s, 11, 11, false);
        break;
    case TypeGroup::SplitSet: SetRange(mnuEdit_s, 6, 12, false); break;
    }
}

void frmMain::UpdateFilePopup()
{
    const TypeGroup group = GroupOf(ClassMdl::CurrentFileType);
    const bool offered = group != TypeGroup::NothingToDo && group != TypeGroup::SplitSet;
    mnuEternalDir->setVisible(offered);
    mnuFile_PopUp_ss->Item(0)->setVisible(offered);
    mnuFile_PopUp_ss->Item(1)->setVisible(offered);
    const int32_t n = FuncMdl::LbGetSelCount(File1);
    if (n > 1) {
        mnuEternalDir->setVisible(true);
        mnuFile_PopUp_ss->Item(0)->setVisible(true);
        mnuFile_PopUp_ss->Item(1)->setVisible(true);
        mnuFile_PopUp_s->Item(0)->setVisible(true);
        mnuFile_PopUp_s->Item(0)->setText(QStringLiteral("[") + QString::number(n) + QStringLiteral("個] を一括で処理する"));
        SetRange(Tb_Top, 5, 7, true);
        SetRange(mnuEdit_s, 5, 7, true);
    }
}

void frmMain::SetFilePopupCaption()
{
    QAction* first = mnuFile_PopUp_s->Item(0);
    first->setVisible(false);
    const int32_t id = Resources::PopupCaptionStringId(ClassMdl::CurrentFileType);
    if (id != 0) {
        first->setText(Resources::LoadResString(id));
        first->setVisible(true);
    }
}

void frmMain::EnterBusyMode()
{
    for (QMenu* menu : {mnuFile, mnuEdit, mnuVisial, mnuHelp})
        menu->menuAction()->setEnabled(false);
    SetRange(Tb_Top, 1, Tb_Top->ButtonsCount(), false);
    Tb_Top->SetEnabled(3, true);
}

void frmMain::SetExitEnabled(bool enabled)
{
    mnuFile->menuAction()->setEnabled(enabled);
    Tb_Top->SetEnabled(1, enabled);
    repaint();
}

void frmMain::ShowFileInfo()
{
    const QString path = Label1->text();
    const int32_t code = ClassMdl::CurrentFileType;
    const int32_t id = Resources::TypeNameStringId(code);
    QString text = id != 0 ? Resources::LoadResString(id) : QString();
    if (code == ArcTypeNoAccess || code == ArcTypeEmpty)
        text += QStringLiteral(" [") + FuncMdl::GetFileNameOnly(path) + QStringLiteral("]");
    const QFileInfo info(path);
    if (!info.exists())
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory), path.toStdString());
    StatusMdl::SetStatusText(hStatusBar_, text + QStringLiteral(" ") + QString::number(info.size()) + QStringLiteral("Byte (")
                                              + FuncMdl::GetFileSizeText(path) + QStringLiteral(")"));
}

void frmMain::AppendEntryCountToCaption()
{
    QString caption = FuncMdl::CutAtNull(platform::GetWindowCaption(hWnd())).left(255);
    const int32_t code = ClassMdl::CurrentFileType;
    if (code >= ArcTypeLzh && code <= ArcTypeMsCompress) {
        // A library that cannot count the archive (a damaged one) answers -1: that is no number of files to show.
        const int32_t count = ClassMdl::GetArchiveEntryCount(Label1->text(), hWnd());
        if (count >= 0)
            caption += QStringLiteral(" - ") + QString::number(count) + QStringLiteral("個のファイルが格納されています。");
    }
    platform::SetWindowCaption(hWnd(), caption);
}

void frmMain::ShowArchiveChanged()
{
    // The archive shown was rewritten: its size and entry count as a new selection would show them.
    StepByStep([&] { ShowFileInfo(); });
    setWindowTitle(Version::Caption());
    if (GetShowEntryCount())
        AppendEntryCountToCaption();
}

void frmMain::ResetControls()
{
    StepByStep([&] { Label1->setText(QString()); });
    StepByStep([&] {
        ListView1->ColumnHeadersClear();
        ListView1->ListItemsClear();
    });
    StepByStep([&] { setWindowTitle(Version::Caption()); });
    StepByStep([&] { StatusMdl::SetStatusText(hStatusBar_, QString()); });
    StepByStep([&] { SetRange(mnuEdit_s, 5, 12, false); });
    StepByStep([&] { SetRange(Tb_Top, 4, 12, false); });
    StepByStep([&] { File1->Refresh(); });
    FuncMdl::TraceLog(QStringLiteral("全コントロールが初期化されました。"));
}

void frmMain::ShowOutputFreeSpace()
{
    const QString folder = OptObj[0]->isChecked() && Combo1->count() > 0 && !Combo1->currentText().isEmpty()
        ? Combo1->currentText()
        : FuncMdl::GetDirListPath(*Dir1, true);
    const int64_t megabytes = ClassMdl::GetFreeSpace(folder);
    Fram[1]->setTitle(QStringLiteral("出力先ドライブ残り容量: [ ") + FuncMdl::GetDriveRoot(folder)
                      + QString::number(megabytes) + QStringLiteral("MB ]"));
    FuncMdl::TraceLog(QStringLiteral("出力先の") + folder.left(1).toUpper() + QStringLiteral("ドライブの残り容量は、")
                      + QString::number(megabytes) + QStringLiteral("MBです。"));
}

void frmMain::ShowArchiveContents(const QString& path)
{
    ClsArcOp lister;
    lister.TargetLv(ListView1);
    lister.TargetImglv(ImgLv);
    lister.TargetImglvBig(ImgLvBig);
    lister.strFileName(path);
    lister.TargethWnd(hWnd());
    const bool icons = ClassMdl::GetArchiveEntryCount(path, hWnd()) < 100;
    lister.IconVisible(icons);
    lister.LargeIconVisible(icons);
    lister.ListByType(ClassMdl::CurrentFileType);
    FuncMdl::LvAutoSizeColumns(ListView1, ListView1->ColumnHeadersCount());
}

QString frmMain::StatusText() const { return StatusMdl::GetStatusText(hStatusBar_); }
