#include "mainwindow/frmDir.h"

#include "engine/operations/BatchSearch.h"
#include "forms/ImageList.h"
#include "forms/ListView.h"
#include "forms/MenuArray.h"
#include "forms/Twips.h"
#include "forms/VirtualKeys.h"
#include "mainwindow/ViewerPrograms.h"
#include "platform/Launcher.h"
#include "platform/WindowHandle.h"
#include "services/DestinationHistory.h"
#include "services/IniAccess.h"
#include "services/SettingsSchema.h"
#include "services/ShellFacades.h"
#include "services/SpecialFolders.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <exception>

namespace {

const QString kCaption = QStringLiteral("指定ディレクトリ以下一括解凍");
const QString kTitle = QStringLiteral("Brosskandelar");

constexpr int kKeyEnter = 13;
constexpr int kKeyW = 87;
constexpr int kShiftCtrl = 2;
constexpr int kShiftAlt = 4;

// What the run reports lands in the window: caption, rows, column widths, and a turn of the event loop.
class WindowSink : public ClassMdl::BatchSink {
public:
    explicit WindowSink(frmDir& window) : window_(window) {}
    void SetCaption(const QString& caption) override { window_.setWindowTitle(caption); }
    void AddRow(const ClassMdl::BatchRow& row) override
    {
        ListView& lv = *window_.Lv;
        const int item = lv.ListItemsAdd(row.name);
        lv.SetSubItem(item, 1, row.typeName);
        lv.SetSubItem(item, 2, row.folder);
        lv.SetSubItem(item, 3, row.reason);
    }
    void SizeColumns() override { window_.Lv->LvAutoSizeColumns(window_.Lv->ColumnHeadersCount()); }
    void Yield() override { QCoreApplication::processEvents(); }

private:
    frmDir& window_;
};

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top, int width)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(Twips::ToPixels(left), Twips::ToPixels(top), Twips::ToPixels(width), Twips::ToPixels(300));
    return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& text, int left, int top)
{
    auto* button = new QPushButton(text, parent);
    // Enter in a combo box belongs to the combo box, never to a default button.
    button->setAutoDefault(false);
    button->setGeometry(Twips::ToPixels(left), Twips::ToPixels(top), Twips::ToPixels(1400), Twips::ToPixels(360));
    return button;
}

QComboBox* MakeCombo(QWidget* parent, int left, int top, int width)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setGeometry(Twips::ToPixels(left), Twips::ToPixels(top), Twips::ToPixels(width), Twips::ToPixels(330));
    return combo;
}

}

