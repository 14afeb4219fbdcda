#include "services/ShellFacades.h"

#include "services/ClsShell.h"

#include <stdexcept>

namespace {

ClsShell Shell(intptr_t owner, const QString& path = {})
{
    ClsShell shell;
    shell.TargethWnd(owner);
    shell.strFileName(path);
    return shell;
}

}

namespace FuncMdl {

bool ShellOpenFile(const QString& path, intptr_t owner)
{
    return Shell(owner, path).ExecuteFile();
}

int32_t ShellRenameFile(intptr_t owner, const QString& path, const QString& newPath)
{
    return Shell(owner, path).ShellRename(newPath);
}

void ShellDeleteFile(intptr_t owner, const QString& pathOrList)
{
    Shell(owner, pathOrList).ShellDelete();
}

void ShellShowProperties(intptr_t owner, const QString& path)
{
    Shell(owner, path).ShellProperty();
}

}

namespace ClassMdl {

bool ShellSearchFilePath(const QString& ownerText, const QString& folder)
{
    bool ok = false;
    const qlonglong owner = ownerText.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument("型が一致しません。");
    return Shell(static_cast<intptr_t>(owner), folder).SearchFilePath();
}

QString BrowseForFolder(intptr_t owner, const QString& title)
{
    return Shell(owner).OpenFolderDialog(title);
}

QString BrowseForFile(intptr_t owner, const QString& filter, const QString& initialFolder, const QString& title)
{
    return Shell(owner).OpenFileDialog(filter, initialFolder, title);
}

}
