#include "ZipDelete.h"

#include "ArchiverCommon.h"
#include "Backend.h"
#include "FileIo.h"
#include "NameDecode.h"
#include "SafeWriter.h"
#include "WorkFile.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zipedit {
namespace {

int MapZipError(int ze, int sys)
{
    switch (ze) {
    case ZIP_ER_OPEN:
    case ZIP_ER_NOENT:
        return ARC_ERR_CANNOT_OPEN;
    case ZIP_ER_NOZIP:
        return ARC_ERR_NOT_ARCHIVE;
    case ZIP_ER_INCONS:
        return ARC_ERR_BROKEN_HEADER;
    case ZIP_ER_CANCELLED:
        return ARC_ERR_STOPPED;
    case ZIP_ER_CRC:
        return ARC_ERR_CHECKSUM;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return ARC_ERR_READ;
    default:
        // A write error carries the system's reason: a full disk is a full disk.
        return arc::WriteErrorNumber(sys);
    }
}

// The archive as libzip sees it: read from the old file, written as our Replacement, so that the new archive is
// made, synced and put in place like every change of ours (nothing but an unnamed or hidden work file while it
// is written) and a failure keeps its own error number.
class ArchiveSource {
public:
    ArchiveSource(const std::string& path, int fd, const struct stat& st) : path_(path), fd_(fd), st_(st)
    {
        zip_error_init(&error_);
    }
    ~ArchiveSource() { zip_error_fini(&error_); }
    int failure() const { return failure_; }

    static zip_int64_t Call(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<ArchiveSource*>(self)->call(data, len, cmd);
    }

private:
    zip_int64_t fail(int arcError, int zipError, int sys)
    {
        if (failure_ == 0)
            failure_ = arcError;
        zip_error_set(&error_, zipError, sys);
        return -1;
    }

    zip_int64_t call(void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            pos_ = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const uint64_t left = pos_ < uint64_t(st_.st_size) ? uint64_t(st_.st_size) - pos_ : 0;
            const size_t n = size_t(std::min<uint64_t>(len, left));
            if (n > 0 && !arc::ReadAt(fd_, pos_, data, n))
                return fail(ARC_ERR_READ, ZIP_ER_READ, errno);
            pos_ += n;
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error_);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->size = zip_uint64_t(st_.st_size);
            st->mtime = st_.st_mtime;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof *st;
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, len);
        case ZIP_SOURCE_FREE:
            return 0; // owned by DeleteEntries
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t at = zip_source_seek_compute_offset(pos_, zip_uint64_t(st_.st_size), data, len, &error_);
            if (at < 0)
                return -1;
            pos_ = uint64_t(at);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return zip_int64_t(pos_);
        case ZIP_SOURCE_BEGIN_WRITE:
            if (const int r = out_.open(path_))
                return fail(r, ZIP_ER_TMPOPEN, r == ARC_ERR_DISK_FULL ? ENOSPC : 0);
            return 0;
        case ZIP_SOURCE_WRITE:
            if (const int r = arc::WriteAll(out_.fd(), data, size_t(len)))
                return fail(r, ZIP_ER_WRITE, r == ARC_ERR_DISK_FULL ? ENOSPC : EIO);
            return zip_int64_t(len);
        case ZIP_SOURCE_SEEK_WRITE: {
            auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &error_);
            if (!args)
                return -1;
            if (::lseek(out_.fd(), off_t(args->offset), args->whence) < 0)
                return fail(ARC_ERR_WRITE, ZIP_ER_SEEK, errno);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE: {
            const off_t at = ::lseek(out_.fd(), 0, SEEK_CUR);
            return at < 0 ? fail(ARC_ERR_WRITE, ZIP_ER_TELL, errno) : zip_int64_t(at);
        }
        case ZIP_SOURCE_COMMIT_WRITE:
            if (const int r = out_.commit(st_.st_mode & 0777))
                return fail(r, ZIP_ER_WRITE, r == ARC_ERR_DISK_FULL ? ENOSPC : EIO);
            return 0;
        case ZIP_SOURCE_ROLLBACK_WRITE:
            out_.discard();
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE,
                ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
                ZIP_SOURCE_REMOVE, -1);
        default:
            // REMOVE among them: an archive left without entries is written by WriteEmpty instead.
            zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    std::string path_;
    int fd_;
    struct stat st_;
    uint64_t pos_ = 0;
    zip_error_t error_;
    arc::Replacement out_;
    int failure_ = 0;
};

