#include "platform/Launcher.h"

#include "platform/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

QMutex recorderLock;
LaunchRecorder recorder;

bool Carry(const LaunchRequest& request)
{
    LaunchRecorder record;
    {
        QMutexLocker guard(&recorderLock);
        record = recorder;
    }
    if (record)
        return record(request);
    switch (request.kind) {
    case LaunchRequest::StartProgram:
        return QProcess::startDetached(request.program, request.arguments, request.workFolder);
    case LaunchRequest::MoveToTrash: {
        // Qt refuses to make the trash when the data folder itself is missing (a fresh account).
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        QString inTrash;
        if (!QFile::moveToTrash(request.target, &inTrash))
            return false;
        return QFileInfo(inTrash).isAbsolute();   // anything else is not a place in a trash
    }
    }
    return false;
}

bool StartApp(const DesktopApp& app, const QString& path)
{
    const QStringList argv = ExpandExec(app.exec, path, app.name);
    if (argv.isEmpty())
        return false;
    if (app.terminal) {
        // A terminal program needs a terminal window to be of any use.
        const QString terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
        if (terminal.isEmpty())
            return false;
        return StartProgram(terminal, QStringList{QStringLiteral("-e")} + argv);
    }
    return StartProgram(argv.first(), argv.mid(1));
}

QString Absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

}

void SetLaunchRecorder(LaunchRecorder r)
{
    QMutexLocker guard(&recorderLock);
    recorder = std::move(r);
}

bool StartProgram(const QString& program, const QStringList& arguments, const QString& workFolder)
{
    if (program.isEmpty())
        return false;
    LaunchRequest request;
    request.kind = LaunchRequest::StartProgram;
    request.program = program;
    request.arguments = arguments;
    request.workFolder = workFolder;
    request.target = arguments.isEmpty() ? QString() : arguments.last();
    return Carry(request);
}

bool IsWebOrMailAddress(const QString& text)
{
    for (const char* scheme : {"http://", "https://", "ftp://", "mailto:"}) {
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

OpenResult OpenWithAssociated(const QString& path, const QString& mimeType)
{
    if (IsWebOrMailAddress(path)) {
        const DesktopApp app = DefaultApplicationFor("x-scheme-handler/" + path.section(u':', 0, 0).toLower());
        if (!app.isValid())
            return OpenResult::NoProgram;
        return StartApp(app, path) ? OpenResult::Started : OpenResult::Failed;
    }
    const QString file = Absolute(path);   // a name beginning with "-" must never read as a switch
    const QString type = mimeType.isEmpty() ? QMimeDatabase().mimeTypeForFile(file).name() : mimeType;
    const DesktopApp app = DefaultApplicationFor(type);
    if (!app.isValid())
        return OpenResult::NoProgram;
    return StartApp(app, file) ? OpenResult::Started : OpenResult::Failed;
}

bool OpenFolder(const QString& folder)
{
    return OpenWithAssociated(folder, QStringLiteral("inode/directory")) == OpenResult::Started;
}

bool OpenWithChoice(const QString& choice, const QString& path)
{
    const QString file = Absolute(path);
    if (choice.endsWith(QLatin1String(".desktop"))) {
        const DesktopApp app = ApplicationById(choice);
        return app.isValid() && StartApp(app, file);
    }
    return StartProgram(choice, {file});
}

bool MoveToTrash(const QString& path)
{
    LaunchRequest request;
    request.kind = LaunchRequest::MoveToTrash;
    request.target = Absolute(path);
    return Carry(request);
}

}
