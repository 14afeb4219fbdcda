#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The dialogs the shell offered: folder picker, open and save dialogs, the "open with" chooser, the properties
// view and the shell's own confirmation. One hook lets tests answer every one of them without showing it.
namespace platform {

struct DialogRequest {
    enum Kind { PickFolder, OpenFile, SaveFile, OpenWith, Properties, Confirm, Report };
    Kind kind = PickFolder;
    intptr_t owner = 0;
    QString title;
    QString text;              // Confirm: the question; Report: the report
    QStringList filters;       // OpenFile/SaveFile: Qt filters ("説明 (*.lzh *.lha)")
    int selectedFilter = -1;   // index of the preselected filter
    int programFilter = -1;    // index of the filter that lists only the files we may run, -1 for none
    QString startFolder;       // the folder asked for when it exists, else the home folder
    QString path;              // OpenWith/Properties: the file
};

// The hook's answer stands for the user's: the chosen path (PickFolder, OpenFile, SaveFile), the chosen desktop
// id or program (OpenWith), any non-empty text for Yes (Confirm); "" for cancel; ignored for Properties and
// Report. An empty function ends it.
using DialogHook = std::function<QString(const DialogRequest&)>;
void SetDialogHook(DialogHook hook);

// Filters in the platform's form, description and pattern pairs each closed by a NUL ("LZH\0*.lzh;*.lha\0\0"),
// as Qt filters; a pattern list separated by ";" becomes one separated by blanks. "*.*" and the program
// patterns "*.exe"/"*.com" become "*": a name needs no dot here, and any file may be a program.
QStringList FiltersFromPairs(const QString& pairs);
// The index of the first pair whose patterns are all program patterns ("*.exe", "*.com"), -1 when none is.
int ProgramFilterIndex(const QString& pairs);

QString PickFolder(intptr_t owner, const QString& title);   // the folder with a trailing "/", "" on cancel
QString PickOpenFile(intptr_t owner, const QString& filterPairs, const QString& startFolder, const QString& title);
QString PickSaveFile(intptr_t owner, const QString& filterPairs, const QString& startFolder, const QString& title);
QString ChooseOpenWith(intptr_t owner, const QString& path);  // desktop id or program; "" on cancel
void ShowProperties(intptr_t owner, const QString& path);     // modeless; lives on by itself
bool ConfirmShell(intptr_t owner, const QString& title, const QString& text);
// The shell's own report of an operation that failed (a warning box).
void ReportShell(intptr_t owner, const QString& title, const QString& text);

}
