// BGA archives read member by member: gzip members through zlib, bzip2 streams through libbz2, stored members as
// they are; every member's output is exactly its original size.
#pragma once

#include "Backend.h"

#include <memory>

namespace bga {

std::unique_ptr<arc::Reader> MakeReader();

// CheckArchive: the file starts with a member whose header checksum matches.
int CheckArchive(const char* path, int mode);

}
