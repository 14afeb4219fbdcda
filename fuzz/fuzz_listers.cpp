// The listers that parse a file themselves: virtual CD images, ish listing lines and SZDD ratios.
#include "FuzzQt.h"
#include "contents/ClsArcOp.h"
#include "forms/ImageList.h"
#include "forms/ListView.h"

#include <QStringList>

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzQt& q = FuzzQt::Get();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& line : text.split(u'\n')) {
        try {
            ClsArcOp::ParseIshSize(line);
            ClsArcOp::ParseIshDate(line);
            ClsArcOp::ParseIshTime(line);
        } catch (const std::exception&) {
            // A malformed listing line is an error by design.
        }
    }
    const QString path = q.Write(QStringLiteral("a.fcd"), data, size);
    ListView lv;
    ImageList small{QSize(16, 16)};
    ImageList large{QSize(32, 32)};
    ClsArcOp op;
    op.TargetLv(&lv);
    op.TargetImglv(&small);
    op.TargetImglvBig(&large);
    op.strFileName(path);
    op.TargethWnd(0);
    op.OpenFileFCD();
    uint32_t expanded = 0;
    for (size_t i = 0; i < 4 && i < size; ++i)
        expanded |= uint32_t(data[i]) << (8 * i);
    ClsArcOp::SzddRatioText(int64_t(size), expanded);
    ClsArcOp::GuessExpandedName(path);
    q.Clear();
    return 0;
}
