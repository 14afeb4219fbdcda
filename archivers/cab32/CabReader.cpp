#include "CabReader.h"

#include "FileIo.h"
#include "LittleEndian.h"
#include "MszipFolder.h"
#include "NameDecode.h"

#include <mspack.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>
#include <dirent.h>
#include <strings.h>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cab {
namespace {

// libmspack reads the cabinet through these calls and "writes" an extracted file into the sink of the entry in
// hand: the one name it is given to write to is ours, so no file is ever opened by libmspack for writing.
const char kSinkName[] = "\x01sink";

struct System;

struct File {
    int fd = -1;
    off_t cabStart = 0;      // where the cabinet starts in the file
    System* sink = nullptr;  // set for the one file libmspack writes
};

struct System {
    mspack_system base;  // first: libmspack sees only this part
    arc::DataSink* sink = nullptr;
    int sinkError = 0;
    uint64_t written = 0;
};

mspack_file* Open(mspack_system* self, const char* name, int mode)
{
    auto* sys = reinterpret_cast<System*>(self);
    if (std::strcmp(name, kSinkName) == 0) {
        if (mode != MSPACK_SYS_OPEN_WRITE || !sys->sink)
            return nullptr;
        auto* f = new (std::nothrow) File;
        if (f)
            f->sink = sys;
        return reinterpret_cast<mspack_file*>(f);
    }
    if (mode != MSPACK_SYS_OPEN_READ)
        return nullptr;  // nothing else is ever written
    // A cabinet that does not start the file is named "\x02<offset>:<path>", so that every cabinet of a file
    // is read from where it starts.
    off_t cabStart = 0;
    if (name[0] == '\x02') {
        char* end = nullptr;
        cabStart = off_t(std::strtoll(name + 1, &end, 10));
        if (!end || *end != ':')
            return nullptr;
        name = end + 1;
    }
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    auto* f = new (std::nothrow) File;
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    f->fd = fd;
    f->cabStart = cabStart;
    return reinterpret_cast<mspack_file*>(f);
}

void Close(mspack_file* file)
{
    auto* f = reinterpret_cast<File*>(file);
    if (f && f->fd >= 0)
        ::close(f->fd);
    delete f;
}

int Read(mspack_file* file, void* buf, int bytes)
{
    auto* f = reinterpret_cast<File*>(file);
    if (!f || f->fd < 0 || bytes < 0)
        return -1;
    for (;;) {
        ssize_t r = ::read(f->fd, buf, size_t(bytes));
        if (r < 0 && errno == EINTR)
            continue;
        return int(r);
    }
}

int Write(mspack_file* file, void* buf, int bytes)
{
    auto* f = reinterpret_cast<File*>(file);
    System* sys = f ? f->sink : nullptr;
    if (!sys || !sys->sink || bytes < 0)
        return -1;
    if (int rc = sys->sink->consume(buf, size_t(bytes)); rc != 0) {
        sys->sinkError = rc;
        return -1;
    }
    sys->written += uint64_t(bytes);
    return bytes;
}

int Seek(mspack_file* file, off_t offset, int mode)
{
    auto* f = reinterpret_cast<File*>(file);
    if (!f || f->fd < 0)
        return -1;
    int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR : SEEK_END;
    if (whence == SEEK_SET)
        offset += f->cabStart;
    return ::lseek(f->fd, offset, whence) < f->cabStart ? -1 : 0;
}

off_t Tell(mspack_file* file)
{
    auto* f = reinterpret_cast<File*>(file);
    if (!f || f->fd < 0)
        return -1;
    const off_t at = ::lseek(f->fd, 0, SEEK_CUR);
    return at < 0 ? -1 : at - f->cabStart;
}

void Message(mspack_file*, const char*, ...)
{
    // libmspack's warnings about damaged cabinets: the error codes of the calls carry what matters.
}

void* Alloc(mspack_system*, size_t bytes)
{
    return std::malloc(bytes);
}

void Free(void* p)
{
    std::free(p);
}

void Copy(void* src, void* dst, size_t bytes)
{
    std::memmove(dst, src, bytes);
}

int MapError(int mspackError)
{
    switch (mspackError) {
    case MSPACK_ERR_OK:
        return 0;
    case MSPACK_ERR_OPEN:
        return ARC_ERR_CANNOT_OPEN;
    case MSPACK_ERR_READ:
    case MSPACK_ERR_SEEK:
        return ARC_ERR_READ;
    case MSPACK_ERR_SIGNATURE:
        return ARC_ERR_NOT_ARCHIVE;
    case MSPACK_ERR_DATAFORMAT:
        return ARC_ERR_BROKEN_HEADER;
    case MSPACK_ERR_WRITE:
        return ARC_ERR_WRITE;
    case MSPACK_ERR_NOMEMORY:
        return ARC_ERR_WRITE;
    default:  // checksum and decompression faults
        return ARC_ERR_CHECKSUM;
    }
}

const char* MethodName(int compType)
{
    switch (compType & 0x0F) {
    case 0:
        return "Stored";
    case 1:
        return "MSZIP";
    case 2:
        return "Quantum";
    case 3:
        return "LZX";
    default:
        return "?";
    }
}

class CabReaderImpl final : public arc::Reader {
public:
    CabReaderImpl()
    {
        sys_.base = {Open, Close, Read, Write, Seek, Tell, Message, Alloc, Free, Copy, nullptr};
    }
    ~CabReaderImpl() override
    {
        for (OwnCabinet& own : own_)
            if (own.fd >= 0)
                ::close(own.fd);
        if (cabd_) {
            for (mscabd_cabinet* cab : cabs_)
                cabd_->close(cabd_, cab); // closes the cabinets appended to it as well
            mspack_destroy_cab_decompressor(cabd_);
        }
    }

