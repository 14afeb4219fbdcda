// The version resource reader of PE executables, and the queries on the block it finds.
#include "FuzzFile.h"
#include "platform/PeVersionInfo.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    if (!file.ok())
        return 0;
    const QByteArray block = platform::ReadVersionInfoBlock(QString::fromStdString(file.path()));
    // The queries also take the raw input as a block, which reaches their walk without a PE around it.
    for (const QByteArray& b : {block, QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size))}) {
        const auto t = platform::QueryVersionTranslation(b);
        const QString table = t ? QStringLiteral("%1%2").arg(t->language, 4, 16, QLatin1Char('0'))
                                      .arg(t->codePage, 4, 16, QLatin1Char('0'))
                                : QStringLiteral("041104b0");
        platform::QueryVersionString(b, table, QStringLiteral("FileVersion"));
        platform::QueryVersionString(b, table, QStringLiteral("ProductName"));
    }
    return 0;
}
