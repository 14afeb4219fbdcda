#include "SafeWriter.h"

#include "ArchiverCommon.h"
#include "FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

namespace arc {

namespace {

int CloseKeepErrno(int fd)
{
    const int saved = errno;
    const int r = fd >= 0 ? ::close(fd) : 0;
    errno = saved;
    return r;
}

std::string TempName()
{
    static std::atomic<uint64_t> counter{std::random_device{}()};
    char buf[40];
    std::snprintf(buf, sizeof buf, ".brsk-%016llx.tmp", static_cast<unsigned long long>(counter.fetch_add(0x9E3779B97F4A7C15ull)));
    return buf;
}

std::string JoinParts(const std::vector<std::string>& parts, size_t count)
{
    std::string s;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            s += '/';
        s += parts[i];
    }
    return s;
}

}

int WriteErrorNumber(int err) { return (err == ENOSPC || err == EDQUOT) ? ARC_ERR_DISK_FULL : ARC_ERR_WRITE; }

bool SplitEntryPath(std::string_view path, bool backslash, std::vector<std::string>& parts)
{
    parts.clear();
    // A drive letter such as "C:" at the start of the path is dropped.
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        path.remove_prefix(2);
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = i;
        while (j < path.size() && path[j] != '/' && !(backslash && path[j] == '\\'))
            ++j;
        const std::string_view part = path.substr(i, j - i);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        i = j + 1;
    }
    return true;
}

SafeWriter::~SafeWriter() { CloseKeepErrno(rootFd_); }

int SafeWriter::open(const std::string& outDir, const WritePolicy& policy)
{
    policy_ = policy;
    umask_ = ::umask(0);
    ::umask(umask_);
    rootPath_ = outDir.empty() ? std::string("./") : outDir;
    if (rootPath_.back() != '/')
        rootPath_ += '/';
    // The output folder itself is the caller's choice and may be reached through links; below it nothing is.
    for (size_t pos = 1; pos < rootPath_.size(); ++pos) {
        if (rootPath_[pos] != '/')
            continue;
        const std::string prefix = rootPath_.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return ARC_ERR_MAKE_DIRECTORY;
    }
    rootFd_ = ::open(rootPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return rootFd_ >= 0 ? ARC_OK : ARC_ERR_MAKE_DIRECTORY;
}

int SafeWriter::openFolder(const std::vector<std::string>& parts, size_t count, bool create, int& fd)
{
    fd = ::dup(rootFd_);
    if (fd < 0)
        return ARC_ERR_WRITE;
    for (size_t i = 0; i < count; ++i) {
        const char* name = parts[i].c_str();
        int next = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(fd, name, 0777) != 0 && errno != EEXIST) {
                CloseKeepErrno(fd);
                fd = -1;
                return ARC_ERR_MAKE_DIRECTORY;
            }
            next = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            const int err = errno;
            struct stat st;
            const bool isLink = ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
            CloseKeepErrno(fd);
            fd = -1;
            if (isLink || err == ELOOP)
                return ARC_ERR_UNSAFE_PATH;
            return err == ENOENT ? ARC_ERR_FILE_NOT_FOUND : ARC_ERR_MAKE_DIRECTORY;
        }
        CloseKeepErrno(fd);
        fd = next;
    }
    return ARC_OK;
}

int SafeWriter::decide(int dirFd, const std::string& name, const WriteFacts* facts, Skip& skip) const
{
    skip = Skip::None;
    struct stat st;
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return ARC_ERR_WRITE;
        if (policy_.overwrite == Overwrite::ExistingOnly)
            skip = Skip::Missing;
        return ARC_OK;
    }
    if (S_ISDIR(st.st_mode))
        return ARC_ERR_WRITE; // a folder stands where the entry would go; it is never replaced
    switch (policy_.overwrite) {
    case Overwrite::Never:
        skip = Skip::Exists;
        return ARC_OK;
    case Overwrite::IfNewer:
        if (facts && facts->mtime != 0 && st.st_mtime >= facts->mtime) {
            skip = Skip::NotNewer;
            return ARC_OK;
        }
        break;
    case Overwrite::Always:
    case Overwrite::ExistingOnly:
        break;
    }
    if (!policy_.overwriteReadOnly && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        skip = Skip::ReadOnly;
    return ARC_OK;
}

int SafeWriter::placeTemp(int dirFd, const std::string& tmp, const std::string& name) const
{
    // With "never overwrite" a file that appeared meanwhile still wins.
    const unsigned flags = policy_.overwrite == Overwrite::Never ? RENAME_NOREPLACE : 0;
    if (::renameat2(dirFd, tmp.c_str(), dirFd, name.c_str(), flags) == 0)
        return ARC_OK;
    const int err = errno;
    ::unlinkat(dirFd, tmp.c_str(), 0);
    return WriteErrorNumber(err);
}

int SafeWriter::createFile(const std::vector<std::string>& parts, const WriteFacts& facts, File& file, Skip& skip)
{
    file.discard();
    skip = Skip::None;
    if (parts.empty())
        return ARC_ERR_WRITE;
    int dirFd = -1;
    if (const int r = openFolder(parts, parts.size() - 1, true, dirFd))
        return r;
    const std::string& name = parts.back();
    if (const int r = decide(dirFd, name, &facts, skip); r || skip != Skip::None) {
        CloseKeepErrno(dirFd);
        return r;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string tmp = TempName();
        const int fd = ::openat(dirFd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            file.dirFd_ = dirFd;
            file.fd_ = fd;
            file.tmpName_ = std::move(tmp);
            file.name_ = name;
            file.display_ = rootPath_ + JoinParts(parts, parts.size());
            file.written_ = 0;
            return ARC_OK;
        }
        if (errno != EEXIST) {
            const int err = errno;
            CloseKeepErrno(dirFd);
            return WriteErrorNumber(err);
        }
    }
    CloseKeepErrno(dirFd);
    return ARC_ERR_WRITE;
}

