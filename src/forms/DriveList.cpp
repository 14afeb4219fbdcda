#include "forms/DriveList.h"

#include "forms/FormsError.h"
#include "platform/Mounts.h"
#include "platform/WindowHandle.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QIcon>
#include <QStyle>

namespace {

QString RowText(const platform::MountEntry& m)
{
    if (m.source.isEmpty() || m.source == QLatin1String("none"))
        return m.mountPoint;
    return m.mountPoint + QStringLiteral("  [") + m.source + QStringLiteral("]");
}

}

DriveList::DriveList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    Refresh();
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!quiet_)
            emit Change();
    });
}

QString DriveList::Drive() const { return currentData().toString(); }

void DriveList::Refresh()
{
    const QString kept = Drive();
    quiet_ = true;
    clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const platform::MountEntry& m : platform::UserVolumes())
        addItem(icon, RowText(m), m.mountPoint);
    const int row = kept.isEmpty() ? -1 : findData(kept);
    setCurrentIndex(row >= 0 ? row : (count() > 0 ? 0 : -1));
    quiet_ = false;
}

int DriveList::RowOfRoot(const QString& root)
{
    int row = findData(root);
    if (row < 0) {
        quiet_ = true;
        addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), root, root);
        quiet_ = false;
        row = count() - 1;
    }
    return row;
}

void DriveList::Select(int row, bool notify)
{
    if (row == currentIndex())
        return;
    quiet_ = !notify;
    setCurrentIndex(row);
    quiet_ = false;
}

void DriveList::SetDrive(const QString& path)
{
    const QString root = platform::MountPointOf(path);
    const QFileInfo info(root);
    if (root.isEmpty() || !info.isDir() || !info.isExecutable())
        throw FormsError(QStringLiteral("デバイスの準備ができていません。"));
    Select(RowOfRoot(root), true);
}

void DriveList::FollowPath(const QString& path)
{
    const QString root = platform::MountPointOf(path);
    if (!root.isEmpty())
        Select(RowOfRoot(root), false);
}

intptr_t DriveList::hWnd() { return platform::RegisterWindow(this); }

void DriveList::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    emit GotFocus();
}
