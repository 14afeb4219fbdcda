// The ISH text parse, the line decoders of every encoding and the error correction, through the list call
// (which decodes every file it lists).
#include "ArchiverCommon.h"
#include "FuzzFile.h"

extern "C" int IshFileList(const char* path, char* buf, uint16_t len);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    if (!file.ok())
        return 0;
    static char buf[32767];
    IshFileList(file.path().c_str(), buf, sizeof buf);
    return 0;
}
