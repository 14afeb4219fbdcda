#include "platform/Mounts.h"

#include "platform/FolderSlash.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

namespace platform {

namespace {

// mountinfo writes blanks, tabs, newlines and backslashes in paths as three-digit octal escapes.
QString Unescape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray oct = field.mid(i + 1, 3);
            bool ok = false;
            const int v = oct.toInt(&ok, 8);
            if (ok && oct.size() == 3 && v < 256) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QString::fromUtf8(out);
}

bool Under(const QString& mountPoint, const char* folder)
{
    return mountPoint.startsWith(QLatin1String(folder));
}

// A RAM disk below a folder named proc, sys, dev or run belongs to a system (a container's or a chroot's own
// /dev/shm, /sys/fs/cgroup), not to the user.
bool InSystemFolder(const QString& mountPoint)
{
    const QStringList parts = mountPoint.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString& p = parts[i];
        if (p == u"proc" || p == u"sys" || p == u"dev" || (p == u"run" && parts[i + 1] != u"media"))
            return true;
    }
    return false;
}

bool IsNetworkType(const QString& t)
{
    static const QSet<QString> kinds = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs", "lustre", "davfs",
        "fuse.sshfs", "fuse.rclone", "fuse.davfs2", "fuse.glusterfs", "fuse.s3fs", "fuse.gvfsd-fuse", "fuse.smbnetfs",
    };
    return kinds.contains(t);
}

bool IsPseudoType(const QString& t)
{
    static const QSet<QString> kinds = {
        "proc", "sysfs", "cgroup", "cgroup2", "devtmpfs", "devpts", "mqueue", "debugfs", "tracefs", "securityfs",
        "pstore", "bpf", "configfs", "fusectl", "hugetlbfs", "autofs", "binfmt_misc", "efivarfs", "overlay",
        "squashfs", "nsfs", "rpc_pipefs", "selinuxfs", "ramfs", "tmpfs", "fuse.portal", "fuse.snapfuse",
    };
    return kinds.contains(t);
}

bool IsRemovableDevice(unsigned major, unsigned minor)
{
    // A partition's own folder has no "removable"; its disk (the parent folder) has.
    const QString dev = QStringLiteral("/sys/dev/block/%1:%2/").arg(major).arg(minor);
    for (const QString& f : {dev + "removable", dev + "../removable"}) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    return false;
}

bool IsOpticalSource(const QString& source)
{
    return source.startsWith(QLatin1String("/dev/sr")) || source.startsWith(QLatin1String("/dev/cdrom"));
}

}

QList<MountEntry> ParseMountInfo(const QByteArray& text)
{
    QList<MountEntry> mounts;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const qsizetype dash = f.indexOf("-", 6);
        if (f.size() < 7 || dash < 0 || dash + 2 >= f.size())
            continue;
        MountEntry e;
        const QList<QByteArray> dev = f[2].split(':');
        if (dev.size() == 2) {
            e.major = dev[0].toUInt();
            e.minor = dev[1].toUInt();
        }
        e.root = Unescape(f[3]);
        e.mountPoint = WithSlash(Unescape(f[4]));
        e.readOnly = f[5].split(',').contains("ro");
        e.fsType = Unescape(f[dash + 1]);
        e.source = Unescape(f[dash + 2]);
        mounts.append(e);
    }
    return mounts;
}

namespace {

// Names of the common local file systems by their statfs magic, for a root the table does not show.
QString FileSystemNameOfMagic(long magic)
{
    switch (static_cast<unsigned long>(magic)) {
    case 0xEF53: return QStringLiteral("ext4");
    case 0x9123683E: return QStringLiteral("btrfs");
    case 0x58465342: return QStringLiteral("xfs");
    case 0x794C7630: return QStringLiteral("overlay");
    case 0x01021994: return QStringLiteral("tmpfs");
    case 0x2FC12FC1: return QStringLiteral("zfs");
    case 0xF2F52010: return QStringLiteral("f2fs");
    default: return QStringLiteral("fs-%1").arg(static_cast<unsigned long>(magic), 0, 16);
    }
}

// In a chroot or a container whose root is a folder of another volume, the kernel leaves that volume out of
// mountinfo. The root still is a volume for the user: describe it from stat and statfs.
MountEntry SynthesizedRoot()
{
    MountEntry e;
    e.mountPoint = QStringLiteral("/");
    e.root = QStringLiteral("/");
    struct stat st {};
    if (::stat("/", &st) == 0) {
        e.major = major(st.st_dev);
        e.minor = minor(st.st_dev);
    }
    struct statfs fs {};
    e.fsType = ::statfs("/", &fs) == 0 ? FileSystemNameOfMagic(fs.f_type) : QString();
    e.source = QStringLiteral("/");   // counts as a block device: the root volume is a fixed disk
    return e;
}

}

