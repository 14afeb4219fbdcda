#include "engine/MainMdl.h"
#include "mainwindow/WindowedStart.h"
#include "services/IniAccess.h"

#include <QApplication>
#include <QStringList>

#include <exception>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    WindowedStart::Register();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();   // the program's own path
    try {
        if (!MainMdl::Main(arguments))
            return 0;
        return app.exec();
    } catch (const std::exception& e) {
        // Nothing below catches in the dropped-files run: report the failure the way the windows do instead of
        // letting the program vanish.
        FuncMdl::ShowMessage(QStringLiteral("エラー発生\n\n") + QString::fromUtf8(e.what()), 16,
                             QStringLiteral("Brosskandelar"));
        return 1;
    }
}
