#pragma once

// Shared steps of the driver suites: a window standing in a folder of copied fixtures, several files selected as
// Ctrl+clicks would, and the output options set as a user sets them.
#include "MainWindowTestSupport.h"
#include "TestFiles.h"

#include "forms/FileList.h"
#include "mainwindow/frmMain.h"
#include "services/ControlHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QTest>

namespace DriverTest {

// "legacy/..." names the shared sample files of the older formats, anything else the project's own fixtures.
inline QString Fixture(const QString& relative)
{
    if (relative.startsWith(QLatin1String("legacy/")))
        return QStringLiteral(BRSK_LEGACY_FIXTURES_DIR "/") + relative.mid(7);
    return QStringLiteral(BRSK_FIXTURES_DIR "/") + relative;
}

inline void CopyFixture(const QString& relative, const QString& to)
{
    QFile::remove(to);
    QVERIFY2(QFile::copy(Fixture(relative), to), qPrintable(relative));
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
}

// Output to the destination in the combo box; folder per archive and delete sources as given.
inline void SetOutput(frmMain* w, const QString& outDir, bool folderPerArchive = false, bool deleteSources = false)
{
    w->OptObj[0]->setChecked(true);
    w->Combo1->setEditText(outDir);
    w->Check[1]->setChecked(folderPerArchive);
    w->Check[0]->setChecked(deleteSources);
}

// Selects names (in the list's order) with the first one focused, then runs the selection road.
inline void SelectFiles(frmMain* w, const QString& folder, const QStringList& names)
{
    FuncMdl::SetPathDrvOb(folder, *w->Dir1, *w->Drive1);
    w->File1->Refresh();
    FuncMdl::LbSetSel(w->File1, -1, false);
    w->File1->SetListIndex(FuncMdl::LbFindString(w->File1, names.first()));
    for (const QString& name : names) {
        const int row = FuncMdl::LbFindString(w->File1, name);
        QVERIFY2(row >= 0, qPrintable(name));
        w->File1->SetSelected(row, true);
    }
    QCOMPARE(FuncMdl::LbGetSelCount(w->File1), int32_t(names.size()));
    w->File1_Click();
}

}
