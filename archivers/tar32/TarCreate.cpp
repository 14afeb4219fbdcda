#include "TarCreate.h"

#include "Match.h"
#include "SafeWriter.h"
#include "WorkFile.h"

#include <archive.h>
#include <archive_entry.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace tar {

namespace {

constexpr size_t kCopyBlock = 256 * 1024;

struct Walk {
    archive* a;
    arc::EntryMatcher& matcher;
    arc::Job& job;
    struct stat skip[2]; // the archive being written and the one it replaces, when they lie inside the folder
    std::vector<char> buffer;
    unsigned stored = 0;
};

int WriteError(archive* a) { return arc::WriteErrorNumber(archive_errno(a)); }

int AddFile(Walk& w, int dirFd, const char* name, const std::string& rel, const struct stat& st)
{
    archive_entry* e = archive_entry_new();
    archive_entry_copy_stat(e, &st);
    archive_entry_set_pathname(e, rel.c_str()); // bytes as on disk: UTF-8 names stay UTF-8
    archive_entry_set_uid(e, 0);
    archive_entry_set_gid(e, 0);
    int fd = -1;
    int result = ARC_OK;
    if (S_ISLNK(st.st_mode)) {
        char target[PATH_MAX];
        const ssize_t n = readlinkat(dirFd, name, target, sizeof target - 1);
        if (n < 0) {
            archive_entry_free(e);
            return ARC_ERR_READ;
        }
        target[n] = '\0';
        archive_entry_set_symlink(e, target);
    } else if (S_ISREG(st.st_mode)) {
        fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            archive_entry_free(e);
            return ARC_ERR_READ;
        }
    }
    if (archive_write_header(w.a, e) < ARCHIVE_WARN)
        result = WriteError(w.a);
    archive_entry_free(e);
    if (result == ARC_OK && fd >= 0) {
        // Exactly the size the header gave: a file that grows or shrinks meanwhile must not break the archive.
        uint64_t left = uint64_t(st.st_size);
        while (left > 0 && result == ARC_OK) {
            const ssize_t n = read(fd, w.buffer.data(), size_t(std::min<uint64_t>(left, w.buffer.size())));
            if (n <= 0) {
                result = ARC_ERR_READ;
                break;
            }
            if (archive_write_data(w.a, w.buffer.data(), size_t(n)) != n)
                result = WriteError(w.a);
            left -= uint64_t(n);
        }
    }
    if (fd >= 0)
        close(fd);
    return result;
}

int WalkFolder(Walk& w, int dirFd, const std::string& prefix)
{
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return ARC_ERR_READ;
    }
    std::vector<std::string> names;
    while (dirent* d = readdir(dir))
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
            names.emplace_back(d->d_name);
    std::sort(names.begin(), names.end()); // a stable order: the same folder gives the same archive
    int result = ARC_OK;
    for (const std::string& name : names) {
        struct stat st;
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            result = ARC_ERR_READ;
            break;
        }
        if (std::any_of(std::begin(w.skip), std::end(w.skip),
                        [&](const struct stat& k) { return k.st_dev == st.st_dev && k.st_ino == st.st_ino; }))
            continue;
        const bool folder = S_ISDIR(st.st_mode);
        if (!folder && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            continue; // devices, FIFOs and sockets have no place in an archive of files
        const std::string rel = prefix + name + (folder ? "/" : "");
        if (w.matcher.matches(rel)) {
            result = AddFile(w, dirfd(dir), name.c_str(), rel, st);
            if (result != ARC_OK) {
                w.job.reportLine("エラー", rel, result);
                break;
            }
            ++w.stored;
            w.job.reportLine("格納", rel);
        }
        if (folder) {
            const int sub = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0 || (result = WalkFolder(w, sub, rel)) != ARC_OK) {
                if (result == ARC_OK)
                    result = ARC_ERR_READ;
                break;
            }
        }
    }
    closedir(dir);
    return result;
}

}

int CreateArchive(const CreateRequest& req, arc::Job& job)
{
    const int baseFd = ::open(req.baseFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0) {
        job.reportLine("エラー", req.baseFolder, ARC_ERR_FILE_NOT_FOUND);
        return ARC_ERR_FILE_NOT_FOUND;
    }
    // A new file beside the archive, synced and put in place whole.
    arc::Replacement out;
    int opened = out.open(req.archive);
    struct stat tmpSt {};
    if (opened == ARC_OK && fstat(out.fd(), &tmpSt) != 0)
        opened = kErrCannotCreate;
    if (opened != ARC_OK) {
        close(baseFd);
        const int rc = opened == ARC_ERR_DISK_FULL ? opened : kErrCannotCreate;
        job.reportLine("エラー", req.archive, rc);
        return rc;
    }
    const int fd = out.fd();

    archive* a = archive_write_new();
    archive_write_set_format_gnutar(a);
    char level[16];
    std::snprintf(level, sizeof level, "%d", req.level);
    int filtered = ARCHIVE_OK;   // a compression this libarchive cannot write in itself (no outside program)
    switch (req.compression) {
    case Compression::None: break;
    case Compression::Gzip:
        archive_write_add_filter_gzip(a);
        if (req.level > 0)
            archive_write_set_filter_option(a, "gzip", "compression-level", level);
        break;
    case Compression::Bzip2:
        archive_write_add_filter_bzip2(a);
        if (req.level > 0)
            archive_write_set_filter_option(a, "bzip2", "compression-level", level);
        break;
    case Compression::Compress: archive_write_add_filter_compress(a); break;
    case Compression::Xz:
        filtered = archive_write_add_filter_xz(a);
        if (filtered == ARCHIVE_OK && req.level > 0)
            archive_write_set_filter_option(a, "xz", "compression-level", level);
        break;
    case Compression::Zstd: filtered = archive_write_add_filter_zstd(a); break;
    case Compression::Lz4: filtered = archive_write_add_filter_lz4(a); break;
    case Compression::Lzip: filtered = archive_write_add_filter_lzip(a); break;
    }
    if (filtered < ARCHIVE_WARN) {
        archive_write_free(a);
        close(baseFd);
        job.reportLine("エラー", req.archive, ARC_ERR_UNSUPPORTED_METHOD);
        return ARC_ERR_UNSUPPORTED_METHOD;   // the work file goes with `out`; the old archive stays
    }
    // Plain tar ends at a 10240-byte record like the tar tool's; compressed forms need no padding.
    if (req.compression != Compression::None)
        archive_write_set_bytes_in_last_block(a, 1);

    arc::EntryMatcher matcher(req.patterns, false, false);
    Walk w{a, matcher, job, {tmpSt, tmpSt}, std::vector<char>(kCopyBlock)};
    stat(req.archive.c_str(), &w.skip[1]); // no old archive: the temporary one stands twice
    int result = archive_write_open_fd(a, fd) == ARCHIVE_OK ? ARC_OK : WriteError(a);
    if (result == ARC_OK)
        result = WalkFolder(w, baseFd, std::string()); // closes baseFd
    else
        close(baseFd);
    if (archive_write_close(a) != ARCHIVE_OK && result == ARC_OK)
        result = WriteError(a);
    archive_write_free(a);
    // The new archive takes the old one's permissions, else the usual ones for a new file.
    if (result == ARC_OK)
        result = out.commit(arc::Replacement::ModeFor(req.archive));
    if (result != ARC_OK)
        return result;
    char line[80];
    std::snprintf(line, sizeof line, "%u 個のファイルを格納しました。\n", w.stored);
    if (!job.request().quiet)
        job.report() += line;
    return ARC_OK;
}

}
