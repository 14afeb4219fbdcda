// Tar -c: a new archive from the files of a folder. The archive is written under a temporary name beside the
// named file and renamed over it only when complete; on any failure the named file is left as it was.
#pragma once

#include "Backend.h"

namespace tar {

enum class Compression { None, Gzip, Compress, Bzip2, Xz, Zstd, Lz4, Lzip };

struct CreateRequest {
    std::string archive;
    std::string baseFolder;            // entries are stored relative to it
    std::vector<std::string> patterns; // none, "*" or "*.*": everything under the folder
    Compression compression = Compression::None;
    int level = 0;                      // 1-9; 0 = the compressor's default
};

// 0, ARC_ERR_FILE_NOT_FOUND (no such folder), ARC_ERR_READ (a file could not be read), ARC_ERR_WRITE,
// ARC_ERR_DISK_FULL or kErrCannotCreate. Each stored entry is named in the report.
int CreateArchive(const CreateRequest& req, arc::Job& job);

constexpr int kErrCannotCreate = 0x8040; // "書庫を作成することが出来ません"

}
