#pragma once

#include <cstdint>
#include <QString>

// Change notifications the main window polls. A handle is a small positive number; -1 means none could be made.
// A folder handle is an inotify watch on one folder (names created, moved or deleted, attributes, writes); a
// drive-tree handle stands for a watch on a whole volume, which inotify cannot give, and counts as signalled
// when the volume's free space differs from what it was when the handle was armed.
namespace platform {

using ChangeHandle = intptr_t;
constexpr ChangeHandle kNoChangeHandle = -1;

ChangeHandle WatchFolderChanges(const QString& folder);
ChangeHandle WatchVolumeChanges(const QString& path);

// Waits up to timeoutMs (0: just looks) for the handle to be signalled; false on time-out or a bad handle.
// A signalled handle stays signalled until it is re-armed.
bool WaitChangeNotification(ChangeHandle handle, int timeoutMs);

// Re-arms a signalled handle: drops the pending events (folder) or takes the current free space (volume).
bool RearmChangeNotification(ChangeHandle handle);

bool CloseChangeHandle(ChangeHandle handle);

}
