/* Plays every archiver library the lister drives, for the lister's tests. An "archive" is a text file: the line
 * FAKEARC, then one entry per line with tab-separated fields
 *     name  unpacked  packed  crc(hex)  ratio  dosdate(hex)  dostime(hex)  attributetext  attributeword(hex)
 * A file without the first line does not open. Calls are noted, one line each, in the file $FAKEARC_LOG. For
 * IshFileList the file's whole text is the listing. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ArchiverAce.h"
#include "ArchiverCommon.h"
#include "ArchiverRar.h"

#define EXPORT __attribute__((visibility("default")))

typedef struct Walk {
    FILE* f;
} Walk;

typedef struct Entry {
    char name[ARC_NAME_MAX + 64];
    unsigned long long unpacked, packed;
    unsigned crc, ratio, date, time, attrWord;
    char attrText[64];
} Entry;

static void Note(const char* fmt, const char* arg, long n)
{
    const char* log = getenv("FAKEARC_LOG");
    if (!log || !*log)
        return;
    FILE* f = fopen(log, "a");
    if (!f)
        return;
    fprintf(f, fmt, arg, n);
    fputc('\n', f);
    fclose(f);
}

static intptr_t OpenWalk(const char* path)
{
    FILE* f = path && *path ? fopen(path, "rb") : NULL;
    char line[64];
    if (!f)
        return 0;
    if (!fgets(line, sizeof line, f) || strcmp(line, "FAKEARC\n") != 0) {
        fclose(f);
        return 0;
    }
    Walk* w = calloc(1, sizeof *w);
    w->f = f;
    return (intptr_t)w;
}

static int NextEntry(intptr_t h, Entry* e)
{
    static char line[ARC_NAME_MAX * 3];
    Walk* w = (Walk*)h;
    if (!w || !fgets(line, sizeof line, w->f))
        return -1;
    line[strcspn(line, "\n")] = 0;
    memset(e, 0, sizeof *e);
    char* fields[9] = {0};
    int n = 0;
    for (char* p = line; n < 9; ++n) {
        fields[n] = p;
        char* tab = strchr(p, '\t');
        if (!tab) {
            ++n;
            break;
        }
        *tab = 0;
        p = tab + 1;
    }
    if (n < 9)
        return -1;
    snprintf(e->name, sizeof e->name, "%s", fields[0]);
    e->unpacked = strtoull(fields[1], NULL, 10);
    e->packed = strtoull(fields[2], NULL, 10);
    e->crc = (unsigned)strtoul(fields[3], NULL, 16);
    e->ratio = (unsigned)strtoul(fields[4], NULL, 10);
    e->date = (unsigned)strtoul(fields[5], NULL, 16);
    e->time = (unsigned)strtoul(fields[6], NULL, 16);
    snprintf(e->attrText, sizeof e->attrText, "%s", fields[7]);
    e->attrWord = (unsigned)strtoul(fields[8], NULL, 16);
    return 0;
}

/* Copies a name into a field; a name as long as the field or longer fills it without a NUL. */
static void PutName(char* field, const char* name)
{
    size_t n = strlen(name);
    if (n >= ARC_NAME_MAX)
        memcpy(field, name, ARC_NAME_MAX);
    else
        memcpy(field, name, n + 1);
}

static int CloseWalk(intptr_t h)
{
    Walk* w = (Walk*)h;
    Note("close%s", "", 0);
    if (w) {
        fclose(w->f);
        free(w);
    }
    return 0;
}

/* Common interface. */
static intptr_t CommonOpen(intptr_t hwnd, const char* path, uint32_t mode)
{
    Note("open mode=%s%lx", "", (long)mode);
    return OpenWalk(path);
}

static int CommonFind(intptr_t h, ArcFindInfo* info)
{
    Entry e;
    if (NextEntry(h, &e) != 0)
        return -1;
    info->UnpackedSize = e.unpacked;
    info->PackedSize = e.packed;
    info->EntryCrc = e.crc;
    info->RatioPerMille = (uint16_t)e.ratio;
    info->DosDate = (uint16_t)e.date;
    info->DosTime = (uint16_t)e.time;
    PutName(info->EntryPath, e.name);
    memset(info->AttributeText, 0, sizeof info->AttributeText);
    memcpy(info->AttributeText, e.attrText, strlen(e.attrText) < 16 ? strlen(e.attrText) : 16);
    return 0;
}

