#pragma once

#include "platform/LibraryFieldText.h"

#include <cstdint>

// Closes a library handle when the listing leaves its scope, also when a row throws.
template <typename CloseFn> struct ScopedArchiveClose {
    CloseFn close;
    intptr_t handle;
    ~ScopedArchiveClose() { close(handle); }
};
