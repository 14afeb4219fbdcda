// cab32.so: cabinets. -x, -l and -c run on the common backend over the libmspack reader; -a packs files of a
// folder into a new cabinet over libgcab.
#include "Backend.h"
#include "CabCreate.h"
#include "CabReader.h"

#include <sys/stat.h>

namespace {

const arc::CommandRule kCommands[] = {
    {"-x", arc::Op::Extract, true, 0},
    {"-l", arc::Op::List, true, 0},
    {"-c", arc::Op::Test, true, 0},
    {"-a", arc::Op::Other, true, 0},
};

// "-r" belongs to -a alone; it is kept in the request's value, which no other cabinet switch uses.
constexpr std::string_view kRecurse = "recurse";

const arc::SwitchRule kSwitches[] = {
    {"-i", false, [](arc::Request&, std::string_view) {}},  // no dialog: libraries never show one
    {"-j", false, [](arc::Request& r, std::string_view) { r.keepFolders = false; }},
    {"-n", false, [](arc::Request& r, std::string_view) { r.overwrite = arc::Overwrite::IfNewer; }},
    {"-o", false, [](arc::Request& r, std::string_view) { r.overwrite = arc::Overwrite::Always; }},
    {"-r", false, [](arc::Request& r, std::string_view) { r.value = kRecurse; }},
    {"-ml:", true, [](arc::Request&, std::string_view) {}},  // every cabinet is written with MSZIP
};

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && (path.back() == '/' || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)));
}

int Create(arc::Job& job)
{
    const arc::Request& req = job.request();
    cab::CreateRequest create;
    create.archive = req.archive;
    create.recurse = req.value == kRecurse;
    size_t first = 0;
    if (!req.outDir.empty()) {
        create.baseFolder = req.outDir;
    } else if (!req.names.empty() && IsFolder(req.names.front())) {
        create.baseFolder = req.names.front();
        first = 1;
    }
    create.patterns.assign(req.names.begin() + long(first), req.names.end());
    std::vector<std::string> packed;
    int rc = cab::CreateCabinet(create, packed);
    for (const std::string& name : packed)
        job.reportLine("圧縮", name);
    if (rc != 0)
        job.reportLine("エラー", req.archive, rc);
    return rc;
}

int Dispatch(arc::Job& job)
{
    return job.request().op == arc::Op::Other ? Create(job) : arc::DispatchByOp(job);
}

const arc::Library kCab32 = {
    .name = "Cab32",
    .version = 98,
    .stopOnNonZero = false,
    .letterCommand = false,
    .backslashSeparates = true,
    .crcDigits = 8,
    .commands = kCommands,
    .switches = kSwitches,
    .makeReader = cab::MakeReader,
    .dispatch = Dispatch,
    .check = nullptr,
    .defaults = nullptr,
};

}  // namespace

BRSK_DEFINE_COMMON_INTERFACE(Cab, kCab32)
