#pragma once

#include <QString>
#include <cstdint>

// One-call routines over ClsShell: each makes one object, sets its owner and path, makes one call.
namespace FuncMdl {

// Path first, owner second; false when nothing took it (see ClsShell::ExecuteFile). Most callers need not ask.
bool ShellOpenFile(const QString& path, intptr_t owner);
int32_t ShellRenameFile(intptr_t owner, const QString& path, const QString& newPath);   // 0 when done
void ShellDeleteFile(intptr_t owner, const QString& pathOrList);
void ShellShowProperties(intptr_t owner, const QString& path);

}

namespace ClassMdl {

// owner as decimal text; a text that is not a number throws std::invalid_argument.
bool ShellSearchFilePath(const QString& ownerText, const QString& folder);   // false: no file manager opened it
QString BrowseForFolder(intptr_t owner, const QString& title);   // folder with "/", or ""
QString BrowseForFile(intptr_t owner, const QString& filter, const QString& initialFolder, const QString& title);

}
