// What every menu item, context-menu item, shortcut and toolbar button of the main window does: one table, read
// by the menus' construction (captions, shortcuts) and by the dispatch (actions). The toolbar's rows are found
// by the clicked button's key, in table order.
#include "mainwindow/frmMain.h"

#include "engine/commands/ResponseFile.h"
#include "engine/detect/ArcType.h"
#include "engine/detect/FileFacts.h"
#include "engine/operations/MainMdl.h"
#include "engine/operations/Operations.h"
#include "forms/DirList.h"
#include "forms/DriveList.h"
#include "forms/FileList.h"
#include "forms/ListView.h"
#include "forms/MenuArray.h"
#include "forms/Toolbar.h"
#include "mainwindow/ViewerPrograms.h"
#include "mainwindow/WindowOpeners.h"
#include "services/ControlHelpers.h"
#include "services/FileSystem.h"
#include "services/IniAccess.h"
#include "services/PathText.h"
#include "services/SettingsSchema.h"
#include "services/ShellFacades.h"
#include "services/SpecialFolders.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

namespace {

// Both spellings of the archive filter: the View menu's also shows GCA, Riz and numbered split parts.
const QString kArchivesToolbar = QStringLiteral(
    "*.lzh;*.lha;*.zip;*.cab;*.rar;*.r**;*.bza;*.gza;*.??_;*.ace;*.c**;*.yz1;*.exe;*.tar;*.tar.gz;*.tar.bz2;*.gz;"
    "*.bz2;*.taz;*.z;*.rpm;*.deb;*.ish;*.arj;*.a**");
const QString kArchivesMenu = kArchivesToolbar + QStringLiteral(";*.gca;*.riz;*.z??");

// The fixed output folders of both context menus, by item index.
QString FixedFolder(int index)
{
    switch (index) {
    case 0: return ClassMdl::GetWindowsFolder(true);
    case 1: return ClassMdl::GetSystemFolder(true);
    case 2: return ClassMdl::GetTempFolder(true, false);
    case 3: return ClassMdl::GetMyDocumentsFolder(true);
    case 4: return ClassMdl::GetDesktopFolder(true);
    default: return ClassMdl::GetProgramFilesFolder(true);
    }
}

bool IsArchiveOrSplitSet(int32_t code)
{
    return (code >= ArcTypeUnknown && code <= ArcTypeMsCompress) || IsSplitSetType(code);
}

// The families whose single entries the viewers and the properties sheet reach through the work folder.
bool ViewsEntries(int32_t code)
{
    switch (code) {
    case ArcTypeLzh:
    case ArcTypeZip:
    case ArcTypeCab:
    case ArcTypeBga:
    case ArcTypeArj:
    case ArcTypeIsh: return true;
    default: return false;
    }
}

bool IsBarMenu(frmMain::Menu menu)
{
    using M = frmMain::Menu;
    return menu == M::File || menu == M::Edit || menu == M::View || menu == M::Help;
}

}

