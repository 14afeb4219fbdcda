#pragma once

#include "platform/LibraryFieldText.h"

#include <cstdint>

// A walk that ended in an error before the archive's end: the rows shown are only the entries before the damage,
// which the user is told, so that a cut archive does not pass for a whole one. `error` is an archiver error number.
void ReportListingCutShort(int32_t error);

// Closes a library handle when the listing leaves its scope, also when a row throws.
template <typename CloseFn> struct ScopedArchiveClose {
    CloseFn close;
    intptr_t handle;
    ~ScopedArchiveClose() { close(handle); }
};
