// The settings dialog: loading every control from the file, OK writing every key in one change of the file,
// Cancel, the push into the main window, and the list and path editing (pickers, drops, digit filters).
#include "TestFiles.h"
#include "TestSettings.h"

#include "forms/ListView.h"
#include "mainwindow/WindowedStart.h"
#include "mainwindow/frmMain.h"
#include "platform/MessageBox.h"
#include "platform/SettingsLocation.h"
#include "platform/ShellDialogs.h"
#include "settings/frmSetting.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <sys/inotify.h>
#include <unistd.h>

class TestSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openingWithNoFile();
    void okRightAfterWritesEveryKeyOnceInOrder();
    void okWithAnUnwritableFileShowsOneBox();
    void storedValuesShowAndComeBack_data();
    void storedValuesShowAndComeBack();
    void enablingLinks();
    void okHandsTheDestinationsAndListOptionsToTheMainWindow();
    void cancelAfterEditsChangesNothing();
    void unreadablePictureKeepsTheDialogOpen();
    void digitFilters();
    void digitBoxesKeepEveryOtherKey_data();
    void digitBoxesKeepEveryOtherKey();
    void drops_data();
    void drops();
    void dropEventsReachOnlyTheListsAndTheLogoBox();
    void pickersAndRemoval();
    void tooltipFollowsTheCurrentDestination();
    void sizedOnceForTheLargestTab();
    void eachBoxSetsItsOwnKey_data();
    void eachBoxSetsItsOwnKey();
    void standardButtonsReadJapanese();   // last: the start-up also sets the program's font

private:
    QTemporaryDir tmp_;
};