const std::vector<frmMain::Command>& frmMain::Commands()
{
    using M = Menu;
    using W = frmMain;
    static const std::vector<Command> table = {
        // File menu
        {M::File, 0, "エクスプローラ(&E)...", "", [](W& w, int) { w.OpenInFileManager(w.HighlightedFolder()); }},
        {M::File, 1, "-", "", nullptr},
        {M::File, 2, "アプリケーションの終了(&W)", "Ctrl+W", [](W& w, int) { w.close(); }},

        // Edit menu
        {M::Edit, 0, "すべて選択(&A)", "Ctrl+A", [](W& w, int) {
             FuncMdl::LbSetSel(w.File1, -1, true);
             w.KeepCurrentRow();
             w.File1_Click();
         }},
        {M::Edit, 1, "選択範囲の反転(&I)", "", [](W& w, int) {
             FuncMdl::FileListInvertSel(*w.File1);
             w.KeepCurrentRow();
             if (FuncMdl::LbGetSelCount(w.File1) != 0)
                 w.File1_Click();
             else
                 w.ResetControls();
         }},
        {M::Edit, 2, "-", "", nullptr},
        {M::Edit, 3, "検索(&F)...", "Ctrl+F", [](W& w, int) { w.SearchInFolder(w.HighlightedFolder()); }},
        {M::Edit, 4, "-", "", nullptr},
        {M::Edit, 5, "解凍,復元,結合(&E)", "Ctrl+E", [](W& w, int) { w.ExtractFiles(w.GetOutputFolder()); }},
        {M::Edit, 6, "リスト出力(&L)", "Ctrl+L", [](W& w, int) { w.WriteListFiles(); }},
        {M::Edit, 7, "書庫の正当性検査(&T)", "Ctrl+T", [](W& w, int) { w.TestArchives(); }},
        {M::Edit, 8, "-", "", nullptr},
        {M::Edit, 9, "単解凍実行(&S)", "", [](W& w, int) { w.ListView1_DblClick(); }},
        {M::Edit, 10, "試験実行(&R)", "Ctrl+R", [](W& w, int) { w.TrialRun(); }},
        {M::Edit, 11, "削除(&D)", "Del", [](W& w, int) { w.DeleteEntries(); }},
        {M::Edit, 12, "名前の変更(&N)", "F2", [](W& w, int) { w.RenameEntry(); }},
        {M::Edit, 13, "-", "", nullptr},
        {M::Edit, 14, "設定(&S)", "", [](W& w, int) { WindowOpeners::OpenSettings(&w); }},

        // View menu
        {M::View, 0, "大きいアイコン(&G)", "", [](W& w, int i) { w.SetListViewMode(i); }},
        {M::View, 1, "小さいアイコン(&L)", "", [](W& w, int i) { w.SetListViewMode(i); }},
        {M::View, 2, "一覧(&M)", "", [](W& w, int i) { w.SetListViewMode(i); }},
        {M::View, 3, "詳細(&D)", "", [](W& w, int i) { w.SetListViewMode(i); }},
        {M::View, 4, "-", "", nullptr},
        {M::View, 5, "ウィンドウズディレクトリに移動(&W)", "Ctrl+F1", [](W& w, int) { w.GoToFolder(ClassMdl::GetWindowsFolder(true)); }},
        {M::View, 6, "システムディレクトリに移動(&S)", "Ctrl+F2", [](W& w, int) { w.GoToFolder(ClassMdl::GetSystemFolder(true)); }},
        {M::View, 7, "テンポラリに移動(&T)", "Ctrl+F3", [](W& w, int) { w.GoToFolder(ClassMdl::GetTempFolder(true, false)); }},
        {M::View, 8, "MyDocument に移動(&Y)", "Ctrl+F4", [](W& w, int) { w.GoToFolder(ClassMdl::GetMyDocumentsFolder(true)); }},
        {M::View, 9, "デスクトップに移動(&K)", "Ctrl+F5", [](W& w, int) { w.GoToFolder(ClassMdl::GetDesktopFolder(true)); }},
        {M::View, 10, "Program Files に移動(&P)", "Ctrl+F6", [](W& w, int) { w.GoToFolder(ClassMdl::GetProgramFilesFolder(true)); }},
        {M::View, 11, "解凍先に移動(&U)", "Ctrl+F7", [](W& w, int) {
             if (!w.Combo1->currentText().isEmpty())
                 w.GoToFolder(w.Combo1->currentText());
         }},
        {M::View, 12, "-", "", nullptr},
        {M::View, 13, "全てのファイルを表示(&A)", "", [](W& w, int) {
             w.SetFilter(13, QStringLiteral("*.*"));
             w.Tb_Top->SetValue(22, true);
         }},
        {M::View, 14, "対応書庫のみ表示(&G)", "", [](W& w, int) {
             w.SetFilter(14, kArchivesMenu);
             w.Tb_Top->SetValue(23, true);
         }},
        {M::View, 15, "ユーザー定義による表示(&H)", "", [](W& w, int) {
             w.SetFilter(15, GetUserPattern());
             w.Tb_Top->SetValue(24, true);
         }},

        // Help menu
        {M::Help, 0, "目次(&C)", "F1", [](W& w, int) { w.OpenHelp(); }},
        {M::Help, 1, "-", "", nullptr},
        {M::Help, 2, "バージョン情報(&A)", "", [](W& w, int) { WindowOpeners::OpenVersion(&w); }},

        // Folder-list menu, on the highlighted folder
        {M::DirPopup, 0, "一括処理(&A)", "", [](W& w, int) {
             WindowOpeners::OpenBatch(&w, FuncMdl::GetDirListPath(*w.Dir1, true));
         }},
        {M::DirPopup, 1, "-", "", nullptr},
        {M::DirPopup, 2, "開く(&O)", "", [](W& w, int) { w.OpenInFileManager(w.HighlightedFolder()); }},
        {M::DirPopup, 3, "検索(&F)...", "", [](W& w, int) { w.SearchInFolder(w.HighlightedFolder()); }},
        {M::DirPopup, 4, "-", "", nullptr},
        {M::DirPopup, 5, "削除(&D)", "", [](W& w, int) { w.DeleteHighlightedFolder(); }},
        {M::DirPopup, 6, "名前の変更(&M)", "", [](W& w, int) { w.RenameHighlightedFolder(); }},
        {M::DirPopup, 7, "-", "", nullptr},
        {M::DirPopup, 8, "プロパティ(&R)", "", [](W& w, int) { FuncMdl::ShellShowProperties(w.hWnd(), w.HighlightedFolder()); }},

        // File-list menu, on the selected files
        {M::FilePopupFirst, 0, "", "", [](W& w, int) {
             if (IsArchiveOrSplitSet(ClassMdl::CurrentFileType))
                 w.ExtractFiles(w.GetOutputFolder());
         }},
        {M::FilePopupFirst, 1, "関連付けで開く(&O)", "", [](W& w, int) { w.OpenWithProgram(w.SelectedFile()); }},
        {M::FilePopupFirst, 2, "-", "", nullptr},
        {M::EternalDir, 0, "ウィンドウズディレクトリ(&W)", "", [](W& w, int i) { w.ExtractFiles(FixedFolder(i)); }},
        {M::EternalDir, 1, "システムディレクトリ(&S)", "", [](W& w, int i) { w.ExtractFiles(FixedFolder(i)); }},
        {M::EternalDir, 2, "テンポラリディレクトリ(&O)", "", [](W& w, int i) { w.ExtractFiles(FixedFolder(i)); }},
        {M::EternalDir, 3, "マイドキュメント(&M)", "", [](W& w, int i) { w.ExtractFiles(FixedFolder(i)); }},
        {M::EternalDir, 4, "デスクトップ(&E)", "", [](W& w, int i) { w.ExtractFiles(FixedFolder(i)); }},
        {M::EternalDir, 5, "Program Filesフォルダ(&P)", "", [](W& w, int i) { w.ExtractFiles(FixedFolder(i)); }},
        {M::OutExe, 0, "メモ帳(&N)", "", [](W& w, int) { ViewerPrograms::OpenInTextEditor(w.SelectedFile()); }},
        {M::OutExe, 1, "-", "", nullptr},
        {M::OutExe, kLoadedViewers, nullptr, "", [](W& w, int i) { ViewerPrograms::Start(i - 2, w.SelectedFile()); }},
        {M::FilePopupLast, 0, "リストの出力(&L)", "", [](W& w, int) {
             w.WriteListFiles();
             w.ShowFileInfo();
         }},
        {M::FilePopupLast, 1, "書庫の正当性検査(&T)", "", [](W& w, int) {
             w.TestArchives();
             w.ShowFileInfo();
         }},
        {M::FilePopupLast, 2, "-", "", nullptr},
        {M::FilePopupLast, 3, "削除(&D)", "", [](W& w, int) { w.DeleteSelectedFiles(); }},
        {M::FilePopupLast, 4, "名前の変更(&M)", "", [](W& w, int) { w.RenameSelectedFile(); }},
        {M::FilePopupLast, 5, "-", "", nullptr},
        {M::FilePopupLast, 6, "プロパティ(&R)", "", [](W& w, int) { FuncMdl::ShellShowProperties(w.hWnd(), w.SelectedFile()); }},

        // Contents-list menu, on the current entry or the selected entries
        {M::LvPopupFirst, 0, "単解凍(&S)", "", [](W& w, int) { w.ExtractArchiveEntries(w.GetOutputFolder(), w.CurrentEntry()); }},
        {M::LvPopupFirst, 1, "", "", [](W& w, int) {
             w.ExtractArchiveEntries(w.GetOutputFolder(), QStringLiteral("*.") + FuncMdl::GetExtText(w.CurrentEntry()));
         }},
        {M::EtDir, 0, "ウィンドウズディレクトリ", "", [](W& w, int i) { w.ExtractSelectedEntries(FixedFolder(i)); }},
        {M::EtDir, 1, "システムディレクトリ", "", [](W& w, int i) { w.ExtractSelectedEntries(FixedFolder(i)); }},
        {M::EtDir, 2, "テンポラリディレクトリ", "", [](W& w, int i) { w.ExtractSelectedEntries(FixedFolder(i)); }},
        {M::EtDir, 3, "マイドキュメント", "", [](W& w, int i) { w.ExtractSelectedEntries(FixedFolder(i)); }},
        {M::EtDir, 4, "デスクトップ", "", [](W& w, int i) { w.ExtractSelectedEntries(FixedFolder(i)); }},
        {M::EtDir, 5, "Program Filesフォルダ", "", [](W& w, int i) { w.ExtractSelectedEntries(FixedFolder(i)); }},
        {M::LvPopupTrial, 0, "-", "", nullptr},
        {M::LvPopupTrial, 1, "試験実行(&R)", "", [](W& w, int) { w.TrialRun(); }},
        {M::ExViewer, 0, "メモ帳", "", [](W& w, int) {
             if (!ViewsEntries(ClassMdl::CurrentFileType))
                 return;
             const QString file = w.ExtractEntryForOpening(w.CurrentEntry());
             if (!file.isEmpty())
                 ViewerPrograms::OpenInTextEditor(file);
         }},
        {M::ExViewer, 1, "-", "", nullptr},
        {M::ExViewer, kLoadedViewers, nullptr, "", [](W& w, int i) {
             const QString program = ViewerPrograms::Program(i - 2);
             if (program.isEmpty() || !FuncMdl::PathExists(program) || !ViewsEntries(ClassMdl::CurrentFileType))
                 return;
             const QString file = w.ExtractEntryForOpening(w.CurrentEntry());
             if (!file.isEmpty())
                 ViewerPrograms::Start(i - 2, file);
         }},
        {M::LvPopupLast, 0, "削除(&D)", "", [](W& w, int) { w.DeleteEntries(); }},
        {M::LvPopupLast, 1, "名前の変更(&N)", "", [](W& w, int) { w.RenameEntry(); }},
        {M::LvPopupLast, 2, "-", "", nullptr},
        {M::LvPopupLast, 3, "プロパティ(&P)", "", [](W& w, int) {
             const QString file = w.ExtractEntryForOpening(w.CurrentEntry());
             const int32_t code = ClassMdl::CurrentFileType;
             if (!file.isEmpty() && ViewsEntries(code) && code != ArcTypeIsh)
                 FuncMdl::ShellShowProperties(w.hWnd(), file);
         }},

        // Toolbar, by key
        {M::Toolbar, 1, "ExitApp", "", [](W& w, int) { w.close(); }},
        {M::Toolbar, 2, "Explorer", "", [](W& w, int) { w.OpenInFileManager(w.HighlightedFolder()); }},
        {M::Toolbar, 3, "Stop", "", [](W& w, int) { w.SetStopRequested(true); }},
        {M::Toolbar, 5, "ExtractFile", "", [](W& w, int) { w.ExtractFiles(w.GetOutputFolder()); }},
        {M::Toolbar, 6, "CreateList", "", [](W& w, int) { w.WriteListFiles(); }},
        {M::Toolbar, 7, "TestedFile", "", [](W& w, int) { w.TestArchives(); }},
        {M::Toolbar, 9, "ExecuteFile_s", "", [](W& w, int) { w.ListView1_DblClick(); }},
        {M::Toolbar, 10, "ExecuteFile_m", "", [](W& w, int) { w.TrialRun(); }},
        {M::Toolbar, 11, "ChangeName", "", [](W& w, int) { w.RenameEntry(); }},
        {M::Toolbar, 12, "DeleteFile", "", [](W& w, int) { w.DeleteEntries(); }},
        {M::Toolbar, 14, "WinDir", "", [](W& w, int) { w.GoToFolder(ClassMdl::GetWindowsFolder(true)); }},
        {M::Toolbar, 15, "SysDir", "", [](W& w, int) { w.GoToFolder(ClassMdl::GetSystemFolder(true)); }},
        {M::Toolbar, 16, "TmpDir", "", [](W& w, int) { w.GoToFolder(ClassMdl::GetTempFolder(true, false)); }},
        {M::Toolbar, 17, "MyDocDir", "", [](W& w, int) { w.GoToFolder(ClassMdl::GetMyDocumentsFolder(true)); }},
        {M::Toolbar, 18, "DeskDir", "", [](W& w, int) { w.GoToFolder(ClassMdl::GetDesktopFolder(true)); }},
        {M::Toolbar, 19, "ProgDir", "", [](W& w, int) { w.GoToFolder(ClassMdl::GetProgramFilesFolder(true)); }},
        {M::Toolbar, 20, "ExtractPath", "", [](W& w, int) {
             if (!w.Combo1->currentText().isEmpty())
                 w.GoToFolder(w.Combo1->currentText());
         }},
        {M::Toolbar, 22, "AllFile", "", [](W& w, int) {
             w.SetFilter(13, QStringLiteral("*.*"));
             w.ResetControls();
         }},
        {M::Toolbar, 23, "ArchiveFile", "", [](W& w, int) {
             w.SetFilter(14, kArchivesToolbar);
             w.ResetControls();
         }},
        {M::Toolbar, 24, "UserFile", "", [](W& w, int) {
             w.SetFilter(15, GetUserPattern());
             w.ResetControls();
         }},
        {M::Toolbar, 26, "HelpFile", "", [](W& w, int) { w.RunCommand(M::Help, 0); }},
        {M::Toolbar, 27, "MyVersion", "", [](W& w, int) { WindowOpeners::OpenVersion(&w); }},
    };
    return table;
}

