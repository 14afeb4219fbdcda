// The selection road on real files: type, status text, enabled commands, caption count and contents; the folder
// poll; busy mode.
#include "MainWindowTestSupport.h"
#include "TestFiles.h"

#include "engine/operations/Operations.h"
#include "forms/DriveList.h"
#include "forms/ListView.h"
#include "forms/MenuArray.h"
#include "forms/Toolbar.h"
#include "platform/MessageBox.h"
#include "platform/ShellDialogs.h"
#include "services/IniAccess.h"
#include "services/PathText.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace MainWindowTest;

namespace {

const QString kCaption = QStringLiteral("Brosskandelar v1.26i");

QString ToolbarOff(frmMain* w)
{
    QStringList off;
    for (int i = 1; i <= w->Tb_Top->ButtonsCount(); ++i)
        if (!w->Tb_Top->Enabled(i))
            off.append(QString::number(i));
    return off.join(',');
}

QString EditOff(frmMain* w)
{
    QStringList off;
    for (int i = 0; i <= 14; ++i)
        if (!w->mnuEdit_s->Item(i)->isEnabled())
            off.append(QString::number(i));
    return off.join(',');
}

void Copy(const QString& from, const QString& to) { QVERIFY(QFile::copy(from, to)); }

}

class TestSelection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void selectionRoad_data();
    void selectionRoad();
    void listingTurnedOff();
    void entryCountTurnedOff();
    void vanishedFileResets();
    void identificationErrorLeavesWindowUsable();
    void severalFilesOfferBatchCommands();
    void busyMode();
    void folderPollAfterRenameAndDelete();
    void folderPollKeepsSelectionOnOtherChanges();
    void folderPollFolderDeleted();
    void folderPollChangesOnlyTheRowsThatChanged();
    void outputFreeSpaceCaption();
    void driveWithoutMedium();
    void keysAndClicksOfThePanes();
    void deleteKeyGoesToTheFocusedPane_data();
    void deleteKeyGoesToTheFocusedPane();

private:
    QTemporaryDir tmp_;
    QString files_;
};

void TestSelection::initTestCase()
{
    files_ = tmp_.path() + "/files";
    QVERIFY(QDir().mkpath(files_));
    const QString fx = QStringLiteral(BRSK_FIXTURES_DIR);
    Copy(fx + "/lzh/lh6.lzh", files_ + "/lh6.lzh");
    Copy(fx + "/zip/deflate.zip", files_ + "/deflate.zip");
    Copy(fx + "/tar/sample.tar", files_ + "/sample.tar");
    Copy(fx + "/hostile/lzh-truncated.lzh", files_ + "/truncated.lzh");
    WriteFile(files_ + "/empty.dat", QByteArray());
    WriteFile(files_ + "/readme.txt", "just some text\n");
    WriteFile(files_ + "/part.001", QByteArray(100, 'a'));
    WriteFile(files_ + "/part.002", QByteArray(50, 'b'));
}

void TestSelection::init()
{
    ForgetSettings();
    QDir::setCurrent(tmp_.path());
}

void TestSelection::cleanup() { CloseMain(); }

