#include "mainwindow/frmMain.h"

#include "engine/detect/FileFacts.h"
#include "forms/DirList.h"
#include "forms/DriveList.h"
#include "forms/FileList.h"
#include "forms/ImageList.h"
#include "forms/ListView.h"
#include "forms/MenuArray.h"
#include "forms/PathLabel.h"
#include "forms/Timer.h"
#include "forms/Toolbar.h"
#include "forms/Twips.h"
#include "mainwindow/StatusMdl.h"
#include "mainwindow/StepByStep.h"
#include "platform/WindowHandle.h"
#include "resources/Version.h"
#include "services/ControlHelpers.h"
#include "services/DestinationHistory.h"
#include "services/FileSystem.h"
#include "services/IniAccess.h"
#include "services/PathText.h"
#include "services/SettingsSchema.h"
#include "services/SpecialFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace {

QPointer<frmMain> g_window;

const QString kTitle = QStringLiteral("Brosskandelar");

void Place(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(Twips::ToPixels(left), Twips::ToPixels(top), std::max(0, Twips::ToPixels(width)),
                   std::max(0, Twips::ToPixels(height)));
}

int Left(const QWidget* w) { return int(Twips::FromPixels(w->x())); }
int Top(const QWidget* w) { return int(Twips::FromPixels(w->y())); }
int Width(const QWidget* w) { return int(Twips::FromPixels(w->width())); }
int Height(const QWidget* w) { return int(Twips::FromPixels(w->height())); }
void SetLeft(QWidget* w, double left) { w->move(Twips::ToPixels(left), w->y()); }
void SetWidth(QWidget* w, double width) { w->resize(std::max(0, Twips::ToPixels(width)), w->height()); }

// The design widths were measured for a narrower font: a caption that would be cut gets the room it needs, and
// the controls to its right in the same row move along.
void FitCaptionsInRow(std::initializer_list<QWidget*> row)
{
    int right = 0;
    for (QWidget* w : row) {
        const int left = std::max(w->x(), right == 0 ? w->x() : right + 3);
        w->setGeometry(left, w->y(), std::max(w->width(), w->sizeHint().width()), w->height());
        right = w->geometry().right();
    }
}

// A frame's caption takes the height of its font; the design row under it was measured for a smaller one. The
// row moves down just far enough to leave the caption whole.
void KeepBelowTitle(const QGroupBox* frame, std::initializer_list<QWidget*> row)
{
    const int titleBottom = frame->fontMetrics().height();
    for (QWidget* w : row)
        if (w->y() < titleBottom)
            w->move(w->x(), titleBottom);
}

