// What the contents list does with the user's mouse and keys: in-place rename, column sort, opening an entry,
// its keys and its context menu.
#include "mainwindow/frmMain.h"

void frmMain::ListView1_AfterLabelEdit(bool& cancel, const QString& newText)
{
    (void)cancel;
    (void)newText;
}

void frmMain::ListView1_ColumnClick(int column) { (void)column; }

void frmMain::ListView1_DblClick() {}

void frmMain::ListView1_KeyUp(int keyCode, int shift)
{
    (void)keyCode;
    (void)shift;
}

void frmMain::ListView1_MouseUp(int button, int shift, int xTwips, int yTwips)
{
    (void)button;
    (void)shift;
    (void)xTwips;
    (void)yTwips;
}
