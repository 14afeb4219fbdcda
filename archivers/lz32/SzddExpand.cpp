#include "SzddExpand.h"

#include <mspack.h>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lz {

namespace {

// libmspack does all its input and output through a table of calls; ours reads the caller's descriptor and hands
// the output to the sink. The two "file names" it is given only say which of the two is meant.
constexpr const char* kInput = "in";
constexpr const char* kOutput = "out";

struct System;

struct File {
    bool output;
    System* sys;
};

struct System {
    mspack_system base;
    int fd;
    arc::DataSink* sink;
    int64_t limit;      // bytes the header allows
    int64_t written = 0;
    int sinkError = 0;  // the sink's own answer, when it refused
    File in{false, nullptr}, out{true, nullptr};
};

System* Of(mspack_system* s) { return reinterpret_cast<System*>(s); }

mspack_file* Open(mspack_system* self, const char* name, int mode)
{
    System* s = Of(self);
    if (std::strcmp(name, kInput) == 0 && mode == MSPACK_SYS_OPEN_READ)
        return reinterpret_cast<mspack_file*>(&s->in);
    if (std::strcmp(name, kOutput) == 0 && mode == MSPACK_SYS_OPEN_WRITE)
        return reinterpret_cast<mspack_file*>(&s->out);
    return nullptr;
}

void Close(mspack_file*) {}

int Read(mspack_file* f, void* buf, int bytes)
{
    const File* file = reinterpret_cast<File*>(f);
    if (file->output || bytes < 0)
        return -1;
    for (;;) {
        const ssize_t n = read(file->sys->fd, buf, size_t(bytes));
        if (n >= 0 || errno != EINTR)
            return int(n);
    }
}

int Write(mspack_file* f, void* buf, int bytes)
{
    const File* file = reinterpret_cast<File*>(f);
    System* s = file->sys;
    if (!file->output || bytes < 0)
        return -1;
    // The header's length is the file's: output past it is dropped (the compressor itself writes a stray
    // literal after an empty file), so that no claim in the data makes the file grow beyond what was announced.
    const int64_t keep = std::min<int64_t>(bytes, s->limit - s->written);
    if (keep > 0) {
        if (const int r = s->sink->consume(buf, size_t(keep))) {
            s->sinkError = r;
            return -1;
        }
        s->written += keep;
    }
    return bytes;
}

int Seek(mspack_file* f, off_t offset, int mode)
{
    const File* file = reinterpret_cast<File*>(f);
    if (file->output)
        return -1;
    const int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR : SEEK_END;
    return lseek(file->sys->fd, offset, whence) < 0 ? -1 : 0;
}

off_t Tell(mspack_file* f)
{
    const File* file = reinterpret_cast<File*>(f);
    return file->output ? off_t(file->sys->written) : lseek(file->sys->fd, 0, SEEK_CUR);
}

void Message(mspack_file*, const char*, ...) {} // a library has no console; errors come back as numbers
void* Alloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void Free(void* p) { std::free(p); }
void Copy(void* src, void* dst, size_t bytes) { std::memmove(dst, src, bytes); }

int64_t CopyPlain(int fd, arc::DataSink& sink)
{
    std::vector<char> buf(256 * 1024);
    int64_t total = 0;
    for (;;) {
        const ssize_t n = read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LZERROR_READ;
        if (n == 0)
            return total;
        if (sink.consume(buf.data(), size_t(n)) != 0)
            return LZERROR_WRITE;
        total += n;
    }
}

bool HasSignature(int fd)
{
    static const unsigned char kSzdd[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
    unsigned char head[8];
    return pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && std::memcmp(head, kSzdd, sizeof head) == 0;
}

}

int64_t Expand(int fd, arc::DataSink& sink)
{
    if (lseek(fd, 0, SEEK_SET) != 0)
        return LZERROR_BADINHANDLE;
    if (!HasSignature(fd))
        return CopyPlain(fd, sink);

    System sys{};
    sys.base = mspack_system{Open, Close, Read, Write, Seek, Tell, Message, Alloc, Free, Copy, nullptr};
    sys.fd = fd;
    sys.sink = &sink;
    sys.in.sys = sys.out.sys = &sys;
    msszdd_decompressor* d = mspack_create_szdd_decompressor(&sys.base);
    if (!d)
        return LZERROR_GLOBALLOC;
    int64_t result = LZERROR_READ;
    if (msszddd_header* hdr = d->open(d, kInput)) {
        sys.limit = int64_t(hdr->length);
        const int err = d->extract(d, hdr, kOutput);
        if (sys.sinkError > 0)
            result = LZERROR_WRITE;
        else if (err == MSPACK_ERR_NOMEMORY)
            result = LZERROR_GLOBALLOC;
        // libmspack stops quietly at the end of the input, so a short file shows only in the length.
        else if (err == MSPACK_ERR_OK && sys.written == sys.limit)
            result = sys.written;
        d->close(d, hdr);
    }
    mspack_destroy_szdd_decompressor(d);
    return result;
}

}
