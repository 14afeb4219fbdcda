#include "services/ClsSysInfo.h"

#include "platform/Mounts.h"
#include "platform/OsName.h"

#include <QRegularExpression>

#include <sys/utsname.h>

int64_t ClsSysInfo::MegabytesHalfEven(int64_t bytes)
{
    if (bytes <= 0)
        return 0;
    constexpr int64_t kMiB = 1048576, kHalf = kMiB / 2;
    int64_t whole = bytes / kMiB;
    const int64_t rest = bytes % kMiB;
    if (rest > kHalf || (rest == kHalf && (whole & 1)))
        ++whole;
    return whole;
}

int64_t ClsSysInfo::GetDriveFreeSpace() const
{
    return MegabytesHalfEven(platform::FreeBytes(root_));   // -1 (cannot be queried) reads as 0
}

QString ClsSysInfo::GetDriveSerialNumber() const
{
    uint32_t id = 0;
    if (!platform::FileSystemId(root_, id))
        return QStringLiteral("不明");
    return QStringLiteral("%1").arg(id, 8, 16, QChar(u'0')).toUpper();
}

QString ClsSysInfo::GetDriveFormatType() const
{
    uint32_t id = 0;
    const QString type = platform::FileSystemId(root_, id) ? platform::FileSystemType(root_) : QString();
    return type.isEmpty() ? QStringLiteral("不明") : type;
}

QString ClsSysInfo::GetBuildNumber() const
{
    struct utsname u {};
    if (::uname(&u) != 0)
        return {};
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?")).match(QString::fromLatin1(u.release));
    if (!m.hasMatch())
        return {};
    const uint build = m.captured(3).toUInt() & 0xFFFF;
    return QStringLiteral("%1.%2.%3").arg(m.captured(1).toUInt()).arg(m.captured(2).toUInt()).arg(build);
}

int32_t ClsSysInfo::GetWinVersionEx() const
{
    return 0;
}

QString ClsSysInfo::GetWinVersion() const
{
    const QString name = platform::OsPrettyName();
    return name.isEmpty() ? QStringLiteral("取得失敗") : name;
}

QString ClsSysInfo::GetIEVersion() const
{
    return {};
}

QString ClsSysInfo::GetNowDateTime() const
{
    return DateTimeStamp(QDateTime::currentDateTime());
}

QString ClsSysInfo::DateTimeStamp(const QDateTime& when)
{
    return QString::number(when.date().year()) + when.toString(QStringLiteral("MMddHHmmss"));
}
