#include "engine/split/SplitJoin.h"

#include "platform/WriteAll.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SplitJoin {

namespace {

constexpr size_t kChunk = 1 << 20;

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void ThrowRead(const QString& path, int error)
{
    throw JoinError(QStringLiteral("ファイルを読み込めません: %1 (%2)").arg(path, SystemText(error)));
}

[[noreturn]] void ThrowWrite(const QString& path, int error)
{
    throw JoinError(QStringLiteral("ファイルに書き込めません: %1 (%2)").arg(path, SystemText(error)));
}

// Owns a descriptor for the length of one call.
struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

int OpenForReading(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowRead(path, errno);
    return fd;
}

}

QByteArray ReadHeader(const QString& path, qint64 length)
{
    const Fd in{OpenForReading(path)};
    QByteArray bytes(length, '\0');
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::pread(in.fd, bytes.data() + got, size_t(length - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowRead(path, errno);
        if (n == 0)
            break;  // a shorter file leaves the rest zero
        got += n;
    }
    return bytes;
}

qint64 PartSize(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        ThrowRead(path, errno);
    return qint64(st.st_size);
}

JoinedFile::JoinedFile(const QString& target) : target_(target)
{
    if (out_.open(QFile::encodeName(target_).toStdString()) != 0)
        ThrowWrite(target_, errno);
}

JoinedFile::~JoinedFile() = default; // an uncommitted work file goes with out_

QString JoinedFile::workPath() const { return QFile::decodeName(QByteArray::fromStdString(out_.workPath())); }

void JoinedFile::append(const QString& part, qint64 begin, qint64 end)
{
    const Fd in{OpenForReading(part)};
    loff_t from = begin;
    qint64 left = end - begin;

    // The kernel copies without a round trip through our memory where the file systems allow it.
    bool kernelCopy = true;
    while (left > 0 && kernelCopy) {
        const ssize_t n = ::copy_file_range(in.fd, &from, out_.fd(), nullptr, size_t(std::min<qint64>(left, 1 << 30)), 0);
        if (n > 0) {
            left -= n;
        } else if (n == 0) {
            ThrowRead(part, EIO);  // the part got shorter since its size was read
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF
                   || errno == ETXTBSY || errno == EPERM) {
            kernelCopy = false;  // fall back to reading and writing
        } else if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) {
            ThrowWrite(target_, errno);
        } else {
            ThrowRead(part, errno);
        }
    }
    if (left == 0)
        return;

    const auto buffer = std::make_unique<char[]>(kChunk);
    while (left > 0) {
        const ssize_t n = ::pread(in.fd, buffer.get(), size_t(std::min<qint64>(left, kChunk)), from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowRead(part, errno);
        if (n == 0)
            ThrowRead(part, EIO);
        if (!platform::WriteAll(out_.fd(), buffer.get(), size_t(n)))
            ThrowWrite(target_, errno);
        from += n;
        left -= n;
    }
}

void JoinedFile::commit()
{
    // A joined file is new: it gets the mode any new file gets.
    if (out_.commit(arc::Replacement::NewFileMode()) != 0)
        ThrowWrite(target_, errno);
}

}