// A name is marked UTF-8 when libzip's strict reading (CP437 unless the entry says UTF-8) leaves its bytes alone.
bool MarkedUtf8(zip_t* za, zip_uint64_t i, const char* raw)
{
    const char* strict = zip_get_name(za, i, ZIP_FL_ENC_STRICT);
    bool ascii = true;
    for (const char* p = raw; *p; ++p)
        ascii = ascii && (unsigned char)*p < 0x80;
    return !ascii && strict && std::strcmp(strict, raw) == 0;
}

// The archive with every entry deleted: an end record alone (libzip would remove the file instead).
int WriteEmpty(const std::string& path, mode_t mode)
{
    arc::Replacement out;
    if (const int r = out.open(path))
        return r;
    const unsigned char end[22] = {'P', 'K', 5, 6};
    if (const int r = arc::WriteAll(out.fd(), end, sizeof end))
        return r;
    return out.commit(mode);
}

}  // namespace

int DeleteEntries(const std::string& path, const std::function<bool(const std::string&)>& isTarget,
                  const std::function<bool(double)>& stop, std::vector<std::string>& deleted)
{
    deleted.clear();
    int fd = -1;
    uint64_t size = 0;
    if (arc::OpenArchiveFile(path, fd, size) != ARC_OK) {
        arc::CloseKeepErrno(fd);
        return ARC_ERR_CANNOT_OPEN;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    ::fstat(fd, &st);
    ArchiveSource archive(path, fd, st);
    zip_error_t openError;
    zip_error_init(&openError);
    zip_source_t* src = zip_source_function_create(&ArchiveSource::Call, &archive, &openError);
    zip_t* za = src ? zip_open_from_source(src, ZIP_CHECKCONS, &openError) : nullptr;
    if (!za) {
        const int rc = MapZipError(zip_error_code_zip(&openError), zip_error_code_system(&openError));
        zip_error_fini(&openError);
        if (src)
            zip_source_free(src);
        return rc;
    }
    zip_error_fini(&openError);
    zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw)
            continue;
        std::string name = arc::DecodeName(raw, MarkedUtf8(za, zip_uint64_t(i), raw));
        if (isTarget(name)) {
            zip_delete(za, zip_uint64_t(i));
            deleted.push_back(name);
        }
    }
    if (deleted.empty()) {
        zip_discard(za);
        return ARC_ERR_FILE_NOT_FOUND;
    }
    if (zip_int64_t(deleted.size()) == count) {
        zip_discard(za);
        int rc = WriteEmpty(path, st.st_mode & 0777);
        if (rc != 0)
            deleted.clear();
        return rc;
    }
    struct StopState {
        const std::function<bool(double)>* stop;
        double done = 0;
    } state{&stop};
    zip_register_progress_callback_with_state(
        za, 0.01, [](zip_t*, double done, void* ud) { static_cast<StopState*>(ud)->done = done; }, nullptr, &state);
    zip_register_cancel_callback_with_state(
        za,
        [](zip_t*, void* ud) {
            auto* s = static_cast<StopState*>(ud);
            return (*s->stop && (*s->stop)(s->done)) ? 1 : 0;
        },
        nullptr, &state);
    if (zip_close(za) != 0) {
        zip_error_t* error = zip_get_error(za);
        int rc = archive.failure() ? archive.failure()
                                   : MapZipError(zip_error_code_zip(error), zip_error_code_system(error));
        zip_discard(za);  // the work file is gone with the rollback; the archive is untouched
        deleted.clear();
        return rc;
    }
    return 0;
}

}  // namespace zipedit
