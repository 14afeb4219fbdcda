// Creating a cabinet (one MSZIP folder) from files below a base folder over libgcab. The cabinet is written beside
// the named file and renamed over it only when complete.
#pragma once

#include <string>
#include <vector>

namespace cab {

struct CreateRequest {
    std::string archive;
    std::string baseFolder;             // names are taken relative to it, "/" at the end
    std::vector<std::string> patterns;  // none: every file
    bool recurse = false;
};

// 0 or an archiver error number; `packed` receives the names packed, in cabinet order.
int CreateCabinet(const CreateRequest& req, std::vector<std::string>& packed);

}  // namespace cab
