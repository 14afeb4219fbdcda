// Extraction drivers: where the output goes, whole archives from the file list, entries from the contents list.
#include "mainwindow/frmMain.h"

QString frmMain::GetOutputFolder() { return {}; }

void frmMain::ExtractFiles(const QString& outDir) { (void)outDir; }

void frmMain::ExtractArchiveEntries(const QString& outDir, const QString& spec)
{
    (void)outDir;
    (void)spec;
}
