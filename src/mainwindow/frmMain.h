#pragma once

#include "platform/ChangeNotification.h"

#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class DirList;
class DriveList;
class FileList;
class ImageList;
class ListView;
class MenuArray;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QIcon;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class Timer;
class Toolbar;

// The main window: navigation panes on the left, the archive shown, the output options and its contents on the
// right, under the toolbar and the menus and over the status window. One instance lives for the whole windowed
// run; closing it ends the run. Positions are twips (forms/Twips.h).
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // The one window, created (and started up) on first use.
    static frmMain* Instance();
    static frmMain* Existing();   // nullptr before the first use and after the window is gone

    ~frmMain() override;

    intptr_t hWnd();

    // Controls, named as every routine of the window names them.
    Toolbar* Tb_Top;
    DriveList* Drive1;
    DirList* Dir1;
    FileList* File1;
    QLabel* Image1;      // splitter handle
    QFrame* Picture1;    // ghost bar while the splitter is dragged
    std::array<QGroupBox*, 2> Fram;
    QLabel* Label1;      // full path of the archive shown
    std::array<QRadioButton*, 2> OptObj;
    QComboBox* Combo1;   // destination history
    QPushButton* Command1;
    std::array<QCheckBox*, 2> Check;
    ListView* ListView1;
    ImageList* ImgLv;
    ImageList* ImgLvBig;
    ImageList* ImgTb;
    Timer* DrvTime;
    Timer* TFile;

    QMenu* mnuFile;
    QMenu* mnuEdit;
    QMenu* mnuVisial;
    QMenu* mnuHelp;
    MenuArray* mnuFile_s;
    MenuArray* mnuEdit_s;
    MenuArray* mnuVisial_s;
    MenuArray* mnuHelp_s;
    QMenu* mnuDir_PopUp;
    MenuArray* mnuDir_PopUp_s;
    QMenu* mnuFile_PopUp;
    MenuArray* mnuFile_PopUp_s;
    QAction* mnuEternalDir;
    MenuArray* mnuEternalDir_s;
    QAction* mnuOutExe;
    MenuArray* mnuOutExe_s;
    MenuArray* mnuFile_PopUp_ss;
    QMenu* mnulv_PopUp;
    MenuArray* mnulv_PopUp_s;
    QAction* mnuEtDir;
    MenuArray* mnuEtDir_s;
    MenuArray* mnulv_PopUp_ss;
    QAction* mnuExViewer;
    MenuArray* mnuExViewer_s;
    MenuArray* mnulv_PopUp_sss;

    // State fields.
    int32_t FocusedPane() const { return focusedPane_; }
    void SetFocusedPane(int32_t pane) { focusedPane_ = pane; }
    bool StopRequested() const { return stopRequested_; }
    void SetStopRequested(bool on) { stopRequested_ = on; }
    bool FileClickDone() const { return fileClickDone_; }
    intptr_t hStatusBar() const { return hStatusBar_; }
    platform::ChangeHandle hFolderChange() const { return hFolderChange_; }
    platform::ChangeHandle hDriveChange() const { return hDriveChange_; }
    bool SplitterDragging() const { return splitterDragging_; }

    // Marks a command that lets the message loop run. Closing the window while one is under way waits until
    // the last has ended, so that the shutdown never runs beneath it.
    class CommandScope {
    public:
        explicit CommandScope(frmMain& window);
        ~CommandScope();
        CommandScope(const CommandScope&) = delete;
        CommandScope& operator=(const CommandScope&) = delete;

    private:
        frmMain& window_;
    };
    bool CommandRunning() const { return commandDepth_ > 0; }

    // Saved state and display options.
    void LoadMainSettings();
    void SaveMainSettings();
    void LoadDestinationHistory();
    void SaveDestinationHistory();
    void ApplyDisplaySettings();
    void ArrangePanes(float x);
    void KeepAboveStatusBar();
    void SetMinimumSize();   // the smallest window that shows every control
    void DeleteInFocusedPane();

    // Settings readers, each reading its key at the call.
    static int32_t GetSfxScanSize();
    static bool GetShowArchiveItems();
    static bool GetShowEntryCount();
    static bool GetOpenFolderAfter();
    static bool GetOpenExplorerAfter();
    static bool GetDeletePermanently();
    static QString GetUserPattern();
    static int32_t GetTestResultMode();
    static QString GetTestResultFolder();

    // The panes.
    void Drive1_Change();
    void Dir1_Change();
    void Dir1_KeyUp(int keyCode, int shift);
    void Dir1_MouseUp(int button, int shift, int xTwips, int yTwips);
    void File1_Click();
    void File1_DblClick();
    void File1_KeyUp(int keyCode, int shift);
    void File1_MouseUp(int button, int shift, int xTwips, int yTwips);
    void DrvTime_Timer();
    void TFile_Timer();
    void Combo1_Click();
    void Combo1_GotFocus();   // output to the history folder, its list opened
    void OptObj_Click(int index);

    // Enabling and the texts that describe the selection.
    void ResetControls();
    void UpdateToolbarForType();
    void UpdateMenusForType();
    void UpdateFilePopup();
    void EnterBusyMode();
    void SetExitEnabled(bool enabled);
    void ShowFileInfo();
    void AppendEntryCountToCaption();
    void ShowArchiveChanged();   // the status text and the caption's count again, after entries changed
    void SetFilePopupCaption();
    void ShowOutputFreeSpace();
    void ShowArchiveContents(const QString& path);

    // Command drivers: the files selected in the file list, or the entries selected in the contents list, handed
    // to the engine with the window's output options. None reports the engine's error texts; the engine and the
    // result window do.
    QString GetOutputFolder();
    void WriteListFiles();
    void TestArchives();
    void ExtractFiles(const QString& outDir);
    // spec as for DeleteArchiveEntries; the current entry's name with several rows selected means them all.
    void ExtractArchiveEntries(const QString& outDir, const QString& spec);
    // spec: an entry name or a wildcard as listed (quoted for the command line here), or "@" and the path of
    // the response file written from the selected rows.
    void DeleteArchiveEntries(const QString& spec);
    // True when the archive now holds the entry under its new name.
    bool RenameArchiveEntry(const QString& oldName, const QString& newName);
    // The three updates that rebuild the enabled state after busy mode.
    void LeaveBusyMode();

    // Contents list events.
    void ListView1_AfterLabelEdit(bool& cancel, const QString& newText);
    void ListView1_ColumnClick(int column);
    void ListView1_DblClick();
    void ListView1_KeyUp(int keyCode, int shift);
    void ListView1_MouseUp(int button, int shift, int xTwips, int yTwips);

    // The command surface: every item of the four menus and the three context menus, and every toolbar key,
    // with its caption, shortcut and action, in one table (frmMainCommands.cpp).
    enum class Menu {
        File, Edit, View, Help,                               // the menu bar
        DirPopup,                                             // folder list
        FilePopupFirst, EternalDir, OutExe, FilePopupLast,    // file list
        LvPopupFirst, EtDir, LvPopupTrial, ExViewer, LvPopupLast,   // contents list
        Toolbar
    };
    struct Command {
        Menu menu;
        int index;             // the item's index; on the toolbar the button's number
        const char* caption;   // on the toolbar the button's key
        const char* shortcut;
        void (*action)(frmMain& window, int index);   // nullptr for a separator
    };
    static constexpr int kLoadedViewers = -1;   // the row that serves every viewer item loaded from the settings
    static const std::vector<Command>& Commands();
    MenuArray* ItemsOf(Menu menu) const;        // nullptr for the toolbar
    void RunCommand(Menu menu, int index);
    void Tb_Top_ButtonClick(int button);
    static QIcon ToolbarPicture(int number);

    // Drop targets (frmMainDrops.cpp), given the dropped paths in order.
    void File1_OLEDragDrop(const QStringList& paths);
    void Tb_Top_OLEDragDrop(const QStringList& paths);
    void Form_OLEDragDrop(const QStringList& paths);
    void Combo1_OLEDragDrop(const QStringList& paths);
    void Dir1_OLEDragDrop(const QStringList& paths);
    void Command1_Click();

    QString StatusText() const;
    static QString InstalledReadme();   // where the installation put the README, "" when unknown

    // Layout constants: the design client area and what the frame adds to make the outer size the layout
    // rules are written for.
    static constexpr int kDesignClientWidth = 10275;
    static constexpr int kDesignClientHeight = 5805;
    static constexpr int kFrameWidth = 100;
    static constexpr int kFrameHeight = 690;
    static constexpr int kPaneWidth = 2220;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmMain();
    void BuildControls();
    void BuildMenus();
    void ResizeToDesign();
    void Form_Initialize();
    void Form_Load();
    void InitializeMainForm();
    void ShutdownMainForm();
    bool Form_QueryUnload();
    void CreateToolbarButtons();
    void LoadToolbarPictures();
    void LoadExternalViewers();
    void ConnectCommands();
    void ConnectDropTargets();
    void SelectDroppedFiles(const QStringList& paths);
    void SelectHistoryOutput();
    void Combo1_FocusEvents(QObject* watched, QEvent* event);

    // The steps the commands share.
    QString HighlightedFolder() const;
    QString SelectedFile() const;
    void KeepCurrentRow();
    void ExtractSelectedEntries(const QString& folder);
    void OpenInFileManager(const QString& folder);
    // Opens path with its program, or says why not: a program that cannot be started opens nothing.
    void OpenWithProgram(const QString& path);
    void SearchInFolder(const QString& folder);
    void OpenHelp();
    void GoToFolder(const QString& folder);
    void DeleteEntries();
    void RenameEntry();
    void SetFilter(int item, const QString& pattern);
    void SetListViewMode(int item);
    void TrialRun();
    void RenameHighlightedFolder();
    void DeleteHighlightedFolder();
    void RenameSelectedFile();
    void DeleteSelectedFiles();
    void WatchCurrentFolder();
    void CloseNotifications();
    void FolderListToParent();
    void ShowPopup(QMenu* menu);
    void ShowEventError(const QString& handler, const std::exception& error);
    void CommandEnded();
    bool IsNormalState() const;
    int WidthTwips() const;    // W of the layout rules
    int HeightTwips() const;   // H of the layout rules
    void Splitter_MouseDown(int xTwips);
    void Splitter_MouseMove(int xTwips);
    void Splitter_MouseUp();

    // Helpers of the command drivers and the contents list.
    bool ConfirmSeveralFiles();
    bool TakeStopRequest();
    QString ListFilePath(const QString& outDir, const QString& archive) const;
    QString FolderPerArchive(const QString& outDir, const QString& archive) const;
    void AfterExtraction(const QString& outDir, const QString& usedDir, const QStringList& extracted,
                         bool storesFolders);
    QString HelpContentsCompanion(const QString& entry) const;
    static QString SpecArgument(const QString& spec, const QString& entry);
    void ConnectContentsList();
    void ListKey(int keyCode, int shift);
    void ListMenuAtMouse(int button);
    QString CurrentEntry() const;
    static QString WorkFolder();   // "" when there is no private temporary folder
    QString ExtractEntryForOpening(const QString& entry);

    int32_t focusedPane_ = 0;
    intptr_t hStatusBar_ = 0;
    bool splitterDragging_ = false;
    platform::ChangeHandle hFolderChange_ = platform::kNoChangeHandle;
    platform::ChangeHandle hDriveChange_ = platform::kNoChangeHandle;
    bool stopRequested_ = false;
    bool fileClickDone_ = false;
    int commandDepth_ = 0;
    bool closePending_ = false;
    bool dropDownAfterClick_ = false;   // a click gave Combo1 the focus: its list opens at the release
    bool shutDown_ = false;
    QWidget* client_ = nullptr;
    QPoint normalPlace_;   // where the window stands when neither maximised nor minimised
};