frmDir::frmDir(QWidget* owner) : QDialog(owner)
{
    setModal(true);
    resize(Twips::ToPixels(9600), Twips::ToPixels(6600));
    Lb[0] = MakeLabel(this, QStringLiteral("ディレクトリパス(&D)"), 120, 150, 1700);
    Cmb[0] = MakeCombo(this, 1850, 120, 5900);
    Lb[0]->setBuddy(Cmb[0]);
    Lb[1] = MakeLabel(this, QStringLiteral("出力先"), 120, 570, 1700);
    Cmb[1] = MakeCombo(this, 1850, 540, 5900);
    Lb[1]->setBuddy(Cmb[1]);
    Lb[2] = MakeLabel(this, QStringLiteral("オプション"), 120, 990, 1700);
    Check1 = new QCheckBox(QStringLiteral("ディレクトリを作成"), this);
    Check1->setGeometry(Twips::ToPixels(1850), Twips::ToPixels(960), Twips::ToPixels(3000), Twips::ToPixels(330));
    Cmd[0] = MakeButton(this, QStringLiteral("処理開始(&S)"), 7950, 120);
    Cmd[1] = MakeButton(this, QStringLiteral("終了(&E)"), 7950, 960);
    Cmd[2] = MakeButton(this, QStringLiteral("出力先(&O)"), 7950, 540);

    ImageList1 = new ImageList(QSize(16, 16), this);
    Lv = new ListView(this);
    Lv->SetView(ListView::lvwReport);
    Lv->SetLabelEdit(ListView::lvwManual);
    Lv->SetSmallIcons(ImageList1);

    mnu_File_frmDir = new QMenu(QStringLiteral("ファイル(&F)"), this);
    mnu_Files = new MenuArray(mnu_File_frmDir, nullptr, this);
    mnu_Files->Add(0, QStringLiteral("実行(&E)"));
    mnu_Files->Add(1, QStringLiteral("フォルダを開く(&O)"));
    mnu_Files->Add(2, QStringLiteral("-"));
    mnu_Exviewer = mnu_File_frmDir->addMenu(QStringLiteral("外部ビューア"));
    mnu_Exviewers = new MenuArray(mnu_Exviewer, nullptr, this);
    mnu_Exviewers->Add(0, QStringLiteral("メモ帳"), QKeySequence(QStringLiteral("Ctrl+T")));
    mnu_Exviewers->Add(1, QStringLiteral("-"));
    mnu_Filess = new MenuArray(mnu_File_frmDir, nullptr, this);
    mnu_Filess->Add(0, QStringLiteral("削除(&D)"), QKeySequence(Qt::Key_Delete));
    mnu_Filess->Add(1, QStringLiteral("名前の変更(&N)"), QKeySequence(Qt::Key_F2));
    mnu_Filess->Add(2, QStringLiteral("-"));
    mnu_Filess->Add(3, QStringLiteral("プロパティ(&A)"));
    mnu_Filess->Add(4, QStringLiteral("終了(&W)"), QKeySequence(QStringLiteral("Ctrl+W")));

    for (int i = 0; i < int(Cmd.size()); ++i)
        connect(Cmd[size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
    // Enter in the destination box adds its text to its own list.
    connect(Cmb[1]->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { Cmb[1]->addItem(Cmb[1]->currentText()); });
    connect(Lv, &ListView::Click, this, &frmDir::Lv_Click);
    connect(Lv, &ListView::DblClick, this, &frmDir::Lv_DblClick);
    connect(Lv, &ListView::KeyDown, this, &frmDir::Lv_KeyDown);
    connect(Lv, &ListView::MouseUp, this, &frmDir::Lv_MouseUp);
    connect(Lv, &ListView::AfterLabelEdit, this, &frmDir::Lv_AfterLabelEdit);
    connect(mnu_Files, &MenuArray::Click, this, &frmDir::mnu_Files_Click);
    connect(mnu_Exviewers, &MenuArray::Click, this, &frmDir::mnu_Exviewers_Click);
    connect(mnu_Filess, &MenuArray::Click, this, &frmDir::mnu_Filess_Click);
}

frmDir::~frmDir() { platform::UnregisterWindow(platform::HandleOfWindow(this)); }

intptr_t frmDir::hWnd() { return platform::RegisterWindow(this); }

void frmDir::Open(QWidget* owner, const QString& folder)
{
    frmDir window(owner);
    window.Form_Load();
    window.Cmb[0]->addItem(folder);
    window.Cmb[0]->setEditText(folder);
    window.exec();
    window.Form_Unload();
}

void frmDir::Guarded(const char* handler, const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        FuncMdl::ShowMessage(QStringLiteral("エラー発生(%1)\r\n\r\n%2").arg(QLatin1String(handler), QString::fromStdString(e.what())),
                             16, kTitle);
    }
}

// ---- Loading and closing ---------------------------------------------------------------------------------------

void frmDir::Form_Load()
{
    Guarded("Form_Load", [this] {
        LoadBatchViewerMenu();
        LoadBatchDestinationHistory();
        Lv->ColumnHeadersAdd(QStringLiteral("ファイル名"));
        Lv->ColumnHeadersAdd(QStringLiteral("種類"), ListView::lvwColumnCenter);
        Lv->ColumnHeadersAdd(QStringLiteral("パス名"));
        Lv->ColumnHeadersAdd(QStringLiteral("エラー原因"));
        for (const QString& folder : {ClassMdl::GetWindowsFolder(true), ClassMdl::GetTempFolder(true, false),
                                      ClassMdl::GetSystemFolder(true), ClassMdl::GetDesktopFolder(true),
                                      ClassMdl::GetMyDocumentsFolder(true), ClassMdl::GetProgramFilesFolder(true)})
            Cmb[1]->addItem(folder);
        // The destination stays empty until the user types or picks one.
        Cmb[1]->setEditText(QString());
        setWindowTitle(kCaption);
    });
}

void frmDir::LoadBatchViewerMenu()
{
    for (const ViewerPrograms::Viewer& viewer : ViewerPrograms::Load())
        mnu_Exviewers->Add(viewer.slot + 2, viewer.caption);
}

void frmDir::LoadBatchDestinationHistory() { Cmb[1]->addItems(ClassMdl::ReadDestinationHistory()); }

void frmDir::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    Guarded("Form_Unload", [this] { SaveSearchDirHistory(); });
}

