/* The common calling interface of the archiver libraries (unlha32.so, unzip32.so, cab32.so, tar32.so, ...).
 * C linkage, UTF-8 text. Each library exports these entry points under its own prefix P (Unlha, UnZip, Cab, Bga,
 * Tar, Unarj, Yz1, UnGCA, Zip): the command function is P itself, the others P + name (UnlhaCheckArchive).
 * Callers resolve them by name and call them through the typedefs below. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#define BRSK_EXTERN_C extern "C"
#else
#define BRSK_EXTERN_C
#endif
/* Marks an exported entry point in a library source (the libraries build with hidden visibility). */
#define BRSK_ARCHIVER_API BRSK_EXTERN_C __attribute__((visibility("default")))

#define ARC_NAME_MAX 4096 /* bytes of a name field, NUL included */

#ifdef __cplusplus
extern "C" {
#endif

/* Archiver error numbers (0 = success). */
enum {
    ARC_OK = 0,
    ARC_ERR_DISK_FULL = 0x8005,
    ARC_ERR_UNSUPPORTED_METHOD = 0x8009,
    ARC_ERR_PASSWORD = 0x800A,
    ARC_ERR_CHECKSUM = 0x800C,
    ARC_ERR_MAKE_DIRECTORY = 0x8012,
    ARC_ERR_WRITE = 0x8013,
    ARC_ERR_BROKEN_HEADER = 0x8017,
    ARC_ERR_CANNOT_OPEN = 0x8018,
    ARC_ERR_NOT_ARCHIVE = 0x8019,
    ARC_ERR_READ = 0x801A,
    ARC_ERR_COMMAND = 0x801C,
    ARC_ERR_NO_MEMORY = 0x801D,
    ARC_ERR_STOPPED = 0x8020,
    ARC_ERR_PATH_TOO_LONG = 0x8026,
    ARC_ERR_NAME_TAKEN = 0x8028,
    ARC_ERR_RESPONSE_FILE = 0x802A,
    ARC_ERR_NAME_NEEDED = 0x802B,
    ARC_ERR_MISSING_DATA = 0x802D, /* a volume of a set is missing */
    ARC_ERR_UNSAFE_PATH = 0x8030,
    ARC_ERR_FILE_NOT_FOUND = 0x8031
};

/* Progress record passed to the owner-window callback. */
typedef struct ArcExtractInfo {
    uint64_t FileSize;                /* size of the entry in hand */
    uint64_t BytesWritten;            /* bytes of it written so far */
    char SourceName[ARC_NAME_MAX];    /* entry name, UTF-8, NUL-terminated */
    char DestinationPath[ARC_NAME_MAX]; /* file being written, UTF-8 ("" while testing) */
} ArcExtractInfo;

/* Callback states. */
enum { ARC_STATE_BEGIN = 0, ARC_STATE_WRITING = 1, ARC_STATE_END = 2 };
#define ARC_MSG_EXTRACT 0x0800u /* the message number passed with every progress call */

/* Owner-window callback. The answer means "stop" when non-zero for UnZip and Tar, when zero for every other
 * library; a stopped command answers ARC_ERR_STOPPED. */
typedef int16_t (*ArchiverProc)(intptr_t hwnd, uint32_t msg, uint32_t state, ArcExtractInfo* info);

/* Password prompt of the program, registered for a window with P##SetPasswordProcEx beside the owner window and
 * dropped with it by P##KillOwnerWindowEx. A library calls it during a command run with that window when an entry
 * is encrypted and no password it knows opens it: the prompt writes the password (UTF-8, NUL-terminated, cut to
 * bufSize - 1 bytes) into buf and answers non-zero, or answers 0 when the user cancelled. entry: the entry's name. */
typedef int (*ArchiverPasswordProc)(intptr_t hwnd, const char* entry, char* buf, uint32_t bufSize);
#define ARC_PASSWORD_MAX 1024 /* bytes of the password buffer, NUL included */

/* One entry as the find calls deliver it. Text fields are UTF-8, NUL-terminated. */
typedef struct ArcFindInfo {
    uint64_t UnpackedSize;
    uint64_t PackedSize;
    uint32_t EntryCrc;       /* LZH: the 16-bit CRC; others: CRC-32 */
    uint32_t FlagWord;       /* library flags (bit 0: encrypted) */
    uint32_t OsTypeWord;     /* library OS type */
    uint16_t RatioPerMille;  /* packed size as a share of the unpacked size */
    uint16_t DosDate;
    uint16_t DosTime;
    char EntryPath[ARC_NAME_MAX];
    char AttributeText[16];
    char MethodText[16];
} ArcFindInfo;

#define ARC_FLAG_ENCRYPTED 0x0001u

/* Mode bit of OpenArchive that the LZH lister passes; accepted by every library, no effect of its own. */
#define ARC_OPEN_LIST_MODE 0x800000u

typedef int (*ArcCommandFn)(intptr_t hwnd, const char* cmdLine, char* out, uint32_t outSize);
typedef int (*ArcCheckArchiveFn)(const char* path, int mode);
typedef int (*ArcGetFileCountFn)(const char* path);
typedef intptr_t (*ArcOpenArchiveFn)(intptr_t hwnd, const char* path, uint32_t mode);
typedef int (*ArcFindFirstFn)(intptr_t handle, const char* pattern, ArcFindInfo* info);
typedef int (*ArcFindNextFn)(intptr_t handle, ArcFindInfo* info);
typedef int (*ArcCloseArchiveFn)(intptr_t handle);
typedef uint16_t (*ArcGetVersionFn)(void);
typedef int (*ArcSetOwnerWindowExFn)(intptr_t hwnd, ArchiverProc callback);
typedef int (*ArcKillOwnerWindowExFn)(intptr_t hwnd);
typedef int (*ArcSetPasswordProcExFn)(intptr_t hwnd, ArchiverPasswordProc prompt);

/* Tar32 only: 1 tar, 2 tar.gz, 3 gz, 4 tar.Z, 5 tar.bz2, 6 bz2, 7 tar.xz, 8 xz, 9 tar.zst, 0 none. */
typedef int (*TarGetArchiveTypeFn)(const char* path);
enum {
    TAR_TYPE_NONE = 0, TAR_TYPE_TAR = 1, TAR_TYPE_TAR_GZ = 2, TAR_TYPE_GZ = 3, TAR_TYPE_TAR_Z = 4,
    TAR_TYPE_TAR_BZ2 = 5, TAR_TYPE_BZ2 = 6, TAR_TYPE_TAR_XZ = 7, TAR_TYPE_XZ = 8, TAR_TYPE_TAR_ZST = 9,
    TAR_TYPE_TAR_LZ4 = 10, TAR_TYPE_TAR_LZIP = 11
};

/* Ish32: Ish(hwnd, cmdLine), IshFileList(path, buf, len), IshGetVersion(), and IshSetOwnerWindowEx and
 * IshKillOwnerWindowEx as in the common interface: Ish calls the callback of its window. */
typedef int (*IshCommandFn)(intptr_t hwnd, const char* cmdLine);
typedef int (*IshFileListFn)(const char* path, char* buf, uint16_t len);
typedef uint16_t (*IshGetVersionFn)(void);

#ifdef __cplusplus
}
#endif

