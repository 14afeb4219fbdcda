/* The LZ expansion interface (lz32.so) for SZDD-compressed files. C linkage, UTF-8 paths. */
#pragma once

#include "ArchiverCommon.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { LZ_OPEN_READ = 0x0000, LZ_OPEN_CREATE = 0x1000 };

typedef struct LzOpenRecord {
    int32_t ErrorCode;           /* errno of a failed open, else 0 */
    char PathName[ARC_NAME_MAX]; /* the path opened */
} LzOpenRecord;

/* LZOpenFileA: a handle >= 0, negative on failure. LZCopy: bytes written, negative on failure. */
typedef int (*LzOpenFileFn)(const char* path, LzOpenRecord* record, uint16_t style);
typedef int64_t (*LzCopyFn)(int source, int target);
typedef void (*LzCloseFn)(int handle);

#ifdef __cplusplus
}
#endif