void frmMain::ConnectCommands()
{
    for (Menu menu : {Menu::File, Menu::Edit, Menu::View, Menu::Help, Menu::DirPopup, Menu::FilePopupFirst,
                      Menu::EternalDir, Menu::OutExe, Menu::FilePopupLast, Menu::LvPopupFirst, Menu::EtDir,
                      Menu::LvPopupTrial, Menu::ExViewer, Menu::LvPopupLast})
        connect(ItemsOf(menu), &MenuArray::Click, this, [this, menu](int index) { RunCommand(menu, index); });
    connect(Tb_Top, &Toolbar::ButtonClick, this, &frmMain::Tb_Top_ButtonClick);
}

void frmMain::RunCommand(Menu menu, int index)
{
    // A shortcut reaches its item also while the item's menu is off (busy mode); the menu's state decides.
    if (IsBarMenu(menu) && !ItemsOf(menu)->Menu()->menuAction()->isEnabled())
        return;
    const Command* found = nullptr;
    for (const Command& c : Commands())
        if (c.menu == menu && (c.index == index || (c.index == kLoadedViewers && index >= 2))) {
            found = &c;
            break;
        }
    if (!found || !found->action)
        return;
    CommandScope running(*this);
    try {
        found->action(*this, index);
    } catch (const std::exception& e) {
        ShowEventError(QString(), e);
    }
}

