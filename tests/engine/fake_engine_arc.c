/* One library that plays every archiver for the engine tests: each entry point records how it was called and
 * answers what the test set up. The tests link it under every library name (symbolic links to this one file),
 * so all names share one state, and keep it loaded themselves so that state outlives each call. */
#include "ArchiverAce.h"
#include "ArchiverCommon.h"
#include "ArchiverLz.h"
#include "ArchiverRar.h"

#include <stdio.h>
#include <string.h>

#define API __attribute__((visibility("default")))

static char g_log[65536];
static char g_report[65536];
static int g_result;
static int g_tarType;
static intptr_t g_lastHwnd;
static int g_owners;
static ArchiverProc g_callback;
static int g_callbackAnswer;

static void logline(const char* fmt, const char* a, const char* b)
{
    size_t used = strlen(g_log);
    snprintf(g_log + used, sizeof g_log - used, fmt, a ? a : "(null)", b ? b : "(null)");
}

API void FakeReset(void)
{
    g_log[0] = g_report[0] = 0;
    g_result = g_tarType = g_owners = 0;
    g_lastHwnd = 0;
    g_callback = 0;
}
API const char* FakeLog(void) { return g_log; }
API void FakeSetResult(int result) { g_result = result; }
API void FakeSetReport(const char* report) { snprintf(g_report, sizeof g_report, "%s", report); }
API void FakeSetTarType(int type) { g_tarType = type; }
API intptr_t FakeLastHwnd(void) { return g_lastHwnd; }
API int FakeOwners(void) { return g_owners; }
API int FakeCallbackAnswer(void) { return g_callbackAnswer; }

static int command(const char* prefix, intptr_t hwnd, const char* line, char* out, uint32_t size)
{
    g_lastHwnd = hwnd;
    logline("%s|%s\n", prefix, line);
    if (g_callback) {
        ArcExtractInfo info;
        memset(&info, 0, sizeof info);
        info.FileSize = 10;
        strcpy(info.SourceName, "entry.txt");
        g_callback(hwnd, ARC_MSG_EXTRACT, ARC_STATE_BEGIN, &info);
        info.BytesWritten = 10;
        g_callback(hwnd, ARC_MSG_EXTRACT, ARC_STATE_WRITING, &info);
        g_callbackAnswer = g_callback(hwnd, ARC_MSG_EXTRACT, ARC_STATE_END, &info);
    }
    if (out && size) {
        strncpy(out, g_report, size - 1);
        out[size - 1] = 0;
    }
    return g_result;
}

