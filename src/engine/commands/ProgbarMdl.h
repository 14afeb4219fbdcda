#pragma once

#include <cstdint>

class QProgressBar;
class QWidget;

// The progress bar inside the progress window. hProgressBar is null while that window is not loaded; every
// routine accepts a null bar and does nothing.
namespace ProgbarMdl {

extern QProgressBar* hProgressBar;

QProgressBar* CreateProgressBar(QWidget* hParent, int width, int height);
void SetProgressRange(QProgressBar* hBar, int64_t low, int64_t high);
void SetProgressPos(QProgressBar* hBar, int64_t position);
bool DestroyProgressBar(QProgressBar* hBar);

}
