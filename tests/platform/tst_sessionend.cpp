#include "platform/SessionEnd.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// A window that refuses the first close, as one busy with a run may.
class Stubborn : public QWidget {
public:
    int refusals = 1;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (refusals > 0) {
            --refusals;
            event->ignore();
            return;
        }
        event->accept();
    }
};

}

class TestSessionEnd : public QObject {
    Q_OBJECT

private slots:
    // Run first, while this process catches nothing: the children start from the program's own state.
    void releaseEndsARunAtOnce_data()
    {
        QTest::addColumn<int>("requests");
        QTest::newRow("one request") << 1;
        QTest::newRow("more than the pipe holds") << 100000;   // the handler must not block on a full pipe
    }
    void releaseEndsARunAtOnce()
    {
        QFETCH(int, requests);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            SessionEnd::Catch();
            for (int i = 0; i < requests; ++i)
                ::raise(SIGTERM);
            SessionEnd::Release();
            ::_exit(0);   // only without the held request
        }
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 2000 && ended == 0; ++i) {
            ended = ::waitpid(child, &status, WNOHANG);
            if (ended == 0)
                QTest::qSleep(10);
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            QFAIL("the signal handler blocked");
        }
        QCOMPARE(ended, child);
        QVERIFY2(WIFSIGNALED(status), "the held request did not end the run");
        QCOMPARE(WTERMSIG(status), SIGTERM);
    }

    void requestDuringTheStartUpClosesTheWindowsShownAfterIt()
    {
        SessionEnd::Catch();
        QWidget logo;
        logo.show();
        ::raise(SIGTERM);   // while only the logo is up
        QCoreApplication::processEvents();
        QWidget main;
        main.show();
        QCoreApplication::processEvents();   // the start-up yields, as it does between its windows
        QVERIFY(main.isVisible());
        SessionEnd::CloseWindowsOnRequest();
        QTRY_VERIFY(!main.isVisible());
        QVERIFY(!logo.isVisible());
    }

    void everyLaterRequestIsHeard()
    {
        SessionEnd::CloseWindowsOnRequest();
        Stubborn window;
        window.show();
        ::raise(SIGTERM);
        QTRY_COMPARE(window.refusals, 0);
        QVERIFY(window.isVisible());
        ::raise(SIGHUP);   // the window now lets itself be closed
        QTRY_VERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestSessionEnd)
#include "tst_sessionend.moc"