void TestSelection::selectionRoad_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("statusStart");
    QTest::addColumn<QString>("toolbarOff");
    QTest::addColumn<QString>("editOff");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("popupCaption");
    QTest::addColumn<bool>("cutShort");   // the listing says it stops at the damage
    QTest::newRow("LZH") << "lh6.lzh" << 1 << "LZH書庫 " << "3" << "" << true << true << "[LZH書庫] 解凍できます" << false;
    QTest::newRow("ZIP") << "deflate.zip" << 2 << "ZIP書庫 " << "3" << "" << true << true << "[ZIP書庫] 解凍できます" << false;
    QTest::newRow("TAR") << "sample.tar" << 11 << "TAR書庫 " << "3,11" << "12" << true << true
                         << "[TAR書庫] 解凍できます" << false;
    // The library cannot count a damaged archive (it answers -1): the caption claims no number.
    QTest::newRow("damaged LZH") << "truncated.lzh" << 1 << "LZH書庫 " << "3" << "" << false << true
                                 << "[LZH書庫] 解凍できます" << true;
    QTest::newRow("split part") << "part.001" << 56 << "ノーマル分割(*.001) " << "3,6,7,8,9,10,11,12"
                                << "6,7,8,9,10,11,12" << false << true << "[ノーマル分割 (*.001)] 結合できます" << false;
    QTest::newRow("unknown") << "readme.txt" << 0 << "未対応または認識できないファイルです 15Byte ("
                             << "3,5,6,7,8,9,10,11,12" << "4,5,6,7,8,9,10,11,12" << false << false << "" << false;
    QTest::newRow("empty") << "empty.dat" << 201 << "サイズ 0 のファイルです [empty.dat] 0Byte ("
                           << "3,5,6,7,8,9,10,11,12" << "4,5,6,7,8,9,10,11,12" << false << false << "" << false;
}

void TestSelection::selectionRoad()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, statusStart);
    QFETCH(QString, toolbarOff);
    QFETCH(QString, editOff);
    QFETCH(bool, counted);
    QFETCH(bool, listed);
    QFETCH(QString, popupCaption);
    QFETCH(bool, cutShort);

    platform::MessageBoxRecorder boxes;
    frmMain* w = frmMain::Instance();
    SelectFile(w, files_, name);
    QCOMPARE(boxes.calls.size(), size_t(cutShort ? 1 : 0));
    QCOMPARE(ClassMdl::CurrentFileType, type);
    QCOMPARE(w->Label1->text(), files_ + "/" + name);
    QVERIFY2(w->StatusText().startsWith(statusStart), qPrintable(w->StatusText()));
    QVERIFY(w->StatusText().endsWith(FuncMdl::GetFileSizeText(files_ + "/" + name) + ")"));
    QCOMPARE(ToolbarOff(w), toolbarOff);
    QCOMPARE(EditOff(w), editOff);
    QVERIFY(w->FileClickDone());
    if (counted)
        QVERIFY2(QRegularExpression("^Brosskandelar v1\\.26i - [1-9][0-9]*個のファイルが格納されています。$")
                     .match(w->windowTitle())
                     .hasMatch(),
                 qPrintable(w->windowTitle()));
    else
        QCOMPARE(w->windowTitle(), kCaption);
    QCOMPARE(w->ListView1->ListItemsCount() > 0, listed);
    QAction* first = w->mnuFile_PopUp_s->Item(0);
    QCOMPARE(first->isVisible(), !popupCaption.isEmpty());
    if (!popupCaption.isEmpty())
        QCOMPARE(first->text(), popupCaption);
    const bool offered = type != 0 && type != 201 && type != 56;
    QCOMPARE(w->mnuEternalDir->isVisible(), offered);
    QCOMPARE(w->mnuFile_PopUp_ss->Item(0)->isVisible(), offered);
}

void TestSelection::listingTurnedOff()
{
    FuncMdl::WriteIniString("Gene_01", "ArcFileItem", "1");
    frmMain* w = frmMain::Instance();
    SelectFile(w, files_, "deflate.zip");
    QCOMPARE(ClassMdl::CurrentFileType, 2);
    QCOMPARE(w->ListView1->ListItemsCount(), 0);
    QVERIFY(w->Tb_Top->Enabled(5));
    // A split set still gets its summary row.
    SelectFile(w, files_, "part.001");
    QCOMPARE(w->ListView1->ListItemsCount(), 1);
}

void TestSelection::entryCountTurnedOff()
{
    FuncMdl::WriteIniString("Gene_01", "ArcFileCount", "1");
    frmMain* w = frmMain::Instance();
    SelectFile(w, files_, "lh6.lzh");
    QCOMPARE(w->windowTitle(), kCaption);
    QVERIFY(w->ListView1->ListItemsCount() > 0);
}

