// Where the installed README lies: the installation's documentation folder, found from the program's own folder
// so that a moved installation (a package unpacked elsewhere) still finds it.
#include "mainwindow/frmMain.h"

#include "platform/ProgramFolder.h"

#include <QDir>

QString frmMain::InstalledReadme()
{
    const QString program = platform::ProgramFolder();
    if (program.isEmpty())
        return QString();
    return QDir::cleanPath(program + QStringLiteral("/" BRSK_DOC_FROM_PROGRAM "/README.md"));
}
