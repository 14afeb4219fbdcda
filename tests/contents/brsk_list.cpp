// brsk-list FILE: identifies FILE and lists it through the contents lister into a list view, then prints the
// column headers and one tab-separated line per row, so that listings can be checked without the main window.
// Messages the lister would show go to standard error. Exit status: 0 listed, 2 no listing for the file's type,
// 1 wrong use or a failed listing.
#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <exception>

#include "contents/ClsArcOp.h"
#include "engine/detect/FileFacts.h"
#include "forms/ImageList.h"
#include "forms/ListView.h"
#include "platform/MessageBox.h"

namespace {

constexpr int32_t kScanBytes = 1048576;   // how far into a program file the type detection looks

void PrintLine(const QStringList& cells)
{
    std::fputs(cells.join(u'\t').toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fputs("usage: brsk-list FILE\n", stderr);
        return 1;
    }
    const QString path = QFileInfo(args[1]).absoluteFilePath();
    platform::SetMessageBoxHook([](const platform::MessageBoxCall& call) {
        std::fprintf(stderr, "message: %s\n", call.text.toUtf8().constData());
        return platform::MessageBoxDefaultAnswer(call.style);
    });
    try {
        int32_t type = ClassMdl::GetSplitType(path);
        if (type == 0)
            type = ClassMdl::GetArcType(path, 0, kScanBytes);
        std::fprintf(stderr, "type: %d\n", int(type));
        if (!ClsArcOp::HasListing(type))
            return 2;
        ListView lv;
        ImageList small(QSize(16, 16)), large(QSize(32, 32));
        ClsArcOp op;
        op.TargetLv(&lv);
        op.TargetImglv(&small);
        op.TargetImglvBig(&large);
        op.strFileName(path);
        op.ListByType(type);
        QStringList headers;
        for (int c = 1; c <= lv.ColumnHeadersCount(); ++c)
            headers << lv.ColumnHeaderText(c);
        PrintLine(headers);
        for (int i = 1; i <= lv.ListItemsCount(); ++i) {
            QStringList row{lv.ItemText(i)};
            for (int c = 1; c < lv.ColumnHeadersCount(); ++c)
                row << lv.SubItem(i, c);
            PrintLine(row);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