void frmMain::Tb_Top_ButtonClick(int button)
{
    const QString key = Tb_Top->Key(button);
    for (const Command& c : Commands())
        if (c.menu == Menu::Toolbar && key == QLatin1String(c.caption)) {
            RunCommand(Menu::Toolbar, c.index);
            return;
        }
}

// ---- The steps the commands share ------------------------------------------------------------------------------

QString frmMain::HighlightedFolder() const { return Dir1->List(Dir1->ListIndex()); }

// A list read anew has no current row; the selection road identifies the current one, as a list's caret
// stands on its first row.
void frmMain::KeepCurrentRow()
{
    if (File1->ListIndex() < 0 && File1->ListCount() > 0)
        File1->SetListIndex(0);
}

QString frmMain::SelectedFile() const { return FuncMdl::GetSelectedFilePath(*Dir1, *File1); }

void frmMain::ExtractSelectedEntries(const QString& folder)
{
    ClassMdl::WriteResponseFile(*ListView1);
    ExtractArchiveEntries(folder, QStringLiteral("@") + ClassMdl::GetResponseFilePath());
}

// As the shell opens a folder: its file manager, or the chooser when the desktop names none.
void frmMain::OpenInFileManager(const QString& folder) { OpenWithProgram(folder); }

void frmMain::OpenWithProgram(const QString& path)
{
    if (FuncMdl::ShellOpenFile(path, hWnd()))
        return;
    const QString what = QFileInfo(path).isDir() ? QStringLiteral("フォルダ") : QStringLiteral("ファイル");
    FuncMdl::ShowMessage(what + QStringLiteral("を開くプログラムを起動できません。\r\n\r\n") + path, 48,
                         QStringLiteral("Brosskandelar"));
}

