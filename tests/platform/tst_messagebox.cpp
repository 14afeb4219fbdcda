/*
 * Checks numeric message box styles on real QMessageBox dialogs, and the recorder that answers in
 * their place. ShowMessageBox blocks until the box closes, so the tests with a real box queue a
 * zero-delay timer first; its callback runs while the box is open, reads it if needed and closes
 * it by key or click. With a MessageBoxRecorder alive no timer is needed, since answers come from
 * its list and the calls are kept for checking.
 */
#include "platform/MessageBox.h"
#include "services/IniAccess.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace platform;

class TestMessageBox : public QObject {
    Q_OBJECT

private slots:
    void styleTable_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QList<int32_t>>("answers");
        QTest::addColumn<int>("defaultAnswer");
        QTest::addColumn<int>("icon");
        // A style is a sum of button set, icon and default position: 51 is 48 + 3, a warning with
        // yes, no and cancel, while 324 is 256 + 64 + 4, information with yes and no and the
        // second button, 7, as default.
        QTest::newRow("16") << 16 << QList<int32_t>{1} << 1 << int(QMessageBox::Critical);
        QTest::newRow("17") << 17 << QList<int32_t>{1, 2} << 1 << int(QMessageBox::Critical);
        QTest::newRow("51") << 51 << QList<int32_t>{6, 7, 2} << 6 << int(QMessageBox::Warning);
        QTest::newRow("64") << 64 << QList<int32_t>{1} << 1 << int(QMessageBox::Information);
        QTest::newRow("68") << 68 << QList<int32_t>{6, 7} << 6 << int(QMessageBox::Information);
        QTest::newRow("324") << 324 << QList<int32_t>{6, 7} << 7 << int(QMessageBox::Information);
        QTest::newRow("0") << 0 << QList<int32_t>{1} << 1 << int(QMessageBox::NoIcon);
        // 0x200 asks for the third button, but yes and no are only two, so the default falls back
        // to the first, 6.
        QTest::newRow("default past the last button") << 0x200 + 4 << QList<int32_t>{6, 7} << 6
                                                      << int(QMessageBox::NoIcon);
    }

    // The real box: buttons, icon and default button as the style says; Enter answers the default.
    void styleTable()
    {
        QFETCH(int, style);
        QFETCH(QList<int32_t>, answers);
        QFETCH(int, defaultAnswer);
        QFETCH(int, icon);
        QCOMPARE(MessageBoxAnswers(style), answers);
        QCOMPARE(MessageBoxDefaultAnswer(style), defaultAnswer);

        // The callback copies the box's properties into these locals, because the box can no
        // longer be asked once ShowMessageBox has returned.
        QMessageBox::StandardButtons shownButtons;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        QString shownTitle, shownText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A failed check here leaves only the lambda, not the test function.
            QVERIFY(box);
            shownButtons = box->standardButtons();
            shownIcon = box->icon();
            shownTitle = box->windowTitle();
            shownText = box->text();
            // This key closes the box, so it must come after the properties are read.
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(ShowMessageBox(QStringLiteral("本文"), style, QStringLiteral("Brosskandelar")), defaultAnswer);
        QCOMPARE(int(shownIcon), icon);
        QCOMPARE(shownTitle, QStringLiteral("Brosskandelar"));
        QCOMPARE(shownText, QStringLiteral("本文"));
        // Each standard button is one bit in the flags, so the bit count is the number of buttons:
        // style 51 must give 3.
        QCOMPARE(qPopulationCount(uint(shownButtons.toInt())), uint(answers.size()));
    }

    void escapeAnswers_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("answer");
        QTest::newRow("ok") << 16 << 1;
        // Escape differs from Enter here: style 17 has default 1 but must answer 2, and 68 has
        // default 6 but must answer 7.
        QTest::newRow("ok cancel") << 17 << 2;
        QTest::newRow("yes no cancel") << 51 << 2;
        QTest::newRow("yes no") << 68 << 7;
    }

    void escapeAnswers()
    {
        QFETCH(int, style);
        QFETCH(int, answer);
        QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        QCOMPARE(ShowMessageBox(QStringLiteral("x"), style, QStringLiteral("t")), answer);
    }

    void clickedButtonAnswers()
    {
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // The default of style 51 is yes, so a cancel answer shows that the clicked button
            // counts.
            box->button(QMessageBox::Cancel)->click();
        });
        QCOMPARE(ShowMessageBox(QStringLiteral("x"), 51, QStringLiteral("t")), kAnswerCancel);
    }

    void recorderAnswersAndRecords()
    {
        // One answer is queued for two calls, so the second gets the default of style 324, which
        // is 7.
        MessageBoxRecorder boxes({kAnswerYes});
        QCOMPARE(FuncMdl::ShowMessage(QStringLiteral("削除しますか"), 324, QStringLiteral("Brosskandelar")), 6);
        QCOMPARE(FuncMdl::ShowMessage(QStringLiteral("二つ目"), 324, QString()), 7);   // default once used up
        QCOMPARE(boxes.calls.size(), size_t(2));
        QCOMPARE(boxes.calls[0].text, QStringLiteral("削除しますか"));
        QCOMPARE(boxes.calls[0].style, 324);
        QCOMPARE(boxes.calls[0].title, QStringLiteral("Brosskandelar"));
        // The second call passed a null title; the recorded one is already the replacement.
        QCOMPARE(boxes.calls[1].title, QStringLiteral("BrskSrc"));
        QVERIFY(QApplication::topLevelWidgets().isEmpty() || !QApplication::activeModalWidget());
    }

    void recordersNest()
    {
        MessageBoxRecorder outer({kAnswerCancel});
        {
            // The inner recorder takes the calls while it lives; when its block ends, the outer
            // one takes over with its answer still unused.
            MessageBoxRecorder inner({kAnswerNo});
            QCOMPARE(ShowMessageBox("a", 51, "t"), kAnswerNo);
            QCOMPARE(inner.calls.size(), size_t(1));
        }
        QCOMPARE(ShowMessageBox("b", 51, "t"), kAnswerCancel);
        QCOMPARE(outer.calls.size(), size_t(1));
        QCOMPARE(outer.calls[0].text, QStringLiteral("b"));
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
