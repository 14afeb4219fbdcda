#include "CabReader.h"

#include "LittleEndian.h"
#include "MszipFolder.h"
#include "NameDecode.h"

#include <mspack.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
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
    off_t cabStart = 0;  // a self-extracting cabinet starts behind the program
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
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    auto* f = new (std::nothrow) File;
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    f->fd = fd;
    f->cabStart = sys->cabStart;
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
        folders_.clear();
        if (fd_ >= 0)
            ::close(fd_);
        if (cabd_) {
            if (cab_)
                cabd_->close(cabd_, cab_);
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
        // libmspack reads its input 4 KiB at a time unless told otherwise.
        cabd_->set_param(cabd_, MSCABD_PARAM_DECOMPBUF, 256 * 1024);
        // libmspack keeps the name and opens it again for every extraction.
        path_ = path;
        cab_ = cabd_->open(cabd_, path_.c_str());
        if (!cab_ && cabd_->last_error(cabd_) != MSPACK_ERR_OPEN) {
            // A self-extracting cabinet: the cabinet lies inside the program, and is read from where it starts.
            sys_.cabStart = CabinetInProgram(path_);
            if (sys_.cabStart > 0)
                cab_ = cabd_->open(cabd_, path_.c_str());
        }
        if (!cab_) {
            int err = cabd_->last_error(cabd_);
            return err == MSPACK_ERR_OPEN ? ARC_ERR_CANNOT_OPEN : ARC_ERR_NOT_ARCHIVE;
        }
        file_ = nullptr;
        started_ = false;
        // MSZIP folders of a cabinet that stands alone are decoded by zlib (MszipFolder).
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        own_ = fd_ >= 0 && ReadFolderPlaces(fd_, uint64_t(sys_.cabStart + cab_->base_offset), places_);
        return 0;
    }

    int next(arc::Entry& e) override
    {
        file_ = started_ ? (file_ ? file_->next : nullptr) : cab_->files;
        started_ = true;
        if (!file_)
            return -1;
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
    // Where the first cabinet header lies in the head of a program ("MZ"), 0 when none does. Only the head is
    // looked at, as the type detection does, so that a large program is not read through.
    static off_t CabinetInProgram(const std::string& path)
    {
        constexpr size_t kHead = 4 << 20;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 0;
        std::string head(kHead, '\0');
        size_t got = 0;
        for (ssize_t r; got < kHead && (r = ::read(fd, &head[got], kHead - got)) > 0;)
            got += size_t(r);
        const off_t size = ::lseek(fd, 0, SEEK_END);
        ::close(fd);
        head.resize(got);
        if (head.compare(0, 2, "MZ") != 0)
            return 0;
        static const std::string_view kSignature("MSCF\0\0\0\0", 8);
        for (size_t at = head.find(kSignature); at != std::string::npos && at + 36 <= got;
             at = head.find(kSignature, at + 1)) {
            const uint32_t length = arc::Le32(&head[at + 8]), firstFile = arc::Le32(&head[at + 16]);
            // Version 1.3, a length that fits in the file, the file table inside it.
            if (head[at + 24] == 3 && head[at + 25] == 1 && length >= 36 && off_t(at) + off_t(length) <= size &&
                firstFile >= 36 && firstFile < length)
                return off_t(at);
        }
        return 0;
    }

    System sys_;
    MszipFolder* ownFolder(const mscabd_folder* f)
    {
        if (!own_ || !f || (f->comp_type & 0x0F) != 1)
            return nullptr;
        size_t i = 0;
        for (const mscabd_folder* it = cab_->folders; it && it != f; it = it->next)
            ++i;
        if (i >= places_.size() || places_[i].blocks != f->num_blocks)
            return nullptr;
        std::unique_ptr<MszipFolder>& folder = folders_[i];
        if (!folder)
            folder = std::make_unique<MszipFolder>(fd_, places_[i]);
        return folder.get();
    }

    int fd_ = -1;
    bool own_ = false;
    std::vector<FolderPlace> places_;
    std::map<size_t, std::unique_ptr<MszipFolder>> folders_;
    std::string path_;
    mscab_decompressor* cabd_ = nullptr;
    mscabd_cabinet* cab_ = nullptr;
    mscabd_file* file_ = nullptr;
    bool started_ = false;
};

}  // namespace

std::unique_ptr<arc::Reader> MakeReader()
{
    return std::make_unique<CabReaderImpl>();
}

}  // namespace cab
