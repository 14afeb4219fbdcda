// ZIP archives: facts from our reading of the central directory, data through libarchive's seekable reader.
#pragma once

#include "Backend.h"

#include <memory>

namespace zipr {

std::unique_ptr<arc::Reader> MakeReader();

}
