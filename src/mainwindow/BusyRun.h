#pragma once

#include "mainwindow/frmMain.h"

#include <QCoreApplication>

// Busy mode for the length of one driver run: entered at the start, left however the run ends (an early
// return, a No to the confirmation, an exception on its way to the error box).
class BusyRun {
public:
    explicit BusyRun(frmMain& window) : window_(window) { window_.EnterBusyMode(); }
    ~BusyRun() { window_.LeaveBusyMode(); }
    BusyRun(const BusyRun&) = delete;
    BusyRun& operator=(const BusyRun&) = delete;

private:
    frmMain& window_;
};

// Lets the pending window events run between two files of a run.
inline void YieldToEvents() { QCoreApplication::processEvents(); }
