// The main window's command surface: shortcuts and the items they reach per type, the toolbar by key, the
// file-list filter, the viewers, the destination browse, drops from a file manager and the toolbar's pictures.
#include "MainWindowTestSupport.h"
#include "TestFiles.h"

#include "contents/ClsArcOp.h"
#include "engine/detect/ArcType.h"
#include "engine/detect/FileFacts.h"
#include "engine/operations/MainMdl.h"
#include "engine/operations/Operations.h"
#include "forms/ListView.h"
#include "forms/MenuArray.h"
#include "forms/Toolbar.h"
#include "mainwindow/WindowOpeners.h"
#include "platform/FolderSlash.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"
#include "platform/ShellDialogs.h"
#include "services/PathText.h"
#include "services/SpecialFolders.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <optional>

using namespace MainWindowTest;
using platform::LaunchRequest;

namespace {

// Hands paths to a widget as a file manager's drop does; answers whether the widget took the drag.
bool Drop(QWidget* target, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls.append(QUrl::fromLocalFile(p));
    data.setUrls(urls);
    QWidget* receiver = target;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target))
        receiver = area->viewport();
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &enter);
    if (!enter.isAccepted() || enter.dropAction() == Qt::IgnoreAction)
        return false;
    QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &drop);
    QCoreApplication::processEvents();   // the drop's work runs once the drop has ended
    return drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction;
}

QStringList SelectedNames(const FileList* list)
{
    QStringList out;
    for (int i = 0; i < list->ListCount(); ++i)
        if (list->Selected(i))
            out.append(list->List(i));
    return out;
}

QStringList Rows(const FileList* list)
{
    QStringList out;
    for (int i = 0; i < list->ListCount(); ++i)
        out.append(list->List(i));
    return out;
}

QStringList ComboItems(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out.append(combo->itemText(i));
    return out;
}

int ButtonOf(const Toolbar* bar, const QString& key)
{
    for (int i = 1; i <= bar->ButtonsCount(); ++i)
        if (bar->Key(i) == key)
            return i;
    return 0;
}

}

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void shortcutsReachTheirItemsPerType_data();
    void shortcutsReachTheirItemsPerType();
    void shortcutsRestWhileBusy();
    void driverRowsReachTheirDrivers_data();
    void driverRowsReachTheirDrivers();
    void windowsAndQuestions();
    void toolbarKeys_data();
    void toolbarKeys();
    void commandsThatCannotWorkSaySo_data();
    void commandsThatCannotWorkSaySo();
    void helpOpensHelpFileElseReadme();
    void filterIsAppliedAndMirrored();
    void viewersGetTheFileAsOneArgument();
    void browsingKeepsNineteenDestinations();
    void drops_data();
    void drops();
    void toolbarPicturesAreDistinctAndGreyWhenOff();

private:
    QTemporaryDir tmp_;
    QString files_;
    QString other_;
    QList<LaunchRequest> launched_;
    QList<platform::DialogRequest> asked_;
    bool programsStart_ = true;   // what the desktop answers to every start
};

void TestCommands::initTestCase()
{
    // Only our own programs answer for types: the system's data folders are replaced by its mime database alone.
    const QString sysData = tmp_.path() + "/sysdata";
    QDir().mkpath(sysData);
    QVERIFY(QFile::link("/usr/share/mime", sysData + "/mime"));
    QVERIFY(QFile::link("/usr/share/icons", sysData + "/icons"));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(sysData));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(sysData));
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications/";
    WriteFile(apps + "brsk-files.desktop",
              "[Desktop Entry]\nType=Application\nName=Files\nExec=brsk-fm %U\nMimeType=inode/directory;\n");
    WriteFile(apps + "brsk-text.desktop",
              "[Desktop Entry]\nType=Application\nName=Text\nExec=brsk-text %f\nMimeType=text/plain;\n");
    platform::SetLaunchRecorder([this](const LaunchRequest& r) {
        launched_.append(r);
        return programsStart_;
    });
    platform::SetDialogHook([this](const platform::DialogRequest& r) {
        asked_.append(r);
        return QString();
    });

    files_ = tmp_.path() + "/files";
    other_ = tmp_.path() + "/other";
    QVERIFY(QDir().mkpath(files_ + "/sub"));
    QVERIFY(QDir().mkpath(other_));
    const QString fx = QStringLiteral(BRSK_FIXTURES_DIR);
    QVERIFY(QFile::copy(fx + "/lzh/lh6.lzh", files_ + "/lh6.lzh"));
    QVERIFY(QFile::copy(fx + "/zip/deflate.zip", files_ + "/deflate.zip"));
    for (const char* name : {"b.gca", "c.riz", "d.z01", "e.txt", "lh6.lzh.txt"})
        WriteFile(files_ + "/" + name, "x\n");
}

