#pragma once

#include <QString>

// The platform's special folders. Every answer is a folder path without a trailing "/" ("/" itself for the
// root), or "" when the platform has no such folder; only GetTempDir answers with its trailing "/".
// Reached only through the ClassMdl routines of SpecialFolders.h.
class ClsPath {
public:
    QString GetMyDocument() const;        // the XDG documents folder
    QString GetDesktop() const;           // the XDG desktop folder
    QString GetWindowsDir() const;        // "/usr"
    QString GetSystemDir() const;         // "/usr/lib"
    QString GetTempDir() const;           // the private temporary folder, with "/"
    QString GetProgramFilesDir() const;   // "/usr/bin"
};
