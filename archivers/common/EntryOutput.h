// How the entry-by-entry libraries (RAR, ACE) and ISH write an entry: where it goes, and one file written whole.
// Where it goes: The program passes the output folder followed
// by the entry name as one path, or the output folder alone (ending in "/"); a path that ends otherwise is taken
// as the file to write.
#pragma once

#include "SafeWriter.h"

#include <functional>
#include <string>
#include <vector>

namespace arc {

// full: the destination as passed ("" = the entry below the current folder); entry: the entry's path as the
// header gave it. Sets the output folder (ending in "/") and the path below it.
void SplitDestination(const std::string& full, const std::string& entry, std::string& outDir,
                      std::string& relative);

// One file below the writer's folder: made, filled by `fill` (0 or an error number), and put in place only when
// fill succeeded. A file the overwrite policy skips is not filled. 0 or an archiver error number.
int WriteFileEntry(SafeWriter& writer, const std::vector<std::string>& parts, const WriteFacts& facts,
                   const std::function<int(DataSink&)>& fill);

}
