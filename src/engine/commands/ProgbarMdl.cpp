#include "engine/commands/ProgbarMdl.h"

#include <QFontDatabase>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace ProgbarMdl {

QProgressBar* hProgressBar = nullptr;

namespace {
// QProgressBar counts in int; 64-bit sizes are scaled down so that entries above 2 GB still move the bar.
int scaleShift = 0;

int scaled(int64_t v)
{
    v >>= scaleShift;
    return static_cast<int>(std::clamp<int64_t>(v, 0, std::numeric_limits<int>::max()));
}
}

QProgressBar* CreateProgressBar(QWidget* hParent, int width, int height)
{
    auto* bar = new QProgressBar(hParent);
    bar->setTextVisible(false);
    bar->setGeometry(0, 0, width, height);
    bar->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    bar->setRange(0, 0);
    bar->setValue(0);
    bar->lower();
    bar->show();
    return bar;
}

void SetProgressRange(QProgressBar* hBar, int64_t low, int64_t high)
{
    if (!hBar)
        return;
    scaleShift = 0;
    while ((high >> scaleShift) > std::numeric_limits<int>::max())
        ++scaleShift;
    // An empty entry gets a range of one so that the bar shows a still bar, not Qt's busy animation.
    const int hi = scaled(high);
    const int lo = scaled(low);
    hBar->setRange(lo, hi > lo ? hi : lo + 1);
}

void SetProgressPos(QProgressBar* hBar, int64_t position)
{
    if (!hBar)
        return;
    hBar->setValue(std::clamp(scaled(position), hBar->minimum(), hBar->maximum()));
}

bool DestroyProgressBar(QProgressBar* hBar)
{
    if (!hBar)
        return false;
    if (hBar == hProgressBar)
        hProgressBar = nullptr;
    delete hBar;
    return true;
}

}
