#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// The mount table and the facts about a volume that the drive routines ask for. A "drive" is a mounted volume and
// its root is the mount point with a trailing "/".
namespace platform {

struct MountEntry {
    QString mountPoint;   // with a trailing "/"
    QString root;         // the folder of the file system mounted there ("/" unless a bind of a subfolder)
    QString fsType;       // "ext4", "nfs4", "fuse.sshfs", ...
    QString source;       // "/dev/sda1", "server:/export", "tmpfs", ...
    unsigned major = 0;
    unsigned minor = 0;
    bool readOnly = false;
};

// Drive type numbers as the drive routines answer them.
enum DriveType : int16_t {
    DriveUnknown = 0,
    DriveNoRoot = 1,
    DriveRemovable = 2,
    DriveFixed = 3,
    DriveRemote = 4,
    DriveCdRom = 5,
    DriveRamDisk = 6,
};

// Every entry of /proc/self/mountinfo in table order (a later entry on the same mount point hides an earlier one).
QList<MountEntry> ReadMounts();
// Parses mountinfo text; exposed so that the parser can be fed a table of our own.
QList<MountEntry> ParseMountInfo(const QByteArray& text);

// The volumes a user cares about: "/", real block devices, network and removable mounts, RAM disks outside the
// system's own folders; no pseudo file systems, no sandbox binds, each mount point once (the visible mount).
QList<MountEntry> UserVolumes(const QList<MountEntry>& mounts);
QList<MountEntry> UserVolumes();

// The mount point (with "/") of the volume holding path: the longest mount-point prefix of the absolute path.
QString MountPointOf(const QString& path, const QList<MountEntry>& mounts);
QString MountPointOf(const QString& path);

// Drive type of a root; DriveNoRoot when root is not the mount point of a mounted volume.
int16_t DriveTypeOf(const QString& root, const QList<MountEntry>& mounts);
int16_t DriveTypeOf(const QString& root);
int16_t DriveTypeOfEntry(const MountEntry& entry);

// Free bytes on the volume holding path (all free blocks, not only those open to this user); -1 when the volume
// cannot be queried. Always 64-bit.
int64_t FreeBytes(const QString& path);

// File-system id of the volume holding path (low 32 bits of statvfs' f_fsid); false when it cannot be read.
bool FileSystemId(const QString& path, uint32_t& id);
// File-system type of the volume holding path ("" when none is mounted there).
QString FileSystemType(const QString& path);

}
