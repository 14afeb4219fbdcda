#pragma once

#include <QString>
#include <QStringList>

// Path and text helpers. Folder paths end in "/"; positions count characters.
namespace FuncMdl {

QString GetFileNameOnly(const QString& path);
QString GetParentPath(const QString& path);
QString GetExtText(const QString& name);
QString GetBaseName(const QString& path);
QString RemoveExt(const QString& path);
QString GetDriveRoot(const QString& path);      // mount point of the volume holding path, with a trailing "/"
QString GetLastFolderName(const QString& path);
QString ReplaceChar(const QString& text, QChar find, const QString& repl);
QString QuotePath(const QString& text);         // quotes on blank, comma or double quote; inner quotes doubled
QString UnquotePath(const QString& text);       // undoes QuotePath: one enclosing pair removed, inner quotes undoubled
QString CutAtNull(const QString& text);
QString GetAppPath();                           // the program's folder with a trailing "/"

QString GetFileSizeText(const QString& path);   // throws std::system_error (file not found) when missing
QString GetFileDateText(const QString& path);   // "Unknown Date" on any failure
QString GetShortPathText(const QString& path);  // the path itself when it exists, else ""
void SplitCommandLine(const QString& cmdLine, QStringList& args);

}
