#pragma once

#include <QList>
#include <QString>

// The stand-in for the platform's find-first/find-next: the entries of one folder that match a pattern with the
// wildcards "*" and "?" only (every other character, "[" included, stands for itself), in the order the file
// system gives them. Names are compared case-sensitively, as the file system does; "*.*" matches every name.
namespace platform {

struct FoundEntry {
    QString name;
    bool isFolder = false;   // a real folder; a link to a folder is not one (isLink)
    bool isLink = false;
};

bool WildcardMatch(const QString& pattern, const QString& name);
bool HasWildcard(const QString& text);

// pattern = folder path + "/" + name pattern. "." and ".." are never answered. maxCount 0 means all.
// `error`, when given, receives the system's reason when the folder cannot be opened (0 when it could).
QList<FoundEntry> FindEntries(const QString& pattern, int maxCount = 0, int* error = nullptr);

}
