#include <QApplication>
#include <QWidget>

#include "resources/Version.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(Version::Caption());
    window.resize(640, 480);
    window.show();
    return app.exec();
}
