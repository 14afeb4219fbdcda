#include "SafeWriter.h"

#include "ArchiverCommon.h"
#include "FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

namespace arc {

namespace {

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

SafeWriter::~SafeWriter()
{
    removeEmptyFolders();
    CloseKeepErrno(rootFd_);
}

void SafeWriter::removeEmptyFolders()
{
    std::sort(made_.begin(), made_.end(),
              [](const std::vector<std::string>& a, const std::vector<std::string>& b) { return a.size() > b.size(); });
    for (const std::vector<std::string>& parts : made_) {
        if (entries_.count(parts))
            continue;
        int fd = -1;
        // Reached as every other path, from the root without following links; a folder that is not empty (or
        // was replaced by anything but an empty folder) is not removed.
        if (openFolder(parts, parts.size() - 1, false, fd) == ARC_OK)
            ::unlinkat(fd, parts.back().c_str(), AT_REMOVEDIR);
        CloseKeepErrno(fd);
    }
    made_.clear();
    if (rootFd_ >= 0 && !rootMade_.empty()) {
        for (auto it = rootMade_.rbegin(); it != rootMade_.rend(); ++it)
            if (::rmdir(it->c_str()) != 0)
                break;   // not empty: neither it nor its parents go
        rootMade_.clear();
    }
}

int SafeWriter::open(const std::string& outDir, const WritePolicy& policy)
{
    policy_ = policy;
    runStart_ = Now();
    tidied_.clear();
    umask_ = ::umask(0);
    ::umask(umask_);
    rootPath_ = outDir.empty() ? std::string("./") : outDir;
    if (rootPath_.back() != '/')
        rootPath_ += '/';
    made_.clear();
    entries_.clear();
    rootMade_.clear();
    // The output folder itself is the caller's choice and may be reached through links; below it nothing is.
    for (size_t pos = 1; pos < rootPath_.size(); ++pos) {
        if (rootPath_[pos] != '/')
            continue;
        const std::string prefix = rootPath_.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0777) == 0)
            rootMade_.push_back(prefix);
        else if (errno != EEXIST)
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
            if (::mkdirat(fd, name, 0777) == 0) {
                made_.emplace_back(parts.begin(), parts.begin() + std::ptrdiff_t(i) + 1);
            } else if (errno != EEXIST) {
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

int SafeWriter::placeLink(int dirFd, const std::string& tmp, const std::string& name) const
{
    // With "never overwrite" a file that appeared meanwhile still wins.
    const unsigned flags = policy_.overwrite == Overwrite::Never ? RENAME_NOREPLACE : 0;
    if (::renameat2(dirFd, tmp.c_str(), dirFd, name.c_str(), flags) == 0)
        return ARC_OK;
    const int err = errno;
    ::unlinkat(dirFd, tmp.c_str(), 0);
    return WriteErrorNumber(err);
}

int SafeWriter::openEntryFolder(const std::vector<std::string>& parts, int& fd)
{
    if (const int r = openFolder(parts, parts.size() - 1, true, fd))
        return r;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        if (tidied_.emplace(st.st_dev, st.st_ino).second)
            RemoveStaleWorkFiles(fd, runStart_);
    }
    return ARC_OK;
}

int SafeWriter::createFile(const std::vector<std::string>& parts, const WriteFacts& facts, File& file, Skip& skip)
{
    file.work_.discard();
    skip = Skip::None;
    if (parts.empty())
        return ARC_ERR_WRITE;
    int dirFd = -1;
    if (const int r = openEntryFolder(parts, dirFd))
        return r;
    const std::string& name = parts.back();
    int r = decide(dirFd, name, &facts, skip);
    if (r == ARC_OK && skip == Skip::None)
        r = file.work_.create(dirFd);
    CloseKeepErrno(dirFd);
    if (r != ARC_OK || skip != Skip::None)
        return r;
    file.name_ = name;
    file.display_ = rootPath_ + JoinParts(parts, parts.size());
    file.written_ = 0;
    return ARC_OK;
}

int DataSink::consumeZeros(uint64_t size)
{
    static const char kZero[64 * 1024] = {};
    while (size > 0) {
        const size_t n = size_t(std::min<uint64_t>(size, sizeof kZero));
        if (const int r = consume(kZero, n))
            return r;
        size -= n;
    }
    return ARC_OK;
}

int DataSink::restart()
{
    return ARC_ERR_WRITE;
}

int SafeWriter::File::restart()
{
    if (::ftruncate(work_.fd(), 0) != 0 || ::lseek(work_.fd(), 0, SEEK_SET) != 0)
        return WriteErrorNumber(errno);
    written_ = 0;
    return ARC_OK;
}

int SafeWriter::File::consumeZeros(uint64_t size)
{
    // The hole is left unwritten; extending the file keeps it sparse also when the hole is its end.
    const off_t at = ::lseek(work_.fd(), off_t(size), SEEK_CUR);
    if (at < 0 || ::ftruncate(work_.fd(), at) != 0)
        return errno == EFBIG || errno == EINVAL ? ARC_ERR_DISK_FULL : WriteErrorNumber(errno); // beyond any file
    written_ += size;
    return ARC_OK;
}

int SafeWriter::File::consume(const void* data, size_t size)
{
    const int r = WriteAll(work_.fd(), data, size);
    if (r == ARC_OK)
        written_ += uint64_t(size);
    return r;
}

int SafeWriter::commit(File& file, const WriteFacts& facts)
{
    if (!file.work_.active())
        return ARC_ERR_WRITE;
    // Set-user-id, set-group-id and sticky bits never survive; the user's umask applies as for any new file.
    mode_t mode = (facts.hasMode ? (facts.mode & 0777) : 0666) & ~umask_;
    if (policy_.restoreReadOnly && facts.readOnly)
        mode &= ~mode_t(0222);
    if (!file.work_.setMode(mode)) {
        file.work_.discard();
        return ARC_ERR_WRITE;
    }
    file.work_.setTime(facts.mtime);
    // With "never overwrite" a file that appeared meanwhile still wins.
    return file.work_.place(file.name_, policy_.overwrite != Overwrite::Never, Durability::Fast);
}

int SafeWriter::makeDirectory(const std::vector<std::string>& parts)
{
    entries_.insert(parts);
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

bool SafeWriter::resolveInside(std::vector<std::string>& at, std::string_view target, int& links)
{
    if (target.empty() || target.front() == '/')
        return false;
    bool real = true; // every part of `at` is a folder on disk, reached without a link
    size_t i = 0;
    while (i <= target.size()) {
        size_t j = target.find('/', i);
        if (j == std::string_view::npos)
            j = target.size();
        const std::string part(target.substr(i, j - i));
        i = j + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!real || at.empty())
                return false;
            at.pop_back();
            continue;
        }
        if (!real) {
            at.push_back(part);
            continue;
        }
        // The link's own folder may not exist yet: it will be made as a real, empty folder.
        int fd = -1;
        const int opened = openFolder(at, at.size(), false, fd);
        if (opened != ARC_OK && opened != ARC_ERR_FILE_NOT_FOUND)
            return false;
        struct stat st;
        if (opened != ARC_OK || ::fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int err = opened != ARC_OK ? ENOENT : errno;
            CloseKeepErrno(fd);
            if (err != ENOENT)
                return false;
            at.push_back(part);
            real = false;
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            // A link on the way (one made before, or one that was there already) must itself stay inside.
            char buf[PATH_MAX];
            const ssize_t n = ::readlinkat(fd, part.c_str(), buf, sizeof buf);
            CloseKeepErrno(fd);
            if (n <= 0 || size_t(n) >= sizeof buf || ++links > 40)
                return false;
            if (!resolveInside(at, std::string_view(buf, size_t(n)), links))
                return false;
            real = false;
            continue;
        }
        CloseKeepErrno(fd);
        at.push_back(part);
        real = S_ISDIR(st.st_mode);
    }
    return true;
}

int SafeWriter::makeSymlink(const std::vector<std::string>& parts, std::string_view target, Skip& skip)
{
    skip = Skip::None;
    if (parts.empty() || target.empty() || target.front() == '/')
        return ARC_ERR_UNSAFE_PATH;
    std::vector<std::string> at(parts.begin(), parts.end() - 1);
    int links = 0;
    if (!resolveInside(at, target, links))
        return ARC_ERR_UNSAFE_PATH;
    int dirFd = -1;
    if (const int r = openEntryFolder(parts, dirFd))
        return r;
    const std::string& name = parts.back();
    int r = decide(dirFd, name, nullptr, skip);
    if (r == ARC_OK && skip == Skip::None) {
        const std::string tmp = WorkFileName();
        const std::string t(target);
        r = ::symlinkat(t.c_str(), dirFd, tmp.c_str()) == 0 ? placeLink(dirFd, tmp, name) : WriteErrorNumber(errno);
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
    int r = openEntryFolder(parts, dirFd);
    if (r == ARC_OK) {
        const std::string& name = parts.back();
        r = decide(dirFd, name, nullptr, skip);
        if (r == ARC_OK && skip == Skip::None) {
            const std::string tmp = WorkFileName();
            r = ::linkat(targetDir, targetName.c_str(), dirFd, tmp.c_str(), 0) == 0 ? placeLink(dirFd, tmp, name)
                                                                                     : WriteErrorNumber(errno);
        }
        CloseKeepErrno(dirFd);
    }
    CloseKeepErrno(targetDir);
    return r;
}

}
