// Runs one batch extraction as the batch window does: brsk_batch_bench <folder to search> <destination>.
// Prints the number of rows (files not extracted) and of folders walked.
#include "engine/operations/BatchSearch.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

class CountingSink : public ClassMdl::BatchSink {
public:
    void SetCaption(const QString&) override {}
    void AddRow(const ClassMdl::BatchRow&) override { ++rows; }
    void SizeColumns() override { ++folders; }
    void Yield() override { QCoreApplication::processEvents(); }
    long rows = 0;
    long folders = 0;
};

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder to search> <destination>\n", argv[0]);
        return 2;
    }
    platform::MessageBoxRecorder boxes;
    CountingSink sink;
    QString folder = QString::fromLocal8Bit(argv[1]);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    ClassMdl::BatchSearch search(sink, 0, QString::fromLocal8Bit(argv[2]), false);
    search.SearchAndExtract(folder + QStringLiteral("*.*"));
    std::printf("%ld rows, %ld folders\n", sink.rows, sink.folders);
    return 0;
}
