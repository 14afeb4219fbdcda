#pragma once

#include <QString>
#include <cstdint>

// What the program asks of the desktop shell: open a file with its program (or let the user choose one), show a
// file's properties, rename, send files to the trash, open a folder for searching, and the folder and file
// pickers. One object per call, reached through the one-call routines of ShellFacades.h; it shows no message of
// its own (the shell's confirmation and failure reports are the shell's).
class ClsShell {
public:
    void TargethWnd(intptr_t owner) { owner_ = owner; }
    void strFileName(const QString& path) { fileName_ = path; }

    void ShellProperty();
    // 0 when renamed; when AfterFileName is taken the file gets the first free "name (n).ext" instead.
    int32_t ShellRename(const QString& AfterFileName);
    // Moves every path of the list in strFileName (each closed by a NUL, or one bare path) to the trash after one
    // confirmation.
    void ShellDelete();
    bool SearchFilePath();   // false when no file manager took the folder
    // false when nothing took the file or address: no program is known for an address, or the program could not
    // be started. A file with no program of its own offers the "open with" chooser instead.
    bool ExecuteFile();
    QString OpenFolderDialog(const QString& strTitle);
    QString SaveFileDialog(const QString& strFilter, const QString& strDefDir, const QString& strDialogTitle);
    QString OpenFileDialog(const QString& strFilter, const QString& strDefDir, const QString& strDialogTitle);

private:
    intptr_t owner_ = 0;
    QString fileName_;
};
