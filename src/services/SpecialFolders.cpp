#include "services/SpecialFolders.h"

#include "services/ClsPath.h"

namespace ClassMdl {

namespace {

QString Slashed(const QString& folder, bool withSlash)
{
    return withSlash ? folder + u'/' : folder;
}

}

QString GetMyDocumentsFolder(bool withSlash)
{
    return Slashed(ClsPath().GetMyDocument(), withSlash);
}

QString GetDesktopFolder(bool withSlash)
{
    return Slashed(ClsPath().GetDesktop(), withSlash);
}

QString GetWindowsFolder(bool withSlash)
{
    return Slashed(ClsPath().GetWindowsDir(), withSlash);
}

QString GetSystemFolder(bool withSlash)
{
    return Slashed(ClsPath().GetSystemDir(), withSlash);
}

QString GetProgramFilesFolder(bool withSlash)
{
    return Slashed(ClsPath().GetProgramFilesDir(), withSlash);
}

QString GetTempFolder(bool withSlash, bool workSub)
{
    const QString t = ClsPath().GetTempDir();
    if (workSub)
        return withSlash ? t + QStringLiteral("brsktmp/") : t + QStringLiteral("brsktmp");
    if (withSlash)
        return t;
    return t.isEmpty() ? t : t.left(t.size() - 1);
}

}
