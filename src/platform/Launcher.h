#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Every hand-over of work to the desktop: opening a file with its program, opening a folder in the file manager,
// starting a program, moving a file to the trash. Programs are started directly with their arguments as a list,
// never through a shell. Tests install a recorder that receives each request instead of its being carried out.
namespace platform {

struct LaunchRequest {
    enum Kind { StartProgram, MoveToTrash };
    Kind kind = StartProgram;
    QString program;         // StartProgram: the program (a name on PATH or a path)
    QStringList arguments;
    QString workFolder;
    QString target;          // the file or folder the request is about
};

// The recorder answers for the outcome of each request (true = done). An empty function ends recording.
using LaunchRecorder = std::function<bool(const LaunchRequest&)>;
void SetLaunchRecorder(LaunchRecorder recorder);

enum class OpenResult { Started, NoProgram, Failed };

// Opens path with the program associated with its type, or with mimeType's program when one is given ("text/plain"
// for the text editor). A web or mail address (http, https, ftp, mailto) goes to the program for its scheme.
OpenResult OpenWithAssociated(const QString& path, const QString& mimeType = {});
bool IsWebOrMailAddress(const QString& text);
// Opens a folder in the file manager (the program associated with folders).
bool OpenFolder(const QString& folder);
// Opens path with the desktop application id, or, when choice is not a desktop id, with the program choice.
bool OpenWithChoice(const QString& choice, const QString& path);
bool StartProgram(const QString& program, const QStringList& arguments, const QString& workFolder = {});

// Moves path to the freedesktop trash; false when it could not be moved.
bool MoveToTrash(const QString& path);

}