namespace {

// Answers the pickers from a list, front first; "" (cancel) once it runs out.
struct Pickers {
    QStringList answers;
    QStringList titles;
    explicit Pickers(QStringList a) : answers(std::move(a))
    {
        platform::SetDialogHook([this](const platform::DialogRequest& r) {
            titles.append(r.title);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    ~Pickers() { platform::SetDialogHook({}); }
};

QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

QString ListSection(const char* section, const char* prefix, const QStringList& entries)
{
    QString text = QStringLiteral("[%1]\n").arg(QLatin1String(section));
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("%1%2=%3\n").arg(QLatin1String(prefix)).arg(i).arg(i < entries.size() ? entries[i] : " ");
    return text;
}

// The settings file after OK on a dialog opened without one: every key, in writing order.
QString EverythingOff()
{
    QString text = QStringLiteral(
        "[Gene_01]\nFormMax=0\nKillTemp=0\nViewLogo=0\nDisableLogo=0\nUserLogoPath=\nLvLineSelect=0\nLvGlidLine=0\n"
        "OpenExplorer=0\nOpenFolder=0\nNotSendDust=0\nLvBackImage=0\nLvBkImagePath=\nBufferSFX=0\nBufSFXSize=0\n"
        "ArcFileCount=0\nArcFileItem=0\nExistPath=0\n"
        "[Gene_02]\nUserPattern=\nDropMode=0\nDropPath=0\nUserDropPath= \nQRMedia=0\nOpenDropFolder=0\n");
    text += ListSection("ExtractPath", "ExtDir", {});
    text += ListSection("ApplicationPath", "AppPath", {});
    text += QStringLiteral(
        "[ListFile]\nWriteListMode=0\nLineCode=0\nListFileSize=0\nListFileBufSize= \nUnlhaListMode=0\n"
        "UnArjListMode=0\nUnZipListMode=0\nOpenListFile=0\nQOverWrite=0\n"
        "[ExamFile]\nExamFileMode=0\nExamFilePath= \n"
        "[ArcSetting_01]\nUnArjExistFile=0\nUnArjUnExistFile=0\nUnArjAllQYes=0\nUnArjIgnoreErr=0\nUnArjAllErrYes=0\n"
        "UnZipIgnoreFolder=0\nUnZipNotOverWrite=0\nUnZipOverWrite=0\nUnZipSilentInfo=0\nUnGCAAllQYes=0\n"
        "UnGCADialog=0\nYz1AllQYes=0\nCab32IgnoreFolder=0\nCab32UnExistFile=0\nCab32OverWrite=0\n"
        "Bga32AllElement=0\nBga32IgnoreFolder=0\nBga32UnExistFile=0\nBga32OverWrite=0\nBga32SubSearch=0\n"
        "[ArcSetting_02]\nUnlhaFileElement=0\nUnlhaAllQYes=0\nUnlhaUnExistFile=0\nUnlhaIgnoreErr=0\n"
        "UnlhaAllErrYes=0\nUnlhaReadOnly=0\nDivDialog=0\nDivForceCombine=2\nArcDialog=0\n");
    return text;
}

// The stored text of section/key as it stands in the file ("<absent>" when not there).
QString Stored(const QString& section, const QString& key)
{
    bool inSection = false;
    for (const QByteArray& raw : ReadTestSettings().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(u'['))
            inSection = line == u'[' + section + u']';
        else if (inSection && line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return QStringLiteral("<absent>");
}

void CloseMain()
{
    if (frmMain* w = frmMain::Existing())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString MakeProgram(const QString& path, bool executable)
{
    WriteFile(path, "#!/bin/sh\n");
    QFile::setPermissions(path, executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                           : QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

}  // namespace

void TestSettingsDialog::init()
{
    QFile::remove(platform::SettingsFilePath());
    QDir(platform::SettingsFilePath()).removeRecursively();
}

void TestSettingsDialog::cleanup()
{
    CloseMain();
    platform::SetDialogHook({});
}

void TestSettingsDialog::openingWithNoFile()
{
    platform::MessageBoxRecorder boxes;
    frmSetting d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Brosskandelar 設定"));
    QStringList tabs;
    for (int i = 0; i < d.TabSet->count(); ++i)
        tabs << d.TabSet->tabText(i);
    QCOMPARE(tabs.join(u','), QStringLiteral("全般その１,全般その２,リスト出力,書庫の正当性,書庫設定その１,書庫設定その２"));
    for (int panel : {0, 10, 3, 14, 16, 23})
        QCOMPARE(!d.fram[size_t(panel)]->isHidden(), panel == 0);

    const QList<int> grayed = {18, 20, 29, 35, 40, 43, 49};
    for (int i = 0; i < 52; ++i) {
        const Qt::CheckState state = d.ch[size_t(i)]->checkState();
        QCOMPARE(state, grayed.contains(i) ? Qt::PartiallyChecked : Qt::Unchecked);
        const bool enabled = !grayed.contains(i) && i != 1 && i != 13;
        QVERIFY2(d.ch[size_t(i)]->isEnabled() == enabled, qPrintable(QString::number(i)));
    }
    QStringList selected;
    for (int i = 0; i < 32; ++i)
        if (d.Op[size_t(i)] && d.Op[size_t(i)]->isChecked())
            selected << d.Op[size_t(i)]->text();
    QCOMPARE(selected.join(u','),
             QStringLiteral("起動ロゴは、表示しない,CR+LF で出力する (推奨),64KB まで作成する。,標準出力,標準出力,"
                            "UnZip標準の出力形式で出力,リスト出力は自前で出力する (推奨),デスクトップ,何もしない,全ての結果を表示"));
    QVERIFY(!d.Op[0]->isEnabled() && !d.Op[1]->isEnabled() && !d.Op[19]->isEnabled());
    QCOMPARE(d.Combo1->currentText(), QStringLiteral("32"));
    QCOMPARE(d.Combo1->count(), 8);
    QCOMPARE(d.Combo1->itemText(7), QStringLiteral("256"));
    QVERIFY(!d.Combo1->isEnabled());
    for (int i = 0; i < 6; ++i)
        QVERIFY(d.txt[size_t(i)]->text().isEmpty());
    for (int i : {1, 2, 3, 5})
        QVERIFY(!d.txt[size_t(i)]->isEnabled());
    QVERIFY(d.txt[0]->isEnabled() && d.txt[4]->isEnabled());
    QVERIFY(!d.Cmd[4]->isEnabled() && !d.Cmd[5]->isEnabled());
    QCOMPARE(d.Lst[0]->count() + d.Lst[1]->count(), 0);
    QCOMPARE(boxes.calls.size(), size_t(0));
    QVERIFY(!QFileInfo::exists(platform::SettingsFilePath()));   // loading writes nothing

    // The tabs switch the panels.
    d.TabSet->setCurrentIndex(4);
    for (int panel : {0, 10, 3, 14, 16, 23})
        QCOMPARE(!d.fram[size_t(panel)]->isHidden(), panel == 16);
}

void TestSettingsDialog::okRightAfterWritesEveryKeyOnceInOrder()
{
    const QString folder = QFileInfo(platform::SettingsFilePath()).path();
    QVERIFY(QDir().mkpath(folder));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE) >= 0);

    platform::MessageBoxRecorder boxes;
    frmSetting d;
    d.Cmd[0]->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(QString::fromUtf8(ReadTestSettings()), EverythingOff());
    QCOMPARE(boxes.calls.size(), size_t(0));

    // One replacement of the file for all of it, not one per key.
    int replaced = 0;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if ((e->mask & IN_MOVED_TO) && e->len && QByteArray(e->name) == "Brosskandelar.ini")
                ++replaced;
            p += sizeof(inotify_event) + e->len;
        }
    ::close(watch);
    QCOMPARE(replaced, 1);
}

void TestSettingsDialog::okWithAnUnwritableFileShowsOneBox()
{
    // A folder where the file should be: nothing can be written there.
    QVERIFY(QDir().mkpath(platform::SettingsFilePath()));
    platform::MessageBoxRecorder boxes;
    frmSetting d;
    d.Cmd[0]->click();
    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].text, QStringLiteral("エラー:INIWrite , セクション:Gene_01エントリーネーム:FormMax"));
    QVERIFY(QFileInfo(platform::SettingsFilePath()).isDir());
}

void TestSettingsDialog::storedValuesShowAndComeBack_data()
{
    QTest::addColumn<QString>("stored");     // the file's text
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("control");        // Op index shown selected, or -(ch index + 1) shown on, or 99 for none
    QTest::addColumn<QString>("written");    // what OK stores

    QTest::newRow("DropMode 9: nothing") << "[Gene_02]\nDropMode=9\n" << "Gene_02" << "DropMode" << 28 << "0";
    QTest::newRow("DropMode 1") << "[Gene_02]\nDropMode=1\n" << "Gene_02" << "DropMode" << 27 << "1";
    QTest::newRow("DropPath 7: desktop") << "[Gene_02]\nDropPath=7\n" << "Gene_02" << "DropPath" << 24 << "0";
    QTest::newRow("DropPath 4") << "[Gene_02]\nDropPath=4\n" << "Gene_02" << "DropPath" << 20 << "4";
    QTest::newRow("DropMode 9 leaves WriteListMode")
        << "[Gene_02]\nDropMode=9\n[ListFile]\nWriteListMode=1\n" << "ListFile" << "WriteListMode" << 18 << "1";
    QTest::newRow("LineCode 7") << "[ListFile]\nLineCode=7\n" << "ListFile" << "LineCode" << 2 << "0";
    QTest::newRow("LineCode 2") << "[ListFile]\nLineCode=2\n" << "ListFile" << "LineCode" << 4 << "2";
    QTest::newRow("UnlhaListMode 5") << "[ListFile]\nUnlhaListMode=5\n" << "ListFile" << "UnlhaListMode" << 8 << "1";
    QTest::newRow("UnArjListMode 9") << "[ListFile]\nUnArjListMode=9\n" << "ListFile" << "UnArjListMode" << 10 << "1";
    QTest::newRow("UnZipListMode 9") << "[ListFile]\nUnZipListMode=9\n" << "ListFile" << "UnZipListMode" << 17 << "2";
    QTest::newRow("ExamFileMode 2") << "[ExamFile]\nExamFileMode=2\n" << "ExamFile" << "ExamFileMode" << 29 << "2";
    QTest::newRow("DisableLogo 3") << "[Gene_01]\nDisableLogo=3\n" << "Gene_01" << "DisableLogo" << 0 << "0";
    QTest::newRow("flag 5 shows off") << "[Gene_01]\nFormMax=5\n" << "Gene_01" << "FormMax" << 99 << "0";
    QTest::newRow("flag 1") << "[ArcSetting_02]\nUnlhaReadOnly=1\n" << "ArcSetting_02" << "UnlhaReadOnly" << -46 << "1";
    QTest::newRow("ViewLogo 5 shows off") << "[Gene_01]\nViewLogo=5\n" << "Gene_01" << "ViewLogo" << 99 << "0";
    QTest::newRow("DivForceCombine never loaded")
        << "[ArcSetting_02]\nDivForceCombine=0\n" << "ArcSetting_02" << "DivForceCombine" << 99 << "2";
    QTest::newRow("BufSFXSize -1: no item") << "[Gene_01]\nBufSFXSize=-1\n" << "Gene_01" << "BufSFXSize" << 99 << "-1";
    QTest::newRow("BufSFXSize 8: no item") << "[Gene_01]\nBufSFXSize=8\n" << "Gene_01" << "BufSFXSize" << 99 << "-1";
    QTest::newRow("BufSFXSize 2") << "[Gene_01]\nBufSFXSize=2\n" << "Gene_01" << "BufSFXSize" << 99 << "2";
    QTest::newRow("text kept as given")
        << "[Gene_02]\nUserDropPath=~/$HOME/a b;*/\n" << "Gene_02" << "UserDropPath" << 99 << "~/$HOME/a b;*/";
    const QString longPath = QStringLiteral("/home/u/") + QString(110, u'日') + u'/';   // 339 bytes
    QTest::newRow("long Japanese destination whole")
        << "[ExtractPath]\nExtDir0=" + longPath + "\n" << "ExtractPath" << "ExtDir0" << 99 << longPath;
    QTest::newRow("list gap closes")
        << "[ExtractPath]\nExtDir0= \nExtDir5=/x/\n" << "ExtractPath" << "ExtDir0" << 99 << "/x/";
}

void TestSettingsDialog::storedValuesShowAndComeBack()
{
    QFETCH(QString, stored);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, control);
    QFETCH(QString, written);
    WriteTestSettings(stored);
    frmSetting d;
    if (control >= 0 && control < 32) {
        QVERIFY(d.Op[size_t(control)]->isChecked());
    } else if (control < 0) {
        QCOMPARE(d.ch[size_t(-control - 1)]->checkState(), Qt::Checked);
    } else if (key == u"FormMax" || key == u"ViewLogo") {
        QCOMPARE(d.ch[key == u"FormMax" ? 0 : 2]->checkState(), Qt::Unchecked);
    } else if (key == u"BufSFXSize") {
        QCOMPARE(d.Combo1->currentText(), written == u"-1" ? QString() : QString::number(32 * (written.toInt() + 1)));
    }
    d.Cmd[0]->click();
    QCOMPARE(Stored(section, key), written);
}

void TestSettingsDialog::enablingLinks()
{
    WriteTestSettings("[Gene_01]\nViewLogo=1\nLvBackImage=1\nBufferSFX=1\n[ListFile]\nListFileSize=1\n");
    frmSetting d;
    // Loaded on: the dependent controls come on as a click would bring them.
    QVERIFY(d.Op[0]->isEnabled() && d.Op[1]->isEnabled() && d.Cmd[4]->isEnabled());
    QVERIFY(d.txt[1]->isEnabled() && d.Cmd[5]->isEnabled());
    QVERIFY(d.Combo1->isEnabled());
    QVERIFY(d.txt[2]->isEnabled());

    d.ch[2]->click();
    QVERIFY(!d.Op[0]->isEnabled() && !d.Op[1]->isEnabled() && !d.Cmd[4]->isEnabled());
    QVERIFY(d.txt[0]->isEnabled());   // the logo box itself stays open
    d.ch[8]->click();
    QVERIFY(!d.txt[1]->isEnabled() && !d.Cmd[5]->isEnabled());
    d.ch[9]->click();
    QVERIFY(!d.Combo1->isEnabled());
    d.Op[5]->click();
    QVERIFY(!d.txt[2]->isEnabled());
    d.Op[6]->click();
    QVERIFY(d.txt[2]->isEnabled());
    d.ch[0]->click();   // no other box changes another control
    QVERIFY(!d.Combo1->isEnabled() && d.txt[2]->isEnabled());
}

void TestSettingsDialog::okHandsTheDestinationsAndListOptionsToTheMainWindow()
{
    frmMain* w = frmMain::Instance();
    QStringList destinations;
    for (int i = 1; i <= 25; ++i)
        destinations << QStringLiteral("/d%1/").arg(i);
    {
        frmSetting d(w);
        d.Lst[0]->addItems(destinations);
        d.ch[3]->click();
        d.ch[4]->click();
        d.ch[8]->click();
        d.txt[1]->setText(tmp_.filePath(QStringLiteral("gone.bmp")));   // no such file: no picture, no message
        platform::MessageBoxRecorder boxes;
        d.Cmd[0]->click();
        QCOMPARE(boxes.calls.size(), size_t(0));
        QCOMPARE(d.result(), int(QDialog::Accepted));

        for (int i = 0; i < 20; ++i)
            QCOMPARE(Stored("ExtractPath", QStringLiteral("ExtDir%1").arg(i)), destinations[i]);
        QCOMPARE(Stored("ExtractPath", "ExtDir20"), QStringLiteral("<absent>"));
        QCOMPARE(w->Combo1->count(), 25);
        QCOMPARE(w->Combo1->itemText(24), destinations[24]);
        QCOMPARE(w->Combo1->currentText(), destinations[0]);
        QVERIFY(w->ListView1->FullRowSelect() && w->ListView1->GridLines() && !w->ListView1->HasPicture());

        // Turned off again, they go off.
        frmSetting again(w);
        again.ch[3]->click();
        again.ch[4]->click();
        again.Cmd[0]->click();
        QVERIFY(!w->ListView1->FullRowSelect() && !w->ListView1->GridLines());

    }
    // The main window keeps its own first twenty when it closes.
    CloseMain();
    QCOMPARE(Stored("ExtractPath", "ExtDir19"), destinations[19]);
}

void TestSettingsDialog::cancelAfterEditsChangesNothing()
{
    WriteTestSettings("[Gene_02]\nDropMode=2\n[ExtractPath]\nExtDir0=/a/\n");
    frmMain* w = frmMain::Instance();
    const QByteArray before = ReadTestSettings();
    const QStringList mainItems = [&] {
        QStringList items;
        for (int i = 0; i < w->Combo1->count(); ++i)
            items << w->Combo1->itemText(i);
        return items;
    }();
    {
        frmSetting d(w);
        d.Op[27]->click();
        d.ch[0]->click();
        d.Lst[0]->addItem(QStringLiteral("/b/"));
        d.txt[4]->setText(QStringLiteral("*.doc"));
        d.Cmd[1]->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
    QCOMPARE(ReadTestSettings(), before);
    QCOMPARE(w->Combo1->count(), mainItems.size());
    QCOMPARE(w->Combo1->itemText(0), mainItems.value(0));
}

void TestSettingsDialog::unreadablePictureKeepsTheDialogOpen()
{
    frmMain* w = frmMain::Instance();
    const QString picture = WriteFile(tmp_.filePath(QStringLiteral("broken.bmp")), "not a picture");
    frmSetting d(w);
    d.ch[8]->click();
    d.txt[1]->setText(picture);
    platform::MessageBoxRecorder boxes;
    d.Cmd[0]->click();
    QCOMPARE(boxes.calls.size(), size_t(1));
    QVERIFY(boxes.calls[0].text.startsWith(QStringLiteral("エラー発生\n\n")));
    QCOMPARE(boxes.calls[0].style, 16);
    QCOMPARE(d.result(), int(QDialog::Rejected));   // still open: neither OK nor Cancel finished it
    QCOMPARE(Stored("Gene_01", "LvBkImagePath"), picture);
    QVERIFY(!w->ListView1->HasPicture());
}

void TestSettingsDialog::digitFilters()
{
    frmSetting d;
    d.Op[6]->click();
    QTest::keyClicks(d.txt[2], QStringLiteral("1a2-3 "));
    QCOMPARE(d.txt[2]->text(), QStringLiteral("123"));
    QTest::keyClick(d.txt[2], Qt::Key_Backspace);
    QCOMPARE(d.txt[2]->text(), QStringLiteral("12"));
    QTest::keyClicks(d.txt[4], QStringLiteral("*.a1"));   // other boxes take every key
    QCOMPARE(d.txt[4]->text(), QStringLiteral("*.a1"));

    int key = 'a';
    d.Combo1_KeyPress(key);
    QCOMPARE(key, 0);
    key = '7';
    d.Combo1_KeyPress(key);
    QCOMPARE(key, int('7'));
    key = 8;
    d.txt_KeyPress(2, key);
    QCOMPARE(key, 8);
}

void TestSettingsDialog::digitBoxesKeepEveryOtherKey_data()
{
    QTest::addColumn<QString>("box");      // "txt2" (buffer size, holding "123", caret at the start) or "Combo1" ("32")
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("outcome");  // "focus left", "accepted", "rejected", "selected", or the box's text
    const int none = Qt::NoModifier;
    for (const QString box : {"txt2", "Combo1"}) {
        const bool text = box == u"txt2";
        auto row = [&](const char* name) { return &QTest::newRow(qPrintable(box + u' ' + QLatin1String(name))); };
        *row("Tab") << box << int(Qt::Key_Tab) << none << "focus left";
        *row("Shift+Tab") << box << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << "focus left";
        *row("Return") << box << int(Qt::Key_Return) << none << "accepted";
        *row("Escape") << box << int(Qt::Key_Escape) << none << "rejected";
        *row("a") << box << int(Qt::Key_A) << none << (text ? "123" : "32");
        if (text) {
            *row("Delete") << box << int(Qt::Key_Delete) << none << "23";
            *row("Ctrl+A") << box << int(Qt::Key_A) << int(Qt::ControlModifier) << "selected";
            *row("5") << box << int(Qt::Key_5) << none << "5123";
        } else {
            *row("2") << box << int(Qt::Key_2) << none << "224";   // the list's own search by typed digits
        }
    }
}

void TestSettingsDialog::digitBoxesKeepEveryOtherKey()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, outcome);
    frmSetting d;
    d.Op[6]->click();
    d.ch[9]->click();
    d.txt[2]->setText(QStringLiteral("123"));
    d.txt[2]->setCursorPosition(0);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QWidget* target = box == u"txt2" ? static_cast<QWidget*>(d.txt[2]) : d.Combo1;
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);

    if (key == Qt::Key_Delete) {   // straight to the box with the text an X server gives it; Qt Test drops it
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
        QCoreApplication::sendEvent(target, &press);
    } else {
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    const bool ends = outcome == u"accepted" || outcome == u"rejected";
    QCOMPARE(d.isVisible(), !ends);   // nothing but Return and Escape ends the dialog
    if (outcome == u"focus left")
        QVERIFY(QApplication::focusWidget() != target);
    else if (ends)
        QCOMPARE(d.result(), int(outcome == u"accepted" ? QDialog::Accepted : QDialog::Rejected));
    else if (outcome == u"selected")
        QCOMPARE(d.txt[2]->selectedText(), QStringLiteral("123"));
    else
        QCOMPARE(box == u"txt2" ? d.txt[2]->text() : d.Combo1->currentText(), outcome);
}

