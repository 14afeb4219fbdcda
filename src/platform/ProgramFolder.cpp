#include "platform/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace platform {

QString ProgramFolder()
{
    // The running program's file does not move under it; asked for at every library lookup, read once.
    static const QString folder = [] {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0)
            return QString();
        return QFileInfo(QFile::decodeName(QByteArray(buf, int(n)))).absolutePath();
    }();
    return folder;
}

}
