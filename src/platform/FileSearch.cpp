#include "platform/FileSearch.h"

#include <QFile>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

bool HasWildcard(const QString& text)
{
    return text.contains(u'*') || text.contains(u'?');
}

bool WildcardMatch(const QString& pattern, const QString& name)
{
    if (pattern == u"*.*")
        return true;
    // Greedy match with one back-track point, enough for "*" and "?".
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

QList<FoundEntry> FindEntries(const QString& pattern, int maxCount, int* error)
{
    if (error)
        *error = 0;
    QList<FoundEntry> found;
    const qsizetype cut = pattern.lastIndexOf(u'/');
    const QString folder = cut < 0 ? QStringLiteral(".") : pattern.left(cut + 1);
    const QString namePattern = pattern.mid(cut + 1);
    if (namePattern.isEmpty())
        return found;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        if (error)
            *error = errno;
        return found;
    }
    const int dirFd = ::dirfd(dir);
    while (const dirent* d = ::readdir(dir)) {
        const QString name = QFile::decodeName(d->d_name);
        if (name == u"." || name == u".." || !WildcardMatch(namePattern, name))
            continue;
        FoundEntry e;
        e.name = name;
        unsigned char type = d->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;   // vanished meanwhile
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        e.isFolder = type == DT_DIR;
        e.isLink = type == DT_LNK;
        found.append(e);
        if (maxCount > 0 && found.size() >= maxCount)
            break;
    }
    ::closedir(dir);
    return found;
}

}