    int open(const std::string& path) override
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), R_OK) != 0)
            return ARC_ERR_CANNOT_OPEN;
        cabd_ = mspack_create_cab_decompressor(&sys_.base);
        if (!cabd_)
            return ARC_ERR_CANNOT_OPEN;
        // Damaged MSZIP blocks are errors, not silently patched.
        cabd_->set_param(cabd_, MSCABD_PARAM_FIXMSZIP, 0);
        path_ = path;
        // Every cabinet that starts in the head of the file, one after another (a self-extracting program, data
        // in front of the cabinet, several cabinets in one file); each is followed by the rest of its set. A
        // header that only looks real fails the real read, and the search goes on at the next signature, which
        // may lie inside it.
        std::vector<off_t> offsets = CabinetsInHead(path_);
        if (offsets.empty() || offsets.front() != 0)
            offsets.insert(offsets.begin(), 0);
        off_t end = 0;
        int falseHeaders = 0;  // bounded, so that a file of crafted headers is not read again and again
        for (const off_t at : offsets) {
            if (at < end)
                continue;  // inside the cabinet read last
            mscabd_cabinet* cab = openAt(path_, at);
            if (!cab) {
                if (++falseHeaders > 64)
                    break;
                continue;
            }
            cabs_.push_back(cab);
            appendSet(cab);
            end = at + off_t(cab->length);
        }
        if (cabs_.empty())
            return ARC_ERR_NOT_ARCHIVE;
        // A cabinet states its length: a file that ends before it was cut short, even when every file entry
        // (they all come first) could be read.
        for (const auto& [cab, place] : where_) {
            struct stat f {};
            if (::stat(place.first.c_str(), &f) == 0 &&
                uint64_t(place.second) + uint64_t(cab->base_offset) + cab->length > uint64_t(f.st_size))
                cutShort_ = true;
        }
        own_.resize(cabs_.size());
        cabIndex_ = 0;
        file_ = nullptr;
        started_ = false;
        return 0;
    }

    int next(arc::Entry& e) override
    {
        file_ = started_ && file_ ? file_->next : nullptr;
        if (!started_)
            file_ = cabs_[0]->files;
        started_ = true;
        while (!file_ && cabIndex_ + 1 < cabs_.size())
            file_ = cabs_[++cabIndex_]->files;
        if (!file_)
            return cutShort_ ? ARC_ERR_READ : -1;
        e = arc::Entry{};
        std::string name = arc::DecodeName(file_->filename ? file_->filename : "",
                                           (file_->attribs & MSCAB_ATTRIB_UTF_NAME) != 0);
        for (char& c : name)
            if (c == '\\')
                c = '/';
        e.path = std::move(name);
        e.kind = arc::EntryKind::File;
        e.size = file_->length;
        uint16_t date = uint16_t(((file_->date_y - 1980) & 0x7F) << 9 | (file_->date_m & 0x0F) << 5 |
                                 (file_->date_d & 0x1F));
        uint16_t time = uint16_t((file_->time_h & 0x1F) << 11 | (file_->time_m & 0x3F) << 5 |
                                 ((file_->time_s / 2) & 0x1F));
        e.mtime = file_->date_y >= 1980 ? arc::FromDosStamp(date, time) : 0;
        e.dosAttributes = uint8_t(file_->attribs & (MSCAB_ATTRIB_RDONLY | MSCAB_ATTRIB_HIDDEN |
                                                    MSCAB_ATTRIB_SYSTEM | MSCAB_ATTRIB_ARCH));
        e.method = file_->folder ? MethodName(file_->folder->comp_type) : "?";
        // A file whose data goes on in a cabinet of the set that is not there (as libmspack counts its blocks).
        const std::string& missing = missing_[cabIndex_];
        if (!missing.empty() && file_->filename && cut_[cabIndex_].count(file_->filename)) {
            e.error = ARC_ERR_CANNOT_OPEN;
            e.errorDetail = "次の書庫がありません: " + missing;
        }
        return 0;
    }

    int readData(arc::DataSink& sink) override
    {
        if (!file_)
            return ARC_ERR_READ;
        if (MszipFolder* folder = ownFolder(file_->folder))
            return folder->extract(file_->offset, file_->length, sink);
        sys_.sink = &sink;
        sys_.sinkError = 0;
        sys_.written = 0;
        int rc = cabd_->extract(cabd_, file_, kSinkName);
        sys_.sink = nullptr;
        if (sys_.sinkError != 0)
            return sys_.sinkError;
        if (rc != MSPACK_ERR_OK)
            return MapError(rc);
        return sys_.written == file_->length ? 0 : ARC_ERR_CHECKSUM;
    }