int CheckValue(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void SetCheckValue(QCheckBox* box, int32_t value)
{
    box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

}

frmMain* frmMain::Instance()
{
    if (!g_window)
        g_window = new frmMain;
    return g_window;
}

frmMain* frmMain::Existing() { return g_window; }

frmMain::frmMain()
{
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
    BuildMenus();
    ConnectCommands();
    ConnectDropTargets();
    ResizeToDesign();
    Form_Initialize();
    File1->ReleaseFills();
}

frmMain::~frmMain()
{
    // A window torn down without its close (the program ending) still gives back what it holds.
    CloseNotifications();
    if (g_window == this)
        g_window = nullptr;
}

intptr_t frmMain::hWnd() { return platform::RegisterWindow(this); }

frmMain::CommandScope::CommandScope(frmMain& window) : window_(window) { ++window_.commandDepth_; }

frmMain::CommandScope::~CommandScope()
{
    if (--window_.commandDepth_ == 0)
        window_.CommandEnded();
}

void frmMain::CommandEnded()
{
    if (!closePending_)
        return;
    closePending_ = false;
    // Closed from inside the command's yields: the close runs once the command has returned to the loop.
    QTimer::singleShot(0, this, [this] { close(); });
}

void frmMain::BuildControls()
{
    client_ = new QWidget(this);
    setCentralWidget(client_);

    Tb_Top = new Toolbar(client_);
    Drive1 = new DriveList(client_);
    Dir1 = new DirList(client_);
    File1 = new FileList(client_);
    File1->HoldFills();   // the start-up moves the list and resets it: the folder is read once, at its end
    Image1 = new QLabel(client_);
    Image1->setCursor(Qt::SizeHorCursor);
    Image1->installEventFilter(this);
    Picture1 = new QFrame(client_);
    Picture1->setFrameShape(QFrame::NoFrame);
    Picture1->setAutoFillBackground(true);
    Picture1->setBackgroundRole(QPalette::Dark);
    Picture1->hide();

    Fram[0] = new QGroupBox(QStringLiteral("選択解凍ファイル"), client_);
    Label1 = new PathLabel(Fram[0]);
    Fram[1] = new QGroupBox(client_);
    OptObj[0] = new QRadioButton(Fram[1]);
    OptObj[1] = new QRadioButton(QStringLiteral("現在の場所に出力する"), Fram[1]);
    OptObj[1]->setChecked(true);
    Combo1 = new QComboBox(Fram[1]);
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->installEventFilter(this);
    Combo1->lineEdit()->installEventFilter(this);
    Command1 = new QPushButton(QStringLiteral("解凍先(&J)"), Fram[1]);
    Check[0] = new QCheckBox(QStringLiteral("処理後ファイルを削除"), Fram[1]);
    Check[1] = new QCheckBox(QStringLiteral("フォルダを自動作成"), Fram[1]);

    ListView1 = new ListView(client_);
    ImgLv = new ImageList(QSize(16, 16), this);
    ImgLvBig = new ImageList(QSize(32, 32), this);
    ImgTb = new ImageList(QSize(16, 16), this);
    LoadToolbarPictures();
    ListView1->SetSmallIcons(ImgLv);
    ListView1->SetIcons(ImgLvBig);

    Place(Tb_Top, 0, 0, 10275, 450);
    Place(Drive1, 0, 420, 2220, 300);
    Place(Dir1, 0, 735, 2220, 1980);
    Place(File1, 0, 2725, 2220, 2790);
    Place(Image1, 2210, 480, 75, 4935);
    Place(Picture1, 10370, 600, 180, 4935);
    Place(Fram[0], 2250, 450, 7995, 600);
    Place(Label1, 105, 250, 7785, 225);
    Place(Fram[1], 2250, 1100, 7995, 855);
    Place(OptObj[0], 50, 260, 225, 225);
    Place(OptObj[1], 50, 560, 2055, 225);
    Place(Combo1, 300, 210, 6420, 300);
    Place(Command1, 6825, 210, 1065, 270);
    Place(Check[0], 2100, 560, 1960, 225);
    Place(Check[1], 4095, 560, 1820, 225);
    Place(ListView1, 2270, 1995, 7995, 3525);
    FitCaptionsInRow({OptObj[1], Check[0], Check[1]});
    KeepBelowTitle(Fram[1], {OptObj[0], Combo1, Command1});
    Picture1->raise();

    DrvTime = new Timer(6000, this);
    TFile = new Timer(1500, this);

    File1->SetPath(Dir1->Path());
    Drive1->FollowPath(Dir1->Path());

    connect(Drive1, &DriveList::Change, this, &frmMain::Drive1_Change);
    connect(Drive1, &DriveList::GotFocus, this, [this] { focusedPane_ = 0; });
    connect(Dir1, &DirList::GotFocus, this, [this] { focusedPane_ = 1; });
    connect(File1, &FileList::GotFocus, this, [this] { focusedPane_ = 2; });
    connect(ListView1, &ListView::GotFocus, this, [this] { focusedPane_ = 3; });
    ConnectContentsList();
    connect(Dir1, &DirList::Change, this, &frmMain::Dir1_Change);
    connect(Dir1, &DirList::KeyUp, this, &frmMain::Dir1_KeyUp);
    connect(Dir1, &DirList::MouseUp, this, &frmMain::Dir1_MouseUp);
    connect(File1, &FileList::Click, this, &frmMain::File1_Click);
    connect(File1, &FileList::DblClick, this, &frmMain::File1_DblClick);
    connect(File1, &FileList::KeyUp, this, &frmMain::File1_KeyUp);
    connect(File1, &FileList::MouseUp, this, &frmMain::File1_MouseUp);
    connect(DrvTime, &Timer::Elapsed, this, &frmMain::DrvTime_Timer);
    connect(TFile, &Timer::Elapsed, this, &frmMain::TFile_Timer);
    connect(Combo1, &QComboBox::activated, this, [this](int) { Combo1_Click(); });
    connect(OptObj[0], &QRadioButton::clicked, this, [this] { OptObj_Click(0); });
    connect(OptObj[1], &QRadioButton::clicked, this, [this] { OptObj_Click(1); });
    connect(Command1, &QPushButton::clicked, this, [this] {
        try {
            Command1_Click();
        } catch (const std::exception& e) {
            ShowEventError(QString(), e);
        }
    });
    DrvTime->SetEnabled(true);
    TFile->SetEnabled(true);

}

void frmMain::ResizeToDesign()
{
    // The window is never saved with its size: every run starts with the design client area.
    resize(Twips::ToPixels(kDesignClientWidth), Twips::ToPixels(kDesignClientHeight) + menuBar()->sizeHint().height());
}

void frmMain::ShowEventError(const QString& handler, const std::exception& error)
{
    const QString name = handler.isEmpty() ? QString() : QStringLiteral("(") + handler + QStringLiteral(")");
    FuncMdl::ShowMessage(QStringLiteral("エラー発生") + name + QStringLiteral("\r\n\r\n") + QString::fromStdString(error.what()),
                         16, kTitle);
}

// ---- Start-up and shutdown -------------------------------------------------------------------------------------

void frmMain::Form_Initialize()
{
    try {
        InitializeMainForm();
        setWindowTitle(Version::Caption());
        hStatusBar_ = StatusMdl::CreateStatusBar(hWnd());
        KeepAboveStatusBar();
        SetMinimumSize();
    } catch (const std::exception& e) {
        ShowEventError(QStringLiteral("Form_Initialize"), e);
    }
}

void frmMain::Form_Load()
{
    try {
        const QString folder = FuncMdl::GetDirListPath(*Dir1, true);
        hFolderChange_ = FuncMdl::WatchFolder(folder);
        hDriveChange_ = FuncMdl::WatchFolderTree(FuncMdl::GetDriveRoot(folder));
    } catch (const std::exception& e) {
        ShowEventError(QStringLiteral("Form_Load"), e);
    }
}

void frmMain::InitializeMainForm()
{
    Form_Load();
    LoadDestinationHistory();
    LoadMainSettings();
    ApplyDisplaySettings();
    CreateToolbarButtons();
    ShowOutputFreeSpace();
    ResetControls();
    LoadExternalViewers();
    FuncMdl::MakeDirectories(ClassMdl::GetTempFolder(true, true));
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (commandDepth_ > 0) {
        // Shutting down under a running command would pull its window and handles away mid-call.
        closePending_ = true;
        event->ignore();
        FuncMdl::TraceLog(QStringLiteral("処理中のため終了を待ちます。"));
        return;
    }
    if (!shutDown_) {
        shutDown_ = true;
        DrvTime->SetEnabled(false);
        TFile->SetEnabled(false);
        Form_QueryUnload();
    }
    event->accept();
}

bool frmMain::Form_QueryUnload()
{
    try {
        StatusMdl::DestroyStatusBar(hStatusBar_);
        hStatusBar_ = 0;
        CloseNotifications();
        ShutdownMainForm();
    } catch (const std::exception& e) {
        ShowEventError(QStringLiteral("Form_QueryUnload"), e);
    }
    return false;   // never cancels the closing
}

void frmMain::CloseNotifications()
{
    if (hDriveChange_ != platform::kNoChangeHandle)
        FuncMdl::CloseChangeNotification(hDriveChange_);
    if (hFolderChange_ != platform::kNoChangeHandle)
        FuncMdl::CloseChangeNotification(hFolderChange_);
    hDriveChange_ = hFolderChange_ = platform::kNoChangeHandle;
}

void frmMain::ShutdownMainForm()
{
    {
        // One replacement of the file for both sections, and one box when it cannot be written.
        FuncMdl::IniWriteBatch batch;
        SaveMainSettings();
        SaveDestinationHistory();
        batch.Commit();   // a failure has shown its box; the window closes all the same
    }
    FuncMdl::DeleteFolderContents(ClassMdl::GetTempFolder(true, true) + QStringLiteral("*.*"));
}

// ---- Saved state -------------------------------------------------------------------------------------------------

void frmMain::LoadDestinationHistory()
{
    using namespace SettingsSchema;
    Combo1->addItems(ClassMdl::ReadDestinationHistory());
    const int32_t found = FuncMdl::CbFindString(Combo1, ReadText(Main::ComboTxt));
    if (found >= 0)
        Combo1->setCurrentIndex(found);
}

void frmMain::LoadMainSettings()
{
    using namespace SettingsSchema;
    move(Twips::ToPixels(FuncMdl::ReadIniLong(QStringLiteral("Main"), QStringLiteral("Left"))),
         Twips::ToPixels(FuncMdl::ReadIniLong(QStringLiteral("Main"), QStringLiteral("Top"))));
    normalPlace_ = pos();
    const int32_t found = FuncMdl::CbFindString(Combo1, ReadText(Main::ComboTxt));
    if (found >= 0)
        Combo1->setCurrentIndex(found);
    // A negative option cannot come from our own writes; it falls to the current folder as 2 and up do.
    const int32_t option = ReadRawValue(Main::Option);
    OptObj[Combo1->count() > 0 && option == 0 ? 0 : 1]->setChecked(true);
    SetCheckValue(Check[1], ReadRawValue(Main::MakeDir));
    SetCheckValue(Check[0], ReadRawValue(Main::KillFile));
    const QString lastDir = ReadText(Main::LastDir);
    if (!lastDir.isEmpty())
        FuncMdl::SetPathDrvOb(lastDir, *Dir1, *Drive1);
}

void frmMain::SaveMainSettings()
{
    using namespace SettingsSchema;
    // A maximised or minimised window keeps the place of its normal state.
    const QPoint place = IsNormalState() ? pos() : normalPlace_;
    setWindowState(Qt::WindowNoState);
    FuncMdl::WriteIniString(QStringLiteral("Main"), QStringLiteral("Top"), QString::number(Twips::FromPixels(place.y())));
    FuncMdl::WriteIniString(QStringLiteral("Main"), QStringLiteral("Left"), QString::number(Twips::FromPixels(place.x())));
    if (OptObj[0]->isChecked())
        WriteValue(Main::Option, 0);
    else if (OptObj[1]->isChecked())
        WriteValue(Main::Option, 1);
    WriteValue(Main::MakeDir, CheckValue(Check[1]));
    WriteValue(Main::KillFile, CheckValue(Check[0]));
    WriteText(Main::ComboTxt, Combo1->currentText());
    WriteText(Main::LastDir, Dir1->List(-1));
}

void frmMain::SaveDestinationHistory()
{
    QStringList items;
    for (int i = 0; i < Combo1->count(); ++i)
        items.append(Combo1->itemText(i));
    SettingsSchema::WriteList(SettingsSchema::ExtractPath, items);
}

void frmMain::ApplyDisplaySettings()
{
    using namespace SettingsSchema;
    if (ReadFlag(Gene_01::FormMax))
        setWindowState(windowState() | Qt::WindowMaximized);
    // The list view starts with whole-row selection; each option is set from its key, on or off.
    ListView1->SetFullRowSelect(ReadFlag(Gene_01::LvLineSelect));
    ListView1->SetGridLines(ReadFlag(Gene_01::LvGlidLine));
    if (ReadFlag(Gene_01::LvBackImage)) {
        const QString picture = ReadText(Gene_01::LvBkImagePath);
        const QPixmap image(picture);
        if (FuncMdl::PathExists(picture) && !image.isNull())
            ListView1->SetPicture(image);
    }
}

// ---- Settings readers --------------------------------------------------------------------------------------------

int32_t frmMain::GetSfxScanSize() { return SettingsSchema::SfxScanSize(); }
bool frmMain::GetShowArchiveItems() { return !SettingsSchema::ReadFlag(SettingsSchema::Gene_01::ArcFileItem); }
bool frmMain::GetShowEntryCount() { return !SettingsSchema::ReadFlag(SettingsSchema::Gene_01::ArcFileCount); }
bool frmMain::GetOpenFolderAfter() { return SettingsSchema::ReadFlag(SettingsSchema::Gene_01::OpenFolder); }
bool frmMain::GetOpenExplorerAfter() { return SettingsSchema::ReadFlag(SettingsSchema::Gene_01::OpenExplorer); }
bool frmMain::GetDeletePermanently() { return SettingsSchema::ReadFlag(SettingsSchema::Gene_01::NotSendDust); }
QString frmMain::GetUserPattern() { return SettingsSchema::UserPatternOrAll(); }

int32_t frmMain::GetTestResultMode()
{
    const int32_t v = SettingsSchema::ReadRawValue(SettingsSchema::ExamFile::ExamFileMode);
    return (v == 1 || v == 2) ? v : 0;
}

QString frmMain::GetTestResultFolder()
{
    const QString folder = SettingsSchema::ReadText(SettingsSchema::ExamFile::ExamFilePath);
    return folder.isEmpty() ? FuncMdl::GetAppPath() : folder;
}

// ---- Layout ------------------------------------------------------------------------------------------------------

int frmMain::WidthTwips() const { return int(Twips::FromPixels(client_->width())) + kFrameWidth; }
int frmMain::HeightTwips() const { return int(Twips::FromPixels(client_->height())) + kFrameHeight; }

bool frmMain::IsNormalState() const
{
    return !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

void frmMain::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (IsNormalState())
        normalPlace_ = pos();
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (isMinimized())
        return;
    const int W = WidthTwips();
    const int H = HeightTwips();
    StepByStep([&] { StatusMdl::MoveStatusBar(hWnd(), hStatusBar_); });
    StepByStep([&] {
        SetWidth(Fram[0], W - 2380);
        SetWidth(Fram[1], W - 2380);
        Place(ListView1, Left(ListView1), Top(ListView1), W - 2380, H - 2970);
        Place(File1, Left(File1), Top(File1), Width(File1), H - 3580);
        SetWidth(Combo1, W - (Width(Dir1) + 1750));
        if (Combo1->lineEdit())
            Combo1->lineEdit()->deselect();
        SetLeft(Command1, Width(Combo1) + 400);
    });
    StepByStep([&] {
        Place(Image1, Left(Image1), Top(Drive1), Width(Image1), H - 1500);
        Place(Picture1, Left(Picture1), Top(Drive1), Width(Picture1), H - 1500);
    });
    ArrangePanes(kPaneWidth);
    KeepAboveStatusBar();
}

void frmMain::SetMinimumSize()
{
    // The layout rules widen and narrow the frames and lists with the window: below this size the toolbar's
    // last buttons, the output options' check boxes or the lists' rows would be cut off.
    const int rows = 3;
    const int fileRow = File1->fontMetrics().height() + 4;
    const int listRow = ListView1->fontMetrics().height() + 6;
    const int header = ListView1->ReportView()->header()->sizeHint().height();
    const QWidget* bar = platform::WindowFromHandle(hStatusBar_);
    const int below = bar ? bar->sizeHint().height() : 0;
    const int framesOver = Twips::ToPixels(kPaneWidth + 160 - kFrameWidth);   // W - (Dir1 width + 160)
    const int width = std::max({Tb_Top->sizeHint().width(), framesOver + Check[1]->geometry().right() + 8,
                                Twips::ToPixels(kPaneWidth + 1750 + 1500 - kFrameWidth)});   // Combo1 1500 wide
    const int height = std::max(File1->y() + rows * fileRow, ListView1->y() + header + rows * listRow) + 4 + below;
    client_->setMinimumSize(width, height);
}

void frmMain::KeepAboveStatusBar()
{
    // The layout rules were measured for a thinner status bar; the panes' bottom edges (their scroll bars) stay
    // in sight above the one this platform draws.
    const QWidget* bar = platform::WindowFromHandle(hStatusBar_);
    if (!bar)
        return;
    const int top = client_->mapFrom(this, bar->pos()).y() - 1;
    for (QWidget* pane : std::initializer_list<QWidget*>{File1, ListView1, Image1})
        if (pane->geometry().bottom() > top)
            pane->resize(pane->width(), std::max(0, top - pane->y() + 1));
}

void frmMain::ArrangePanes(float x)
{
    const int W = WidthTwips();
    StepByStep([&] {
        SetWidth(Drive1, x);
        SetWidth(Dir1, x);
        SetWidth(File1, x);
    });
    StepByStep([&] {
        Place(Fram[0], x + 40, Top(Fram[0]), W - (Width(Dir1) + 160), Height(Fram[0]));
        Place(Fram[1], x + 40, Top(Fram[1]), W - (Width(Dir1) + 160), Height(Fram[1]));
    });
    StepByStep([&] { SetWidth(Label1, W - (Width(Dir1) + 400)); });
    StepByStep([&] {
        SetWidth(Combo1, W - (Width(Dir1) + 1750));
        SetLeft(Command1, Width(Combo1) + 400);
    });
    StepByStep([&] { Place(ListView1, x + 40, Top(ListView1), W - (Width(File1) + 140), Height(ListView1)); });
    StepByStep([&] { SetLeft(Image1, x); });
    StepByStep([&] {
        if (Combo1->lineEdit())
            Combo1->lineEdit()->deselect();
    });
}

void frmMain::Splitter_MouseDown(int)
{
    Place(Picture1, Left(Image1), Top(Image1), std::lround(double(Width(Image1))) / 2, Height(Image1) - 20);
    Picture1->show();
    Picture1->raise();
    splitterDragging_ = true;
}

void frmMain::Splitter_MouseMove(int xTwips)
{
    if (!splitterDragging_)
        return;
    const int W = WidthTwips();
    const int p = Left(Image1) + xTwips;
    if (p < 1500)
        SetLeft(Picture1, 1500);
    else if (p > W - 6400)
        SetLeft(Picture1, W - 6400);
    else
        SetLeft(Picture1, p);
}

void frmMain::Splitter_MouseUp()
{
    const int x = Left(Picture1);
    ArrangePanes(float(x));
    SetLeft(Image1, x);
    Picture1->hide();
    splitterDragging_ = false;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            const auto* m = static_cast<QMouseEvent*>(event);
            const int x = int(Twips::FromPixels(int(m->position().x())));
            if (type == QEvent::MouseButtonPress && m->button() == Qt::LeftButton)
                Splitter_MouseDown(x);
            else if (type == QEvent::MouseMove)
                Splitter_MouseMove(x);
            else if (type == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton && splitterDragging_)
                Splitter_MouseUp();
        }
    } else if (watched == Combo1 || watched == Combo1->lineEdit()) {
        Combo1_FocusEvents(watched, event);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::DeleteInFocusedPane()
{
    switch (focusedPane_) {
    case 1: mnuDir_PopUp_s->Item(5)->trigger(); break;
    case 2: mnuFile_PopUp_ss->Item(3)->trigger(); break;
    case 3: mnulv_PopUp_sss->Item(0)->trigger(); break;
    default: break;
    }
}

void frmMain::ShowPopup(QMenu* menu) { menu->popup(QCursor::pos()); }
