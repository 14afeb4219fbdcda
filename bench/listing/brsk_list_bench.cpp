// Lists one archive through the contents lister into a shown list view, icons off, as the main window does for a
// long archive, and prints the best wall-clock time of a few runs: "rows N best S autosize S views S" (views: the
// four view modes switched through once, each painted).
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

#include "contents/ClsArcOp.h"
#include "engine/detect/ArcType.h"
#include "forms/ImageList.h"
#include "forms/ListView.h"

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: brsk_list_bench ARCHIVE [runs] [type code, 2 = ZIP]\n", stderr);
        return 1;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const int type = argc > 3 ? atoi(argv[3]) : int(ArcTypeZip);
    double best = -1, bestSize = -1, bestViews = -1;
    int rows = 0;
    for (int r = 0; r < runs; ++r) {
        ListView lv;
        ImageList small(QSize(16, 16)), large(QSize(32, 32));
        lv.SetSmallIcons(&small);
        lv.SetIcons(&large);
        lv.resize(800, 600);
        lv.show();
        app.processEvents();
        QElapsedTimer t;
        t.start();
        {
            ClsArcOp op;
            op.TargetLv(&lv);
            op.TargetImglv(&small);
            op.TargetImglvBig(&large);
            op.strFileName(path);
            op.IconVisible(false);
            op.LargeIconVisible(false);
            op.ListByType(type);
        }
        lv.Flush();
        app.processEvents();   // the view takes the rows and paints its first page
        const double listed = t.nsecsElapsed() / 1e9;
        t.restart();
        lv.LvAutoSizeColumns(lv.ColumnHeadersCount());
        const double sized = t.nsecsElapsed() / 1e9;
        t.restart();
        for (int view : {ListView::lvwIcon, ListView::lvwSmallIcon, ListView::lvwList, ListView::lvwReport}) {
            lv.SetView(view);
            app.processEvents();
        }
        const double views = t.nsecsElapsed() / 1e9;
        if (bestViews < 0 || views < bestViews)
            bestViews = views;
        rows = lv.ListItemsCount();
        if (best < 0 || listed < best)
            best = listed;
        if (bestSize < 0 || sized < bestSize)
            bestSize = sized;
    }
    std::printf("rows %d best %.4f autosize %.4f views %.4f\n", rows, best, bestSize, bestViews);
    return rows > 0 ? 0 : 1;
}
