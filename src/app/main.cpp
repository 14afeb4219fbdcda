#include "engine/operations/MainMdl.h"
#include "engine/windows/SmallWindows.h"
#include "mainwindow/WindowedStart.h"
#include "platform/IconTheme.h"
#include "platform/SessionEnd.h"
#include "services/IniAccess.h"

#include <QApplication>
#include <QStringList>

#include <exception>

int main(int argc, char* argv[])
{
    // Before the application object: a SIGTERM while it connects to the display must not end the program
    // without its window state saved.
    platform::SessionEnd::Catch();
    QApplication app(argc, argv);
    // The dropped-files mode's windows take their icons from the same theme as the main window.
    platform::UseDesktopIconTheme();
    SmallWindows::Register();
    WindowedStart::Register();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();   // the program's own path
    try {
        // The dropped-files run keeps no window state: a signal ends it at once.
        if (!arguments.isEmpty())
            platform::SessionEnd::Release();
        if (!MainMdl::Main(arguments))
            return 0;
        // Also the main window asked for after a run that found no output folder.
        platform::SessionEnd::CloseWindowsOnRequest();
        return app.exec();
    } catch (const std::exception& e) {
        // Nothing below catches in the dropped-files run: report the failure the way the windows do instead of
        // letting the program vanish.
        FuncMdl::ShowMessage(QStringLiteral("エラー発生\n\n") + QString::fromUtf8(e.what()), 16,
                             QStringLiteral("Brosskandelar"));
        return 1;
    }
}