void frmMain::SearchInFolder(const QString& folder)
{
    if (!ClassMdl::ShellSearchFilePath(QString::number(hWnd()), folder))
        FuncMdl::ShowMessage(QStringLiteral("フォルダを開くファイルマネージャーが見つからないため、検索できません。\r\n\r\n") + folder,
                             48, QStringLiteral("Brosskandelar"));
}

void frmMain::OpenHelp()
{
    // Without the help file the installed README serves as the manual.
    const QString helpFile = FuncMdl::GetAppPath() + QStringLiteral("brskhelp.chm");
    const QString readme = InstalledReadme();
    if (QFileInfo::exists(helpFile))
        OpenWithProgram(helpFile);
    else if (!readme.isEmpty() && QFileInfo::exists(readme))
        OpenWithProgram(readme);
    else
        FuncMdl::ShowMessage(QStringLiteral("ヘルプファイルが見つかりません。\r\n\r\n") + helpFile, 64,
                             QStringLiteral("Brosskandelar"));
}

void frmMain::GoToFolder(const QString& folder)
{
    FuncMdl::SetPathDrvOb(folder, *Dir1, *Drive1);
    ResetControls();
}

void frmMain::DeleteEntries()
{
    if (ListView1->ListItemsCount() == 0)
        return;
    if (FuncMdl::ShowMessage(QStringLiteral("選択されたファイルを削除します。よろしいですか？"), 324,
                             QStringLiteral("Brosskandelar")) == 7)
        return;
    ClassMdl::WriteResponseFile(*ListView1);
    DeleteArchiveEntries(QStringLiteral("@") + ClassMdl::GetResponseFilePath());
}

