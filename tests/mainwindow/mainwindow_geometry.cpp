// Where the main window's controls stand, for the end-to-end run that clicks the real program with xdotool: the
// window made as the program makes it (same settings, fonts, display), then one line per place, "<what> <x> <y>",
// in pixels from the window's top-left corner. Usage: mainwindow_geometry <folder> <archive to list> <file>...
#include "engine/operations/Operations.h"
#include "engine/windows/SmallWindows.h"
#include "forms/DirList.h"
#include "forms/DriveList.h"
#include "forms/FileList.h"
#include "forms/ListView.h"
#include "forms/Toolbar.h"
#include "mainwindow/WindowedStart.h"
#include "mainwindow/frmMain.h"
#include "services/ControlHelpers.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTextStream>
#include <QTreeView>

#include <cstdio>

namespace {

QTextStream out(stdout);

void Print(const QString& what, const QWidget* widget, const QPoint& centre, const QWidget* window)
{
    const QPoint p = widget->mapTo(window, centre);
    out << what << ' ' << p.x() << ' ' << p.y() << '\n';
}

}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: mainwindow_geometry <folder> <archive> <file>...\n");
        return 2;
    }
    SmallWindows::Register();
    WindowedStart::Register();
    frmMain* w = frmMain::Instance();
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return 1;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    FuncMdl::SetPathDrvOb(folder, *w->Dir1, *w->Drive1);
    w->File1->Refresh();
    for (int i = 3; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        const int row = FuncMdl::LbFindString(w->File1, name);
        if (row < 0)
            return 1;
        Print("file:" + name, w->File1->viewport(), w->File1->visualItemRect(w->File1->item(row)).center(), w);
    }
    for (int i = 1; i <= w->Tb_Top->ButtonsCount(); ++i)
        if (QWidget* button = w->Tb_Top->widgetForAction(w->Tb_Top->Action(i)))
            Print("button:" + QString::number(i), button, button->rect().center(), w);

    const QRect combo = w->Combo1->rect();
    Print("combo:arrow", w->Combo1, QPoint(combo.right() - 6, combo.center().y()), w);
    Print("combo:text", w->Combo1, QPoint(combo.left() + 30, combo.center().y()), w);

    const QString archive = QString::fromLocal8Bit(argv[2]);
    FuncMdl::LbSetSel(w->File1, -1, false);
    const int row = FuncMdl::LbFindString(w->File1, archive);
    w->File1->SetListIndex(row);
    w->File1->SetSelected(row, true);
    w->File1_Click();
    w->ListView1->Flush();
    QTreeView* report = w->ListView1->ReportView();
    for (int i = 1; i <= w->ListView1->ListItemsCount(); ++i) {
        const QRect name = report->visualRect(report->model()->index(i - 1, 0));
        Print("entry:" + w->ListView1->ItemText(i), report->viewport(), name.center(), w);
        // Inside the name's cell, right of its text; and the middle of the next column.
        Print("entry-end:" + w->ListView1->ItemText(i), report->viewport(), QPoint(name.right() - 3, name.center().y()), w);
        Print("entry-next:" + w->ListView1->ItemText(i), report->viewport(),
              report->visualRect(report->model()->index(i - 1, 1)).center(), w);
    }
    out.flush();
    w->close();
    return 0;
}
