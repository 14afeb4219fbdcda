#pragma once

// Shared steps of the main-window suites: a clean settings file, closing the one window for good, raw reads of
// stored values and selecting a file as a click in the file list would.
#include "forms/DirList.h"
#include "forms/DriveList.h"
#include "forms/FileList.h"
#include "mainwindow/frmMain.h"
#include "platform/ProfileFile.h"
#include "platform/SettingsLocation.h"
#include "services/ControlHelpers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTest>

namespace MainWindowTest {

inline void ForgetSettings() { QFile::remove(platform::SettingsFilePath()); }

inline void CloseMain()
{
    if (frmMain* w = frmMain::Existing())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The stored text as it stands in the file, blanks kept (the readers trim them).
inline QString RawValue(const QString& section, const QString& key)
{
    QFile file(platform::SettingsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    bool inSection = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).remove(QLatin1Char('\r'));
        if (line.startsWith(QLatin1Char('[')))
            inSection = line.compare(QLatin1Char('[') + section + QLatin1Char(']'), Qt::CaseInsensitive) == 0;
        else if (inSection && line.startsWith(key + QLatin1Char('='), Qt::CaseInsensitive))
            return line.mid(key.size() + 1);
    }
    return QStringLiteral("<absent>");
}

// Moves the panes to folder and selects name alone, then runs the selection road as a click does.
inline void SelectFile(frmMain* w, const QString& folder, const QString& name)
{
    FuncMdl::SetPathDrvOb(folder, *w->Dir1, *w->Drive1);
    const int row = FuncMdl::LbFindString(w->File1, name);
    QVERIFY2(row >= 0, qPrintable(name));
    FuncMdl::LbSetSel(w->File1, -1, false);
    w->File1->SetListIndex(row);
    w->File1->SetSelected(row, true);
    w->File1_Click();
}

}