void frmDir::SaveSearchDirHistory()
{
    QStringList folders;
    for (int i = 0; i < Cmb[0]->count(); ++i)
        folders.append(Cmb[0]->itemText(i));
    SettingsSchema::WriteList(SettingsSchema::DirSearchPath, folders);
}

void frmDir::closeEvent(QCloseEvent* event)
{
    // A run in hand keeps the window: its rows and caption are still being written.
    if (running_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void frmDir::reject()
{
    if (!running_)
        QDialog::reject();
}

void frmDir::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The list fills the window below the controls; a window made too small just leaves it at its least size.
    const int width = std::max(0, Twips::ToPixels(Twips::FromPixels(this->width()) - 100));
    const int height = std::max(0, Twips::ToPixels(Twips::FromPixels(this->height()) - 1530));
    Lv->setGeometry(Twips::ToPixels(50), Twips::ToPixels(1440), width, height);
}

// ---- Buttons ---------------------------------------------------------------------------------------------------

void frmDir::AddKeepingText(QComboBox* combo, const QString& item)
{
    const QString text = combo->currentText();
    combo->addItem(item);
    combo->setEditText(text);
}

void frmDir::Cmd_Click(int index)
{
    Guarded("Cmd_Click", [this, index] {
        switch (index) {
        case 0: RunSearch(); break;
        case 1: close(); break;
        case 2: {
            const QString folder = ClassMdl::BrowseForFolder(hWnd(), QStringLiteral("出力先"));
            if (!folder.isEmpty())
                AddKeepingText(Cmb[1], folder);
            break;
        }
        default: break;
        }
    });
}

void frmDir::RunSearch()
{
    if (Cmb[0]->currentText().isEmpty() || Cmb[1]->currentText().isEmpty())
        return;
    Lv->ListItemsClear();
    if (!Cmb[0]->currentText().endsWith(QStringLiteral("*.*")))
        Cmb[0]->setEditText(Cmb[0]->currentText() + QStringLiteral("*.*"));

    const auto setBusy = [this](bool busy) {
        running_ = busy;
        for (QPushButton* button : Cmd)
            button->setEnabled(!busy);
        Lv->setEnabled(!busy);
        setEnabled(!busy);
    };
    setBusy(true);
    repaint();
    WindowSink sink(*this);
    ClassMdl::BatchSearch search(sink, hWnd(), Cmb[1]->currentText(), Check1->isChecked());
    try {
        search.SearchAndExtract(Cmb[0]->currentText());
    } catch (...) {
        setBusy(false);   // the window must not stay disabled under the error box
        throw;
    }
    setBusy(false);

    FuncMdl::ShowMessage(QStringLiteral("終了しました。解凍できないファイルは、リストビューに格納されています。"), 64, kTitle);
    setWindowTitle(kCaption);
}

// ---- The list and its menu -------------------------------------------------------------------------------------

int frmDir::GetItemCount() const { return Lv->ListItemsCount(); }

QString frmDir::GetSelectedItemPath() const
{
    const int item = Lv->SelectedItem();
    return item > 0 ? Lv->SubItem(item, 2) + Lv->ItemText(item) : QString();
}

QString frmDir::GetSelectedItemPaths() const
{
    QString paths;
    for (int item = 1; item <= Lv->ListItemsCount(); ++item)
        if (Lv->ItemSelected(item))
            paths += Lv->SubItem(item, 2) + Lv->ItemText(item) + QChar(0);
    return paths + QChar(0);
}

void frmDir::Lv_Click()
{
    Guarded("Lv_Click", [this] {
        const int item = Lv->SelectedItem();
        if (GetItemCount() > 0 && item > 0)
            SetSelectedFolder(Lv->SubItem(item, 2).chopped(1));
    });
}

void frmDir::Lv_DblClick()
{
    Guarded("Lv_DblClick", [this] {
        const QString path = GetSelectedItemPath();
        if (GetItemCount() > 0 && !path.isEmpty())
            FuncMdl::ShellOpenFile(path, hWnd());
    });
}

void frmDir::Lv_MouseUp(int button, int, int, int)
{
    if (button == VirtualKeys::vbRightButton && GetItemCount() > 0)
        mnu_File_frmDir->popup(QCursor::pos());
}

void frmDir::Lv_KeyDown(int keyCode, int shift)
{
    if (GetItemCount() == 0)
        return;
    if (keyCode == kKeyEnter && shift == kShiftCtrl)
        mnu_Files_Click(1);
    else if (keyCode == kKeyEnter && shift == kShiftAlt)
        mnu_Filess_Click(3);
    else if (keyCode == kKeyEnter)
        Lv_DblClick();
    else if (keyCode == VirtualKeys::vbKeyF2)
        mnu_Filess_Click(1);
    else if (keyCode == VirtualKeys::vbKeyDelete)
        mnu_Filess_Click(0);
    else if (keyCode == kKeyW && shift == kShiftCtrl)
        close();
}

void frmDir::Lv_AfterLabelEdit(bool& cancel, const QString& newText)
{
    // An empty name, or one that is no single name, is no rename.
    if (newText.isEmpty() || newText.contains(u'/')) {
        cancel = true;
        return;
    }
    Guarded("Lv_AfterLabelEdit", [this, &newText] {
        const int item = Lv->SelectedItem();
        if (item <= 0)
            return;
        const QString folder = Lv->SubItem(item, 2);
        // The row keeps the new text whatever the rename answers, as the list is only refreshed by a run.
        FuncMdl::ShellRenameFile(hWnd(), folder + Lv->ItemText(item), folder + newText);
    });
}

void frmDir::mnu_Files_Click(int index)
{
    Guarded("mnu_Files_Click", [this, index] {
        if (index == 0)
            Lv_DblClick();
        else if (index == 1 && GetItemCount() > 0 && !GetSelectedFolder().isEmpty())
            platform::OpenFolder(GetSelectedFolder() + u'/');
    });
}

void frmDir::mnu_Exviewers_Click(int index)
{
    Guarded("mnu_Exviewers_Click", [this, index] {
        const QString path = GetSelectedItemPath();
        if (path.isEmpty())
            return;
        if (index == 0)
            ViewerPrograms::OpenInTextEditor(path);
        else if (index >= 2)
            ViewerPrograms::Start(index - 2, path);
    });
}

void frmDir::mnu_Filess_Click(int index)
{
    Guarded("mnu_Filess_Click", [this, index] {
        const bool rows = GetItemCount() > 0;
        switch (index) {
        case 0:
            if (rows)
                FuncMdl::ShellDeleteFile(hWnd(), GetSelectedItemPaths());
            break;
        case 1:
            if (Lv->SelectedItem() > 0)
                Lv->StartLabelEdit();
            break;
        case 3:
            if (rows && !GetSelectedItemPath().isEmpty())
                FuncMdl::ShellShowProperties(hWnd(), GetSelectedItemPath());
            break;
        case 4: close(); break;
        default: break;
        }
    });
}
