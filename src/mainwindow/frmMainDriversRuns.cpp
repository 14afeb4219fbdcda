// List and test runs over the files selected in the file list.
#include "mainwindow/frmMain.h"

#include "engine/detect/FileFacts.h"
#include "engine/operations/MainMdl.h"
#include "engine/operations/Operations.h"
#include "mainwindow/BusyRun.h"
#include "mainwindow/ProgressRun.h"
#include "mainwindow/StatusMdl.h"
#include "mainwindow/StepByStep.h"
#include "platform/FolderSlash.h"
#include "forms/FileList.h"
#include "services/ControlHelpers.h"
#include "services/IniAccess.h"
#include "services/PathText.h"
#include "services/SysInfoFacades.h"

#include <QCheckBox>
#include <QLabel>

#include <exception>

namespace {

const QString kTitle = QStringLiteral("Brosskandelar");
constexpr int32_t kRunScanSize = 131072;   // list and test runs identify with a fixed scan

}

void frmMain::LeaveBusyMode()
{
    // Each update rebuilds its part of the enabled state on its own; one that fails leaves the others to run.
    StepByStep([&] { UpdateToolbarForType(); });
    StepByStep([&] { UpdateMenusForType(); });
    StepByStep([&] { UpdateFilePopup(); });
}

bool frmMain::ConfirmSeveralFiles()
{
    return FuncMdl::ShowMessage(QStringLiteral("複数処理を行います。よろしいですか？"), 68, kTitle) == 6;
}

bool frmMain::TakeStopRequest()
{
    if (!stopRequested_)
        return false;
    stopRequested_ = false;
    return true;
}

QString frmMain::ListFilePath(const QString& outDir, const QString& archive) const
{
    const QString base = FuncMdl::GetBaseName(archive);
    return Check[1]->isChecked() ? outDir + base + u'/' + base + QStringLiteral(".txt")
                                 : outDir + base + QStringLiteral(".txt");
}

void frmMain::WriteListFiles()
{
    CommandScope running(*this);
    try {
        BusyRun busy(*this);
        const int32_t count = FuncMdl::LbGetSelCount(File1);
        if (count == 1) {
            const QString archive = Label1->text();
            ClassMdl::ListArchiveToFile(archive, hWnd(), ListFilePath(GetOutputFolder(), archive),
                                        ClassMdl::CurrentFileType);
        } else if (count > 1) {
            if (!ConfirmSeveralFiles())
                return;
            QStringList paths;
            FuncMdl::GetSelectedFiles(paths, *Dir1, *File1);
            const QString savedStatus = StatusText();
            for (const QString& path : paths) {
                const int32_t type = ClassMdl::GetArcType(path, hWnd(), kRunScanSize);
                StatusMdl::SetStatusText(hStatusBar_, QStringLiteral("処理中です... ") + FuncMdl::GetFileNameOnly(path));
                ClassMdl::ListArchiveToFile(path, hWnd(), ListFilePath(GetOutputFolder(), path), type);
                YieldToEvents();
                if (TakeStopRequest())
                    break;
            }
            StatusMdl::SetStatusText(hStatusBar_, savedStatus);
        }
    } catch (const std::exception& e) {
        ShowEventError(QStringLiteral("WriteListFiles"), e);
    }
}

void frmMain::TestArchives()
{
    CommandScope running(*this);
    try {
        BusyRun busy(*this);
        const int32_t count = FuncMdl::LbGetSelCount(File1);
        // A test decodes every entry, which can take long (or, for a hostile archive, forever): it runs under the
        // progress window, whose abort stops it as it stops an extraction.
        MainMdl::SetCancelFlag(0);
        if (count == 1) {
            QString report;
            {
                ProgressRun progress(*this);
                const int32_t type = ClassMdl::CurrentFileType;
                report = ClassMdl::TestArchiveReport(Label1->text(), ProgressRun::Begin(Label1->text(), type, QString()),
                                                     type);
                MainMdl::SetCancelFlag(0);   // honoured: the one archive was stopped
            }
            MainMdl::ShowLogWindow(report, hWnd());
        } else if (count > 1) {
            if (!ConfirmSeveralFiles())
                return;
            QStringList paths;
            FuncMdl::GetSelectedFiles(paths, *Dir1, *File1);
            QString all;
            {
                ProgressRun progress(*this);
                for (const QString& path : paths) {
                    if (MainMdl::GetCancelFlag() != 0) {
                        MainMdl::SetCancelFlag(0);
                        break;
                    }
                    const int32_t type = ClassMdl::GetArcType(path, hWnd(), kRunScanSize);
                    StatusMdl::SetStatusText(hStatusBar_,
                                             QStringLiteral("処理中です... ") + FuncMdl::GetFileNameOnly(path));
                    const QString report =
                        ClassMdl::TestArchiveReport(path, ProgressRun::Begin(path, type, QString()), type);
                    // The mode is read at each file: the settings may change while the run yields.
                    if (GetTestResultMode() != 1 || ClassMdl::GetLastTestError() != 0)
                        all += report;
                    YieldToEvents();
                    if (TakeStopRequest())
                        break;
                }
            }
            StatusMdl::SetStatusText(hStatusBar_, QString());
            if (GetTestResultMode() == 2) {
                const QString file = platform::WithSlash(GetTestResultFolder()) + ClassMdl::GetNowDateTimeText()
                    + QStringLiteral(".txt");
                ClassMdl::WriteTextFile(all, file, true);
            } else if (!all.isEmpty()) {
                MainMdl::ShowLogWindow(all, hWnd());
            }
        }
    } catch (const std::exception& e) {
        ShowEventError(QStringLiteral("TestArchives"), e);
    }
}
