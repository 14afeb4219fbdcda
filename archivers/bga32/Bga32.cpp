// bga32.so: BGA archives (.gza with gzip members, .bza with bzip2 members). Commands x and t, d and n.
#include "Backend.h"
#include "BgaEdit.h"
#include "BgaReader.h"

namespace {

using arc::Op;
using arc::Request;

const arc::CommandRule kCommands[] = {
    {"x", Op::Extract, true, 0}, {"t", Op::Test, true, 0}, {"d", Op::Other, true, 0}, {"n", Op::Other, true, 0},
};

void NoEffect(Request&, std::string_view) {}

// The program's switches; -i asked the Windows library for no dialog and changes nothing here.
const arc::SwitchRule kSwitches[] = {
    {"-a", false, [](Request& r, std::string_view) { r.allAttributes = true; }},
    {"-j", false, [](Request& r, std::string_view) { r.keepFolders = false; }},
    {"-n", false, [](Request& r, std::string_view) { r.overwrite = arc::Overwrite::IfNewer; }},
    {"-o", false, [](Request& r, std::string_view) { r.overwrite = arc::Overwrite::Always; }},
    {"-r", false, [](Request& r, std::string_view) { r.fullPathMatch = false; }},
    {"-f", true, [](Request& r, std::string_view v) { r.value = std::string(v); }},
    {"-i", false, NoEffect},
};

int Dispatch(arc::Job& job)
{
    switch (job.request().command[0]) {
    case 'd': return bga::DeleteCommand(job);
    case 'n': return bga::RenameCommand(job);
    default: return arc::DispatchByOp(job);
    }
}

const arc::Library kBga = {
    .name = "Bga32",
    .version = 100,
    .stopOnNonZero = false,
    .letterCommand = true,
    .backslashSeparates = true,
    .crcDigits = 8,
    .commands = kCommands,
    .switches = kSwitches,
    .makeReader = bga::MakeReader,
    .dispatch = Dispatch,
    .check = bga::CheckArchive,
    // Without -a, entries marked hidden or system stay in the archive; without -r a name without a folder
    // means the member at the top.
    .defaults = [](Request& r) {
        r.allAttributes = false;
        r.fullPathMatch = true;
    },
};

}

BRSK_DEFINE_COMMON_INTERFACE(Bga, kBga)
