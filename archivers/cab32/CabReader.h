// Reading cabinets over libmspack (stored, MSZIP, LZX and Quantum folders) as a reader of the common backend.
#pragma once

#include "Backend.h"

#include <memory>

namespace cab {

std::unique_ptr<arc::Reader> MakeReader();

}  // namespace cab
