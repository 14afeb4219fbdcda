// ARJ archives: single files, self-extractors and volume sets (name.arj, name.a01, ...), read with our own
// decoder. A member cut at a volume end is one entry whose parts are decoded one after the other.
#pragma once

#include "Backend.h"

#include <memory>
#include <string>

namespace arj {

std::unique_ptr<arc::Reader> MakeReader();

// CheckArchive: a main header at the start or after a self-extractor's stub.
int CheckArchive(const char* path, int mode);

// The file that follows `path` in a volume set: x.arj -> x.a01, x.a01 -> x.a02, ..., x.a99 -> x.100; "" after x.999.
std::string NextVolumeName(const std::string& path);

}