/* Declares the common entry points of prefix P in a library source, e.g. BRSK_DECLARE_COMMON_INTERFACE(Unlha). */
#define BRSK_DECLARE_COMMON_INTERFACE(P)                                                                    \
    BRSK_ARCHIVER_API int P(intptr_t hwnd, const char* cmdLine, char* out, uint32_t outSize);               \
    BRSK_ARCHIVER_API int P##CheckArchive(const char* path, int mode);                                      \
    BRSK_ARCHIVER_API int P##GetFileCount(const char* path);                                                \
    BRSK_ARCHIVER_API intptr_t P##OpenArchive(intptr_t hwnd, const char* path, uint32_t mode);              \
    BRSK_ARCHIVER_API int P##FindFirst(intptr_t handle, const char* pattern, ArcFindInfo* info);            \
    BRSK_ARCHIVER_API int P##FindNext(intptr_t handle, ArcFindInfo* info);                                  \
    BRSK_ARCHIVER_API int P##CloseArchive(intptr_t handle);                                                 \
    BRSK_ARCHIVER_API uint16_t P##GetVersion(void);                                                         \
    BRSK_ARCHIVER_API int P##SetOwnerWindowEx(intptr_t hwnd, ArchiverProc callback);                        \
    BRSK_ARCHIVER_API int P##KillOwnerWindowEx(intptr_t hwnd);                                             \
    BRSK_ARCHIVER_API int P##SetPasswordProcEx(intptr_t hwnd, ArchiverPasswordProc prompt)
