#include "engine/windows/SmallWindows.h"
#include "engine/commands/CallBackProcMdl.h"
#include "engine/commands/ClsArcCmd.h"
#include "engine/operations/MainMdl.h"
#include "engine/commands/ProgbarMdl.h"
#include "engine/windows/frmDialog.h"
#include "engine/windows/frmLog.h"
#include "engine/windows/frmProgbar.h"
#include "platform/MessageBox.h"

#include "FakeArchivers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>

// Progress callbacks, the progress window with its abort question, and the input and result dialogs.
class TstProgress : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SmallWindows::Register(); }
    void init();
    void cleanup();
    void callbackAnswers_data();
    void callbackAnswers();
    void abortQuestion_data();
    void abortQuestion();
    void ownerRegistration_data();
    void ownerRegistration();
    void rarDataCallback();
    void aceDataCallback();
    void inputDialog();
    void inputDialogSeam();
    void resultWindowClipboard();
    void resultWindowClosesOnEnter();
};

void TstProgress::init()
{
    CallBackProcMdl::SetAbortFlag(0);
    CallBackProcMdl::SetAceAbortFlag(0);
    MainMdl::SetCancelFlag(0);
}

void TstProgress::cleanup() { frmProgbar::Unload(); }

void TstProgress::callbackAnswers_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("abort");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("label7");
    QTest::addColumn<QString>("label9");
    QTest::addColumn<int>("abortAfter");

    QTest::newRow("zip go on") << 2 << 0 << 1 << 0 << "" << "4096" << 0;
    QTest::newRow("tar go on") << 11 << 0 << 0 << 0 << "dir/名前.txt" << "" << 0;
    QTest::newRow("lzh go on") << 1 << 0 << 0 << -1 << "dir/名前.txt" << "" << 0;
    QTest::newRow("cab end") << 3 << 0 << 2 << -1 << "" << "" << 0;
    QTest::newRow("zip stop") << 2 << -1 << 1 << -1 << "" << "" << 0;
    QTest::newRow("lzh stop") << 1 << -1 << 0 << 0 << "" << "" << 0;
    QTest::newRow("state 3 changes no label, still stops") << 5 << -1 << 3 << 0 << "" << "" << 0;
    QTest::newRow("state 4 no label") << 5 << 0 << 4 << -1 << "kept" << "" << 0;
}

void TstProgress::callbackAnswers()
{
    QFETCH(int, type);
    QFETCH(int, abort);
    QFETCH(int, state);
    QFETCH(int, answer);
    QFETCH(QString, label7);
    QFETCH(QString, label9);
    QFETCH(int, abortAfter);

    CallBackProcMdl::SetCallbackFileType(type);
    CallBackProcMdl::SetProgressLabel(5, QStringLiteral("a.lzh"));
    CallBackProcMdl::SetProgressLabel(7, QStringLiteral("kept"));
    CallBackProcMdl::SetAbortFlag(int16_t(abort));
    ArcExtractInfo info{};
    info.FileSize = 10000;
    info.BytesWritten = 4096;
    std::strcpy(info.SourceName, "dir/名前.txt");
    QCOMPARE(int(CallBackProcMdl::ArchiverCallback(1, ARC_MSG_EXTRACT, uint32_t(state), &info)), answer);
    frmProgbar* w = frmProgbar::Instance();
    if (!(state == 4 || abort == -1 || state == 1))
        QCOMPARE(w->Lb[7]->text(), label7);
    if (state == 4)
        QCOMPARE(w->Lb[7]->text(), label7);
    QCOMPARE(w->Lb[9]->text(), label9);
    QCOMPARE(int(CallBackProcMdl::GetAbortFlag()), abortAfter);
    if (abort == -1) {
        for (int i = 5; i <= 9; ++i)
            QCOMPARE(w->Lb[size_t(i)]->text(), QString());
        QCOMPARE(ProgbarMdl::hProgressBar->value(), 0);
    }
    // A null record never reaches the library as a crash.
    CallBackProcMdl::ArchiverCallback(1, ARC_MSG_EXTRACT, 0, nullptr);
}

void TstProgress::abortQuestion_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("abort");
    QTest::addColumn<int>("cancel");
    QTest::addColumn<int>("aceAbort");
    QTest::addColumn<bool>("closed");
    QTest::newRow("yes") << platform::kAnswerYes << -1 << -1 << -1 << true;
    QTest::newRow("no") << platform::kAnswerNo << -1 << 0 << 0 << false;
    QTest::newRow("cancel") << platform::kAnswerCancel << 0 << 0 << 0 << false;
}