#define COMMON(P)                                                                                             \
    EXPORT intptr_t P##OpenArchive(intptr_t hwnd, const char* path, uint32_t mode)                           \
    {                                                                                                         \
        return CommonOpen(hwnd, path, mode);                                                                 \
    }                                                                                                         \
    EXPORT int P##FindFirst(intptr_t h, const char* pattern, ArcFindInfo* info)                              \
    {                                                                                                         \
        Note("find pattern=%s%.0ld", pattern, 0);                                                            \
        return CommonFind(h, info);                                                                          \
    }                                                                                                         \
    EXPORT int P##FindNext(intptr_t h, ArcFindInfo* info) { return CommonFind(h, info); }                     \
    EXPORT int P##CloseArchive(intptr_t h) { return CloseWalk(h); }

COMMON(Unlha)
COMMON(UnZip)
COMMON(Cab)
COMMON(Bga)
COMMON(Yz1)
COMMON(Unarj)
COMMON(UnGCA)
COMMON(Tar)

/* RAR. */
EXPORT intptr_t RAROpenArchive(RarOpenInfo* info)
{
    Note("open rar comment=%s%ld", "", (long)info->CommentBufSize);
    return OpenWalk(info->ArchivePath);
}

static int WalkHeader(intptr_t h, char* name, uint64_t* unpacked, uint64_t* packed, uint32_t* crc, uint32_t* stamp,
                      uint32_t* attributes)
{
    Entry e;
    if (NextEntry(h, &e) != 0)
        return RAR_END_ARCHIVE;
    PutName(name, e.name);
    *unpacked = e.unpacked;
    *packed = e.packed;
    *crc = e.crc;
    *stamp = (uint32_t)e.date << 16 | (e.time & 0xFFFF);
    *attributes = e.attrWord;
    return 0;
}

EXPORT int RARReadHeader(intptr_t h, RarEntryHeader* hd)
{
    return WalkHeader(h, hd->EntryName, &hd->UnpackedSize, &hd->PackedSize, &hd->FileCrc, &hd->DosDateTime,
                      &hd->Attributes);
}

EXPORT int RARProcessFile(intptr_t h, int operation, const char* folder, const char* name)
{
    return operation == RAR_SKIP && folder && !*folder && name && !*name ? 0 : RAR_BAD_CALL;
}

EXPORT int RARCloseArchive(intptr_t h) { return CloseWalk(h); }

/* ACE: the handle is given also for a file that does not open; the open result says so. */
EXPORT intptr_t ACEOpenArchive(AceOpenInfo* info)
{
    Note("open ace path=%s%.0ld", info->ArchivePath, 0);
    intptr_t h = OpenWalk(info->ArchivePath);
    info->OpenResult = h ? 0 : 1;
    if (!h) {
        Walk* w = calloc(1, sizeof *w);
        w->f = tmpfile();
        h = (intptr_t)w;
    }
    return h;
}

EXPORT int ACEReadHeader(intptr_t h, AceEntryHeader* hd)
{
    return WalkHeader(h, hd->EntryName, &hd->UnpackedSize, &hd->PackedSize, &hd->FileCrc, &hd->DosDateTime,
                      &hd->Attributes);
}

EXPORT int ACEProcessFile(intptr_t h, int operation, const char* dest)
{
    return operation == ACE_SKIP && dest && !*dest ? 0 : 1;
}

EXPORT int ACECloseArchive(intptr_t h) { return CloseWalk(h); }

/* ish: the file's text is the listing. */
EXPORT int IshFileList(const char* path, char* buf, uint16_t len)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return 1;
    size_t n = fread(buf, 1, len ? len - 1u : 0u, f);
    buf[n] = 0;
    fclose(f);
    return 0;
}

/* lz32: present only; the lister reads the header itself. */
EXPORT void LZClose(int handle) {}