#define FAKE_COMMON(P)                                                                                        \
    API int P(intptr_t hwnd, const char* line, char* out, uint32_t size) { return command(#P, hwnd, line, out, size); } \
    API int P##SetOwnerWindowEx(intptr_t hwnd, ArchiverProc cb) { (void)hwnd; ++g_owners; g_callback = cb; return 1; } \
    API int P##KillOwnerWindowEx(intptr_t hwnd) { (void)hwnd; --g_owners; g_callback = 0; return 1; }

FAKE_COMMON(Unlha)
FAKE_COMMON(UnZip)
FAKE_COMMON(Cab)
FAKE_COMMON(Bga)
FAKE_COMMON(Tar)
FAKE_COMMON(Unarj)
FAKE_COMMON(Yz1)
FAKE_COMMON(UnGCA)
FAKE_COMMON(Zip)

API int TarGetArchiveType(const char* path) { (void)path; return g_tarType; }
API int Ish(intptr_t hwnd, const char* line) { g_lastHwnd = hwnd; logline("Ish|%s%s\n", line, ""); return g_result; }

/* RAR and ACE: a scripted archive of up to 16 entries. */
typedef struct {
    char name[256];
    uint32_t flags;
    uint32_t attributes;
    uint64_t size;
    int testResult;
    int passwordResult; /* answer while no password is set */
} FakeEntry;

static FakeEntry g_entries[16];
static int g_entryCount;
static int g_cursor;
static int g_openResult;
static int g_open;
static char g_password[256];
static RarProcessDataProc g_dataProc;

API void FakeArchiveReset(int openResult)
{
    g_entryCount = 0;
    g_openResult = openResult;
    g_password[0] = 0;
}
API void FakeArchiveAdd(const char* name, uint32_t flags, uint32_t attributes, int testResult, int passwordResult)
{
    if (g_entryCount >= 16)
        return;
    FakeEntry* e = &g_entries[g_entryCount++];
    snprintf(e->name, sizeof e->name, "%s", name);
    e->flags = flags;
    e->attributes = attributes;
    e->size = 100;
    e->testResult = testResult;
    e->passwordResult = passwordResult;
}
API int FakeArchiveOpenCount(void) { return g_open; }

static intptr_t openArchive(const char* path, uint32_t mode, uint32_t* result)
{
    logline("open|%s|", path, "");
    logline("%s%s\n", mode ? "extract" : "list", "");
    if (g_openResult) {
        *result = (uint32_t)g_openResult;
        return 0;
    }
    g_cursor = -1;
    ++g_open;
    return 42;
}

static int entryResult(const FakeEntry* e, int operation)
{
    if (operation == 0)
        return 0;
    if (e->passwordResult && strcmp(g_password, "secret") != 0)
        return e->passwordResult;
    return e->testResult;
}

API intptr_t RAROpenArchive(RarOpenInfo* info) { return openArchive(info->ArchivePath, info->OpenMode, &info->OpenResult); }
API int RARReadHeader(intptr_t h, RarEntryHeader* header)
{
    (void)h;
    if (++g_cursor >= g_entryCount)
        return RAR_END_ARCHIVE;
    memset(header, 0, sizeof *header);
    const FakeEntry* e = &g_entries[g_cursor];
    strcpy(header->EntryName, e->name);
    header->Flags = e->flags;
    header->Attributes = e->attributes;
    header->UnpackedSize = e->size;
    return 0;
}
API int RARProcessFile(intptr_t h, int operation, const char* folder, const char* name)
{
    (void)h;
    char op[8];
    snprintf(op, sizeof op, "%d", operation);
    logline("process|%s|", op, "");
    logline("%s|%s\n", folder, name);
    const FakeEntry* e = &g_entries[g_cursor];
    if (operation == RAR_EXTRACT && g_dataProc)
        g_dataProc(0, (int32_t)e->size);
    return entryResult(e, operation);
}
API void RARSetPassword(intptr_t h, const char* password) { (void)h; snprintf(g_password, sizeof g_password, "%s", password); logline("password|%s%s\n", password, ""); }
API void RARSetProcessDataProc(intptr_t h, RarProcessDataProc proc) { (void)h; g_dataProc = proc; }
API int RARCloseArchive(intptr_t h) { (void)h; --g_open; g_password[0] = 0; logline("close%s%s\n", "", ""); return 0; }

API intptr_t ACEOpenArchive(AceOpenInfo* info) { return openArchive(info->ArchivePath, info->OpenMode, &info->OpenResult); }
API int ACEReadHeader(intptr_t h, AceEntryHeader* header)
{
    (void)h;
    if (++g_cursor >= g_entryCount)
        return ACE_END_OF_ARCHIVE;
    memset(header, 0, sizeof *header);
    const FakeEntry* e = &g_entries[g_cursor];
    strcpy(header->EntryName, e->name);
    header->Attributes = e->attributes;
    return 0;
}
API int ACEProcessFile(intptr_t h, int operation, const char* dest)
{
    (void)h;
    char op[8];
    snprintf(op, sizeof op, "%d", operation);
    logline("process|%s|", op, "");
    logline("%s%s\n", dest, "");
    return entryResult(&g_entries[g_cursor], operation);
}
API int ACESetPassword(intptr_t h, const char* password) { (void)h; snprintf(g_password, sizeof g_password, "%s", password); logline("password|%s%s\n", password, ""); return 0; }
API int ACECloseArchive(intptr_t h) { (void)h; --g_open; g_password[0] = 0; logline("close%s%s\n", "", ""); return 0; }
