#include "services/FileSystem.h"

#include "platform/FileSearch.h"
#include "platform/Mounts.h"
#include "services/PathText.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <dirent.h>

namespace FuncMdl {

namespace {

bool EntryExists(const QString& path, bool driveRootShortcut)
{
    if (path.isEmpty())
        return false;
    if (path.endsWith(u'/')) {
        if (!driveRootShortcut)
            return false;
        return path.startsWith(u'/') && GetDriveRoot(path) == path;
    }
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return true;
    const QString name = GetFileNameOnly(path);
    return platform::HasWildcard(name) && !platform::FindEntries(path, 1).isEmpty();
}

[[noreturn]] void Fail(const QString& what)
{
    throw std::system_error(errno, std::generic_category(), what.toStdString());
}

// Empties the open folder dirFd. Subfolders are opened without following links, so a link planted anywhere in
// the tree is removed as an entry and its target is never touched; every step names its entry relative to the
// folder's descriptor, so a folder swapped for a link meanwhile is not followed either.
void EmptyFolder(int dirFd, const QString& shownPath, const QString& namePattern)
{
    const int listFd = ::dup(dirFd);
    DIR* dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    QList<QByteArray> entries;
    while (const dirent* d = ::readdir(dir)) {
        const QByteArray name(d->d_name);
        if (name == "." || name == ".." || !platform::WildcardMatch(namePattern, QFile::decodeName(name)))
            continue;
        entries.append(name);
    }
    ::closedir(dir);

    QList<QByteArray> subfolders;
    for (const QByteArray& name : entries) {
        const QString path = shownPath + QFile::decodeName(name);
        struct stat st {};
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;   // gone meanwhile, which is all that was wanted of it
            Fail(path);
        }
        if (S_ISDIR(st.st_mode)) {
            // "Normal" for a folder: the owner may list, enter and change it, so that it can be emptied.
            int sub = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0 && errno == EACCES) {
                if (::fchmodat(dirFd, name.constData(), (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0)
                    Fail(path);
                sub = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            if (sub < 0) {
                if (errno == ENOTDIR || errno == ELOOP) {   // swapped for a link or a file: remove the entry
                    ::unlinkat(dirFd, name.constData(), 0);
                    continue;
                }
                Fail(path);
            }
            if ((st.st_mode & S_IRWXU) != S_IRWXU && ::fchmod(sub, (st.st_mode & 07777) | S_IRWXU) != 0) {
                ::close(sub);
                Fail(path);
            }
            subfolders.append(name);
            try {
                EmptyFolder(sub, path + u'/', QStringLiteral("*"));
            } catch (...) {
                ::close(sub);
                throw;
            }
            ::close(sub);
        } else {
            // "Normal" for a file adds the owner's write permission; a link has no mode of its own to change.
            if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)
                && ::fchmodat(dirFd, name.constData(), (st.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) != 0)
                Fail(path);
            ::unlinkat(dirFd, name.constData(), 0);   // a file that cannot go stays, as do the folders above
        }
    }
    for (const QByteArray& folder : subfolders)
        ::unlinkat(dirFd, folder.constData(), AT_REMOVEDIR);   // fails harmlessly when something stayed inside
}

}

int16_t GetDriveTypeNo(const QString& root)
{
    return platform::DriveTypeOf(root);
}

QString GetDriveTypeName(const QString& root)
{
    switch (GetDriveTypeNo(root)) {
    case 0: return QStringLiteral("不明のドライブ(0)");
    case 1: return QStringLiteral("不明のドライブ(1)");
    case 2: return QStringLiteral("リムーバブルメディア(2)");
    case 3: return QStringLiteral("ハードディスク(3)");
    case 4: return QStringLiteral("ネットワークドライブ(4)");
    case 5: return QStringLiteral("CD-ROM ドライブ(5)");
    case 6: return QStringLiteral("RAM ディスク(6)");
    default: return QString();
    }
}

bool PathExists(const QString& path)
{
    return EntryExists(path, true);
}

bool FindFileExists(const QString& path)
{
    return EntryExists(path, false);
}

void MakeDirectories(const QString& path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == u'/' && i > 0)
            ::mkdir(QFile::encodeName(path.left(i + 1)).constData(), 0777);   // existing ones fail silently
    }
}

void DeleteFolderContents(const QString& pattern)
{
    const qsizetype cut = pattern.lastIndexOf(u'/');
    if (cut < 0)
        return;
    const QString folder = pattern.left(cut + 1);
    const QString namePattern = pattern.mid(cut + 1);
    // Open the folder itself without following a link in its last component ("link/" would follow it).
    QString open = folder;
    if (open.size() > 1)
        open.chop(1);
    if (namePattern.isEmpty())
        return;   // a bare folder path matches no entry
    const int fd = ::open(QFile::encodeName(open).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;   // missing, or not a real folder: nothing to empty
    try {
        EmptyFolder(fd, folder, namePattern);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

bool DeleteFileIfExists(const QString& path)
{
    if (path.isEmpty() || path.endsWith(u'/'))
        return true;
    if (path.contains(QChar(0)))
        return false;
    const QString name = GetFileNameOnly(path);
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (name.startsWith(u'.') || ::lstat(native.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return true;   // hidden, missing or a folder: not an ordinary file to delete
    return ::unlink(native.constData()) == 0;
}

bool RemoveFolder(const QString& folderPath)
{
    if (folderPath.size() < 2)
        return false;
    return ::rmdir(QFile::encodeName(folderPath.left(folderPath.size() - 1)).constData()) == 0;
}

bool IsGifFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(11);
    return head.startsWith("GIF");
}

platform::ChangeHandle WatchFolder(const QString& path)
{
    return platform::WatchFolderChanges(path);
}

platform::ChangeHandle WatchFolderTree(const QString& path)
{
    return platform::WatchVolumeChanges(path);
}

bool NextChangeNotification(platform::ChangeHandle handle)
{
    return platform::RearmChangeNotification(handle);
}

bool CloseChangeNotification(platform::ChangeHandle handle)
{
    return platform::CloseChangeHandle(handle);
}

}