void TestSelection::vanishedFileResets()
{
    frmMain* w = frmMain::Instance();
    SelectFile(w, files_, "deflate.zip");
    QCOMPARE(ClassMdl::CurrentFileType, 2);
    WriteFile(files_ + "/brief.lzh", "short-lived");
    w->File1->Refresh();
    const int row = FuncMdl::LbFindString(w->File1, "brief.lzh");
    QVERIFY(row >= 0);
    QVERIFY(QFile::remove(files_ + "/brief.lzh"));
    w->File1->SetListIndex(row);
    w->File1->SetSelected(row, true);
    w->File1_Click();
    QCOMPARE(w->Label1->text(), QString());
    QCOMPARE(ClassMdl::CurrentFileType, 2);
    QCOMPARE(w->ListView1->ListItemsCount(), 0);
    QCOMPARE(ToolbarOff(w), QStringLiteral("3,4,5,6,7,8,9,10,11,12"));
    QVERIFY(w->FileClickDone());
}

void TestSelection::identificationErrorLeavesWindowUsable()
{
    // A link to nothing is in the list and "exists", but has no length to read.
    const QString folder = tmp_.path() + "/broken";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::link(folder + "/nowhere", folder + "/broken.lzh"));
    platform::MessageBoxRecorder boxes;
    frmMain* w = frmMain::Instance();
    SelectFile(w, folder, "broken.lzh");
    QCOMPARE(boxes.calls.size(), size_t(1));
    QVERIFY(boxes.calls[0].text.startsWith(QStringLiteral("エラー発生\r\n\r\n")));
    QCOMPARE(boxes.calls[0].style, 16);
    QCOMPARE(boxes.calls[0].title, QStringLiteral("Brosskandelar"));
    QCOMPARE(frmMain::Existing(), w);
    QCOMPARE(w->Label1->text(), QString());   // no command acts on a file whose type is unknown
    QVERIFY(w->FileClickDone());
    QVERIFY(w->Tb_Top->Enabled(1));
    QVERIFY(w->mnuFile->menuAction()->isEnabled());
    QVERIFY(!w->Tb_Top->Enabled(5));
    // The window goes on working.
    SelectFile(w, files_, "lh6.lzh");
    QCOMPARE(ClassMdl::CurrentFileType, 1);
}

void TestSelection::severalFilesOfferBatchCommands()
{
    frmMain* w = frmMain::Instance();
    FuncMdl::SetPathDrvOb(files_, *w->Dir1, *w->Drive1);
    const int text = FuncMdl::LbFindString(w->File1, "readme.txt");
    w->File1->SetSelected(FuncMdl::LbFindString(w->File1, "lh6.lzh"), true);
    w->File1->SetSelected(text, true);
    w->File1->SetListIndex(text);
    w->File1_Click();
    QCOMPARE(ClassMdl::CurrentFileType, 0);
    QCOMPARE(ToolbarOff(w), QStringLiteral("3,8,9,10,11,12"));
    QCOMPARE(EditOff(w), QStringLiteral("4,8,9,10,11,12"));
    QVERIFY(w->mnuFile_PopUp_s->Item(0)->isVisible());
    QCOMPARE(w->mnuFile_PopUp_s->Item(0)->text(), QStringLiteral("[2個] を一括で処理する"));
    QVERIFY(w->mnuEternalDir->isVisible());
}