void TestCommands::cleanupTestCase()
{
    platform::SetLaunchRecorder({});
    platform::SetDialogHook({});
}

void TestCommands::init()
{
    ForgetSettings();
    QDir::setCurrent(files_);
    launched_.clear();
    asked_.clear();
    programsStart_ = true;
}

void TestCommands::cleanup() { CloseMain(); }

void TestCommands::shortcutsReachTheirItemsPerType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("reached");    // the Edit items the shortcuts Ctrl+E, Ctrl+L, Ctrl+T, Ctrl+R reach
    QTest::addColumn<QString>("editing");    // which of 削除 (11) and 名前の変更 (12) are offered
    QTest::newRow("nothing to do") << int(ArcTypeUnknown) << "" << "";
    QTest::newRow("full (ZIP)") << int(ArcTypeZip) << "5,6,7,10" << "11,12";
    QTest::newRow("no rename (TAR)") << int(ArcTypeTar) << "5,6,7,10" << "11";
    QTest::newRow("no rename, no delete (RAR)") << int(ArcTypeRar) << "5,6,7,10" << "";
    QTest::newRow("no delete (BGA)") << int(ArcTypeBga) << "5,6,7,10" << "12";
    QTest::newRow("split set") << 56 << "5" << "";
}

void TestCommands::shortcutsReachTheirItemsPerType()
{
    QFETCH(int, type);
    QFETCH(QString, reached);
    QFETCH(QString, editing);
    frmMain* w = frmMain::Instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    ClassMdl::CurrentFileType = type;
    w->UpdateMenusForType();
    QSignalSpy edit(w->mnuEdit_s, &MenuArray::Click);
    // The drivers behind them are not run here: the spy sees the item, and the items are the table's.
    QObject::disconnect(w->mnuEdit_s, &MenuArray::Click, w, nullptr);
    for (const QKeySequence& key : {QKeySequence("Ctrl+E"), QKeySequence("Ctrl+L"), QKeySequence("Ctrl+T"),
                                    QKeySequence("Ctrl+R")})
        QTest::keySequence(w, key);
    QStringList fired;
    for (const QList<QVariant>& call : edit)
        fired.append(call.at(0).toString());
    QCOMPARE(fired.join(','), reached);
    // Del and F2 belong to the panes while the file list has the focus: what the type allows is the items' state.
    QStringList offered;
    for (int item : {11, 12})
        if (w->mnuEdit_s->Item(item)->isEnabled())
            offered.append(QString::number(item));
    QCOMPARE(offered.join(','), editing);
}

void TestCommands::shortcutsRestWhileBusy()
{
    frmMain* w = frmMain::Instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    const QString temp = platform::WithoutSlash(ClassMdl::GetTempFolder(true, false));
    w->EnterBusyMode();
    QTest::keySequence(w, QKeySequence("Ctrl+F3"));
    QCOMPARE(w->Dir1->Path(), files_);
    w->UpdateMenusForType();
    QTest::keySequence(w, QKeySequence("Ctrl+F3"));
    QCOMPARE(w->Dir1->Path(), temp);
    QTest::keySequence(w, QKeySequence("Ctrl+W"));
    QTRY_VERIFY(!frmMain::Existing());
}

void TestCommands::driverRowsReachTheirDrivers_data()
{
    QTest::addColumn<QString>("how");     // "key:<toolbar key>", "seq:<shortcut>" or "menu:<popup item>"
    QTest::addColumn<QString>("made");    // what the driver leaves in the archive's folder
    QTest::newRow("ExtractFile") << "key:ExtractFile" << "extracted";
    QTest::newRow("Ctrl+E") << "seq:Ctrl+E" << "extracted";
    QTest::newRow("file menu, first item") << "menu:FilePopupFirst" << "extracted";
    QTest::newRow("CreateList") << "key:CreateList" << "level1.txt";
    QTest::newRow("Ctrl+L") << "seq:Ctrl+L" << "level1.txt";
    QTest::newRow("file menu, list output") << "menu:FilePopupLast" << "level1.txt";
}