void TstProgress::abortQuestion()
{
    QFETCH(int, button);
    QFETCH(int, abort);
    QFETCH(int, cancel);
    QFETCH(int, aceAbort);
    QFETCH(bool, closed);
    frmProgbar* w = frmProgbar::Instance();
    w->show();
    platform::MessageBoxRecorder boxes({button});
    QPushButton* abortButton = w->Command1;
    QCOMPARE(abortButton->text(), QStringLiteral("中断(&C)"));
    abortButton->click();
    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].style, 51);
    QCOMPARE(boxes.calls[0].title, QStringLiteral("Brosskandelar"));
    QCOMPARE(boxes.calls[0].text,
             QStringLiteral("中断ボタンが押されました。次の処理を決めてください。\r\n\r\n"
                            "はい　　　：\t全ての処理を中断して終えます。\r\n"
                            "いいえ　　：\t現在のファイルの処理を中断して次のファイルに移ります。\r\n"
                            "キャンセル：\t中断しません"));
    QCOMPARE(int(CallBackProcMdl::GetAbortFlag()), abort);
    QCOMPARE(int(MainMdl::GetCancelFlag()), cancel);
    QCOMPARE(int(CallBackProcMdl::GetAceAbortFlag()), aceAbort);
    QCOMPARE(frmProgbar::Loaded() == nullptr, closed);
    if (closed) {
        QVERIFY(!w->isVisible());
        QVERIFY(!abortButton->isEnabled());
    }
}

void TstProgress::ownerRegistration_data()
{
    QTest::addColumn<int>("owner");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("answer");   // what the callback told the library at the end of the entry
    QTest::newRow("unlha") << 1 << 1 << -1;
    QTest::newRow("unzip") << 2 << 2 << 0;
    QTest::newRow("cab") << 3 << 3 << -1;
    QTest::newRow("bga") << 4 << 5 << -1;
    QTest::newRow("tar") << 5 << 11 << 0;
    QTest::newRow("arj") << 6 << 8 << -1;
    QTest::newRow("yz1") << 7 << 6 << -1;
}

void TstProgress::ownerRegistration()
{
    QFETCH(int, owner);
    QFETCH(int, type);
    QFETCH(int, answer);
    FakeArchivers fake;
    CallBackProcMdl::SetCallbackFileType(type);
    QVERIFY(CallBackProcMdl::SetDllOwnerWindow(5, owner) != 0);
    QCOMPARE(fake.owners(), 1);
    ClsArcCmd cmd;   // the registration outlives the command object's own load and release
    cmd.strFileName(QStringLiteral("/in/a"));
    cmd.TargethWnd(5);
    cmd.CommandUnlha();
    QCOMPARE(fake.callbackAnswer(), answer);
    CallBackProcMdl::KillDllOwnerWindow(5, owner);
    QCOMPARE(fake.owners(), 0);
    QCOMPARE(CallBackProcMdl::SetDllOwnerWindow(5, 9), 0);  // no library has that number
    QCOMPARE(CallBackProcMdl::SetDllOwnerWindow(5, 0), 0);
    QCOMPARE(fake.owners(), 0);
}