void TestSelection::busyMode()
{
    frmMain* w = frmMain::Instance();
    SelectFile(w, files_, "lh6.lzh");
    w->EnterBusyMode();
    QCOMPARE(ToolbarOff(w), QStringLiteral("1,2,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27"));
    for (QMenu* menu : {w->mnuFile, w->mnuEdit, w->mnuVisial, w->mnuHelp})
        QVERIFY(!menu->menuAction()->isEnabled());
    // The panes stay live.
    QVERIFY(w->File1->isEnabled() && w->Dir1->isEnabled());
    w->UpdateToolbarForType();
    w->UpdateMenusForType();
    w->UpdateFilePopup();
    QCOMPARE(ToolbarOff(w), QStringLiteral("3"));
    for (QMenu* menu : {w->mnuFile, w->mnuEdit, w->mnuVisial, w->mnuHelp})
        QVERIFY(menu->menuAction()->isEnabled());
}

void TestSelection::folderPollAfterRenameAndDelete()
{
    const QString folder = tmp_.path() + "/poll-rename";
    QVERIFY(QDir().mkpath(folder));
    Copy(files_ + "/lh6.lzh", folder + "/old.lzh");
    WriteFile(folder + "/other.txt", "x");
    frmMain* w = frmMain::Instance();
    SelectFile(w, folder, "old.lzh");
    QCOMPARE(w->Label1->text(), folder + "/old.lzh");
    w->TFile_Timer();   // nothing changed: nothing happens
    QCOMPARE(w->Label1->text(), folder + "/old.lzh");

    QVERIFY(QFile::rename(folder + "/old.lzh", folder + "/new.lzh"));
    w->TFile_Timer();
    QVERIFY(FuncMdl::LbFindString(w->File1, "new.lzh") >= 0);
    QCOMPARE(FuncMdl::LbFindString(w->File1, "old.lzh"), -1);
    QCOMPARE(FuncMdl::LbGetSelCount(w->File1), 0);
    QCOMPARE(w->Label1->text(), QString());

    SelectFile(w, folder, "other.txt");
    QVERIFY(QFile::remove(folder + "/other.txt"));
    w->TFile_Timer();
    QCOMPARE(w->File1->ListCount(), 1);
    QCOMPARE(FuncMdl::LbGetSelCount(w->File1), 0);
}

void TestSelection::folderPollKeepsSelectionOnOtherChanges()
{
    const QString folder = tmp_.path() + "/poll-keep";
    QVERIFY(QDir().mkpath(folder));
    Copy(files_ + "/lh6.lzh", folder + "/keep.lzh");
    frmMain* w = frmMain::Instance();
    SelectFile(w, folder, "keep.lzh");
    WriteFile(folder + "/arrived.txt", "x");
    w->TFile_Timer();
    QCOMPARE(w->File1->ListCount(), 2);
    QCOMPARE(FuncMdl::LbGetSelCount(w->File1), 1);
    QVERIFY(w->File1->Selected(FuncMdl::LbFindString(w->File1, "keep.lzh")));
    QCOMPARE(w->Label1->text(), folder + "/keep.lzh");
    // The next change is seen from the same row: the file stays selected poll after poll.
    WriteFile(folder + "/later.txt", "x");
    w->TFile_Timer();
    QCOMPARE(FuncMdl::LbGetSelCount(w->File1), 1);
    QCOMPARE(w->File1->ListIndex(), FuncMdl::LbFindString(w->File1, "keep.lzh"));
    QCOMPARE(w->Label1->text(), folder + "/keep.lzh");

    // Two selected files and a change: the selection goes and the window is reset.
    w->File1->SetSelected(FuncMdl::LbFindString(w->File1, "arrived.txt"), true);
    WriteFile(folder + "/third.txt", "x");
    w->TFile_Timer();
    QCOMPARE(FuncMdl::LbGetSelCount(w->File1), 0);
    QCOMPARE(w->Label1->text(), QString());
}

