/* The ACE library interface (unace.so): an entry-by-entry walk, with an optional data callback. C linkage, UTF-8
 * text. */
#pragma once

#include "ArchiverCommon.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { ACE_OK = 0, ACE_END_OF_ARCHIVE = 10, ACE_PASSWORD_NEEDED = 131 }; /* other values: archiver error numbers */
enum { ACE_OPEN_LIST = 0, ACE_OPEN_EXTRACT = 1 };
enum { ACE_SKIP = 0, ACE_TEST = 1, ACE_EXTRACT = 2 };

#define ACE_ATTR_DIRECTORY 0x10u /* AceEntryHeader.Attributes */

typedef struct AceOpenInfo {
    const char* ArchivePath;
    uint32_t OpenMode;        /* ACE_OPEN_LIST or ACE_OPEN_EXTRACT */
    uint32_t OpenResult;      /* non-zero when the open failed */
    uint32_t Reserved[4];     /* left zero */
} AceOpenInfo;

typedef struct AceEntryHeader {
    char ArchiveName[ARC_NAME_MAX];
    char EntryName[ARC_NAME_MAX];   /* "/" between folders */
    uint32_t Flags;
    uint64_t PackedSize;
    uint64_t UnpackedSize;
    uint32_t FileCrc;
    uint32_t DosDateTime;           /* DOS date in the high 16 bits, time in the low */
    uint32_t HostOs;
    uint32_t Method;
    uint32_t Attributes;
} AceEntryHeader;

typedef intptr_t (*AceOpenArchiveFn)(AceOpenInfo* info);
typedef int (*AceReadHeaderFn)(intptr_t handle, AceEntryHeader* header);
typedef int (*AceProcessFileFn)(intptr_t handle, int operation, const char* destPath);
typedef int (*AceSetPasswordFn)(intptr_t handle, const char* password);
typedef int (*AceCloseArchiveFn)(intptr_t handle); /* non-zero = failure */

/* Data callback of a handle (ACESetProcessDataProc; optional for callers): each block of the entry in hand as it
 * is made, also while testing, and a null block of size 0 at every MiB of work that makes none of it (earlier
 * solid members decoded to reach it). Answer 0 to stop: the entry then answers ARC_ERR_STOPPED and is not kept. */
typedef int (*AceProcessDataProc)(unsigned char* block, int32_t size);
typedef int (*AceSetProcessDataProcFn)(intptr_t handle, AceProcessDataProc callback); /* 0 = done */

#ifdef __cplusplus
}
#endif
