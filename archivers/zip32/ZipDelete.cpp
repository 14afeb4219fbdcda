#include "ZipDelete.h"

#include "ArchiverCommon.h"
#include "NameDecode.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zipedit {
namespace {

int MapZipError(int ze)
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
        return ARC_ERR_WRITE;
    }
}

// A name is marked UTF-8 when libzip's strict reading (CP437 unless the entry says UTF-8) leaves its bytes alone.
bool MarkedUtf8(zip_t* za, zip_uint64_t i, const char* raw)
{
    const char* strict = zip_get_name(za, i, ZIP_FL_ENC_STRICT);
    bool ascii = true;
    for (const char* p = raw; *p; ++p)
        ascii = ascii && (unsigned char)*p < 0x80;
    return !ascii && strict && std::strcmp(strict, raw) == 0;
}

// The archive with every entry deleted: an end record alone, written beside it and renamed over it (libzip would
// remove the file instead).
int WriteEmpty(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return ARC_ERR_CANNOT_OPEN;
    size_t slash = path.rfind('/');
    std::string temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." +
           path.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return ARC_ERR_WRITE;
    const unsigned char end[22] = {'P', 'K', 5, 6};
    bool ok = ::write(fd, end, sizeof end) == ssize_t(sizeof end) && ::fchmod(fd, st.st_mode & 0777) == 0 &&
              ::fsync(fd) == 0;
    int err = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return 0;
    ::unlink(temp.c_str());
    return err == ENOSPC ? ARC_ERR_DISK_FULL : ARC_ERR_WRITE;
}

}  // namespace

int DeleteEntries(const std::string& path, const std::function<bool(const std::string&)>& isTarget,
                  const std::function<bool(double)>& stop, std::vector<std::string>& deleted)
{
    deleted.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return ARC_ERR_CANNOT_OPEN;
    int ze = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CHECKCONS, &ze);
    if (!za)
        return MapZipError(ze);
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
        int rc = WriteEmpty(path);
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
        int rc = MapZipError(zip_error_code_zip(zip_get_error(za)));
        zip_discard(za);  // libzip removes its temporary file; the archive is untouched
        deleted.clear();
        return rc;
    }
    return 0;
}

}  // namespace zipedit
