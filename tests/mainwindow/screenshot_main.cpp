// Opens the main window on an archive, the way a user selects it in the file list, and saves a picture of the
// window: brsk_screenshot OUTPUT.png ARCHIVE
#include "forms/DirList.h"
#include "forms/DriveList.h"
#include "forms/FileList.h"
#include "mainwindow/WindowedStart.h"
#include "mainwindow/frmMain.h"
#include "services/ControlHelpers.h"
#include "services/PathText.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png ARCHIVE\n", argv[0]);
        return 2;
    }
    WindowedStart::Register();
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QFileInfo archive(QString::fromLocal8Bit(argv[2]));

    frmMain* window = frmMain::Instance();
    window->resize(900, 560);
    window->show();
    FuncMdl::SetPathDrvOb(archive.absolutePath(), *window->Dir1, *window->Drive1);
    const int row = FuncMdl::LbFindString(window->File1, archive.fileName());
    if (row < 0) {
        std::fprintf(stderr, "%s is not in the file list\n", argv[2]);
        return 1;
    }
    window->File1->SetListIndex(row);
    window->File1->SetSelected(row, true);
    window->File1_Click();

    int status = 1;
    QTimer::singleShot(300, [&] {
        status = window->grab().save(output) ? 0 : 1;
        window->close();
        app.quit();
    });
    app.exec();
    return status;
}
