#include "engine/operations/MainMdl.h"
#include "engine/windows/SmallWindows.h"
#include "mainwindow/WindowedStart.h"
#include "platform/IconTheme.h"
#include "services/IniAccess.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_terminateSocket[2] = {-1, -1};

void OnTerminate(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(g_terminateSocket[1], &byte, 1);
}

// A session that ends, or a plain `kill`, sends SIGTERM: close the windows the normal way, so that the window
// state is saved and the work folder emptied, instead of vanishing mid-run.
void CloseWindowsOnTerminate(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_terminateSocket) != 0)
        return;   // no socket: the default action (ending at once) stays
    auto* notifier = new QSocketNotifier(g_terminateSocket[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        char byte;
        [[maybe_unused]] const ssize_t got = ::read(g_terminateSocket[0], &byte, 1);
        notifier->setEnabled(false);
        QApplication::closeAllWindows();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &action, nullptr);
}

}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The dropped-files mode's windows take their icons from the same theme as the main window.
    platform::UseDesktopIconTheme();
    SmallWindows::Register();
    WindowedStart::Register();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();   // the program's own path
    try {
        // Before the first window shows: a SIGTERM during the start-up must still close them the normal way.
        if (arguments.isEmpty())
            CloseWindowsOnTerminate(app);
        if (!MainMdl::Main(arguments))
            return 0;
        if (!arguments.isEmpty())
            CloseWindowsOnTerminate(app);   // the main window asked for after a run that found no output folder
        return app.exec();
    } catch (const std::exception& e) {
        // Nothing below catches in the dropped-files run: report the failure the way the windows do instead of
        // letting the program vanish.
        FuncMdl::ShowMessage(QStringLiteral("エラー発生\n\n") + QString::fromUtf8(e.what()), 16,
                             QStringLiteral("Brosskandelar"));
        return 1;
    }
}
