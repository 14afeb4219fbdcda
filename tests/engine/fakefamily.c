#define _GNU_SOURCE
/* Plays one archiver library for the detector's tests; built once per library file name with its own FAKE_TAG.
 * A file is "of this family" when it holds the text FAKEOK-<tag>; RAR and ACE walks take their entries from the
 * text RAR-ENTRIES:/ACE-ENTRIES: followed by one letter per entry (d folder, f file, e encrypted file,
 * p password-needed file, x a folder whose skip fails). */
#include "ArchiverAce.h"
#include "ArchiverCommon.h"
#include "ArchiverLz.h"
#include "ArchiverRar.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char* slurp(const char* path, size_t* size)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return NULL;
    char* data = malloc((1 << 20) + 1);
    *size = data ? fread(data, 1, 1 << 20, f) : 0;
    if (data)
        data[*size] = '\0'; /* atoi on "COUNT=" must stop at the end of the file */
    fclose(f);
    return data;
}

static const char* find(const char* data, size_t size, const char* text)
{
    return memmem(data, size, text, strlen(text));
}

static int has_mark(const char* path, const char* tag)
{
    size_t size = 0;
    char* data = slurp(path, &size);
    if (!data)
        return 0;
    char mark[64];
    snprintf(mark, sizeof mark, "FAKEOK-%s", tag);
    const int found = find(data, size, mark) != NULL;
    free(data);
    return found;
}

static int count_of(const char* path)
{
    size_t size = 0;
    char* data = slurp(path, &size);
    if (!data)
        return -1;
    int n = -1;
    char mark[64];
    snprintf(mark, sizeof mark, "FAKEOK-%s", FAKE_TAG);
    if (find(data, size, mark)) {
        const char* c = find(data, size, "COUNT=");
        n = c ? atoi(c + 6) : 1;
    }
    free(data);
    return n;
}

#define COMMON(P)                                                                                             \
    BRSK_ARCHIVER_API int P##CheckArchive(const char* path, int mode) { return mode == 0 && has_mark(path, FAKE_TAG); } \
    BRSK_ARCHIVER_API int P##GetFileCount(const char* path) { return count_of(path); }

COMMON(Unlha)
COMMON(UnZip)
COMMON(Cab)
COMMON(Bga)
COMMON(Yz1)
COMMON(Unarj)
COMMON(Tar)

BRSK_ARCHIVER_API int UnGCACheckArchive(const char* path, int mode)
{
    (void)mode;
    return has_mark(path, "GCA2") ? 2 : has_mark(path, FAKE_TAG);
}
BRSK_ARCHIVER_API int UnGCAGetFileCount(const char* path) { return count_of(path); }

BRSK_ARCHIVER_API uint16_t TarGetVersion(void)
{
    const char* v = getenv("BRSK_FAKE_TAR_VERSION");
    return (uint16_t)(v ? atoi(v) : 100);
}
BRSK_ARCHIVER_API int TarGetArchiveType(const char* path) { return has_mark(path, FAKE_TAG) ? 1 : 0; }
BRSK_ARCHIVER_API int Tar(intptr_t hwnd, const char* cmdLine, char* out, uint32_t outSize)
{
    (void)hwnd;
    (void)cmdLine;
    if (outSize)
        out[0] = 0;
    const char* v = getenv("BRSK_FAKE_TAR_COMMAND");
    return v ? atoi(v) : 0;
}

BRSK_ARCHIVER_API int IshFileList(const char* path, char* buf, uint16_t len)
{
    if (len)
        buf[0] = 0;
    return has_mark(path, FAKE_TAG) ? 0 : 0x8019;
}

BRSK_ARCHIVER_API int LZOpenFileA(const char* path, LzOpenRecord* record, uint16_t style)
{
    (void)record;
    /* 0 is a valid handle: only negative answers are failures. */
    return style == LZ_OPEN_READ && has_mark(path, FAKE_TAG) ? 0 : -1;
}
BRSK_ARCHIVER_API void LZClose(int handle) { (void)handle; }

typedef struct Walk {
    char entries[64];
    size_t next;
} Walk;

static intptr_t open_walk(const char* path, const char* key)
{
    size_t size = 0;
    char* data = slurp(path, &size);
    if (!data)
        return 0;
    Walk* w = NULL;
    char mark[64];
    snprintf(mark, sizeof mark, "FAKEOK-%s", FAKE_TAG);
    if (find(data, size, mark)) {
        w = calloc(1, sizeof *w);
        const char* e = find(data, size, key);
        if (e) {
            e += strlen(key);
            for (size_t i = 0; i + 1 < sizeof w->entries && e + i < data + size && strchr("dfepx", e[i]) && e[i]; ++i)
                w->entries[i] = e[i];
        }
    }
    free(data);
    return (intptr_t)w;
}

BRSK_ARCHIVER_API intptr_t RAROpenArchive(RarOpenInfo* info)
{
    const intptr_t h = open_walk(info->ArchivePath, "RAR-ENTRIES:");
    info->OpenResult = h ? 0 : RAR_BAD_ARCHIVE;
    return h;
}
BRSK_ARCHIVER_API int RARReadHeader(intptr_t h, RarEntryHeader* header)
{
    Walk* w = (Walk*)h;
    const char c = w->entries[w->next];
    if (!c)
        return RAR_END_ARCHIVE;
    memset(header, 0, sizeof *header);
    header->Attributes = (c == 'd' || c == 'x') ? RAR_ATTR_DIRECTORY : 0;
    header->Flags = c == 'e' ? RAR_ENTRY_ENCRYPTED : 0;
    return 0;
}
BRSK_ARCHIVER_API int RARProcessFile(intptr_t h, int operation, const char* folder, const char* name)
{
    (void)operation;
    (void)folder;
    (void)name;
    Walk* w = (Walk*)h;
    return w->entries[w->next++] == 'x' ? RAR_BAD_DATA : 0;
}
BRSK_ARCHIVER_API int RARCloseArchive(intptr_t h)
{
    free((Walk*)h);
    return 0;
}

BRSK_ARCHIVER_API intptr_t ACEOpenArchive(AceOpenInfo* info)
{
    const intptr_t h = open_walk(info->ArchivePath, "ACE-ENTRIES:");
    info->OpenResult = h ? 0 : 1;
    return h;
}
BRSK_ARCHIVER_API int ACEReadHeader(intptr_t h, AceEntryHeader* header)
{
    Walk* w = (Walk*)h;
    const char c = w->entries[w->next];
    if (!c)
        return 1;
    memset(header, 0, sizeof *header);
    header->Attributes = c == 'd' ? ACE_ATTR_DIRECTORY : 0;
    return 0;
}
BRSK_ARCHIVER_API int ACEProcessFile(intptr_t h, int operation, const char* dest)
{
    (void)operation;
    (void)dest;
    Walk* w = (Walk*)h;
    return w->entries[w->next++] == 'p' ? ACE_PASSWORD_NEEDED : 0;
}
BRSK_ARCHIVER_API int ACECloseArchive(intptr_t h)
{
    free((Walk*)h);
    return 0;
}
