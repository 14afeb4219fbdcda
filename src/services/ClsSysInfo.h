#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

// Facts about the machine: free space and identity of a volume, the system's version, the local time as a
// compact stamp. Reached through the ClassMdl routines of SysInfoFacades.h; shows nothing, and turns platform
// failures into neutral answers.
class ClsSysInfo {
public:
    void strFileName(const QString& root) { root_ = root; }
    void TargethWnd(intptr_t owner) { owner_ = owner; }   // kept, never used

    // Free megabytes of the volume at strFileName (all free blocks), rounded half to even; 0 when the volume
    // cannot be queried. Always the 64-bit query.
    int64_t GetDriveFreeSpace() const;
    QString GetDriveSerialNumber() const;   // eight upper-case hex digits of the file-system id, or "不明"
    QString GetDriveFormatType() const;     // "ext4", ..., or "不明"
    QString GetBuildNumber() const;         // the kernel's "major.minor.patch", "" when unknown
    int32_t GetWinVersionEx() const;        // 0: not of the Windows family
    QString GetWinVersion() const;          // the distribution's name, "取得失敗" when it cannot be read
    QString GetIEVersion() const;           // "": no such browser here
    QString GetNowDateTime() const;

    // The stamp of GetNowDateTime for a given moment: year without leading zeros, then month, day, hour,
    // minute and second as two digits each.
    static QString DateTimeStamp(const QDateTime& when);
    // Bytes to whole megabytes, a half going to the even neighbour.
    static int64_t MegabytesHalfEven(int64_t bytes);

private:
    QString root_;
    intptr_t owner_ = 0;
};
