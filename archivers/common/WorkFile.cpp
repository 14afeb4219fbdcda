#include "WorkFile.h"

#include "ArchiverCommon.h"
#include "FileIo.h"
#include "SafeWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace arc {

namespace {

constexpr std::string_view kPrefix = ".brsk-";
constexpr std::string_view kSuffix = ".tmp";
constexpr size_t kHexDigits = 16;

// An unnamed file is named through /proc/self/fd; without /proc it could never get a name.
bool CanNameUnnamedFiles()
{
    static const bool ok = ::access("/proc/self/fd", X_OK) == 0;
    return ok;
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The test suite's full disk: with BRSK_TEST_DISK_FULL_AFTER=n the first n work files of the process are real
// and every later one is /dev/full, which refuses every write with ENOSPC as a full disk does.
bool DiskFullForTest()
{
    static std::atomic<long> made{0};
    const char* limit = std::getenv("BRSK_TEST_DISK_FULL_AFTER");
    if (!limit || !*limit)
        return false;
    return made.fetch_add(1) >= std::atol(limit);
}

// The kill test's moment: with BRSK_TEST_SIGNAL_AT_WORK_NAME set, a process tells its standard output when a file
// that replaces another has just got its work name, and goes on.
void WorkNameForTest()
{
    static const bool on = [] {
        const char* v = std::getenv("BRSK_TEST_SIGNAL_AT_WORK_NAME");
        return v && *v;
    }();
    const char mark = 'W';
    if (on && ::write(STDOUT_FILENO, &mark, 1) != 1)
        return;  // nobody listens: the run goes on as it would
}

// Whether a file (or anything) stands under name in the folder.
bool Exists(int dirFd, const std::string& name)
{
    struct stat st {};
    return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}

std::string WorkFileName()
{
    static std::atomic<uint64_t> counter{(uint64_t(std::random_device{}()) << 32) ^ std::random_device{}()};
    char buf[40];
    std::snprintf(buf, sizeof buf, ".brsk-%016llx.tmp",
                  static_cast<unsigned long long>(counter.fetch_add(0x9E3779B97F4A7C15ull)));
    return buf;
}

bool IsWorkFileName(std::string_view name)
{
    if (name.size() != kPrefix.size() + kHexDigits + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix))
        return false;
    for (const char c : name.substr(kPrefix.size(), kHexDigits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

int WorkFile::create(int dirFd)
{
    discard();
    tmpName_.clear();
    dirFd_ = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (dirFd_ < 0)
        return ARC_ERR_WRITE;
    if (DiskFullForTest()) {
        fd_ = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        fake_ = fd_ >= 0;
        return fake_ ? ARC_OK : ARC_ERR_WRITE;
    }
    if (CanNameUnnamedFiles()) {
        fd_ = ::openat(dirFd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_EX); // held through the moment the file has a work name before its final one
            return ARC_OK;
        }
        // Other errors (no space, no right) would hit a named file too.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            const int err = errno;
            discard();
            return WriteErrorNumber(err);
        }
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = WorkFileName();
        fd_ = ::openat(dirFd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            tmpName_ = std::move(name);
            ::flock(fd_, LOCK_EX);
            return ARC_OK;
        }
        if (errno != EEXIST) {
            const int err = errno;
            discard();
            return WriteErrorNumber(err);
        }
    }
    discard();
    return ARC_ERR_WRITE;
}

bool WorkFile::setMode(mode_t mode)
{
    // The test's /dev/full is never touched.
    return fake_ || (fd_ >= 0 && ::fchmod(fd_, mode) == 0);
}

void WorkFile::setTime(int64_t mtime)
{
    if (fake_ || fd_ < 0 || mtime == 0)
        return;
    struct timespec ts[2];
    ts[0].tv_sec = 0;
    ts[0].tv_nsec = UTIME_NOW;
    ts[1].tv_sec = time_t(mtime);
    ts[1].tv_nsec = 0;
    ::futimens(fd_, ts); // a file system without time stamps is no reason to lose the data
}

bool WorkFile::discard()
{
    const int saved = errno;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    bool gone = true;
    if (!tmpName_.empty()) {
        gone = ::unlinkat(dirFd_, tmpName_.c_str(), 0) == 0 || errno == ENOENT;
        if (gone)
            tmpName_.clear(); // else kept for the report
    }
    if (dirFd_ >= 0) {
        ::close(dirFd_);
        dirFd_ = -1;
    }
    fake_ = false;
    errno = saved;
    return gone;
}

int WorkFile::place(const std::string& name, bool replace, Durability durability)
{
    if (fd_ < 0)
        return ARC_ERR_WRITE;
    if (fake_) {
        discard();
        errno = ENOSPC;
        return ARC_ERR_DISK_FULL; // even an empty file needs room for its name
    }
    int err = 0;
    // A rename over an existing file makes ext4 write the new data out first, which takes long for a large file;
    // a kill then leaves the work file. Written out before it has any name, the rename is quick. A new file
    // that replaces nothing keeps the fast way.
    const bool replacing = replace && Exists(dirFd_, name);
    if (durability == Durability::Durable && ::fsync(fd_) != 0)
        err = errno;
    else if (durability == Durability::Fast && replacing && ::fdatasync(fd_) != 0)
        err = errno;
    if (err == 0 && tmpName_.empty()) {
        // Unnamed: a direct link where nothing may be replaced, else a work name first and a rename over the
        // old file (a link never replaces).
        const std::string proc = ProcPath(fd_);
        if (!replace) {
            if (::linkat(AT_FDCWD, proc.c_str(), dirFd_, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
                err = errno;
        } else {
            for (int attempt = 0; attempt < 16; ++attempt) {
                std::string tmp = WorkFileName();
                if (::linkat(AT_FDCWD, proc.c_str(), dirFd_, tmp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                    tmpName_ = std::move(tmp);
                    if (replacing)
                        WorkNameForTest();
                    break;
                }
                if (errno != EEXIST) {
                    err = errno;
                    break;
                }
            }
            if (err == 0 && tmpName_.empty())
                err = EEXIST;
        }
        // A work name stays locked (the file open) until the rename; unnamed files live on local file systems,
        // where a close reports nothing late.
        if (tmpName_.empty()) {
            // Linked under its final name, or never named.
            if (err == 0 && ::close(fd_) != 0)
                err = errno;
            fd_ = -1;
            if (err == 0 && durability == Durability::Durable)
                ::fsync(dirFd_);
            discard();
            if (err == 0)
                return ARC_OK;
            errno = err;
            return WriteErrorNumber(err);
        }
    } else if (err == 0) {
        // A late write error (NFS, quota) shows at close: it must come before the name.
        if (::close(fd_) != 0)
            err = errno;
        fd_ = -1;
    }
    if (err == 0) {
        const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
        if (::renameat2(dirFd_, tmpName_.c_str(), dirFd_, name.c_str(), flags) == 0) {
            tmpName_.clear();
            // The new name is in place whatever this answers; a folder that cannot be synced (some file systems)
            // is no reason to report the change as failed.
            if (durability == Durability::Durable)
                ::fsync(dirFd_);
        } else {
            err = errno;
        }
    }
    discard();
    if (err == 0)
        return ARC_OK;
    errno = err;
    return WriteErrorNumber(err);
}

timespec Now()
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

void RemoveStaleWorkFiles(int dirFd, const timespec& before)
{
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    while (const dirent* d = ::readdir(dir)) {
        if (!IsWorkFileName(d->d_name))
            continue;
        struct stat st;
        if (::fstatat(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (st.st_ctim.tv_sec > before.tv_sec ||
            (st.st_ctim.tv_sec == before.tv_sec && st.st_ctim.tv_nsec >= before.tv_nsec))
            continue;
        if (S_ISLNK(st.st_mode)) {
            // A link made under a work name lives there only for the moment before its rename.
            ::unlinkat(dirFd, d->d_name, 0);
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;
        // A living writer holds a lock on its file; a killed one held it no longer.
        const int fd = ::openat(dirFd, d->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat same;
        if (::fstat(fd, &same) == 0 && same.st_ino == st.st_ino && same.st_dev == st.st_dev &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, d->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

Replacement::~Replacement()
{
    file_.discard();
    if (dirFd_ >= 0)
        ::close(dirFd_);
}

int Replacement::open(const std::string& path)
{
    file_.discard();
    if (dirFd_ >= 0)
        ::close(dirFd_);
    const size_t slash = path.rfind('/');
    folder_ = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name_.empty()) {
        errno = EISDIR;
        return ARC_ERR_CANNOT_OPEN;
    }
    dirFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0)
        return ARC_ERR_CANNOT_OPEN;
    RemoveStaleWorkFiles(dirFd_, Now());
    return file_.create(dirFd_);
}

int Replacement::commit(mode_t mode)
{
    if (!file_.active())
        return ARC_ERR_WRITE;
    if (!file_.setMode(mode & 0777)) {
        file_.discard();
        return ARC_ERR_WRITE;
    }
    return file_.place(name_, true, Durability::Durable);
}

std::string Replacement::workPath() const
{
    const std::string& work = file_.workName();
    return work.empty() ? std::string() : folder_ + "/" + work;
}

mode_t Replacement::ModeFor(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 0777;
    return NewFileMode();
}

mode_t Replacement::NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}