void TestCommands::driverRowsReachTheirDrivers()
{
    QFETCH(QString, how);
    QFETCH(QString, made);
    platform::MessageBoxRecorder boxes;
    QTemporaryDir folder;
    QVERIFY(QFile::copy(QStringLiteral(BRSK_FIXTURES_DIR "/lzh/level1.lzh"), folder.path() + "/level1.lzh"));
    frmMain* w = frmMain::Instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    SelectFile(w, folder.path(), "level1.lzh");
    const QString what = how.section(u':', 1);
    if (how.startsWith(u"key:"))
        w->Tb_Top->Action(ButtonOf(w->Tb_Top, what))->trigger();
    else if (how.startsWith(u"seq:"))
        QTest::keySequence(w, QKeySequence(what));
    else
        w->RunCommand(what == u"FilePopupFirst" ? frmMain::Menu::FilePopupFirst : frmMain::Menu::FilePopupLast, 0);
    const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (made == u"extracted")
        QVERIFY2(left.size() > 1 && !left.contains("level1.txt"), qPrintable(left.join(',')));
    else
        QCOMPARE(left, (QStringList{"level1.lzh", made}));
}

void TestCommands::windowsAndQuestions()
{
    QStringList opened;
    WindowOpeners::SetVersionOpener([&](QWidget*) { opened.append("version"); });
    WindowOpeners::SetSettingsOpener([&](QWidget*) { opened.append("settings"); });
    WindowOpeners::SetBatchOpener([&](QWidget*, const QString& folder) { opened.append("batch " + folder); });
    platform::MessageBoxRecorder boxes({platform::kAnswerNo});
    frmMain* w = frmMain::Instance();
    using M = frmMain::Menu;
    w->RunCommand(M::Help, 2);
    w->Tb_Top->Action(ButtonOf(w->Tb_Top, "MyVersion"))->trigger();
    w->RunCommand(M::Edit, 14);
    w->RunCommand(M::DirPopup, 0);
    QCOMPARE(opened, (QStringList{"version", "version", "settings", "batch " + files_ + "/"}));

    // Select all, the list modes, Stop.
    w->RunCommand(M::Edit, 0);
    QCOMPARE(SelectedNames(w->File1), Rows(w->File1));
    w->RunCommand(M::View, 2);
    QCOMPARE(w->ListView1->View(), int(ListView::lvwList));
    for (int i = 0; i <= 3; ++i)
        QCOMPARE(w->mnuVisial_s->Item(i)->isChecked(), i == 2);
    w->Tb_Top->Action(3)->setEnabled(true);
    w->Tb_Top->Action(3)->trigger();
    QVERIFY(w->StopRequested());

    // Deleting entries asks nothing of an empty list, and nothing happens on No.
    SelectFile(w, files_, "e.txt");
    boxes.calls.clear();
    w->ListView1->ListItemsClear();
    w->RunCommand(M::LvPopupLast, 0);
    QCOMPARE(boxes.calls.size(), size_t(0));
    SelectFile(w, files_, "lh6.lzh");
    w->RunCommand(M::LvPopupLast, 0);
    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].style, 324);
    QCOMPARE(w->ListView1->ListItemsCount(), 1);

    // A file renamed to its own name asks the shell nothing.
    MainMdl::SetInputDialogHook([](const QString&, const QString&, bool, const QString& text) {
        return std::optional<QString>(text);
    });
    w->RunCommand(M::FilePopupLast, 4);
    MainMdl::SetInputDialogHook({});
    QVERIFY(QFile::exists(files_ + "/lh6.lzh"));
    QVERIFY(asked_.isEmpty());
}

