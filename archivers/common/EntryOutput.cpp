#include "EntryOutput.h"

#include "ArchiverCommon.h"

namespace arc {

void SplitDestination(const std::string& full, const std::string& entry, std::string& outDir,
                      std::string& relative)
{
    if (full.empty()) {
        outDir = "./";
        relative = entry;
        return;
    }
    if (full.size() >= entry.size() && full.compare(full.size() - entry.size(), entry.size(), entry) == 0) {
        outDir = full.substr(0, full.size() - entry.size());
        if (outDir.empty())
            outDir = "./";
        relative = entry;
        return;
    }
    if (full.back() == '/') {
        outDir = full;  // the output folder alone: the entry goes below it
        relative = entry;
        return;
    }
    const size_t slash = full.rfind('/');
    outDir = slash == std::string::npos ? "./" : full.substr(0, slash + 1);
    relative = slash == std::string::npos ? full : full.substr(slash + 1);
}

int WriteFileEntry(SafeWriter& writer, const std::vector<std::string>& parts, const WriteFacts& facts,
                   const std::function<int(DataSink&)>& fill)
{
    SafeWriter::File file;
    Skip skip = Skip::None;
    if (const int r = writer.createFile(parts, facts, file, skip))
        return r;
    if (skip != Skip::None)
        return ARC_OK;
    if (const int r = fill(file))
        return r;  // the unfinished file goes with `file`
    return writer.commit(file, facts);
}

}
