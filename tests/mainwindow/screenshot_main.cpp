// Opens the main window on an archive, the way a user selects it in the file list, and saves a picture of the
// window; given a second picture's name, it then tests the archive and saves the result window too:
// brsk_screenshot OUTPUT.png ARCHIVE [RESULT.png]
#include "engine/windows/SmallWindows.h"
#include "engine/windows/frmLog.h"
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
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT.png ARCHIVE [RESULT.png]\n", argv[0]);
        return 2;
    }
    SmallWindows::Register();
    WindowedStart::Register();
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QFileInfo archive(QString::fromLocal8Bit(argv[2]));
    const QString result = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();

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
        if (!result.isEmpty() && status == 0) {
            status = 1;
            // The test run shows its result window modally: taken once it is drawn, then closed with OK.
            auto* poll = new QTimer(&app);
            QObject::connect(poll, &QTimer::timeout, [&, poll] {
                auto* log = qobject_cast<frmLog*>(QApplication::activeModalWidget());
                if (!log || !log->isVisible())
                    return;
                poll->stop();
                QTimer::singleShot(300, log, [&, log] {
                    status = log->grab().save(result) ? 0 : 1;
                    log->Cmd[0]->click();
                });
            });
            poll->start(100);
            window->TestArchives();
        }
        window->close();
        app.quit();
    });
    app.exec();
    return status;
}
