// Deleting and renaming entries of the archive shown.
#include "mainwindow/frmMain.h"

void frmMain::DeleteArchiveEntries(const QString& spec) { (void)spec; }

void frmMain::RenameArchiveEntry(const QString& oldName, const QString& newName)
{
    (void)oldName;
    (void)newName;
}
