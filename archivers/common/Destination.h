// Where the entry-by-entry libraries (RAR, ACE) write an entry. The program passes the output folder followed
// by the entry name as one path; a path that ends otherwise is taken as the file to write.
#pragma once

#include <string>

namespace arc {

// full: the destination as passed ("" = the entry below the current folder); entry: the entry's path as the
// header gave it. Sets the output folder (ending in "/") and the path below it.
void SplitDestination(const std::string& full, const std::string& entry, std::string& outDir,
                      std::string& relative);

}
