// The main window over a large folder, as the program starts it (settings from XDG_CONFIG_HOME, the last folder
// restored):
//   brsk_panes_bench startup        shows the window, prints "rows N" once it is exposed, and ends
//   brsk_panes_bench poll SECONDS   shows the window, lets its timers run, prints "rows N cpu S" (the processor
//                                   seconds of those SECONDS alone) and ends
// The window is not closed, so that no settings are written.
#include "mainwindow/WindowedStart.h"
#include "mainwindow/frmMain.h"
#include "forms/FileList.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

namespace {

double CpuSeconds()
{
    rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2 || (std::strcmp(argv[1], "startup") != 0 && std::strcmp(argv[1], "poll") != 0)) {
        std::fputs("usage: brsk_panes_bench startup | poll SECONDS\n", stderr);
        return 2;
    }
    WindowedStart::Register();
    platform::MessageBoxRecorder boxes;
    frmMain* w = frmMain::Instance();
    w->show();
    while (!w->windowHandle() || !w->windowHandle()->isExposed())
        app.processEvents(QEventLoop::WaitForMoreEvents, 20);
    if (std::strcmp(argv[1], "startup") == 0) {
        std::printf("rows %d\n", w->File1->ListCount());
        std::fflush(stdout);
        std::_Exit(0);
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    const double before = CpuSeconds();
    QTimer::singleShot(seconds * 1000, &app, [&] {
        std::printf("rows %d cpu %.3f\n", w->File1->ListCount(), CpuSeconds() - before);
        std::fflush(stdout);
        std::_Exit(0);
    });
    return app.exec();
}
