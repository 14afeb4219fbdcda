// The progress window over a run of the main window: shown, with the window disabled, for as long as the run
// lasts, and put back however the run ends.
#pragma once

#include "engine/commands/CallBackProcMdl.h"
#include "engine/commands/ProgressWindow.h"
#include "services/PathText.h"

#include <QString>
#include <QWidget>

#include <cstdint>

class ProgressRun {
public:
    explicit ProgressRun(QWidget& window) : window_(window)
    {
        window_.setEnabled(false);
        ProgressWindow::Current().Show();
    }
    ~ProgressRun()
    {
        ProgressWindow::Current().Unload();
        window_.setEnabled(true);
    }
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    // Names the archive in hand and answers the window's handle, asked for anew for each archive: the abort
    // question may have closed the window.
    static intptr_t Begin(const QString& file, int32_t type, const QString& outDir)
    {
        CallBackProcMdl::SetProgressLabel(5, FuncMdl::GetFileNameOnly(file));
        CallBackProcMdl::SetProgressLabel(6, FuncMdl::GetParentPath(file));
        // Families that report no progress would otherwise show the previous archive's last entry.
        CallBackProcMdl::SetProgressLabel(7, QString());
        CallBackProcMdl::SetProgressLabel(8, outDir);
        CallBackProcMdl::SetCallbackFileType(type);
        return ProgressWindow::Current().Handle();
    }

private:
    QWidget& window_;
};
