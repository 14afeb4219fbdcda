/* The RAR library interface (unrar.so): an entry-by-entry walk. C linkage, UTF-8 text. */
#pragma once

#include "ArchiverCommon.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Results. Any non-zero result ends a walk. */
enum {
    RAR_OK = 0,
    RAR_END_ARCHIVE = 10,
    RAR_NO_MEMORY = 11,
    RAR_BAD_DATA = 12,
    RAR_BAD_ARCHIVE = 13,
    RAR_UNKNOWN_FORMAT = 14,
    RAR_EOPEN = 15,
    RAR_ECREATE = 16,
    RAR_BAD_CALL = 17,
    RAR_EREAD = 18,
    RAR_EWRITE = 19,
    RAR_SMALL_BUF = 20,
    RAR_BAD_PASSWORD = 22
};

enum { RAR_OPEN_LIST = 0, RAR_OPEN_EXTRACT = 1 };
enum { RAR_SKIP = 0, RAR_TEST = 1, RAR_EXTRACT = 2 };

#define RAR_ENTRY_ENCRYPTED 0x04u /* RarEntryHeader.Flags */
#define RAR_ATTR_DIRECTORY 0x10u  /* RarEntryHeader.Attributes */

typedef struct RarOpenInfo {
    const char* ArchivePath;
    uint32_t OpenMode;        /* RAR_OPEN_LIST or RAR_OPEN_EXTRACT */
    uint32_t OpenResult;      /* written by the library when the open fails */
    char* CommentBuf;         /* may be NULL */
    uint32_t CommentBufSize;
    uint32_t CommentSize;     /* not used */
    uint32_t CommentState;    /* not used */
} RarOpenInfo;

typedef struct RarEntryHeader {
    char ArchiveName[ARC_NAME_MAX];
    char EntryName[ARC_NAME_MAX];   /* "/" between folders */
    uint32_t Flags;
    uint64_t PackedSize;
    uint64_t UnpackedSize;
    uint32_t HostOs;
    uint32_t FileCrc;
    uint32_t DosDateTime;           /* DOS date in the high 16 bits, time in the low */
    uint32_t UnpackVersion;
    uint32_t Method;
    uint32_t Attributes;
} RarEntryHeader;

/* Data callback: a block of extracted data; answer non-zero to go on. */
typedef int (*RarProcessDataProc)(unsigned char* block, int32_t size);

typedef intptr_t (*RarOpenArchiveFn)(RarOpenInfo* info);
typedef int (*RarReadHeaderFn)(intptr_t handle, RarEntryHeader* header);
typedef int (*RarProcessFileFn)(intptr_t handle, int operation, const char* destFolder, const char* destName);
typedef void (*RarSetPasswordFn)(intptr_t handle, const char* password);
typedef void (*RarSetProcessDataProcFn)(intptr_t handle, RarProcessDataProc callback);
typedef int (*RarCloseArchiveFn)(intptr_t handle);

#ifdef __cplusplus
}
#endif
