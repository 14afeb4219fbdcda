// Joins one numbered split set as the program does: brsk_join_bench <selected part> <joined file>.
// Exits 1 when the joiner reported a failure (its message goes to stderr).
#include "engine/split/ClsCmbFile.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <selected part> <joined file>\n", argv[0]);
        return 2;
    }
    platform::MessageBoxRecorder boxes;
    ClsCmbFile set;
    set.strFileName(QString::fromLocal8Bit(argv[1]));
    set.strOutPut(QString::fromLocal8Bit(argv[2]));
    set.FileCombine();
    for (const auto& box : boxes.calls)
        std::fprintf(stderr, "%s\n", box.text.toLocal8Bit().constData());
    return boxes.calls.empty() ? 0 : 1;
}
