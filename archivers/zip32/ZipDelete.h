// Deleting entries of a ZIP archive over libzip: the entries that stay keep their compressed data as it is, and the
// archive is replaced only when the new one is complete.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zipedit {

// Deletes the entries whose decoded path (UTF-8, "/" between folders) `isTarget` selects. `stop` is asked while
// the new archive is written; true abandons it (ARC_ERR_STOPPED). ARC_ERR_FILE_NOT_FOUND when nothing matches;
// on every error the archive is left as it was. `deleted` receives the paths deleted.
int DeleteEntries(const std::string& path, const std::function<bool(const std::string&)>& isTarget,
                  const std::function<bool(double)>& stop, std::vector<std::string>& deleted);

}  // namespace zipedit
