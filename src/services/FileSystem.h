#pragma once

#include "platform/ChangeNotification.h"

#include <QString>
#include <cstdint>

// File-system helpers of the shared module: drive kinds, existence checks, making and emptying folders, and the
// folder change notifications the main window polls. They keep no state; a change-notification handle belongs to
// its caller, who waits on it (platform::WaitChangeNotification), re-arms it and closes it.
namespace FuncMdl {

int16_t GetDriveTypeNo(const QString& root);       // 0..6 (platform::DriveType)
QString GetDriveTypeName(const QString& root);     // "ハードディスク(3)", ...; "" for a number outside 0..6

// True at once for a drive root (a mount point with its "/"), without looking further; otherwise true when an
// entry of that name exists (a dangling link counts), or, when the last component holds "*" or "?", when any
// entry matches it. A path ending in "/" that is no drive root finds nothing.
bool PathExists(const QString& path);
bool FindFileExists(const QString& path);          // as PathExists without the drive-root shortcut

// Creates every folder along path, up to its last "/" (a last component without one is taken for a file name).
// Failures are ignored.
void MakeDirectories(const QString& path);

// Deletes every file, link and folder below the folder of pattern (folder + "*.*"), leaving that folder in place.
// Links are removed, never followed; a folder of pattern that is itself a link is left alone. A file that cannot
// be deleted stays, with the folders above it. Throws std::system_error when an entry's mode cannot be changed.
void DeleteFolderContents(const QString& pattern);

// Deletes path when it is an ordinary visible file (or a link); hidden names and folders are left alone. True
// unless a deletion was tried and failed.
bool DeleteFileIfExists(const QString& path);

// Removes the empty folder folderPath, given with its trailing "/". True when it was removed.
bool RemoveFolder(const QString& folderPath);

// True when the file starts with the bytes "GIF"; false on any failure.
bool IsGifFile(const QString& path);

// A change notification on one folder (names, attributes, writes) or on the volume holding path; -1 when none
// can be made.
platform::ChangeHandle WatchFolder(const QString& path);
platform::ChangeHandle WatchFolderTree(const QString& path);
bool NextChangeNotification(platform::ChangeHandle handle);
bool CloseChangeNotification(platform::ChangeHandle handle);

}
