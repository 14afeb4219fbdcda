#pragma once

// A desktop of the test's own: only the system's mime database, and one application per type written into the
// private data folder, so that no program of this machine ever answers for a type.
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QStandardPaths>
#include <QString>
#include <QTest>

namespace TestDesktop {

// apps: mime type and Exec line; each application is named after its program.
inline void UseOnlyTestApplications(const QString& sysRoot, const QList<QPair<QString, QString>>& apps)
{
    QDir().mkpath(sysRoot);
    QVERIFY(QFile::exists(sysRoot + "/mime") || QFile::link("/usr/share/mime", sysRoot + "/mime"));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(sysRoot));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(sysRoot));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications/";
    int n = 0;
    for (const auto& [type, exec] : apps)
        WriteFile(folder + QStringLiteral("brsk-test-%1.desktop").arg(++n),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=%3;\n")
                      .arg(exec.section(u' ', 0, 0), exec, type)
                      .toUtf8());
}

}
