#include "engine/operations/MainMdl.h"

#include "engine/commands/CallBackProcMdl.h"
#include "engine/operations/ExtractRunner.h"
#include "engine/operations/ExtractionFailures.h"
#include "engine/detect/FileFacts.h"
#include "engine/operations/Operations.h"
#include "engine/commands/ProgressWindow.h"
#include "platform/FolderSlash.h"
#include "resources/Version.h"
#include "services/FileSystem.h"
#include "services/IniAccess.h"
#include "services/PathText.h"
#include "services/SettingsSchema.h"
#include "services/ShellFacades.h"
#include "services/SpecialFolders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <exception>

namespace MainMdl {
namespace {

QStringList g_dropFileCollection;

std::function<void()> g_windowedStart;
StartupWindowLoader g_versionLoader;
StartupWindowLoader g_settingsLoader;

const QString kTitle = QStringLiteral("Brosskandelar");
namespace G2 = SettingsSchema::Gene_02;

void yield() { QCoreApplication::processEvents(); }

// "" stays "": no folder is not the root.
QString withSlash(const QString& folder)
{
    return folder.isEmpty() ? folder : platform::WithSlash(folder);
}

// Until the windows library registers its start, the windowed mode is a plain window with the caption.
void startWindowed()
{
    if (g_windowedStart) {
        g_windowedStart();
        return;
    }
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(Version::Caption());
    window->resize(640, 480);
    window->show();
}

bool anyWindowVisible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

}

bool Main(const QStringList& commandLine)
{
    FuncMdl::TraceLog(QStringLiteral("プログラム起動開始"));
    // Paths typed in a shell come relative to its folder; every later step (labels, the folder of the first
    // argument, the libraries) wants them whole.
    QStringList arguments;
    for (const QString& argument : commandLine)
        arguments.append(argument.isEmpty() ? argument : QDir::cleanPath(QDir::current().absoluteFilePath(argument)));
    if (!arguments.isEmpty()) {
        RunDropMode(arguments);
        g_dropFileCollection.clear();
        FuncMdl::ShowMessage(QStringLiteral("処理が終了しました。"), 64, kTitle);
        ProgressWindow::Current().Unload();
        return anyWindowVisible();
    }
    FuncMdl::TraceLog(QStringLiteral("各フォームの初期化開始"));
    FuncMdl::TraceLog(QStringLiteral("frmStart初期化開始"));
    yield();
    startWindowed();
    {
        std::unique_ptr<QWidget> version, log, settings;
        FuncMdl::TraceLog(QStringLiteral("frmVersion初期化開始"));
        if (g_versionLoader)
            version = g_versionLoader();
        FuncMdl::TraceLog(QStringLiteral("frmLog初期化開始"));
        log = LoadResultWindow();
        FuncMdl::TraceLog(QStringLiteral("frmSetting初期化開始"));
        if (g_settingsLoader)
            settings = g_settingsLoader();
        version.reset();
        log.reset();
        settings.reset();
    }
    SetCancelFlag(0);
    CallBackProcMdl::SetAbortFlag(0);
    FuncMdl::TraceLog(QStringLiteral("全初期化終了"));
    return true;
}

void RunDropMode(const QStringList& arguments)
{
    ProgressWindow& progress = ProgressWindow::Current();
    progress.SetCaption(QStringLiteral("ファイルをリスティング中です..."));
    progress.Show();

    QStringList files;
    ExpandDropArguments(arguments, files);
    CallBackProcMdl::SetAbortFlag(0);

    const QString outDir = GetDropOutputPath(arguments);
    if (outDir.isEmpty()) {
        if (FuncMdl::ShowMessage(QStringLiteral("出力先を取得できませんでした。Brosskandelarを起動しますか。"), 68,
                                 kTitle) == 6)
            startWindowed();
        return;
    }
    if (GetQRMedia() == 1) {
        const QString root = FuncMdl::GetDriveRoot(outDir);
        if (FuncMdl::GetDriveTypeNo(root) != 3) {
            const QString question = QStringLiteral("出力先が ") + FuncMdl::GetDriveTypeName(root)
                + QStringLiteral(" ですがよろしいですか？");
            if (FuncMdl::ShowMessage(question, 68, kTitle) == 7)
                return;
        }
    }

    progress.SetCaption(QStringLiteral("処理状況"));
    CallBackProcMdl::SetProgressLabel(8, outDir);

    QString report;
    ExtractionFailures failures;
    for (const QString& file : files) {
        yield();
        if (GetCancelFlag() == -1) {
            SetCancelFlag(0);
            break;
        }
        CallBackProcMdl::SetProgressLabel(5, FuncMdl::GetFileNameOnly(file));
        CallBackProcMdl::SetProgressLabel(6, FuncMdl::GetParentPath(file));
        // Families that report no progress would otherwise show the previous archive's last entry.
        CallBackProcMdl::SetProgressLabel(7, QString());
        // The window may have been closed by the abort question; its handle is asked for anew each time.
        const intptr_t hWnd = ProgressWindow::Current().Handle();
        int32_t type = ClassMdl::GetSplitType(file);
        if (type == 0)
            type = ClassMdl::GetArcType(file, 0, 131072);
        CallBackProcMdl::SetCallbackFileType(type);
        switch (GetDropMode()) {
        case 1:
            failures.Add(file, ExtractForDrop(hWnd, file, outDir, type));
            break;
        case 2:
            report += ClassMdl::TestArchiveReport(file, hWnd, type);
            break;
        case 3:
            ClassMdl::ListArchiveToFile(file, hWnd, outDir + FuncMdl::GetBaseName(file) + QStringLiteral(".txt"),
                                        type);
            break;
        default:
            break;
        }
    }

    failures.Show();

    const int32_t mode = GetDropMode();
    if ((mode == 1 || mode == 3) && GetOpenDropFolder() == 1) {
        // The launcher takes the path itself (no command line is parsed), so it is not quoted.
        const QString folder = outDir.size() > 1 ? outDir.chopped(1) : outDir;
        FuncMdl::ShellOpenFile(folder, ProgressWindow::Current().Handle());
    }
    else if (mode == 2)
        ShowLogWindow(report, ProgressWindow::Current().Handle());
}

void ExpandDropArguments(const QStringList& arguments, QStringList& files)
{
    for (const QString& argument : arguments) {
        const QFileInfo info(argument);
        if (info.isDir()) {
            g_dropFileCollection.clear();
            CollectFilesRecursive(withSlash(argument));
            for (const QString& path : std::as_const(g_dropFileCollection)) {
                files.append(path);
                yield();
            }
        } else if (info.exists()) { // a link that leads nowhere names no file to read
            files.append(argument);
            yield();
        }
        // An argument that names nothing on disk is skipped; the run goes on with the others.
    }
}

void CollectFilesRecursive(const QString& folder)
{
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString path = folder + entry.fileName();
        // A link to a folder is taken as a file: following it could loop or leave the tree that was dropped.
        if (entry.isDir() && !entry.isSymLink())
            CollectFilesRecursive(path + QLatin1Char('/'));
        else if (entry.exists())
            g_dropFileCollection.append(path);
    }
}

