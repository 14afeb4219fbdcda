// LZH archives through liblhasa, names and attributes from the headers' raw bytes.
#pragma once

#include "Backend.h"

#include <memory>

namespace lzh {

std::unique_ptr<arc::Reader> MakeReader();

// CheckArchive: a member header within the scanned part of the file (so also behind a self-extracting stub)
// that liblhasa reads.
int CheckArchive(const char* path, int mode);

}