void TestCommands::toolbarKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("folder");    // where the panes end; "" = where they were
    QTest::addColumn<QString>("opened");    // what was handed to the desktop
    QTest::addColumn<bool>("reset");        // the archive shown is dropped
    const auto at = [](const QString& f) { return platform::WithoutSlash(f); };
    QTest::newRow("Explorer") << "Explorer" << "" << "files" << false;
    QTest::newRow("WinDir") << "WinDir" << at(ClassMdl::GetWindowsFolder(true)) << "" << true;
    QTest::newRow("SysDir") << "SysDir" << at(ClassMdl::GetSystemFolder(true)) << "" << true;
    QTest::newRow("TmpDir") << "TmpDir" << at(ClassMdl::GetTempFolder(true, false)) << "" << true;
    QTest::newRow("ProgDir") << "ProgDir" << at(ClassMdl::GetProgramFilesFolder(true)) << "" << true;
    QTest::newRow("ExtractPath with a destination") << "ExtractPath" << "other" << "" << true;
    QTest::newRow("ExtractPath without one") << "ExtractPath" << "" << "" << false;
    QTest::newRow("HelpFile without a help file") << "HelpFile" << "" << "" << false;
}

void TestCommands::toolbarKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, folder);
    QFETCH(QString, opened);
    QFETCH(bool, reset);
    platform::MessageBoxRecorder boxes;
    frmMain* w = frmMain::Instance();
    if (QTest::currentDataTag() == QLatin1String("ExtractPath with a destination"))
        w->Combo1->setEditText(other_ + "/");
    SelectFile(w, files_, "lh6.lzh");
    QCOMPARE(w->Label1->text(), files_ + "/lh6.lzh");
    w->Tb_Top->Action(ButtonOf(w->Tb_Top, key))->trigger();

    const QString expectedFolder = folder.isEmpty() ? files_ : folder == "other" ? other_ : folder;
    QCOMPARE(w->Dir1->Path(), expectedFolder);
    QCOMPARE(w->Label1->text().isEmpty(), reset);
    QStringList handed;
    for (const LaunchRequest& r : std::as_const(launched_))
        handed.append(QFileInfo(r.target).fileName());
    for (const platform::DialogRequest& r : std::as_const(asked_))
        if (r.kind == platform::DialogRequest::OpenWith)
            handed.append(QFileInfo(r.path).fileName());
    QCOMPARE(handed, opened.isEmpty() ? QStringList() : QStringList{opened});
}

void TestCommands::commandsThatCannotWorkSaySo_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("text");   // how the one box begins
    const QString noFileManager = "フォルダを開くファイルマネージャーが見つからないため、検索できません。";
    QTest::newRow("検索, Edit menu (Ctrl+F)") << int(frmMain::Menu::Edit) << 3 << noFileManager;
    QTest::newRow("検索, folder menu") << int(frmMain::Menu::DirPopup) << 3 << noFileManager;
    QTest::newRow("opening an entry (double click)") << int(frmMain::Menu::Edit) << 9
                                                      << "ファイルを開くプログラムを起動できません。";
    QTest::newRow("F1 without a help file or README") << int(frmMain::Menu::Help) << 0 << "ヘルプファイルが見つかりません。";
}

// A command that cannot do its work says why in a box: the desktop starts no program here.
void TestCommands::commandsThatCannotWorkSaySo()
{
    QFETCH(int, menu);
    QFETCH(int, item);
    QFETCH(QString, text);
    programsStart_ = false;
    frmMain* w = frmMain::Instance();
    SelectFile(w, files_, "lh6.lzh");
    w->ListView1->SetSelectedItem(1);
    platform::MessageBoxRecorder boxes;
    w->RunCommand(frmMain::Menu(menu), item);
    QCOMPARE(boxes.calls.size(), size_t(1));
    QVERIFY2(boxes.calls[0].text.startsWith(text), qPrintable(boxes.calls[0].text));
}

// F1 opens the help file beside the program; without it, the README where the installation keeps it.
void TestCommands::helpOpensHelpFileElseReadme()
{
    const QString readme = frmMain::InstalledReadme();
    const QString helpFile = FuncMdl::GetAppPath() + "brskhelp.chm";
    QVERIFY(readme.endsWith("/share/doc/Brosskandelar/README.md"));
    QVERIFY(!QFileInfo::exists(readme) && !QFileInfo::exists(helpFile));
    WriteFile(readme, "# Brosskandelar\n");
    frmMain* w = frmMain::Instance();
    platform::MessageBoxRecorder boxes;
    w->RunCommand(frmMain::Menu::Help, 0);
    WriteFile(helpFile, "help\n");
    w->RunCommand(frmMain::Menu::Help, 0);
    QFile::remove(helpFile);
    QFile::remove(readme);
    QDir().rmpath(QFileInfo(readme).path());
    QCOMPARE(boxes.calls.size(), size_t(0));
    QStringList targets;
    for (const LaunchRequest& r : std::as_const(launched_))
        targets.append(r.target);
    for (const platform::DialogRequest& r : std::as_const(asked_))
        targets.append(r.path);
    QCOMPARE(targets, (QStringList{readme, helpFile}));
}

