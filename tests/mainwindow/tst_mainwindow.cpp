// The logo and the main window's life: start-up, shutdown, the saved window state and the layout.
#include "MainWindowTestSupport.h"

#include "forms/ListView.h"
#include "forms/Twips.h"
#include "forms/MenuArray.h"
#include "forms/StatusWindow.h"
#include "forms/Toolbar.h"
#include "engine/operations/MainMdl.h"
#include "mainwindow/WindowedStart.h"
#include "mainwindow/frmStart.h"
#include "platform/MessageBox.h"
#include "services/IniAccess.h"
#include "services/SpecialFolders.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <sys/inotify.h>
#include <unistd.h>

using namespace MainWindowTest;

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstRunStartAndShutdown();
    void savedStateComesBack_data();
    void savedStateComesBack();
    void historyKeepsTwentyAtExit();
    void closeWritesOneBatch();
    void optionWithoutHistory();
    void closingDuringACommandWaitsForIt();
    void maximisedWindowSavesNormalPlace();
    void viewerItemsKeepTheirKeyNumbers();
    void listOptionsAtStart_data();
    void listOptionsAtStart();
    void logo_data();
    void logo();
    void layoutAndSplitter();
    void smallestWindowShowsEveryControl();
    void windowedStartShowsLogoThenMainWindow();

private:
    QTemporaryDir tmp_;
};

void TestMainWindow::init()
{
    ForgetSettings();
    QDir::setCurrent(tmp_.path());
}

void TestMainWindow::cleanup()
{
    CloseMain();
    frmStart::Unload();
}

