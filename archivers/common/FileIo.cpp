#include "FileIo.h"

#include "ArchiverCommon.h"
#include "SafeWriter.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace arc {
namespace {

// The kill test's moment inside the rewrite of an archive: with BRSK_TEST_SIGNAL_MID_WRITE=n, a process tells its
// standard output when it has copied n blocks into the new file, and waits there (a minute at most) to be killed.
void MidWriteForTest()
{
    static const long at = [] {
        const char* v = std::getenv("BRSK_TEST_SIGNAL_MID_WRITE");
        return v ? std::atol(v) : 0L;
    }();
    static std::atomic<long> copied{0};
    if (at <= 0 || copied.fetch_add(1) + 1 != at)
        return;
    const char mark = 'M';
    if (::write(STDOUT_FILENO, &mark, 1) != 1)
        return;  // nobody listens: the run goes on as it would
    for (int i = 0; i < 600; ++i)
        ::usleep(100000);
}

}

bool ReadAt(int fd, uint64_t offset, void* buf, size_t size)
{
    auto* p = static_cast<uint8_t*>(buf);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        offset += uint64_t(n);
        size -= size_t(n);
    }
    return true;
}

long ReadSomeAt(int fd, uint64_t offset, void* buf, size_t size)
{
    ssize_t n;
    do
        n = ::pread(fd, buf, size, off_t(offset));
    while (n < 0 && errno == EINTR);
    return long(n);
}

void CloseKeepErrno(int fd)
{
    const int saved = errno;
    if (fd >= 0)
        ::close(fd);
    errno = saved;
}

int WriteAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing would loop for ever: the disk is full.
        if (n <= 0)
            return WriteErrorNumber(n < 0 ? errno : ENOSPC);
        p += n;
        size -= size_t(n);
    }
    return ARC_OK;
}

int CopyRange(int from, int to, uint64_t offset, uint64_t size, std::vector<uint8_t>& buf)
{
    while (size > 0) {
        const size_t chunk = size_t(std::min<uint64_t>(size, buf.size()));
        if (!ReadAt(from, offset, buf.data(), chunk))
            return ARC_ERR_READ;
        if (const int r = WriteAll(to, buf.data(), chunk))
            return r;
        MidWriteForTest();
        offset += chunk;
        size -= chunk;
    }
    return ARC_OK;
}

}
