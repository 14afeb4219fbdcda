// The TAR family over libarchive: tar in its plain, gzip, bzip2, xz, zstd and compress forms, and a lone gzip,
// bzip2 or xz file read as one entry named after the file.
#pragma once

#include "Backend.h"

#include <memory>
#include <string>

namespace tar {

// The family member a file is: 1 tar, 2 tar.gz, 3 gz, 4 tar.Z, 5 tar.bz2, 6 bz2, 7 tar.xz, 8 xz, 9 tar.zst,
// 0 none of them (TAR_TYPE_* of ArchiverCommon.h).
int ArchiveType(const char* path);

std::unique_ptr<arc::Reader> MakeReader();

// The one entry name of a lone compressed file: its file name without the last extension.
std::string LoneEntryName(const std::string& archivePath);

}