int SafeWriter::File::consume(const void* data, size_t size)
{
    const int r = WriteAll(fd_, data, size);
    if (r == ARC_OK)
        written_ += uint64_t(size);
    return r;
}

void SafeWriter::File::discard()
{
    if (fd_ >= 0) {
        CloseKeepErrno(fd_);
        ::unlinkat(dirFd_, tmpName_.c_str(), 0);
        fd_ = -1;
    }
    if (dirFd_ >= 0) {
        CloseKeepErrno(dirFd_);
        dirFd_ = -1;
    }
}

SafeWriter::File::~File() { discard(); }

int SafeWriter::commit(File& file, const WriteFacts& facts)
{
    if (file.fd_ < 0)
        return ARC_ERR_WRITE;
    // Set-user-id, set-group-id and sticky bits never survive; the user's umask applies as for any new file.
    mode_t mode = (facts.hasMode ? (facts.mode & 0777) : 0666) & ~umask_;
    if (policy_.restoreReadOnly && facts.readOnly)
        mode &= ~mode_t(0222);
    int r = ARC_OK;
    if (::fchmod(file.fd_, mode) != 0)
        r = ARC_ERR_WRITE;
    if (r == ARC_OK && facts.mtime != 0) {
        struct timespec ts[2];
        ts[0].tv_sec = 0;
        ts[0].tv_nsec = UTIME_NOW;
        ts[1].tv_sec = facts.mtime;
        ts[1].tv_nsec = 0;
        ::futimens(file.fd_, ts); // a file system without time stamps is no reason to lose the data
    }
    if (r == ARC_OK && ::close(file.fd_) != 0)
        r = WriteErrorNumber(errno); // a late write error (NFS, quota) shows at close
    else if (r != ARC_OK)
        CloseKeepErrno(file.fd_);
    file.fd_ = -1;
    if (r == ARC_OK)
        r = placeTemp(file.dirFd_, file.tmpName_, file.name_);
    else
        ::unlinkat(file.dirFd_, file.tmpName_.c_str(), 0);
    CloseKeepErrno(file.dirFd_);
    file.dirFd_ = -1;
    return r;
}

int SafeWriter::makeDirectory(const std::vector<std::string>& parts)
{
    int fd = -1;
    const int r = openFolder(parts, parts.size(), true, fd);
    CloseKeepErrno(fd);
    return r;
}

void SafeWriter::setFolderTime(const std::vector<std::string>& parts, int64_t mtime)
{
    int fd = -1;
    if (mtime == 0 || openFolder(parts, parts.size(), false, fd) != ARC_OK)
        return;
    struct timespec ts[2];
    ts[0].tv_sec = 0;
    ts[0].tv_nsec = UTIME_NOW;
    ts[1].tv_sec = mtime;
    ts[1].tv_nsec = 0;
    ::futimens(fd, ts);
    CloseKeepErrno(fd);
}

int SafeWriter::makeSymlink(const std::vector<std::string>& parts, std::string_view target, Skip& skip)
{
    skip = Skip::None;
    if (parts.empty() || target.empty() || target.front() == '/')
        return ARC_ERR_UNSAFE_PATH;
    // The target is resolved from the link's folder, part by part, and must never climb above the output folder.
    size_t depth = parts.size() - 1;
    size_t i = 0;
    while (i <= target.size()) {
        size_t j = target.find('/', i);
        if (j == std::string_view::npos)
            j = target.size();
        const std::string_view part = target.substr(i, j - i);
        if (part == "..") {
            if (depth == 0)
                return ARC_ERR_UNSAFE_PATH;
            --depth;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        i = j + 1;
    }
    int dirFd = -1;
    if (const int r = openFolder(parts, parts.size() - 1, true, dirFd))
        return r;
    const std::string& name = parts.back();
    int r = decide(dirFd, name, nullptr, skip);
    if (r == ARC_OK && skip == Skip::None) {
        const std::string tmp = TempName();
        const std::string t(target);
        r = ::symlinkat(t.c_str(), dirFd, tmp.c_str()) == 0 ? placeTemp(dirFd, tmp, name) : WriteErrorNumber(errno);
    }
    CloseKeepErrno(dirFd);
    return r;
}

int SafeWriter::makeHardLink(const std::vector<std::string>& parts, const std::vector<std::string>& targetParts,
                             Skip& skip)
{
    skip = Skip::None;
    if (parts.empty() || targetParts.empty())
        return ARC_ERR_UNSAFE_PATH;
    int targetDir = -1;
    if (const int r = openFolder(targetParts, targetParts.size() - 1, false, targetDir))
        return r == ARC_ERR_FILE_NOT_FOUND ? ARC_ERR_WRITE : r;
    struct stat st;
    const std::string& targetName = targetParts.back();
    if (::fstatat(targetDir, targetName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
        CloseKeepErrno(targetDir);
        return ARC_ERR_UNSAFE_PATH;
    }
    int dirFd = -1;
    int r = openFolder(parts, parts.size() - 1, true, dirFd);
    if (r == ARC_OK) {
        const std::string& name = parts.back();
        r = decide(dirFd, name, nullptr, skip);
        if (r == ARC_OK && skip == Skip::None) {
            const std::string tmp = TempName();
            r = ::linkat(targetDir, targetName.c_str(), dirFd, tmp.c_str(), 0) == 0 ? placeTemp(dirFd, tmp, name)
                                                                                     : WriteErrorNumber(errno);
        }
        CloseKeepErrno(dirFd);
    }
    CloseKeepErrno(targetDir);
    return r;
}

}
