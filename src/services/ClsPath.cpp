#include "services/ClsPath.h"

#include "platform/FolderSlash.h"
#include "platform/TempFolder.h"

#include <QStandardPaths>

namespace {

QString UserFolder(QStandardPaths::StandardLocation where)
{
    return platform::WithoutSlash(QStandardPaths::writableLocation(where));
}

}

QString ClsPath::GetMyDocument() const
{
    return UserFolder(QStandardPaths::DocumentsLocation);
}

QString ClsPath::GetDesktop() const
{
    return UserFolder(QStandardPaths::DesktopLocation);
}

QString ClsPath::GetWindowsDir() const
{
    return QStringLiteral("/usr");
}

QString ClsPath::GetSystemDir() const
{
    return QStringLiteral("/usr/lib");
}

QString ClsPath::GetTempDir() const
{
    return platform::PrivateTempFolder();
}

QString ClsPath::GetProgramFilesDir() const
{
    return QStringLiteral("/usr/bin");
}