// A file made and one removed in a long folder: the rows of the others are the same rows as before, the selected
// file stays selected and current, and the row at the top of the list stays at the top.
void TestSelection::folderPollChangesOnlyTheRowsThatChanged()
{
    const QString folder = tmp_.path() + "/poll-rows";
    QVERIFY(QDir().mkpath(folder));
    for (int i = 0; i < 400; ++i)
        WriteFile(folder + QStringLiteral("/file%1.txt").arg(i, 3, 10, QLatin1Char('0')), "x");
    Copy(files_ + "/lh6.lzh", folder + "/file250.lzh");
    frmMain* w = frmMain::Instance();
    w->show();
    SelectFile(w, folder, "file250.lzh");
    FileList* list = w->File1;
    list->scrollToItem(list->item(FuncMdl::LbFindString(list, "file200.txt")), QAbstractItemView::PositionAtTop);
    QCOMPARE(list->itemAt(0, 0)->text(), QStringLiteral("file200.txt"));
    QListWidgetItem* const selectedRow = list->item(list->ListIndex());
    QListWidgetItem* const otherRow = list->item(FuncMdl::LbFindString(list, "file300.txt"));

    WriteFile(folder + "/file000a.txt", "x");   // sorts in above the rows shown
    QVERIFY(QFile::remove(folder + "/file100.txt"));
    QVERIFY(QFile::remove(folder + "/file350.txt"));
    w->TFile_Timer();
    QCOMPARE(list->ListCount(), 400);
    QCOMPARE(list->List(1), QStringLiteral("file000a.txt"));
    QCOMPARE(FuncMdl::LbFindString(list, "file100.txt"), -1);
    QCOMPARE(list->item(FuncMdl::LbFindString(list, "file300.txt")), otherRow);
    QCOMPARE(list->item(list->ListIndex()), selectedRow);
    QCOMPARE(FuncMdl::LbGetSelCount(list), 1);
    QVERIFY(selectedRow->isSelected());
    QCOMPARE(list->itemAt(0, 0)->text(), QStringLiteral("file200.txt"));
    QCOMPARE(w->Label1->text(), folder + "/file250.lzh");
    w->hide();
}

void TestSelection::folderPollFolderDeleted()
{
    const QString parent = tmp_.path() + "/poll-parent";
    QVERIFY(QDir().mkpath(parent + "/child"));
    frmMain* w = frmMain::Instance();
    FuncMdl::SetPathDrvOb(parent + "/child", *w->Dir1, *w->Drive1);
    QVERIFY(QDir(parent + "/child").removeRecursively());
    w->TFile_Timer();
    QCOMPARE(w->Dir1->Path(), parent);
    QCOMPARE(w->File1->Path(), parent);
    // The new folder is watched: a change there is seen.
    WriteFile(parent + "/seen.txt", "x");
    w->TFile_Timer();
    QVERIFY(FuncMdl::LbFindString(w->File1, "seen.txt") >= 0);
}

void TestSelection::outputFreeSpaceCaption()
{
    frmMain* w = frmMain::Instance();
    FuncMdl::SetPathDrvOb(files_, *w->Dir1, *w->Drive1);
    w->ShowOutputFreeSpace();
    const QString root = FuncMdl::GetDriveRoot(files_ + "/");
    QVERIFY2(QRegularExpression("^出力先ドライブ残り容量: \\[ " + QRegularExpression::escape(root) + "-?[0-9]+MB \\]$")
                 .match(w->Fram[1]->title())
                 .hasMatch(),
             qPrintable(w->Fram[1]->title()));
}

void TestSelection::driveWithoutMedium()
{
    platform::MessageBoxRecorder boxes;
    frmMain* w = frmMain::Instance();
    FuncMdl::SetPathDrvOb(files_, *w->Dir1, *w->Drive1);
    w->Drive1->addItem(QStringLiteral("gone"), tmp_.path() + "/unmounted/");
    w->Drive1->setCurrentIndex(w->Drive1->count() - 1);
    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].title, QStringLiteral("エラー"));
    QCOMPARE(boxes.calls[0].style, 16);
    QCOMPARE(w->Dir1->Path() + "/", FuncMdl::GetAppPath());
    QCOMPARE(w->File1->Path() + "/", FuncMdl::GetAppPath());
}

