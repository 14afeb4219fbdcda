// List and test runs over the files selected in the file list.
#include "mainwindow/frmMain.h"

void frmMain::WriteListFiles() {}

void frmMain::TestArchives() {}
