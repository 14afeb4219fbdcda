/*
 * Turns two kinds of watch into numbered handles that can be polled, re-armed and closed alike. A
 * table guarded by a mutex maps each handle to its Watch: a folder watch owns an inotify
 * descriptor, a volume watch remembers a free-space figure. Waiting works on a copy of the entry,
 * so the mutex is not held during the wait, while re-arming and closing change the table itself
 * under the mutex.
 */
#include "platform/ChangeNotification.h"

#include "platform/Mounts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <map>

#include <cerrno>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

struct Watch {
    int fd = -1;            // inotify descriptor of a folder watch; -1 for a volume watch
    QString volumePath;     // a volume watch: the path whose volume is measured
    int64_t armedFree = -1;
};

QMutex lock;
std::map<ChangeHandle, Watch> watches;
// Counts up and is never reset, so the number of a closed handle is not given out again and later
// calls with it simply find nothing.
ChangeHandle nextHandle = 1;

ChangeHandle Register(Watch w)
{
    QMutexLocker guard(&lock);
    const ChangeHandle h = nextHandle++;
    watches.emplace(h, std::move(w));
    return h;
}

bool Find(ChangeHandle h, Watch& out)
{
    QMutexLocker guard(&lock);
    const auto it = watches.find(h);
    if (it == watches.end())
        return false;
    out = it->second;
    return true;
}

bool FolderSignalled(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    int r;
    // A signal handler can interrupt poll; the call is then repeated with the full time-out.
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & POLLIN);
}

}

ChangeHandle WatchFolderChanges(const QString& folder)
{
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return kNoChangeHandle;
    // IN_ONLYDIR makes adding the watch fail for a path that is not a folder.
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY
                          | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (folder.isEmpty() || ::inotify_add_watch(fd, QFile::encodeName(folder).constData(), mask) < 0) {
        ::close(fd);
        return kNoChangeHandle;
    }
    Watch w;
    w.fd = fd;
    return Register(std::move(w));
}

ChangeHandle WatchVolumeChanges(const QString& path)
{
    Watch w;
    w.volumePath = path;
    w.armedFree = FreeBytes(path);
    if (w.armedFree < 0)
        return kNoChangeHandle;
    return Register(std::move(w));
}

bool WaitChangeNotification(ChangeHandle handle, int timeoutMs)
{
    Watch w;
    if (!Find(handle, w))
        return false;
    // poll would take a negative time-out as waiting forever, so it is turned into a single look.
    if (w.fd >= 0)
        return FolderSignalled(w.fd, timeoutMs < 0 ? 0 : timeoutMs);
    // The volume has no descriptor to wait on: look at its free space a few times within the time-out.
    constexpr int kStepMs = 50;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (FreeBytes(w.volumePath) != w.armedFree)
            return true;
        // With a time-out of 120 the loop sleeps about 50, 50 and 20 ms and looks once more before
        // giving up; with 0 it looks once and never sleeps.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, kStepMs)));
    }
}

bool RearmChangeNotification(ChangeHandle handle)
{
    QMutexLocker guard(&lock);
    const auto it = watches.find(handle);
    if (it == watches.end())
        return false;
    Watch& w = it->second;
    if (w.fd >= 0) {
        char buf[4096];
        // Reads until the queue is empty, since one event left behind would keep the handle
        // signalled. The descriptor is non-blocking, so the last read returns at once instead of
        // hanging with the mutex held.
        for (;;) {
            const ssize_t n = ::read(w.fd, buf, sizeof buf);
            if (n > 0 || (n < 0 && errno == EINTR))
                continue;
            break;   // EAGAIN: drained
        }
        return true;
    }
    w.armedFree = FreeBytes(w.volumePath);
    return true;
}

bool CloseChangeHandle(ChangeHandle handle)
{
    QMutexLocker guard(&lock);
    const auto it = watches.find(handle);
    if (it == watches.end())
        return false;
    // The table owns the descriptor, and closing it also ends the inotify watch.
    if (it->second.fd >= 0)
        ::close(it->second.fd);
    watches.erase(it);
    return true;
}

}
