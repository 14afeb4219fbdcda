#include "platform/ArchiverLookupRun.h"

#include <QFile>
#include <QHash>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

struct Found {
    QString searched;    // the path the search took, absolute
    QString canonical;   // what it answered; "" when the library was not found
};

int g_runs = 0;
QHash<QString, Found> g_found;   // by library file name

// The path names a regular file and is reached through real folders only: resolved so, it leads to the same file
// as long as nothing on the way turns into a link.
bool LinkFreeFile(const QString& path)
{
    open_how how{};
    how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const QByteArray name = QFile::encodeName(path);
    const int fd = int(::syscall(SYS_openat2, AT_FDCWD, name.constData(), &how, sizeof how));
    if (fd < 0)
        return false;   // gone, a link on the way, or a kernel without openat2: search again
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

}

ArchiverLookupRun::ArchiverLookupRun() { ++g_runs; }

ArchiverLookupRun::~ArchiverLookupRun()
{
    if (--g_runs == 0)
        g_found.clear();
}

bool RecallArchiverPath(const QString& file, QString& path)
{
    if (g_runs == 0)
        return false;
    const auto it = g_found.constFind(file);
    if (it == g_found.cend())
        return false;
    if (!it->canonical.isEmpty() && !LinkFreeFile(it->searched)) {
        g_found.erase(it);
        return false;
    }
    path = it->canonical;
    return true;
}

void RememberArchiverPath(const QString& file, const QString& searched, const QString& canonical)
{
    // A library reached through a link is looked up afresh each time: the link may be pointed elsewhere.
    if (g_runs > 0 && (canonical.isEmpty() || LinkFreeFile(searched)))
        g_found.insert(file, {searched, canonical});
}

}
