#include "engine/detect/FileSignatures.h"

namespace FileSignatures {

QByteArray TrimBlanks(const QByteArray& bytes)
{
    qsizetype from = 0;
    qsizetype to = bytes.size();
    while (from < to && bytes[from] == ' ')
        ++from;
    while (to > from && bytes[to - 1] == ' ')
        --to;
    return bytes.mid(from, to - from);
}

bool ContainsLzhMethod(QByteArrayView text)
{
    static constexpr const char* kMethods[] = {"lh0", "lh1", "lh2", "lh3", "lh4", "lh5", "lh6", "lh7",
                                               "lhd", "lzs", "lz4", "lz5"};
    for (const char* method : kMethods) {
        if (text.contains(QByteArrayView(method)))
            return true;
    }
    return false;
}

int GetFcdHeaderKind(QByteArrayView head)
{
    auto at = [&](qsizetype i) { return i < head.size() ? uint8_t(head[i]) : uint8_t(0); };
    if (at(0) == 1)
        return 3;
    if (at(0) == 5 && at(2) == 6) {
        if (at(4) == 0x00 && at(5) == 0x93)
            return 4;
        if (at(4) == 0x70 && at(5) == 0x77)
            return 5;
    }
    if (head.size() >= 148) {
        const QByteArrayView tag = head.sliced(140, 8);
        if (tag == QByteArrayView("FCD V1.0"))
            return 1;
        if (tag == QByteArrayView("FCD V4.0"))
            return 2;
    }
    return 0;
}

}