QList<MountEntry> ReadMounts()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    QList<MountEntry> mounts;
    if (file.open(QIODevice::ReadOnly))
        mounts = ParseMountInfo(file.readAll());   // a /proc file reports size 0: readAll reads to the end
    const bool hasRoot = std::any_of(mounts.cbegin(), mounts.cend(),
                                     [](const MountEntry& e) { return e.mountPoint == u"/"; });
    if (!hasRoot)
        mounts.prepend(SynthesizedRoot());
    return mounts;
}

int16_t DriveTypeOfEntry(const MountEntry& e)
{
    if (e.fsType == u"iso9660" || e.fsType == u"udf" || IsOpticalSource(e.source))
        return DriveCdRom;
    if (IsNetworkType(e.fsType))
        return DriveRemote;
    if (e.fsType == u"tmpfs" || e.fsType == u"ramfs")
        return DriveRamDisk;
    const bool blockDevice = e.major != 0 && e.source.startsWith(u'/');
    if (Under(e.mountPoint, "/media/") || Under(e.mountPoint, "/run/media/")
        || (blockDevice && IsRemovableDevice(e.major, e.minor)))
        return DriveRemovable;
    if (blockDevice)
        return DriveFixed;
    return DriveUnknown;
}

QList<MountEntry> UserVolumes(const QList<MountEntry>& mounts)
{
    QList<MountEntry> out;
    for (const MountEntry& e : mounts) {
        bool wanted;
        const int16_t type = DriveTypeOfEntry(e);
        if (e.mountPoint == u"/")
            wanted = true;
        else if (Under(e.mountPoint, "/proc/") || Under(e.mountPoint, "/sys/") || Under(e.mountPoint, "/dev/")
                 || (Under(e.mountPoint, "/run/") && !Under(e.mountPoint, "/run/media/")) || Under(e.mountPoint, "/snap/"))
            wanted = false;
        else if (type == DriveRamDisk)
            wanted = !e.readOnly && !InSystemFolder(e.mountPoint);   // read-only: a sandbox placeholder
        else if (IsPseudoType(e.fsType))
            wanted = false;
        else if (type == DriveRemote || type == DriveRemovable || type == DriveCdRom)
            wanted = true;
        else if (type == DriveFixed)
            wanted = e.root == u"/" || !e.readOnly;             // read-only binds of a subfolder are sandboxes
        else
            wanted = false;
        if (wanted && !QFileInfo(e.mountPoint).isDir())
            wanted = false;                                     // a file bound over a file is no volume
        // The later mount on a mount point is the one visible there.
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (out[i].mountPoint == e.mountPoint) {
                out.removeAt(i);
                break;
            }
        }
        if (wanted)
            out.append(e);
    }
    // The root volume leads the list, the others keep the table's order.
    std::stable_partition(out.begin(), out.end(), [](const MountEntry& e) { return e.mountPoint == u"/"; });
    return out;
}

QList<MountEntry> UserVolumes()
{
    return UserVolumes(ReadMounts());
}

QString MountPointOf(const QString& path, const QList<MountEntry>& mounts)
{
    if (!path.startsWith(u'/'))
        return {};
    const QString p = WithSlash(path);
    QString best;
    for (const MountEntry& e : mounts) {
        if (p.startsWith(e.mountPoint) && e.mountPoint.size() >= best.size())
            best = e.mountPoint;
    }
    return best;
}

QString MountPointOf(const QString& path)
{
    return MountPointOf(path, ReadMounts());
}

int16_t DriveTypeOf(const QString& root, const QList<MountEntry>& mounts)
{
    if (root.isEmpty())
        return DriveNoRoot;
    const QString r = WithSlash(root);
    const MountEntry* found = nullptr;
    for (const MountEntry& e : mounts) {
        if (e.mountPoint == r)
            found = &e;                                         // the last one is the visible mount
    }
    if (!found || !QFileInfo(r).isDir())
        return DriveNoRoot;
    return DriveTypeOfEntry(*found);
}

int16_t DriveTypeOf(const QString& root)
{
    return DriveTypeOf(root, ReadMounts());
}

int64_t FreeBytes(const QString& path)
{
    struct statvfs st {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    const unsigned __int128 bytes = static_cast<unsigned __int128>(st.f_bfree) * st.f_frsize;
    return bytes > INT64_MAX ? INT64_MAX : static_cast<int64_t>(bytes);
}

bool FileSystemId(const QString& path, uint32_t& id)
{
    struct statvfs st {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    id = static_cast<uint32_t>(st.f_fsid);
    return true;
}

QString FileSystemType(const QString& path)
{
    const QList<MountEntry> mounts = ReadMounts();
    const QString point = MountPointOf(QFileInfo(path).absoluteFilePath(), mounts);
    for (auto it = mounts.crbegin(); it != mounts.crend(); ++it) {   // the visible mount is the last one
        if (it->mountPoint == point)
            return it->fsType;
    }
    return {};
}

}
