#include "platform/TempFolder.h"

#include "platform/FolderSlash.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A folder is usable when it is a real folder (lstat: not a link), owned by us and closed to group and others.
// A folder of ours with wider rights is narrowed; anything else is refused.
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

QMutex fallbackLock;
QByteArray fallbackFolder;   // kept for the run once the fixed name was found taken

}

QString SystemTempPath()
{
    return WithoutSlash(QDir::tempPath());   // $TMPDIR when set, else /tmp
}

QString PrivateTempFolder()
{
    const QByteArray fixed =
        QFile::encodeName(SystemTempPath() + QStringLiteral("/brosskandelar-%1").arg(::geteuid()));
    if ((::mkdir(fixed.constData(), 0700) == 0 || errno == EEXIST) && IsPrivateFolder(fixed))
        return QFile::decodeName(fixed) + u'/';
    // The fixed name is not ours (a planted link, someone else's folder): use a fresh one beside it.
    QMutexLocker lock(&fallbackLock);
    if (fallbackFolder.isEmpty() || !IsPrivateFolder(fallbackFolder)) {
        QByteArray templ = fixed + ".XXXXXX";
        if (::mkdtemp(templ.data()) == nullptr || !IsPrivateFolder(templ))
            return {};
        fallbackFolder = templ;
    }
    return QFile::decodeName(fallbackFolder) + u'/';
}

}