void frmMain::RenameEntry()
{
    ListView1->SetLabelEdit(ListView::lvwManual);
    ListView1->StartLabelEdit();
}

void frmMain::SetFilter(int item, const QString& pattern)
{
    for (int i = 13; i <= 15; ++i)
        mnuVisial_s->Item(i)->setChecked(i == item);
    File1->SetPattern(pattern);
}

void frmMain::SetListViewMode(int item)
{
    // Each mode item names its own view; "一覧" is the list view.
    ListView1->SetView(item);
    for (int i = 0; i <= 3; ++i)
        mnuVisial_s->Item(i)->setChecked(i == item);
}

void frmMain::TrialRun()
{
    const int32_t code = ClassMdl::CurrentFileType;
    if (code < ArcTypeUnknown || code > ArcTypeMsCompress)
        return;
    const QString work = WorkFolder();
    if (work.isEmpty())
        return;
    ClassMdl::ExtractWholeArchive(Label1->text(), hWnd(), work, code);
    // Folders as the extraction laid them out; an entry name climbing out of the work folder opens nothing
    // outside it.
    const QString target = QDir::cleanPath(work + FuncMdl::ReplaceChar(CurrentEntry(), u'\\', QStringLiteral("/")));
    if (!target.startsWith(work))
        return;
    OpenWithProgram(target);
}

void frmMain::DeleteHighlightedFolder()
{
    const QString folder = HighlightedFolder();
    FuncMdl::ShellDeleteFile(hWnd(), folder);
    if (!FuncMdl::FindFileExists(folder))
        Dir1->SetPath(Dir1->List(-2));
}

void frmMain::RenameHighlightedFolder()
{
    const QString folder = HighlightedFolder();
    const QString answer = MainMdl::ShowInputDialog(QStringLiteral("フォルダの名前の変更"), QStringLiteral("名前を変更します"),
                                                    false, FuncMdl::GetLastFolderName(folder));
    if (answer.isEmpty())
        return;
    if (FuncMdl::ShellRenameFile(hWnd(), folder, FuncMdl::GetParentPath(folder) + answer) == 0)
        Dir1->SetPath(Dir1->List(-2));
}

void frmMain::DeleteSelectedFiles()
{
    const QString selected = SelectedFile();
    FuncMdl::ShellDeleteFile(hWnd(), FuncMdl::GetSelectedFilesNul(*Dir1, *File1));
    if (!FuncMdl::PathExists(selected)) {
        File1->Refresh();
        ResetControls();
    }
}

void frmMain::RenameSelectedFile()
{
    const QString selected = SelectedFile();
    const QString answer = MainMdl::ShowInputDialog(QStringLiteral("ファイル名の変更"), QStringLiteral("変更後の名前を入力してください"),
                                                    false, File1->List(File1->ListIndex()));
    if (answer.isEmpty() || answer == FuncMdl::GetFileNameOnly(selected))
        return;
    if (FuncMdl::ShellRenameFile(hWnd(), selected, FuncMdl::GetDirListPath(*Dir1, true) + answer) == 0)
        ResetControls();
}