int32_t GetDropMode() { return SettingsSchema::ReadValue(G2::DropMode); }
int32_t GetOpenDropFolder() { return SettingsSchema::ReadValue(G2::OpenDropFolder); }
int32_t GetQRMedia() { return SettingsSchema::ReadValue(G2::QRMedia); }
QString GetUserDropPath() { return SettingsSchema::ReadText(G2::UserDropPath); }

namespace {
QString dropOutputPath(const QStringList& arguments)
{
    switch (SettingsSchema::ReadValue(G2::DropPath)) {
    // A platform without the folder answers "" here, never the root that "" plus "/" would name.
    case 0: return withSlash(ClassMdl::GetDesktopFolder(false));
    case 1: return withSlash(ClassMdl::GetMyDocumentsFolder(false));
    case 2: return ClassMdl::BrowseForFolder(ProgressWindow::Current().Handle(), QStringLiteral("解凍先を指定してください。"));
    case 3: {
        if (arguments.isEmpty())
            return QString();
        // A folder typed with its trailing "/" still names that folder, whose parent is meant.
        return FuncMdl::GetParentPath(platform::WithoutSlash(arguments.first()));
    }
    case 4: return withSlash(GetUserDropPath());
    default: return QString();
    }
}
}

// A failure anywhere on the way gives no folder, which the run answers with its question.
QString GetDropOutputPath(const QStringList& arguments)
{
    try {
        return dropOutputPath(arguments);
    } catch (const std::exception&) {
        return QString();
    }
}

int32_t ExtractForDrop(intptr_t hWnd, const QString& file, const QString& outDir, int32_t type)
{
    return ClassMdl::RunWholeExtraction(file, hWnd, outDir, type, ClassMdl::CommandSource::Fixed);
}

void SetWindowedStartHook(std::function<void()> hook) { g_windowedStart = std::move(hook); }

void SetStartupWindowLoaders(StartupWindowLoader version, StartupWindowLoader settings)
{
    g_versionLoader = std::move(version);
    g_settingsLoader = std::move(settings);
}

}
