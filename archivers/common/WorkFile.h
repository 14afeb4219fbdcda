// Work files: how every new file comes into being before it takes its final name. Where the file system allows
// it, the file has no name at all while it is written (O_TMPFILE), so that a killed process leaves nothing; else
// it is written under a hidden name of our one pattern, ".brsk-<16 hex digits>.tmp", and locked while its writer
// lives, so that a later run tells a leftover of a killed run from a file in use and removes only the leftover.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace arc {

// Durable: the data reaches the disk before the new name, and the name after it (archive changes, joins,
// settings). Fast: no sync, as extraction tools do; a power failure may then lose a file just written.
enum class Durability { Fast, Durable };

class WorkFile {
public:
    WorkFile() = default;
    ~WorkFile() { discard(); }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    // A new empty file (mode 0600) in the folder dirFd, which the caller keeps. 0, ARC_ERR_DISK_FULL or
    // ARC_ERR_WRITE.
    int create(int dirFd);
    int fd() const { return fd_; }
    bool active() const { return fd_ >= 0; }
    // The file's permission bits and modification time (0: left as written). False when the mode cannot be set.
    bool setMode(mode_t mode);
    void setTime(int64_t mtime);

    // Gives the file its name in the folder and closes it. With replace, a file of that name is replaced in one
    // step; without, a file that stands there wins (ARC_ERR_WRITE). 0, ARC_ERR_WRITE or ARC_ERR_DISK_FULL; on
    // failure the work file is gone.
    int place(const std::string& name, bool replace, Durability durability);
    // Removes the unfinished file; false when a named one could not be removed. Keeps errno.
    bool discard();
    // The hidden work name, or empty while the file has none.
    const std::string& workName() const { return tmpName_; }

private:
    int dirFd_ = -1;        // owned (a duplicate)
    int fd_ = -1;
    std::string tmpName_;   // empty while the file has no name
    bool fake_ = false;     // a test's full disk
};

// A fresh name of our work-file pattern (for links, which are made under it and renamed into place).
std::string WorkFileName();
bool IsWorkFileName(std::string_view name);

// Removes what killed runs left in the folder dirFd: entries of our work-file pattern whose inode changed last
// before `before` (CLOCK_REALTIME) and that no living writer holds. Nothing else is ever touched.
void RemoveStaleWorkFiles(int dirFd, const timespec& before);
timespec Now();

// A new version of the file at a path, written in its folder and put in place whole and durably (archive
// changes, joins). Destroying it uncommitted leaves the old file as it was and nothing beside it.
class Replacement {
public:
    Replacement() = default;
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // 0, ARC_ERR_CANNOT_OPEN (no such folder), ARC_ERR_WRITE or ARC_ERR_DISK_FULL; errno holds the system's
    // reason. Stale work files of the folder are removed first.
    int open(const std::string& path);
    int fd() const { return file_.fd(); }
    // Sets the permission bits and puts the file in place. 0, ARC_ERR_WRITE or ARC_ERR_DISK_FULL; errno holds
    // the system's reason.
    int commit(mode_t mode);
    bool discard() { return file_.discard(); }
    // Where the work file stands while it has a name (for a report when it cannot be removed), else empty.
    std::string workPath() const;

    // The permission bits a new version of path gets: the old file's, else those of any new file.
    static mode_t ModeFor(const std::string& path);
    static mode_t NewFileMode(); // 0666 less the umask

private:
    int dirFd_ = -1;
    std::string folder_, name_;
    WorkFile file_;
};

}