private:
    // MSZIP folders of a cabinet that stands alone (no set) are decoded by zlib in large pieces (MszipFolder):
    // libmspack's own inflate is the slower part of an extraction. nullptr: libmspack extracts the file.
    MszipFolder* ownFolder(const mscabd_folder* f)
    {
        if (!f || (f->comp_type & 0x0F) != 1 || cabIndex_ >= own_.size())
            return nullptr;
        mscabd_cabinet* cab = cabs_[cabIndex_];
        OwnCabinet& own = own_[cabIndex_];
        if (!own.checked) {
            own.checked = true;
            const auto it = where_.find(cab);
            if (it != where_.end() && !(cab->flags & (MSCAB_HDR_PREVCAB | MSCAB_HDR_NEXTCAB))) {
                own.fd = ::open(it->second.first.c_str(), O_RDONLY | O_CLOEXEC);
                own.usable = own.fd >= 0 &&
                             ReadFolderPlaces(own.fd, uint64_t(it->second.second) + uint64_t(cab->base_offset), own.places);
            }
        }
        if (!own.usable)
            return nullptr;
        size_t i = 0;
        for (const mscabd_folder* it = cab->folders; it && it != f; it = it->next)
            ++i;
        if (i >= own.places.size() || own.places[i].blocks != f->num_blocks)
            return nullptr;
        std::unique_ptr<MszipFolder>& folder = own.folders[i];
        if (!folder)
            folder = std::make_unique<MszipFolder>(own.fd, own.places[i]);
        return folder.get();
    }

    mscabd_cabinet* openAt(const std::string& path, off_t at)
    {
        names_.push_back(at == 0 ? path : "\x02" + std::to_string(at) + ":" + path);
        mscabd_cabinet* cab = cabd_->open(cabd_, names_.back().c_str()); // the name is kept for every extraction
        if (cab)
            where_[cab] = {path, at};
        return cab;
    }

    // The names of the files the cabinet marks as going on in the next one (folder 0xFFFE or 0xFFFF), read from
    // its file table: libmspack does not tell them apart.
    std::set<std::string> ContinuedFiles(mscabd_cabinet* cab) const { return FilesOfFolders(cab, true); }

    // From the cabinet's file table: the names of the files that go on in the next cabinet (continued), or of
    // those that come from the previous one (folder 0xFFFD or 0xFFFF).
    std::set<std::string> FilesOfFolders(mscabd_cabinet* cab, bool continued) const
    {
        std::set<std::string> names;
        const auto it = where_.find(cab);
        if (it == where_.end())
            return names;
        const int fd = ::open(it->second.first.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return names;
        // The header and file table, never more than the file holds (the stated length is a claim).
        struct stat st {};
        const uint64_t start = uint64_t(it->second.second);
        if (::fstat(fd, &st) != 0 || uint64_t(st.st_size) <= start) {
            ::close(fd);
            return names;
        }
        const uint64_t span = std::min<uint64_t>({uint64_t(cab->length), uint64_t(st.st_size) - start, 16u << 20});
        std::string bytes(size_t(span), '\0');
        const bool whole = arc::ReadAt(fd, start, bytes.data(), bytes.size());
        ::close(fd);
        if (!whole || bytes.size() < 36)
            return names;
        size_t at = arc::Le32(&bytes[16]);
        for (unsigned n = arc::Le16(&bytes[28]); n > 0 && at + 16 < bytes.size(); --n) {
            const uint16_t folder = arc::Le16(&bytes[at + 8]);
            const size_t end = bytes.find('\0', at + 16);
            if (end == std::string::npos)
                break;
            if (continued ? (folder == 0xFFFE || folder == 0xFFFF) : (folder == 0xFFFD || folder == 0xFFFF))
                names.insert(bytes.substr(at + 16, end - at - 16));
            at = end + 1;
        }
        return names;
    }

    // The next cabinets of a set, by the names the headers give, in the folder of the first (letter case
    // ignored, as on the system the set was made for). A missing one is remembered for the files it holds.
    void appendSet(mscabd_cabinet* head)
    {
        std::string& missing = missing_.emplace_back();
        std::set<std::string>& cut = cut_.emplace_back();
        const size_t slash = path_.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
        mscabd_cabinet* last = head;
        for (int n = 0; n < 1000 && (last->flags & MSCAB_HDR_NEXTCAB) && last->nextname; ++n) {
            const std::string found = FindInFolder(folder, last->nextname);
            mscabd_cabinet* next = found.empty() ? nullptr : openAt(found, 0);
            if (next && !Append(last, next)) {
                cabd_->close(cabd_, next);
                next = nullptr;
            }
            if (!next) {
                missing = last->nextname;
                cut = ContinuedFiles(last);
                return;
            }
            last = next;
        }
    }

    // Appends the next cabinet of a set. When a folder goes on into it, libmspack drops every file of that
    // folder listed in the next cabinet, also the ones that start there: those are put back, in the merged
    // folder at their offsets.
    bool Append(mscabd_cabinet* last, mscabd_cabinet* next)
    {
        mscabd_folder* merged = last->folders;
        while (merged && merged->next)
            merged = merged->next;
        const std::set<std::string> fromPrev = FilesOfFolders(next, false);
        std::vector<std::pair<mscabd_file, std::string>> keep; // libmspack frees the names it drops
        if (!fromPrev.empty())
            for (mscabd_file* f = next->files; f; f = f->next)
                if (f->folder == next->folders && f->filename && !fromPrev.count(f->filename))
                    keep.emplace_back(*f, f->filename);
        if (cabd_->append(cabd_, last, next) != MSPACK_ERR_OK)
            return false;
        bool dropped = !keep.empty();
        for (mscabd_file* f = last->files; f && dropped; f = f->next)
            if (f->filename && keep.front().second == f->filename)
                dropped = false; // this libmspack keeps them itself
        if (!dropped || !merged)
            return true;
        // After the last file of the merged folder, in the order of the table.
        mscabd_file* after = nullptr;
        for (mscabd_file* f = last->files; f; f = f->next)
            if (f->folder == merged)
                after = f;
        for (const auto& [k, kept] : keep) {
            auto* f = static_cast<mscabd_file*>(std::malloc(sizeof(mscabd_file))); // freed by libmspack
            char* name = strdup(kept.c_str());
            if (!f || !name || !after) {
                std::free(f);
                std::free(name);
                break;
            }
            *f = k;
            f->filename = name;
            f->folder = merged;
            f->next = after->next;
            after->next = f;
            after = f;
        }
        return true;
    }

    static std::string FindInFolder(const std::string& folder, const char* name)
    {
        const std::string wanted = name;
        if (wanted.empty() || wanted.find('/') != std::string::npos || wanted == "." || wanted == "..")
            return {};
        DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
        if (!dir)
            return {};
        std::string found;
        while (dirent* d = ::readdir(dir)) {
            if (::strcasecmp(d->d_name, wanted.c_str()) == 0) {
                found = folder + d->d_name;
                if (wanted == d->d_name)
                    break; // the exact spelling wins
            }
        }
        ::closedir(dir);
        return found;
    }

    // Where headers that look like a cabinet's lie in the head of the file, overlapping ones too. Only the head is
    // looked at, as the type detection does, so that a large file is not read through.
    static std::vector<off_t> CabinetsInHead(const std::string& path)
    {
        constexpr size_t kHead = 4 << 20;
        std::vector<off_t> found;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return found;
        std::string head(kHead, '\0');
        size_t got = 0;
        for (ssize_t r; got < kHead && (r = ::read(fd, &head[got], kHead - got)) > 0;)
            got += size_t(r);
        const off_t size = ::lseek(fd, 0, SEEK_END);
        ::close(fd);
        head.resize(got);
        // The signature alone: some writers fill the reserved fields behind it.
        static const std::string_view kSignature("MSCF", 4);
        for (size_t at = head.find(kSignature); at != std::string::npos && at + 36 <= got;
             at = head.find(kSignature, at + 1)) {
            const uint32_t length = arc::Le32(&head[at + 8]), firstFile = arc::Le32(&head[at + 16]);
            // Version 1.3, a length that fits in the file, the file table inside it.
            if (head[at + 24] == 3 && head[at + 25] == 1 && length >= 36 && off_t(at) + off_t(length) <= size &&
                firstFile >= 36 && firstFile < length)
                found.push_back(off_t(at));
        }
        return found;
    }

    System sys_;
    std::string path_;
    std::deque<std::string> names_;          // the names libmspack was given; it keeps pointers to them
    mscab_decompressor* cabd_ = nullptr;
    std::vector<mscabd_cabinet*> cabs_;      // the cabinets of the file, each with the rest of its set
    std::vector<std::string> missing_;       // per cabinet: the next of its set that is not there
    std::vector<std::set<std::string>> cut_; // per cabinet: the files that go on in that missing one
    std::map<mscabd_cabinet*, std::pair<std::string, off_t>> where_; // file and offset of each cabinet
    bool cutShort_ = false;
    struct OwnCabinet {
        bool checked = false, usable = false;
        int fd = -1;
        std::vector<FolderPlace> places;
        std::map<size_t, std::unique_ptr<MszipFolder>> folders;
    };
    std::vector<OwnCabinet> own_;            // per cabinet: its MSZIP folders as we decode them
    size_t cabIndex_ = 0;
    mscabd_file* file_ = nullptr;
    bool started_ = false;
};

}  // namespace

std::unique_ptr<arc::Reader> MakeReader()
{
    return std::make_unique<CabReaderImpl>();
}

}  // namespace cab