void TestSelection::keysAndClicksOfThePanes()
{
    const QString folder = tmp_.path() + "/keys";
    QVERIFY(QDir().mkpath(folder + "/sub"));
    Copy(files_ + "/lh6.lzh", folder + "/a.lzh");
    Copy(files_ + "/lh6.lzh", folder + "/b.LZH");
    Copy(files_ + "/deflate.zip", folder + "/c.zip");
    frmMain* w = frmMain::Instance();
    FuncMdl::SetPathDrvOb(folder + "/sub", *w->Dir1, *w->Drive1);
    w->Dir1_KeyUp(8, 0);   // Backspace: the parent
    QCOMPARE(w->Dir1->Path(), folder);

    // F3: every file of the current row's extension, then the selection road on the current row.
    w->File1->SetListIndex(FuncMdl::LbFindString(w->File1, "a.lzh"));
    w->File1_KeyUp(114, 0);
    QCOMPARE(FuncMdl::LbGetSelCount(w->File1), 2);
    QVERIFY(!w->File1->Selected(FuncMdl::LbFindString(w->File1, "c.zip")));
    QCOMPARE(w->Label1->text(), folder + "/a.lzh");
    QCOMPARE(ClassMdl::CurrentFileType, 1);
    QCOMPARE(w->mnuFile_PopUp_s->Item(0)->text(), QStringLiteral("[2個] を一括で処理する"));

    // A release within 400 twips of the folder list's right edge is on its scroll bar: nothing happens.
    const int width = w->Dir1->width() * 15;
    w->Dir1_MouseUp(1, 0, width - 300, 10);
    QCOMPARE(w->Dir1->Path(), folder);
    QCOMPARE(w->Label1->text(), folder + "/a.lzh");
    // Elsewhere a left release on the current folder's row goes up and resets the window.
    w->Dir1_MouseUp(1, 0, width - 600, 10);
    QCOMPARE(w->Dir1->Path(), tmp_.path());
    QCOMPARE(w->Label1->text(), QString());

    // F3 on a list without rows does nothing.
    w->File1->SetPattern("*.none");
    w->File1_KeyUp(114, 0);
    QCOMPARE(w->Label1->text(), QString());
}

void TestSelection::deleteKeyGoesToTheFocusedPane_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("item");
    QTest::newRow("drive list") << 0 << "" << -1;
    QTest::newRow("folder list") << 1 << "mnuDir_PopUp_s" << 5;
    QTest::newRow("file list") << 2 << "mnuFile_PopUp_ss" << 3;
    QTest::newRow("contents list") << 3 << "mnulv_PopUp_sss" << 0;
}

void TestSelection::deleteKeyGoesToTheFocusedPane()
{
    QFETCH(int, pane);
    QFETCH(QString, menu);
    QFETCH(int, item);
    // The commands behind the items run: every question they ask is answered No.
    platform::SetDialogHook([](const platform::DialogRequest&) { return QString(); });
    platform::MessageBoxRecorder boxes({platform::kAnswerNo});
    frmMain* w = frmMain::Instance();
    QSignalSpy dir(w->mnuDir_PopUp_s, &MenuArray::Click);
    QSignalSpy file(w->mnuFile_PopUp_ss, &MenuArray::Click);
    QSignalSpy list(w->mnulv_PopUp_sss, &MenuArray::Click);
    w->SetFocusedPane(pane);
    w->DeleteInFocusedPane();
    QStringList fired;
    for (auto [spy, name] : {std::pair{&dir, "mnuDir_PopUp_s"}, {&file, "mnuFile_PopUp_ss"}, {&list, "mnulv_PopUp_sss"}})
        for (const QList<QVariant>& call : *spy)
            fired.append(QString::fromLatin1(name) + ":" + call.at(0).toString());
    QCOMPARE(fired, item < 0 ? QStringList() : QStringList{menu + ":" + QString::number(item)});
    platform::SetDialogHook({});
}

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
