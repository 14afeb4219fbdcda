// Split-set recognition and joining with hostile headers: the input is the first part (and, cut in two, the
// second), under the names of each set kind.
#include "FuzzQt.h"
#include "engine/split/ClsCmbFile.h"

#include <QFileInfo>

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzQt& q = FuzzQt::Get();
    static const char* const kSets[][2] = {{"a.riz", "a.z00"}, {"a.d01", "a.d02"}, {"a.d000", "a.d001"},
                                           {"a.000", "a.001"}};
    const auto& set = kSets[size ? data[size - 1] % 4 : 0];
    const size_t half = size / 2;
    const QString first = q.Write(QString::fromLatin1(set[0]), data, size);
    q.Write(QString::fromLatin1(set[1]), data + half, size - half);
    // A Riz header names its last part; give it one of the likely names.
    q.Write(QStringLiteral("a.z01"), data, half);
    ClsCmbFile c;
    c.strFileName(first);
    c.strOutPut(q.Path(QStringLiteral("joined")));
    try {
        switch (c.DivCheckFile()) {
        case ArcTypeJydiv1: c.FileCombineJydiv1(); break;
        case ArcTypeJydiv2: c.FileCombineJydiv2(); break;
        case ArcTypeJydiv3: c.FileCombineJydiv3(); break;
        case ArcTypeRiz: c.FileCombineRiz(); break;
        case ArcTypeBunkatsuKun: c.FileCombineBunkatsuKun(); break;
        case ArcTypeNormal000: c.FileCombine(); break;
        default: break;
        }
    } catch (const std::exception&) {
        // A header without its number throws by design.
    }
    // The joined file never holds more than the parts.
    if (QFileInfo(q.Path(QStringLiteral("joined"))).size() > qint64(size) * 2)
        std::abort();
    q.Clear();
    return 0;
}
