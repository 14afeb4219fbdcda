#include "services/SysInfoFacades.h"

#include "services/ClsSysInfo.h"
#include "services/PathText.h"

#include <exception>

namespace ClassMdl {

QString GetWindowsVersionText()
{
    return ClsSysInfo().GetWinVersion();
}

QString GetIEVersionText()
{
    return ClsSysInfo().GetIEVersion();
}

int64_t GetFreeSpace(const QString& path)
{
    try {
        ClsSysInfo info;
        info.strFileName(FuncMdl::GetDriveRoot(path));
        return info.GetDriveFreeSpace();
    } catch (const std::exception&) {
        return -1;   // the one place a failure turns into "cannot be read" for the status bar
    }
}

QString GetNowDateTimeText()
{
    return ClsSysInfo().GetNowDateTime();
}

}
