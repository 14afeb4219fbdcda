#include "forms/FolderNames.h"

#include <QFile>
#include <QList>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct FolderRead {
    QString folder;
    QStringList files, folders;
};

int g_readOnce = 0;
QList<FolderRead> g_reads;   // while a FolderReadOnce lives

void ReadFromDisk(const QString& folder, QStringList* files, QStringList* folders)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;   // a folder that cannot be read shows nothing
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        bool isFolder = e->d_type == DT_DIR;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            // A link counts as what it leads to; a broken one is listed with the files.
            struct stat st {};
            if (::fstatat(dirFd, e->d_name, &st, 0) == 0
                || (e->d_type == DT_UNKNOWN && ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0))
                isFolder = S_ISDIR(st.st_mode);
        }
        if (QStringList* into = isFolder ? folders : files)
            into->append(QFile::decodeName(e->d_name));
    }
    ::closedir(dir);
}

}

void ReadFolderNames(const QString& folder, QStringList* files, QStringList* folders)
{
    if (g_readOnce == 0) {
        ReadFromDisk(folder, files, folders);
        return;
    }
    auto it = std::find_if(g_reads.begin(), g_reads.end(), [&](const FolderRead& r) { return r.folder == folder; });
    if (it == g_reads.end()) {
        FolderRead read{folder, {}, {}};
        ReadFromDisk(folder, &read.files, &read.folders);
        g_reads.append(std::move(read));
        it = g_reads.end() - 1;
    }
    if (files)
        *files += it->files;
    if (folders)
        *folders += it->folders;
}

FolderReadOnce::FolderReadOnce() { ++g_readOnce; }

FolderReadOnce::~FolderReadOnce()
{
    if (--g_readOnce == 0)
        g_reads.clear();
}
