#include "engine/MainMdl.h"
#include "mainwindow/WindowedStart.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    WindowedStart::Register();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();   // the program's own path
    if (!MainMdl::Main(arguments))
        return 0;
    return app.exec();
}