void TestMainWindow::firstRunStartAndShutdown()
{
    platform::MessageBoxRecorder boxes;
    frmMain* w = frmMain::Instance();
    QCOMPARE(w->pos(), QPoint(0, 0));
    QCOMPARE(w->Combo1->count(), 0);
    QVERIFY(w->OptObj[1]->isChecked());
    QVERIFY(!w->Check[0]->isChecked());
    QVERIFY(!w->Check[1]->isChecked());
    QCOMPARE(w->windowTitle(), QStringLiteral("Brosskandelar v1.26i"));
    QVERIFY(w->hStatusBar() != 0);
    QVERIFY(w->hFolderChange() != platform::kNoChangeHandle);
    QCOMPARE(w->Dir1->Path(), tmp_.path());
    QCOMPARE(w->File1->Path(), tmp_.path());
    QVERIFY(w->Fram[1]->title().startsWith(QStringLiteral("出力先ドライブ残り容量: [ ")));

    // Toolbar and Edit menu as the empty window shows them.
    QCOMPARE(w->Tb_Top->ButtonsCount(), 27);
    QStringList off;
    for (int i = 1; i <= 27; ++i)
        if (!w->Tb_Top->Enabled(i))
            off.append(QString::number(i));
    QCOMPARE(off.join(','), QStringLiteral("3,4,5,6,7,8,9,10,11,12"));
    QVERIFY(w->Tb_Top->Value(22));
    QCOMPARE(w->Tb_Top->ToolTipText(1), QStringLiteral("アプリケーションの終了"));
    for (int i = 5; i <= 12; ++i)
        QVERIFY(!w->mnuEdit_s->Item(i)->isEnabled());
    QVERIFY(w->mnuEdit_s->Item(0)->isEnabled());

    const QString work = ClassMdl::GetTempFolder(true, true);
    QVERIFY(QFileInfo(work).isDir());
    QFile leftover(work + "leftover.txt");
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    QVERIFY(QDir(work).mkpath("sub/deeper"));

    CloseMain();
    QVERIFY(!frmMain::Existing());
    QCOMPARE(boxes.calls.size(), size_t(0));
    QCOMPARE(RawValue("Main", "Top"), QStringLiteral("0"));
    QCOMPARE(RawValue("Main", "Left"), QStringLiteral("0"));
    QCOMPARE(RawValue("Main", "Option"), QStringLiteral("1"));
    QCOMPARE(RawValue("Main", "MakeDir"), QStringLiteral("0"));
    QCOMPARE(RawValue("Main", "KillFile"), QStringLiteral("0"));
    QCOMPARE(RawValue("Main", "ComboTxt"), QStringLiteral(" "));
    QCOMPARE(RawValue("Main", "LastDir"), tmp_.path());
    for (int i = 0; i < 20; ++i)
        QCOMPARE(RawValue("ExtractPath", "ExtDir" + QString::number(i)), QStringLiteral(" "));
    QCOMPARE(RawValue("ExtractPath", "ExtDir20"), QStringLiteral("<absent>"));
    QVERIFY(QFileInfo(work).isDir());
    QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestMainWindow::savedStateComesBack_data()
{
    QTest::addColumn<int>("existPath");
    QTest::addColumn<int>("historyItems");
    QTest::newRow("only folders that exist") << 1 << 2;
    QTest::newRow("every stored folder") << 0 << 3;
}

void TestMainWindow::savedStateComesBack()
{
    QFETCH(int, existPath);
    QFETCH(int, historyItems);
    QVERIFY(QDir(tmp_.path()).mkpath("Out/Deep"));
    QVERIFY(QDir(tmp_.path()).mkpath("last"));
    const QString out = tmp_.path() + "/Out/";
    FuncMdl::WriteIniString("Gene_01", "ExistPath", QString::number(existPath));
    FuncMdl::WriteIniString("ExtractPath", "ExtDir0", tmp_.path() + "/gone/");
    FuncMdl::WriteIniString("ExtractPath", "ExtDir1", " ");
    FuncMdl::WriteIniString("ExtractPath", "ExtDir2", out);
    FuncMdl::WriteIniString("ExtractPath", "ExtDir5", out + "Deep/");
    FuncMdl::WriteIniString("Main", "Top", "1500");
    FuncMdl::WriteIniString("Main", "Left", "3000");
    FuncMdl::WriteIniString("Main", "Option", "0");
    FuncMdl::WriteIniString("Main", "MakeDir", "1");
    FuncMdl::WriteIniString("Main", "KillFile", "0");
    // A lower-case text selects the first item it begins in any case, even a longer one.
    FuncMdl::WriteIniString("Main", "ComboTxt", (tmp_.path() + "/out/de").toLower());
    FuncMdl::WriteIniString("Main", "LastDir", tmp_.path() + "/last");

    frmMain* w = frmMain::Instance();
    QCOMPARE(w->Combo1->count(), historyItems);
    QCOMPARE(w->Combo1->itemText(historyItems - 1), out + "Deep/");
    if (tmp_.path() == tmp_.path().toLower())
        QCOMPARE(w->Combo1->currentText(), out + "Deep/");
    QCOMPARE(w->pos(), QPoint(200, 100));
    QVERIFY(w->OptObj[0]->isChecked());
    QVERIFY(w->Check[1]->isChecked());
    QVERIFY(!w->Check[0]->isChecked());
    QCOMPARE(w->Dir1->Path(), tmp_.path() + "/last");
    QCOMPARE(w->File1->Path(), tmp_.path() + "/last");

    w->Check[0]->setChecked(true);
    CloseMain();
    QCOMPARE(RawValue("Main", "Option"), QStringLiteral("0"));
    QCOMPARE(RawValue("Main", "KillFile"), QStringLiteral("1"));
    QCOMPARE(RawValue("Main", "Top"), QStringLiteral("1500"));
    QCOMPARE(RawValue("ExtractPath", "ExtDir" + QString::number(historyItems - 1)), out + "Deep/");
    QCOMPARE(RawValue("ExtractPath", "ExtDir" + QString::number(historyItems)), QStringLiteral(" "));
}

void TestMainWindow::historyKeepsTwentyAtExit()
{
    frmMain* w = frmMain::Instance();
    for (int i = 0; i < 25; ++i)
        w->Combo1->addItem(QStringLiteral("/folder%1/").arg(i));
    CloseMain();
    QCOMPARE(RawValue("ExtractPath", "ExtDir0"), QStringLiteral("/folder0/"));
    QCOMPARE(RawValue("ExtractPath", "ExtDir19"), QStringLiteral("/folder19/"));
    QCOMPARE(RawValue("ExtractPath", "ExtDir20"), QStringLiteral("<absent>"));
}

// The close writes Main and ExtractPath as one change of the file: it is replaced once, and a file that cannot
// be written shows one box.
void TestMainWindow::closeWritesOneBatch()
{
    FuncMdl::WriteIniString("Main", "Option", "1");
    const QFileInfo settings(platform::SettingsFilePath());
    frmMain::Instance();
    const int watch = inotify_init1(IN_NONBLOCK);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(settings.absolutePath()).constData(),
                              IN_MOVED_TO | IN_CLOSE_WRITE) >= 0);
    CloseMain();
    int replaced = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len) {
            const auto* e = reinterpret_cast<inotify_event*>(p);
            replaced += e->len > 0 && settings.fileName() == QString::fromLocal8Bit(e->name) ? 1 : 0;
        }
    close(watch);
    QCOMPARE(replaced, 1);

    frmMain::Instance();
    QVERIFY(QFile::remove(settings.filePath()) && QDir().mkpath(settings.filePath()));   // a folder in its place
    {
        platform::MessageBoxRecorder boxes;
        CloseMain();
        QCOMPARE(boxes.calls.size(), size_t(1));
        QVERIFY(boxes.calls[0].text.startsWith(QStringLiteral("エラー:INIWrite")));
    }
    QVERIFY(QDir(settings.filePath()).removeRecursively());
}

