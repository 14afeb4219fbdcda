// The one way extracted data reaches the disk. Every path is walked from the output folder's descriptor one
// folder at a time with O_NOFOLLOW, so that no write passes through a symbolic link or leaves the folder; files
// are written as work files in their folder (WorkFile.h) and put in place only when complete. Each folder written
// into loses the leftovers of killed runs on the way.
#pragma once

#include "ArchiverCommon.h"
#include "CommandLine.h"
#include "WorkFile.h"

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace arc {

// Receives an entry's data in large blocks. Answers 0 or an archiver error number (which ends the entry).
class DataSink {
public:
    virtual int consume(const void* data, size_t size) = 0;
    // A run of zero bytes, a hole of a sparse file: a sink that can leave a hole does so without writing.
    virtual int consumeZeros(uint64_t size);
    // Drops what was consumed, for another try at the entry (with the next password). 0, or an error number when
    // this sink cannot start again.
    virtual int restart();
    // Work for the entry that yields none of its data: bytes decoded to reach it, or to try a password on it.
    // A progress sink asks its callback now and then, so that such work can be stopped too. 0 or an error.
    virtual int pace(uint64_t /*bytes*/) { return ARC_OK; }

protected:
    ~DataSink() = default;
};

// Facts of an entry that decide how it is written.
struct WriteFacts {
    int64_t mtime = 0;         // seconds since the epoch; 0 = unknown (the file keeps the time of writing)
    uint32_t mode = 0;         // permission bits, when hasMode
    bool hasMode = false;
    bool readOnly = false;     // the entry's own read-only attribute
};

struct WritePolicy {
    Overwrite overwrite = Overwrite::Always;
    bool overwriteReadOnly = true;
    bool restoreReadOnly = false;
};

// Why an entry was not written although nothing failed.
enum class Skip { None, Exists, NotNewer, ReadOnly, Missing };

// Splits an entry path into the parts below the output folder: leading "/", drive letters ("C:"), empty and "."
// parts are dropped. False when a ".." part would leave the folder (the path is then refused as a whole).
bool SplitEntryPath(std::string_view path, bool backslash, std::vector<std::string>& parts);

class SafeWriter {
public:
    SafeWriter() = default;
    ~SafeWriter();   // removes the folders left empty (removeEmptyFolders)
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;

    // The output folder, created with its missing parents. 0 or ARC_ERR_MAKE_DIRECTORY.
    int open(const std::string& outDir, const WritePolicy& policy);

    // A file in the making. Destroying it unfinished removes the temporary file.
    class File final : public DataSink {
    public:
        File() = default;
        File(const File&) = delete;
        File& operator=(const File&) = delete;
        int consume(const void* data, size_t size) override;
        int consumeZeros(uint64_t size) override; // seeks on: the file stays sparse
        int restart() override;
        uint64_t written() const { return written_; }
        const std::string& path() const { return display_; } // the final path, for reports and progress

    private:
        friend class SafeWriter;
        WorkFile work_;
        std::string name_, display_;
        uint64_t written_ = 0;
    };

    // Starts a file. 0 with skip == None: write to file, then commit(). 0 with skip set: nothing to do.
    // ARC_ERR_UNSAFE_PATH: a folder on the way is a symbolic link. ARC_ERR_MAKE_DIRECTORY, ARC_ERR_WRITE.
    int createFile(const std::vector<std::string>& parts, const WriteFacts& facts, File& file, Skip& skip);
    // Sets mode and time stamp and renames the file into place. 0, ARC_ERR_WRITE or ARC_ERR_DISK_FULL.
    int commit(File& file, const WriteFacts& facts);

    int makeDirectory(const std::vector<std::string>& parts);
    // The time stamp of a folder made before (set once its contents are written); failures change nothing.
    void setFolderTime(const std::vector<std::string>& parts, int64_t mtime);
    // A symbolic link, made only when its target, followed from the link's folder through what is on disk now,
    // stays inside the output folder (ARC_ERR_UNSAFE_PATH if not). A ".." after a link or after a part that does
    // not exist yet is refused: where it leads depends on what that part is or becomes.
    int makeSymlink(const std::vector<std::string>& parts, std::string_view target, Skip& skip);
    // A hard link to an entry already written inside the output folder (a regular file only).
    int makeHardLink(const std::vector<std::string>& parts, const std::vector<std::string>& targetParts,
                     Skip& skip);

    const std::string& root() const { return rootPath_; }
    // Removes the folders this writer made for entries that then were not written (a cancelled password, a
    // damaged entry) and that are still empty, deepest first; folder entries, and folders that were there
    // before, stay. Called before the folders' time stamps are set; the destructor calls it too.
    void removeEmptyFolders();

private:
    int openFolder(const std::vector<std::string>& parts, size_t count, bool create, int& fd);
    // The folder of a new entry: made if missing, its stale work files removed once per run.
    int openEntryFolder(const std::vector<std::string>& parts, int& fd);
    int decide(int dirFd, const std::string& name, const WriteFacts* facts, Skip& skip) const;
    int placeLink(int dirFd, const std::string& tmp, const std::string& name) const;
    bool resolveInside(std::vector<std::string>& at, std::string_view target, int& links);

    int rootFd_ = -1;
    std::string rootPath_;
    WritePolicy policy_;
    mode_t umask_ = 022;
    timespec runStart_{};
    std::set<std::pair<dev_t, ino_t>> tidied_; // folders cleared of stale work files in this run
    std::vector<std::vector<std::string>> made_; // folders this writer made, as parts below the root
    std::set<std::vector<std::string>> entries_; // folders that are entries of their own: kept even when empty
    std::vector<std::string> rootMade_;          // the output folder and parents that open() made, outermost first
};

// Maps errno of a failed write onto ARC_ERR_DISK_FULL or ARC_ERR_WRITE.
int WriteErrorNumber(int err);

}
