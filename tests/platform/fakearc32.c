/*
 * Gives two C entry points with fixed answers for loader tests.
 */
#include <stdint.h>

uint16_t FakeGetVersion(void) { return 123; }
int FakeCheckArchive(const char* path, int mode) { return path && mode == 0; }
