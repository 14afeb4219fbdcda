// The RAR header walk and the entry walk of the library's interface, testing every entry.
#include "ArchiverRar.h"
#include "FuzzFile.h"
#include "RarHeaders.h"

extern "C" {
intptr_t RAROpenArchive(RarOpenInfo* info);
int RARReadHeader(intptr_t handle, RarEntryHeader* header);
int RARProcessFile(intptr_t handle, int operation, const char* destFolder, const char* destName);
int RARCloseArchive(intptr_t handle);
void RARSetPassword(intptr_t handle, const char* password);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    if (!file.ok())
        return 0;
    for (const rar::EntryFacts& e : rar::ReadHeaders(file.path()).entries)
        rar::DosAttributes(e.hostOs == 3, e.attributes, e.folder);
    RarOpenInfo info {};
    info.ArchivePath = file.path().c_str();
    info.OpenMode = RAR_OPEN_EXTRACT;
    const intptr_t h = RAROpenArchive(&info);
    if (!h)
        return 0;
    // Half the inputs with the fixtures' password: encrypted headers and entries are then decrypted. Some get it
    // only after the first header, as the program sets it, so that an entry is read again with its key.
    const bool password = (size & 2) != 0, late = (size & 4) != 0;
    if (password && !late)
        RARSetPassword(h, "pässwörd");
    RarEntryHeader header;
    for (int i = 0; i < 10000 && RARReadHeader(h, &header) == RAR_OK; ++i) {
        if (password && late && i == 0)
            RARSetPassword(h, "pässwörd");
        RARProcessFile(h, (size & 1) ? RAR_SKIP : RAR_TEST, nullptr, nullptr);
    }
    RARCloseArchive(h);
    return 0;
}