void TestMainWindow::optionWithoutHistory()
{
    FuncMdl::WriteIniString("Main", "Option", "0");
    frmMain* w = frmMain::Instance();
    QVERIFY(w->OptObj[1]->isChecked());
    QVERIFY(!w->OptObj[0]->isChecked());
}

void TestMainWindow::closingDuringACommandWaitsForIt()
{
    frmMain* w = frmMain::Instance();
    w->show();
    {
        frmMain::CommandScope running(*w);
        w->close();   // as a close that arrives in a command's yield
        QCoreApplication::processEvents();
        QCOMPARE(frmMain::Existing(), w);
        QVERIFY(w->isVisible());
        QVERIFY(w->hStatusBar() != 0);
        QCOMPARE(RawValue("Main", "LastDir"), QStringLiteral("<no file>"));
    }
    QTRY_VERIFY(!frmMain::Existing());
    QCOMPARE(RawValue("Main", "LastDir"), tmp_.path());
}

void TestMainWindow::maximisedWindowSavesNormalPlace()
{
    FuncMdl::WriteIniString("Main", "Top", "1500");
    FuncMdl::WriteIniString("Main", "Left", "3000");
    FuncMdl::WriteIniString("Gene_01", "FormMax", "1");
    frmMain* w = frmMain::Instance();
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    w->show();
    QCoreApplication::processEvents();
    CloseMain();
    QCOMPARE(RawValue("Main", "Top"), QStringLiteral("1500"));
    QCOMPARE(RawValue("Main", "Left"), QStringLiteral("3000"));
}

void TestMainWindow::viewerItemsKeepTheirKeyNumbers()
{
    const QString viewer = tmp_.path() + "/myviewer";
    QFile program(viewer);
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    FuncMdl::WriteIniString("ApplicationPath", "AppPath3", viewer);
    frmMain* w = frmMain::Instance();
    for (MenuArray* items : {w->mnuOutExe_s, w->mnuExViewer_s}) {
        QCOMPARE(items->Count(), 3);
        QCOMPARE(items->UBound(), 5);
        QVERIFY(items->Item(1)->isSeparator());
        QCOMPARE(items->Item(5)->text(), QStringLiteral("myviewer"));   // no version data: the file name
    }
}

