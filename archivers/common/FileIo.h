// Whole reads and writes on a descriptor: the loops every library needs around pread and write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace arc {

// Reads exactly size bytes at offset; false on a short read or an error.
bool ReadAt(int fd, uint64_t offset, void* buf, size_t size);

// Reads up to size bytes at offset, as pread does, but not cut short by a signal: the count, 0 at the end of the
// file, -1 on an error.
long ReadSomeAt(int fd, uint64_t offset, void* buf, size_t size);

// Writes all of size bytes. 0, ARC_ERR_DISK_FULL or ARC_ERR_WRITE.
int WriteAll(int fd, const void* data, size_t size);

// Copies size bytes from offset in `from` to the end of `to`, through buf. 0, ARC_ERR_READ (also when `from`
// ends first), ARC_ERR_DISK_FULL or ARC_ERR_WRITE.
int CopyRange(int from, int to, uint64_t offset, uint64_t size, std::vector<uint8_t>& buf);

// Closes fd (when >= 0) without changing errno, for clean-up on a failure path whose errno is still to be read.
void CloseKeepErrno(int fd);

}