void TestCommands::filterIsAppliedAndMirrored()
{
    WriteFile(platform::SettingsFilePath(), "[Gene_02]\nUserPattern=*.txt\n");
    frmMain* w = frmMain::Instance();
    const auto checked = [w] {
        QStringList out;
        for (int i = 13; i <= 15; ++i)
            if (w->mnuVisial_s->Item(i)->isChecked())
                out.append(QString::number(i));
        return out.join(',');
    };
    const QStringList all{"b.gca", "c.riz", "d.z01", "deflate.zip", "e.txt", "lh6.lzh", "lh6.lzh.txt"};
    QCOMPARE(Rows(w->File1), all);

    // The View menu's list shows GCA, Riz and numbered parts, and leaves the archive shown.
    SelectFile(w, files_, "lh6.lzh");
    w->mnuVisial_s->Item(14)->trigger();
    QCOMPARE(Rows(w->File1), (QStringList{"b.gca", "c.riz", "d.z01", "deflate.zip", "lh6.lzh"}));
    QVERIFY(w->Tb_Top->Value(23));
    QCOMPARE(checked(), QStringLiteral("14"));
    QVERIFY(!w->Label1->text().isEmpty());

    // The toolbar's list is the shorter one (".riz" still matches its "*.r**") and resets the window.
    w->Tb_Top->Action(23)->trigger();
    QCOMPARE(Rows(w->File1), (QStringList{"c.riz", "deflate.zip", "lh6.lzh"}));
    QVERIFY(w->Label1->text().isEmpty());

    w->Tb_Top->Action(24)->trigger();
    QCOMPARE(Rows(w->File1), (QStringList{"e.txt", "lh6.lzh.txt"}));
    QCOMPARE(checked(), QStringLiteral("15"));
    QVERIFY(w->Tb_Top->Value(24) && !w->Tb_Top->Value(23));

    w->mnuVisial_s->Item(13)->trigger();
    QCOMPARE(Rows(w->File1), all);
    QVERIFY(w->Tb_Top->Value(22) && !w->Tb_Top->Value(24));
    QCOMPARE(checked(), QStringLiteral("13"));
}

void TestCommands::viewersGetTheFileAsOneArgument()
{
    const QString viewer = WriteFile(tmp_.path() + "/bin/my viewer", "#!/bin/sh\n");
    QFile(viewer).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    WriteFile(platform::SettingsFilePath(),
              ("[ApplicationPath]\nAppPath3=" + viewer + "\nAppPath5=" + tmp_.path() + "/bin/gone\n").toUtf8());
    frmMain* w = frmMain::Instance();
    QCOMPARE(w->mnuOutExe_s->Item(5)->text(), QStringLiteral("my viewer"));
    SelectFile(w, files_, "e.txt");
    w->mnuOutExe_s->Item(5)->trigger();
    w->mnuOutExe_s->Item(7)->trigger();   // a program that is gone: nothing
    QCOMPARE(launched_.size(), 1);
    QCOMPARE(launched_[0].program, viewer);
    QCOMPARE(launched_[0].arguments, QStringList{files_ + "/e.txt"});

    launched_.clear();
    w->mnuOutExe_s->Item(0)->trigger();   // the text editor
    QCOMPARE(launched_.size(), 1);
    QCOMPARE(launched_[0].target, files_ + "/e.txt");
}

void TestCommands::browsingKeepsNineteenDestinations()
{
    frmMain* w = frmMain::Instance();
    for (int i = 0; i < 19; ++i)
        w->Combo1->addItem(QStringLiteral("/old%1/").arg(i));
    platform::SetDialogHook([this](const platform::DialogRequest& r) {
        return r.kind == platform::DialogRequest::PickFolder ? other_ + "/" : QString();
    });
    w->Command1->click();
    platform::SetDialogHook([this](const platform::DialogRequest& r) {
        asked_.append(r);
        return QString();
    });
    QCOMPARE(w->Combo1->count(), 19);
    QCOMPARE(w->Combo1->itemText(0), QStringLiteral("/old1/"));
    QCOMPARE(w->Combo1->currentText(), other_ + "/");
    w->Command1->click();   // cancelled: nothing changes
    QCOMPARE(w->Combo1->count(), 19);
    QCOMPARE(w->Combo1->currentText(), other_ + "/");
}

