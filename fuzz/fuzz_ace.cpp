// The ACE block walk and the entry walk of the library's interface, testing every member (with a password for
// half of the inputs, so that the decryption runs too).
#include "ArchiverAce.h"
#include "FuzzFile.h"

extern "C" {
intptr_t ACEOpenArchive(AceOpenInfo* info);
int ACEReadHeader(intptr_t handle, AceEntryHeader* header);
int ACEProcessFile(intptr_t handle, int operation, const char* destPath);
int ACESetPassword(intptr_t handle, const char* password);
int ACECloseArchive(intptr_t handle);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    if (!file.ok())
        return 0;
    AceOpenInfo info {};
    info.ArchivePath = file.path().c_str();
    info.OpenMode = ACE_OPEN_EXTRACT;
    const intptr_t h = ACEOpenArchive(&info);
    if (!h)
        return 0;
    if (size & 2)
        ACESetPassword(h, "1234");
    static AceEntryHeader header;
    for (int i = 0; i < 10000 && ACEReadHeader(h, &header) == ACE_OK; ++i)
        ACEProcessFile(h, (size & 1) ? ACE_SKIP : ACE_TEST, "");
    ACECloseArchive(h);
    return 0;
}
