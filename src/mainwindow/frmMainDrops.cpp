// What the main window does with files and folders dropped on it: which control takes which kind of drop, and
// the three things a drop does (select the dropped files, add dropped folders to the destination history, move
// the folder list).
#include "mainwindow/frmMain.h"

#include "forms/DirList.h"
#include "forms/DriveList.h"
#include "forms/FileList.h"
#include "forms/ListView.h"
#include "forms/PathDrops.h"
#include "forms/Toolbar.h"
#include "platform/FolderSlash.h"
#include "services/ControlHelpers.h"
#include "services/IniAccess.h"
#include "services/PathText.h"
#include "services/ShellFacades.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <system_error>

void frmMain::ConnectDropTargets()
{
    const auto files = [this](const QStringList& paths) { File1_OLEDragDrop(paths); };
    const auto folders = [this](const QStringList& paths) { Combo1_OLEDragDrop(paths); };
    for (QWidget* target : std::initializer_list<QWidget*>{File1, Drive1, Label1, Fram[0]})
        PathDrops::Accept(target, files);
    PathDrops::Accept(this, [this](const QStringList& paths) { Form_OLEDragDrop(paths); });
    PathDrops::Accept(Tb_Top, [this](const QStringList& paths) { Tb_Top_OLEDragDrop(paths); });
    for (QWidget* target : std::initializer_list<QWidget*>{Combo1, Command1, Check[0], Check[1], OptObj[0], OptObj[1]})
        PathDrops::Accept(target, folders);
    PathDrops::Accept(Dir1, [this](const QStringList& paths) { Dir1_OLEDragDrop(paths); });
    // The output frame and the contents list take nothing; a drop there must not reach the window behind them.
    PathDrops::Refuse(Fram[1]);
    PathDrops::Refuse(ListView1);
}

// Moves the panes to each dropped file's folder and selects the file there; files of one folder end selected
// together, a file of another folder starts the selection anew. Folders are passed over.
void frmMain::SelectDroppedFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir())
            continue;
        FuncMdl::SetPathDrvOb(platform::WithoutSlash(FuncMdl::GetParentPath(path)), *Dir1, *Drive1);
        // The row of exactly this name: a prefix or another case would be another file, or one the filter hides.
        const QString name = FuncMdl::GetFileNameOnly(path);
        for (int row = 0; row < File1->ListCount(); ++row)
            if (File1->List(row) == name) {
                FuncMdl::LbSetSel(File1, row, true);
                // The selection road identifies the current row: one of the dropped files.
                File1->SetListIndex(row);
                break;
            }
    }
    if (FuncMdl::LbGetSelCount(File1) > 0)
        File1_Click();
}

void frmMain::File1_OLEDragDrop(const QStringList& paths)
{
    try {
        SelectDroppedFiles(paths);
    } catch (const std::exception&) {
        // A drop ends quietly at its first failure; what it selected so far stays selected.
    }
}

void frmMain::Tb_Top_OLEDragDrop(const QStringList& paths) { File1_OLEDragDrop(paths); }

void frmMain::Form_OLEDragDrop(const QStringList& paths)
{
    try {
        SelectDroppedFiles(paths);
    } catch (const std::exception& e) {
        const auto* failure = dynamic_cast<const std::system_error*>(&e);
        FuncMdl::ShowMessage(QStringLiteral("エラーが発生しました。\t") + QString::fromStdString(e.what())
                                 + QStringLiteral("\r\nエラー番号：\t") + QString::number(failure ? failure->code().value() : 0),
                             17, QStringLiteral("Brosskandelar"));
    }
}

void frmMain::Combo1_OLEDragDrop(const QStringList& paths)
{
    // The history grows; what it shows and which item is chosen stay.
    const QString text = Combo1->currentText();
    const int index = Combo1->currentIndex();
    try {
        for (const QString& path : paths)
            if (QFileInfo(path).isDir())
                Combo1->addItem(platform::WithSlash(path));
    } catch (const std::exception&) {
        // Ends quietly at the first failure; the folders added so far stay.
    }
    Combo1->setCurrentIndex(index);
    Combo1->setEditText(text);
}

void frmMain::Dir1_OLEDragDrop(const QStringList& paths)
{
    try {
        if (!paths.isEmpty() && QFileInfo(paths.front()).isDir())
            FuncMdl::SetPathDrvOb(paths.front(), *Dir1, *Drive1);
    } catch (const std::exception&) {
        // Ends quietly; the window is reset below all the same.
    }
    ResetControls();
}

void frmMain::Command1_Click()
{
    const QString folder = ClassMdl::BrowseForFolder(hWnd(), QStringLiteral("出力先選択"));
    if (folder.isEmpty())
        return;
    Combo1->addItem(folder);
    Combo1->setCurrentIndex(Combo1->count() - 1);
    if (Combo1->count() > 19)
        Combo1->removeItem(0);
}
