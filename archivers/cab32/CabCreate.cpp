#include "CabCreate.h"

#include "ArchiverCommon.h"
#include "Match.h"
#include "NameDecode.h"
#include "WorkFile.h"

#include <libgcab.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cab {
namespace {

constexpr int kCannotCreate = 0x8040;
constexpr uint64_t kMaxCabFile = 0x7FFFFFFF;  // a cabinet's sizes and offsets are 32-bit

struct Found {
    std::string relative;  // "/" between folders
    std::string full;
    struct stat st;
};

// Regular files below `folder`, in name order so that a cabinet made twice is the same. Links are not followed.
void Collect(const std::string& base, const std::string& relative, bool recurse, std::vector<Found>& out)
{
    DIR* d = ::opendir((base + relative).c_str());
    if (!d)
        return;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        Found f;
        f.relative = relative + n;
        f.full = base + f.relative;
        if (::lstat(f.full.c_str(), &f.st) != 0)
            continue;
        if (S_ISDIR(f.st.st_mode)) {
            if (recurse)
                Collect(base, f.relative + "/", recurse, out);
        } else if (S_ISREG(f.st.st_mode)) {
            out.push_back(std::move(f));
        }
    }
}

bool IsAscii(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
}

template <typename T>
struct GPtr {
    T* p = nullptr;
    ~GPtr()
    {
        if (p)
            g_object_unref(p);
    }
};

}  // namespace

int CreateCabinet(const CreateRequest& req, std::vector<std::string>& packed)
{
    std::string base = req.baseFolder.empty() ? "./" : req.baseFolder;
    if (base.back() != '/')
        base += '/';
    std::vector<Found> files;
    Collect(base, "", req.recurse, files);
    arc::EntryMatcher matcher(req.patterns, false, true);
    std::erase_if(files, [&](const Found& f) { return !matcher.matches(f.relative); });
    if (files.empty())
        return ARC_ERR_FILE_NOT_FOUND;

    GPtr<GCabCabinet> cabinet{gcab_cabinet_new()};
    GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    GError* error = nullptr;
    uint64_t total = 0;
    for (const Found& f : files) {
        total += uint64_t(f.st.st_size);
        if (uint64_t(f.st.st_size) > kMaxCabFile || total > kMaxCabFile) {
            g_object_unref(folder);
            return kCannotCreate;
        }
        std::string stored = f.relative;
        std::replace(stored.begin(), stored.end(), '/', '\\');
        GPtr<GFile> source{g_file_new_for_path(f.full.c_str())};
        GCabFile* entry = gcab_file_new_with_file(stored.c_str(), source.p);
        guint32 attr = GCAB_FILE_ATTRIBUTE_ARCH;
        if (!(f.st.st_mode & S_IWUSR))
            attr |= GCAB_FILE_ATTRIBUTE_RDONLY;
        if (!IsAscii(stored))
            attr |= GCAB_FILE_ATTRIBUTE_NAME_IS_UTF;
        gcab_file_set_attributes(entry, attr);
        GDateTime* when = g_date_time_new_from_unix_local(f.st.st_mtime);
        gcab_file_set_date_time(entry, when);
        g_date_time_unref(when);
        bool added = gcab_folder_add_file(folder, entry, FALSE, nullptr, &error);
        g_object_unref(entry);
        if (!added) {
            g_clear_error(&error);
            g_object_unref(folder);
            return ARC_ERR_READ;
        }
    }
    bool added = gcab_cabinet_add_folder(cabinet.p, folder, &error);
    g_object_unref(folder);
    if (!added) {
        g_clear_error(&error);
        return kCannotCreate;
    }

    // A new file beside the archive, synced and put in place whole.
    arc::Replacement out;
    if (const int opened = out.open(req.archive))
        return opened == ARC_ERR_DISK_FULL ? opened : kCannotCreate;
    bool written = false;
    {
        // libgcab seeks back over what it wrote: the work file is opened once more as a seekable stream.
        const std::string again = "/proc/self/fd/" + std::to_string(out.fd());
        GPtr<GFile> target{g_file_new_for_path(again.c_str())};
        GPtr<GFileIOStream> stream{g_file_open_readwrite(target.p, nullptr, &error)};
        if (stream.p) {
            GOutputStream* sink = g_io_stream_get_output_stream(G_IO_STREAM(stream.p));
            written = gcab_cabinet_write_simple(cabinet.p, sink, nullptr, nullptr, nullptr, &error) &&
                      g_io_stream_close(G_IO_STREAM(stream.p), nullptr, &error);
        }
    }
    int rc = 0;
    if (!written) {
        rc = error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NO_SPACE ? ARC_ERR_DISK_FULL
             : error && error->domain == G_IO_ERROR                                    ? ARC_ERR_WRITE
                                                                                         : ARC_ERR_READ;
    } else {
        // A cabinet made again keeps the permissions of the one it replaces.
        rc = out.commit(arc::Replacement::ModeFor(req.archive));
    }
    g_clear_error(&error);
    if (rc != 0)
        return rc;
    for (const Found& f : files)
        packed.push_back(f.relative);
    return 0;
}

}  // namespace cab
