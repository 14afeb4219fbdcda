/* Plays one archiver library for the version window: built once per library file name, each with FAKE_LIB set
 * to its library number, and answering only that library's own version call (FAKE_LIB x 100 + FAKE_LIB), so
 * that a line reading the wrong library or the wrong entry point shows up. Libraries 1 and 2 answer 182 and 200. */
#include "ArchiverCommon.h"

#if FAKE_LIB == 1
#define ENTRY UnlhaGetVersion
#define ANSWER 182
#elif FAKE_LIB == 2
#define ENTRY UnZipGetVersion
#define ANSWER 200
#elif FAKE_LIB == 3
#define ENTRY CabGetVersion
#elif FAKE_LIB == 5
#define ENTRY BgaGetVersion
#elif FAKE_LIB == 6
#define ENTRY Yz1GetVersion
#elif FAKE_LIB == 8
#define ENTRY UnarjGetVersion
#elif FAKE_LIB == 9
#define ENTRY IshGetVersion
#elif FAKE_LIB == 10
#define ENTRY UnGCAGetVersion
#elif FAKE_LIB == 11
#define ENTRY TarGetVersion
#endif

#ifndef ANSWER
#define ANSWER (FAKE_LIB * 100 + FAKE_LIB)
#endif

BRSK_ARCHIVER_API uint16_t ENTRY(void) { return ANSWER; }