void TestMainWindow::listOptionsAtStart_data()
{
    QTest::addColumn<QString>("lineSelect");
    QTest::addColumn<QString>("gridLines");
    QTest::newRow("both off") << "0" << "0";
    QTest::newRow("absent") << "" << "";
    QTest::newRow("rows only") << "1" << "0";
    QTest::newRow("both on") << "1" << "1";
}

// The start shows the list as the settings say, each option on or off, as the settings dialog's OK would.
void TestMainWindow::listOptionsAtStart()
{
    QFETCH(QString, lineSelect);
    QFETCH(QString, gridLines);
    if (!lineSelect.isEmpty()) {
        FuncMdl::WriteIniString("Gene_01", "LvLineSelect", lineSelect);
        FuncMdl::WriteIniString("Gene_01", "LvGlidLine", gridLines);
    }
    frmMain* w = frmMain::Instance();
    QCOMPARE(w->ListView1->FullRowSelect(), lineSelect == "1");
    QCOMPARE(w->ListView1->GridLines(), gridLines == "1");
}

void TestMainWindow::logo_data()
{
    QTest::addColumn<QString>("viewLogo");
    QTest::addColumn<QString>("disableLogo");
    QTest::addColumn<QString>("userPicture");   // "", "missing", "gif", "png"
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QSize>("size");
    const QSize builtIn(376, 36);
    QTest::newRow("built-in") << "0" << "0" << "" << true << builtIn;
    QTest::newRow("view 5 reads as 1, disable 7 as 0: none") << "5" << "7" << "png" << false << QSize();
    QTest::newRow("user picture") << "1" << "1" << "png" << true << QSize(40, 20);
    QTest::newRow("user picture missing") << "1" << "1" << "missing" << false << QSize();
    QTest::newRow("user GIF shows the built-in logo") << "1" << "1" << "gif" << true << builtIn;
    QTest::newRow("no settings: built-in") << "" << "" << "" << true << builtIn;
}

void TestMainWindow::logo()
{
    QFETCH(QString, viewLogo);
    QFETCH(QString, disableLogo);
    QFETCH(QString, userPicture);
    QFETCH(bool, visible);
    QFETCH(QSize, size);
    if (!viewLogo.isEmpty()) {
        FuncMdl::WriteIniString("Gene_01", "ViewLogo", viewLogo);
        FuncMdl::WriteIniString("Gene_01", "DisableLogo", disableLogo);
    }
    const QString picture = tmp_.path() + "/logo." + userPicture;
    if (userPicture == "png") {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture, "PNG"));
    } else if (userPicture == "gif") {
        QFile gif(picture);
        QVERIFY(gif.open(QIODevice::WriteOnly));
        gif.write("GIF89a not really a picture");
    }
    if (!userPicture.isEmpty())
        FuncMdl::WriteIniString("Gene_01", "UserLogoPath", picture);

    frmStart* start = frmStart::Load();
    QCOMPARE(start->isVisible(), visible);
    if (visible) {
        QCOMPARE(start->size(), size);
        QCOMPARE(start->Picture1->pixmap().size(), size);
    }
    // Shown or not, the main window is up behind it.
    QVERIFY(frmMain::Existing());
    QVERIFY(frmMain::Existing()->isVisible());
}

