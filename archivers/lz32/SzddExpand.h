// Expanding one SZDD (MS-COMPRESS) file over libmspack into a data sink. A file without the SZDD signature is
// copied as it is, as the system's LZ library does with files that were never compressed.
#pragma once

#include "SafeWriter.h"

#include <cstdint>

namespace lz {

// Results of the LZ interface (negative: failure), as the system's LZ library numbers them.
enum {
    LZERROR_BADINHANDLE = -1,
    LZERROR_BADOUTHANDLE = -2,
    LZERROR_READ = -3,
    LZERROR_WRITE = -4,
    LZERROR_GLOBALLOC = -5,
    LZERROR_BADVALUE = -7,
};

// Reads fd from its start. The bytes written, or an LZERROR_* value. A compressed file expands to the length its
// header gives: a shorter expansion (a truncated file) is a read error, and nothing past that length is written.
int64_t Expand(int fd, arc::DataSink& sink);

}