void TestCommands::drops_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("kind");   // select, history, folders, nothing
    for (const char* t : {"File1", "Drive1", "Label1", "Fram0", "window", "Tb_Top"})
        QTest::newRow(t) << t << "select";
    for (const char* t : {"Combo1", "Command1", "Check0", "Check1", "OptObj0", "OptObj1"})
        QTest::newRow(t) << t << "history";
    QTest::newRow("Dir1") << "Dir1" << "folders";
    QTest::newRow("Fram1") << "Fram1" << "nothing";
    QTest::newRow("ListView1") << "ListView1" << "nothing";
}

void TestCommands::drops()
{
    QFETCH(QString, target);
    QFETCH(QString, kind);
    platform::MessageBoxRecorder boxes;
    frmMain* w = frmMain::Instance();
    const QMap<QString, QWidget*> targets{
        {"File1", w->File1},     {"Drive1", w->Drive1},     {"Label1", w->Label1},   {"Fram0", w->Fram[0]},
        {"window", w},           {"Tb_Top", w->Tb_Top},     {"Combo1", w->Combo1},   {"Command1", w->Command1},
        {"Check0", w->Check[0]}, {"Check1", w->Check[1]},   {"OptObj0", w->OptObj[0]}, {"OptObj1", w->OptObj[1]},
        {"Dir1", w->Dir1},       {"Fram1", w->Fram[1]},     {"ListView1", w->ListView1}};
    QWidget* on = targets.value(target);
    QVERIFY(on);
    FuncMdl::SetPathDrvOb(other_, *w->Dir1, *w->Drive1);
    w->Combo1->setEditText(QStringLiteral("typed"));

    const bool took = Drop(on, {files_ + "/sub", files_ + "/lh6.lzh", files_ + "/deflate.zip", files_ + "/gone.lzh"});
    QCOMPARE(took, kind != "nothing");
    if (kind == "select") {
        // Both files of the folder are selected; the last one found is the one identified.
        QCOMPARE(w->Dir1->Path(), files_);
        QCOMPARE(SelectedNames(w->File1), (QStringList{"deflate.zip", "lh6.lzh"}));
        QCOMPARE(w->Label1->text(), files_ + "/deflate.zip");
        QCOMPARE(ClassMdl::CurrentFileType, int(ArcTypeZip));
    } else {
        QVERIFY(SelectedNames(w->File1).isEmpty());
        QVERIFY(w->Label1->text().isEmpty());
    }
    // Only folders join the history, each with its trailing "/", also twice; the text typed stays.
    Drop(on, {files_ + "/sub"});
    const QStringList history = kind == "history" ? QStringList{files_ + "/sub/", files_ + "/sub/"} : QStringList();
    QCOMPARE(ComboItems(w->Combo1), history);
    QCOMPARE(w->Combo1->currentText(), QStringLiteral("typed"));
    QCOMPARE(w->Dir1->Path(), kind == "folders" ? files_ + "/sub" : kind == "select" ? files_ : other_);
    QCOMPARE(boxes.calls.size(), size_t(0));
}

void TestCommands::toolbarPicturesAreDistinctAndGreyWhenOff()
{
    QList<QImage> seen;
    for (int i = 1; i <= 22; ++i) {
        const QIcon icon = frmMain::ToolbarPicture(i);
        const QImage normal = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!normal.isNull(), qPrintable(QString::number(i)));
        QVERIFY2(!seen.contains(normal), qPrintable(QString::number(i)));
        seen.append(normal);
        const QImage off = icon.pixmap(16, 16, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(off != normal, qPrintable(QString::number(i)));
    }
    // The contents list's type icons come from the same theme, one per type rather than the generic one.
    frmMain::Instance();
    const QString text = ClsArcOp::GetTypeIconSource(QStringLiteral("notes.txt"));
    const QString picture = ClsArcOp::GetTypeIconSource(QStringLiteral("photo.png"));
    QVERIFY2(!text.isEmpty() && !picture.isEmpty() && text != picture, qPrintable(text + " " + picture));
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