void TestMainWindow::layoutAndSplitter()
{
    frmMain* w = frmMain::Instance();
    w->show();
    QCoreApplication::processEvents();
    // At the design size the rules give back the design places.
    QCOMPARE(w->centralWidget()->size(), QSize(Twips::ToPixels(10275), Twips::ToPixels(5805)));
    // The panes end above the status bar, whose height is the platform's: their scroll bars stay in sight.
    const auto* bar = w->findChild<StatusWindow*>();
    QVERIFY(bar && bar->isVisible());
    const auto statusTop = [&] { return w->centralWidget()->mapFrom(w, bar->pos()).y(); };
    QCOMPARE(w->ListView1->geometry(),
             QRect(Twips::ToPixels(2260), Twips::ToPixels(1995), Twips::ToPixels(10275 + 100 - 2360),
                   std::min(Twips::ToPixels(3525), statusTop() - Twips::ToPixels(1995))));
    QVERIFY(w->File1->geometry().bottom() < statusTop());
    QCOMPARE(w->Dir1->width(), 148);

    QTest::mousePress(w->Image1, Qt::LeftButton, {}, QPoint(2, 50));
    QVERIFY(w->SplitterDragging());
    QVERIFY(w->Picture1->isVisible());
    QMouseEvent move(QEvent::MouseMove, QPointF(62, 50), w->Image1->mapToGlobal(QPointF(62, 50)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(w->Image1, &move);
    QTest::mouseRelease(w->Image1, Qt::LeftButton, {}, QPoint(62, 50));
    QVERIFY(!w->SplitterDragging());
    QVERIFY(!w->Picture1->isVisible());
    QCOMPARE(w->Dir1->width(), 148 + 62);   // the bar follows the mouse from the handle's left edge
    QCOMPARE(w->ListView1->x(), Twips::ToPixels(2220 + 62 * 15 + 40));

    // Any resize puts the panes back to their design width.
    w->resize(w->width() + 30, w->height() + 20);
    QCoreApplication::processEvents();
    QCOMPARE(w->Dir1->width(), 148);
    QCOMPARE(w->File1->height(), std::min(Twips::ToPixels(Twips::FromPixels(w->centralWidget()->height()) + 690 - 3580),
                                          statusTop() - w->File1->y()));
    QVERIFY(w->ListView1->geometry().bottom() < statusTop());
}

// Made as small as a user can drag it, the window still shows every toolbar button, the output options whole
// inside their frame and some rows of both lists above the status bar.
void TestMainWindow::smallestWindowShowsEveryControl()
{
    frmMain* w = frmMain::Instance();
    w->show();
    QCoreApplication::processEvents();
    w->resize(421, 258);
    QCoreApplication::processEvents();
    QWidget* client = w->centralWidget();
    const QRect shown = client->rect();
    const auto inside = [](const QWidget* c, const QWidget* in) {
        return QRect(QPoint(0, 0), in->size()).contains(QRect(c->mapTo(in, QPoint(0, 0)), c->size()));
    };
    for (int i = 1; i <= w->Tb_Top->ButtonsCount(); ++i) {
        const QWidget* button = w->Tb_Top->widgetForAction(w->Tb_Top->Action(i));
        QVERIFY2(button && button->isVisible() && inside(button, client), qPrintable(QString::number(i)));
    }
    const QWidget* options[] = {w->OptObj[0], w->OptObj[1], w->Combo1, w->Command1, w->Check[0], w->Check[1]};
    for (const QWidget* c : options)
        QVERIFY2(inside(c, w->Fram[1]), qPrintable(c->metaObject()->className()));
    QVERIFY(w->Combo1->width() >= 90);
    QVERIFY(inside(w->Fram[1], client));
    const auto* bar = w->findChild<StatusWindow*>();
    const int statusTop = client->mapFrom(w, bar->pos()).y();
    QVERIFY(shown.height() >= statusTop);
    QVERIFY(statusTop - w->File1->y() >= 3 * w->File1->fontMetrics().height());
    QVERIFY(statusTop - w->ListView1->y() >= 4 * w->ListView1->fontMetrics().height());
}

void TestMainWindow::windowedStartShowsLogoThenMainWindow()
{
    WindowedStart::Register();
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    QVERIFY(MainMdl::Main(QStringList()));
    QVERIFY(frmStart::Existing());
    QVERIFY(frmStart::Existing()->isVisible());
    QVERIFY(frmMain::Existing());
    QVERIFY(frmMain::Existing()->isVisible());
    // Once the start-up has handed over to the event loop, the logo goes and the main window stays.
    QTRY_VERIFY(!frmStart::Existing());
    QVERIFY(frmMain::Existing()->isVisible());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