void TestSettingsDialog::drops_data()
{
    QTest::addColumn<QString>("target");       // "Lst0", "Lst1", "txt0"
    QTest::addColumn<QStringList>("dropped");  // names under the test folder; "dir/" are folders
    QTest::addColumn<QStringList>("expected"); // the list's items or the box's text afterwards
    QTest::newRow("file and folder onto destinations")
        << "Lst0" << QStringList{"a.txt", "sub/"} << QStringList{"sub/"};
    QTest::newRow("folder names kept as given")
        << "Lst0" << QStringList{"$HOME ~*/", "x/"} << QStringList{"$HOME ~*/", "x/"};
    QTest::newRow("viewer: programs only")
        << "Lst1" << QStringList{"view", "VIEW.EXE", "plain.exe", "tool.com", "sub/"} << QStringList{"view", "VIEW.EXE", "tool.com"};
    QTest::newRow("logo: first bmp") << "txt0" << QStringList{"a.bmp", "b.jpg", "c.bmp"} << QStringList{"a.bmp"};
    QTest::newRow("logo: upper-case JPG") << "txt0" << QStringList{"A.JPG"} << QStringList{"A.JPG"};
    QTest::newRow("logo: jpeg refused") << "txt0" << QStringList{"a.jpeg", "b.bmp"} << QStringList{""};
}

