#include "Destination.h"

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
    const size_t slash = full.rfind('/');
    outDir = slash == std::string::npos ? "./" : full.substr(0, slash + 1);
    relative = slash == std::string::npos ? full : full.substr(slash + 1);
}

}
