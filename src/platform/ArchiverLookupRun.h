#pragma once

#include <QString>

namespace platform {

// While an object of this class lives (one batch run, which identifies thousands of files), the archiver libraries
// found are remembered, so that the search folders are resolved once for the run instead of once for every probe
// of every file. Only a library reached without any link is remembered, and only while its path still leads to a
// regular file without passing a link: a folder replaced by a link since (by the run's own extraction or by
// anyone) makes the search run again.
class ArchiverLookupRun {
public:
    ArchiverLookupRun();
    ~ArchiverLookupRun();
    ArchiverLookupRun(const ArchiverLookupRun&) = delete;
    ArchiverLookupRun& operator=(const ArchiverLookupRun&) = delete;
};

// For the loader: true with `path` set ("" for a library the run did not find) when the run knows the answer for
// the library file `file`; false outside a run or when what it knew no longer holds.
bool RecallArchiverPath(const QString& file, QString& path);
// What a search answered: the path it took (absolute) and the canonical path of the file, "" when none was found.
void RememberArchiverPath(const QString& file, const QString& searched, const QString& canonical);

}