void TestSettingsDialog::drops()
{
    QFETCH(QString, target);
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, expected);
    const QTemporaryDir folder;
    QStringList paths;
    for (const QString& name : dropped) {
        const QString path = folder.filePath(name);
        if (name.endsWith(u'/'))
            QDir().mkpath(path);
        else if (target == u"Lst1")
            MakeProgram(path, name != u"plain.exe");
        else
            WriteFile(path, "x");
        paths << (name.endsWith(u'/') ? path.chopped(1) : path);   // as a file manager names a folder
    }
    frmSetting d;
    if (target == u"txt0") {
        d.txt_OLEDragDrop(0, paths);
        QCOMPARE(d.txt[0]->text(), expected[0].isEmpty() ? QString() : folder.filePath(expected[0]));
        d.txt_OLEDragDrop(4, paths);
        QCOMPARE(d.txt[4]->text(), QString());
        return;
    }
    const int list = target == u"Lst0" ? 0 : 1;
    d.Lst_OLEDragDrop(list, paths);
    QStringList want;
    for (const QString& e : expected)
        want << folder.filePath(e);
    QCOMPARE(Items(d.Lst[size_t(list)]), want);
}

void TestSettingsDialog::dropEventsReachOnlyTheListsAndTheLogoBox()
{
    const QTemporaryDir folder;
    QDir().mkpath(folder.filePath(QStringLiteral("in")));
    const QString picture = WriteFile(folder.filePath(QStringLiteral("p.bmp")), "x");
    frmSetting d;
    auto drop = [](QWidget* onto, const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(onto, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(onto, &event);
        return event.isAccepted();
    };
    QVERIFY(drop(d.Lst[0]->viewport(), {folder.filePath(QStringLiteral("in"))}));
    QCOMPARE(Items(d.Lst[0]), QStringList{folder.filePath(QStringLiteral("in/"))});
    QVERIFY(drop(d.txt[0], {picture}));
    QCOMPARE(d.txt[0]->text(), picture);
    QVERIFY(!d.txt[4]->acceptDrops());
}

void TestSettingsDialog::pickersAndRemoval()
{
    const QTemporaryDir folder;
    const QString gif = WriteFile(folder.filePath(QStringLiteral("p.bmp")), "GIF89a\x01\x00\x01\x00\x00\x00\x00;");
    const QString bmp = WriteFile(folder.filePath(QStringLiteral("q.bmp")), "BM");
    const QString program = MakeProgram(folder.filePath(QStringLiteral("viewer")), true);
    const QString notProgram = MakeProgram(folder.filePath(QStringLiteral("notes.exe")), false);
    frmSetting d;
    d.ch[8]->click();
    d.ch[2]->click();

    {
        Pickers pick({"/same/", "/same/"});
        d.Cmd[2]->click();
        d.Cmd[2]->click();
        d.Cmd[2]->click();   // cancelled: nothing
        QCOMPARE(Items(d.Lst[0]), QStringList({"/same/", "/same/"}));
        QCOMPARE(pick.titles.value(0), QStringLiteral("解凍先のパスを設定"));
    }
    {
        platform::MessageBoxRecorder boxes;
        Pickers pick({notProgram, program});
        d.Cmd[6]->click();
        d.Cmd[6]->click();
        QCOMPARE(Items(d.Lst[1]), QStringList{program});
        QCOMPARE(boxes.calls.size(), size_t(1));   // the file that is no program is refused, and said so
        QCOMPARE(pick.titles.value(0), QStringLiteral("実行ファイルの選択"));
    }
    {
        platform::MessageBoxRecorder boxes;
        Pickers pick({gif, bmp});
        d.Cmd[5]->click();   // a GIF picture changes nothing, quietly
        QCOMPARE(d.txt[1]->text(), QString());
        QCOMPARE(boxes.calls.size(), size_t(0));
        d.Cmd[4]->click();
        QCOMPARE(d.txt[0]->text(), bmp);
        QCOMPARE(pick.titles.value(1), QStringLiteral("イメージファイルの選択"));
    }
    {
        Pickers pick({});
        d.Op[21]->click();
        d.Cmd[9]->click();   // cancelled with no folder: the desktop
        QVERIFY(d.Op[24]->isChecked());
        d.Op[29]->click();
        d.Cmd[8]->click();
        QVERIFY(d.Op[31]->isChecked());
    }
    {
        Pickers pick({"/drop/", "", "/results/", ""});
        d.Cmd[9]->click();
        d.Op[20]->click();
        d.Cmd[9]->click();   // cancelled with a folder: nothing changes
        QCOMPARE(d.txt[3]->text(), QStringLiteral("/drop/"));
        QVERIFY(d.Op[20]->isChecked());
        d.Cmd[8]->click();
        d.Op[29]->click();
        d.Cmd[8]->click();
        QCOMPARE(d.txt[5]->text(), QStringLiteral("/results/"));
        QVERIFY(d.Op[29]->isChecked());
    }

    // Removal: nothing current changes nothing; the last one going makes the new last current.
    d.Lst[0]->addItem(QStringLiteral("/third/"));
    d.Lst[0]->setCurrentRow(-1);
    d.Cmd[3]->click();
    QCOMPARE(d.Lst[0]->count(), 3);
    d.Lst[0]->setCurrentRow(2);
    d.Cmd[3]->click();
    QCOMPARE(Items(d.Lst[0]), QStringList({"/same/", "/same/"}));
    QCOMPARE(d.Lst[0]->currentRow(), 1);


    d.Cmd[0]->click();
    QCOMPARE(Stored("ExtractPath", "ExtDir1"), QStringLiteral("/same/"));
    QCOMPARE(Stored("ApplicationPath", "AppPath0"), program);
    QCOMPARE(Stored("Gene_02", "UserDropPath"), QStringLiteral("/drop/"));
}

// The tooltip names the current destination whether a click, the arrow keys or a removal made it current, and
// nothing once none is left; the viewer list has none.
void TestSettingsDialog::tooltipFollowsTheCurrentDestination()
{
    WriteTestSettings(ListSection("ExtractPath", "ExtDir", {"/a/", "/b/", "/c/"})
                      + ListSection("ApplicationPath", "AppPath", {"/usr/bin/v"}));
    frmSetting d;
    QListWidget& list = *d.Lst[0];
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0)).center());
    QCOMPARE(list.toolTip(), QStringLiteral("/a/"));
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.toolTip(), QStringLiteral("/c/"));
    d.Cmd[3]->click();   // the last one goes: the new last is current
    QCOMPARE(list.toolTip(), QStringLiteral("/b/"));
    list.setCurrentRow(0);
    d.Cmd[3]->click();   // the first goes: the one after it takes its place
    QCOMPARE(list.toolTip(), QStringLiteral("/b/"));
    d.Cmd[3]->click();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.toolTip(), QString());

    d.Lst[1]->setCurrentRow(0);
    d.Lst_Click(1);
    QCOMPARE(d.Lst[1]->toolTip(), QString());
    QVERIFY(d.txt[5]->toolTip().contains(QStringLiteral("ドキュメントフォルダ")));   // where an empty result folder writes
}

