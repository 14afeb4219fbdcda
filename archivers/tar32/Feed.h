// A decompressed stream handed to libarchive's tar reader through read callbacks. The reader stops at the tar end
// blocks, so what follows them in the compressed stream (a checksum, an index, the stream's end) would go
// unread; drain() reads it, so that a damaged or cut tail is found.
#pragma once

#include <archive.h>

namespace tar {

class Feed {
public:
    virtual ~Feed() = default;
    // Opens `a` on the decompressed stream.
    virtual int openArchive(archive* a) = 0;
    // Reads what is left of the stream; answers error().
    virtual int drain() = 0;
    // 0, or what went wrong: ARC_ERR_CHECKSUM, ARC_ERR_READ (broken or truncated stream).
    virtual int error() const = 0;
};

}