void TstProgress::rarDataCallback()
{
    CallBackProcMdl::ResetRarBytesDone();
    frmProgbar::Instance();
    ProgbarMdl::SetProgressRange(ProgbarMdl::hProgressBar, 0, 5'000'000'000LL);
    QCOMPARE(CallBackProcMdl::RarProcessDataCallback(nullptr, 2'000'000'000), -1);
    QCOMPARE(CallBackProcMdl::RarProcessDataCallback(nullptr, 2'000'000'000), -1);
    // Counted in 64 bits: an entry past 2 GB still moves the bar forward.
    QCOMPARE(CallBackProcMdl::GetRarBytesDone(), 4'000'000'000LL);
    QProgressBar* bar = ProgbarMdl::hProgressBar;
    QVERIFY(bar->value() > bar->maximum() / 2 && bar->value() < bar->maximum());
    CallBackProcMdl::SetAbortFlag(-1);
    QCOMPARE(CallBackProcMdl::RarProcessDataCallback(nullptr, 1), -1);   // never stops the library itself
}

// The ACE data callback stops the entry in hand only for the "stop everything" answer, and leaves the flag to
// the extraction loop, which ends the walk with it.
void TstProgress::aceDataCallback()
{
    QCOMPARE(CallBackProcMdl::AceProcessDataCallback(nullptr, 65536), -1);
    CallBackProcMdl::SetAbortFlag(-1);  // "No": the next file, not this archive's entries
    QCOMPARE(CallBackProcMdl::AceProcessDataCallback(nullptr, 65536), -1);
    CallBackProcMdl::SetAceAbortFlag(-1);
    QCOMPARE(CallBackProcMdl::AceProcessDataCallback(nullptr, 65536), 0);
    QCOMPARE(CallBackProcMdl::GetAceAbortFlag(), int16_t(-1));
}

namespace {
// Answers the modal dialog that opens next by acting on it.
void whenDialogOpens(std::function<void(frmDialog*)> act)
{
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<frmDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(dialog);
    });
}
}

void TstProgress::inputDialog()
{
    MainMdl::SetInputDialogHook({});
    whenDialogOpens([](frmDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("パスワード入力"));
        QCOMPARE(d->Label1->text(), QStringLiteral("パスワードを入力してください"));
        QVERIFY(!d->Check1->isHidden());
        QCOMPARE(d->Text1->echoMode(), QLineEdit::Normal);
        d->Text1->setText(QStringLiteral("pw"));
        d->Check1->click();
        QCOMPARE(d->Text1->echoMode(), QLineEdit::Password);
        d->Check1->click();
        QCOMPARE(d->Text1->echoMode(), QLineEdit::Normal);
        QCOMPARE(d->Text1->text(), QStringLiteral("pw"));
        d->Cmd[0]->click();
    });
    QCOMPARE(MainMdl::ShowInputDialog(QStringLiteral("パスワード入力"), QStringLiteral("パスワードを入力してください"),
                                      true, QString()),
             QStringLiteral("pw"));

    // A rename answered with Cancel right after a confirmed one answers "".
    whenDialogOpens([](frmDialog* d) {
        QVERIFY(d->Check1->isHidden());
        QCOMPARE(d->Text1->selectedText(), QStringLiteral("old.txt"));
        d->Text1->setText(QStringLiteral("new.txt"));
        d->Cmd[1]->click();
    });
    QCOMPARE(MainMdl::ShowInputDialog(QStringLiteral("名前の変更"), QStringLiteral("新しい名前"), false,
                                      QStringLiteral("old.txt")),
             QString());
    QCOMPARE(MainMdl::GetDialogInputText(), QString());

    whenDialogOpens([](frmDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    QCOMPARE(MainMdl::ShowInputDialog("t", "p", false, "x"), QString());
    whenDialogOpens([](frmDialog* d) { QTest::keyClick(d->Text1, Qt::Key_Return); });
    QCOMPARE(MainMdl::ShowInputDialog("t", "p", false, "enter"), QStringLiteral("enter"));
}

void TstProgress::inputDialogSeam()
{
    QString seenTitle;
    MainMdl::SetInputDialogHook([&](const QString& title, const QString&, bool, const QString&) -> std::optional<QString> {
        seenTitle = title;
        return std::nullopt;
    });
    QCOMPARE(MainMdl::ShowInputDialog("t", "p", true, "d"), QString());
    QCOMPARE(seenTitle, QStringLiteral("t"));
    MainMdl::SetInputDialogHook({});
}

void TstProgress::resultWindowClipboard()
{
    const QString text = QStringLiteral("【/in/a.lzh】\r\n結果\r\n");
    QTimer::singleShot(0, [text] {
        auto* log = qobject_cast<frmLog*>(QApplication::activeModalWidget());
        QVERIFY(log);
        QCOMPARE(log->windowTitle(), QStringLiteral("結果"));
        log->Cmd[1]->click();
        log->Cmd[1]->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), log->Text1->toPlainText());
        QVERIFY(log->isVisible());   // copying keeps the window open
        log->Cmd[0]->click();
    });
    MainMdl::ShowLogWindow(text, 0);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("【/in/a.lzh】")));
    QCOMPARE(QGuiApplication::clipboard()->text().count(QStringLiteral("結果")), 1);
}

void TstProgress::resultWindowClosesOnEnter()
{
    // The focus stands in the read-only text, where a user reads the result before pressing Enter.
    QTimer::singleShot(0, [] {
        auto* log = qobject_cast<frmLog*>(QApplication::activeModalWidget());
        QVERIFY(log);
        log->Text1->setFocus();
        QTest::keyClick(log->Text1, Qt::Key_Return);
        if (log->isVisible()) {
            log->Cmd[0]->click();
            QFAIL("Enter left the result window open");
        }
    });
    MainMdl::ShowLogWindow(QStringLiteral("【/in/a.lzh】\r\nOK\r\n"), 0);
}

QTEST_MAIN(TstProgress)
#include "tst_progress.moc"