void TestSettingsDialog::sizedOnceForTheLargestTab()
{
    frmSetting d;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const QSize first = d.size();
    for (int pass = 0; pass < 2; ++pass)
        for (int tab : {1, 2, 3, 4, 5, 0}) {
            d.TabSet->setCurrentIndex(tab);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QCOMPARE(d.size(), first);
            for (int panel : {0, 10, 3, 14, 16, 23})
                if (!d.fram[size_t(panel)]->isHidden())
                    QVERIFY(d.fram[size_t(panel)]->width() >= d.fram[size_t(panel)]->sizeHint().width());
        }
}

// Boxes of neighbouring meaning, each turned on alone: OK stores 1 under that box's key and no other.
void TestSettingsDialog::eachBoxSetsItsOwnKey_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");   // section/key
    QTest::newRow("open in the file manager") << 5 << "処理後、エクスプローラーで開く" << "Gene_01/OpenExplorer";
    QTest::newRow("open the folder") << 6 << "処理後、フォルダを開く" << "Gene_01/OpenFolder";
    QTest::newRow("open the drop folder") << 16 << "処理後、フォルダを開く" << "Gene_02/OpenDropFolder";
    QTest::newRow("ZIP: keep existing files") << 27 << "ファイルが存在した場合上書きしない"
                                              << "ArcSetting_01/UnZipNotOverWrite";
    QTest::newRow("ZIP: overwrite existing files") << 26 << "ファイルが存在しても無視して上書き"
                                                   << "ArcSetting_01/UnZipOverWrite";
}

void TestSettingsDialog::eachBoxSetsItsOwnKey()
{
    QFETCH(int, box);
    QFETCH(QString, caption);
    QFETCH(QString, key);
    frmSetting d;
    QCOMPARE(d.ch[size_t(box)]->text(), caption);
    d.ch[size_t(box)]->setChecked(true);
    d.Cmd[0]->click();
    QStringList on;
    QString section;
    for (const QByteArray& raw : ReadTestSettings().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(u'['))
            section = line.mid(1, line.size() - 2);
        else if (line.endsWith(QStringLiteral("=1")))
            on.append(section + u'/' + line.chopped(2));
    }
    QCOMPARE(on, QStringList{key});
}

// The start-up installs Qt's Japanese texts, so the buttons Qt names itself (message boxes, pickers) read
// Japanese; the dialog's own "OK" and "Cancel" keep the captions it was given.
void TestSettingsDialog::standardButtonsReadJapanese()
{
    WindowedStart::Register();
    QMessageBox box;
    QCOMPARE(box.addButton(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
    frmSetting d;
    QCOMPARE(d.Cmd[0]->text(), QStringLiteral("OK"));
    QCOMPARE(d.Cmd[1]->text(), QStringLiteral("Cancel"));
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
