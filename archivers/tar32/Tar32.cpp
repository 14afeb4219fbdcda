// tar32.so: the TAR family. -x extract, -t test, -c create; "tnf" and the bundled forms of the tar tool.
#include "Backend.h"
#include "TarCommandLine.h"
#include "TarCreate.h"
#include "TarReader.h"

namespace {

using arc::Op;
using arc::Request;

const arc::CommandRule kCommands[] = {
    {"-x", Op::Extract, true, 0},
    {"-t", Op::Test, true, 0},
    {"-c", Op::Other, true, 0},
};

void NoEffect(Request&, std::string_view) {}

// The compression travels in Request::value as "<kind><level>": "z9", "B", "J9" (xz), "G" (compress), "S" (zstd),
// "4" (lz4), "L" (lzip).
void Compression(Request& r, char kind, std::string_view level)
{
    if (level.size() > 1 || (level.size() == 1 && (level[0] < '0' || level[0] > '9'))) {
        r.value = "?"; // not a level: the command is refused
        return;
    }
    r.value = std::string(1, kind) + std::string(level);
}

const arc::SwitchRule kSwitches[] = {
    {"-v", false, [](Request& r, std::string_view) { r.quiet = false; }},
    {"-z", true, [](Request& r, std::string_view v) { Compression(r, 'z', v); }},
    {"-B", true, [](Request& r, std::string_view v) { Compression(r, 'B', v); }},
    {"-G", false, [](Request& r, std::string_view) { r.value = "G"; }},
    {"-J", true, [](Request& r, std::string_view v) { Compression(r, 'J', v); }},
    {"--zstd", false, [](Request& r, std::string_view) { r.value = "S"; }},
    {"--lz4", false, [](Request& r, std::string_view) { r.value = "4"; }},
    {"--lzip", false, [](Request& r, std::string_view) { r.value = "L"; }},
    // -f names the archive, which here always follows; -i asked for no dialog; "n" of "tnf" for no recursion.
    {"-f", false, NoEffect},
    {"-i", false, NoEffect},
    {"-n", false, NoEffect},
};

int Create(arc::Job& job)
{
    const Request& req = job.request();
    tar::CreateRequest c;
    c.archive = req.archive;
    if (req.names.empty() || req.value == "?")
        return ARC_ERR_COMMAND;
    c.baseFolder = req.names.front();
    c.patterns.assign(req.names.begin() + 1, req.names.end());
    if (!req.value.empty()) {
        switch (req.value[0]) {
        case 'z': c.compression = tar::Compression::Gzip; break;
        case 'B': c.compression = tar::Compression::Bzip2; break;
        case 'G': c.compression = tar::Compression::Compress; break;
        case 'J': c.compression = tar::Compression::Xz; break;
        case 'S': c.compression = tar::Compression::Zstd; break;
        case '4': c.compression = tar::Compression::Lz4; break;
        case 'L': c.compression = tar::Compression::Lzip; break;
        }
        if (req.value.size() == 2)
            c.level = req.value[1] - '0';
    }
    return tar::CreateArchive(c, job);
}

int Dispatch(arc::Job& job)
{
    switch (job.request().command[1]) {
    case 'x':
        return job.extract();
    case 't':
        return job.test();
    case 'c':
        return Create(job);
    default:
        return ARC_ERR_COMMAND;
    }
}

int Check(const char* path, int)
{
    return tar::ArchiveType(path) != TAR_TYPE_NONE ? 1 : 0;
}

const arc::Library kTar = {
    .name = "Tar32",
    .version = 100,
    .stopOnNonZero = true,
    .letterCommand = false,
    .backslashSeparates = false,
    .crcDigits = 8,
    .commands = kCommands,
    .switches = kSwitches,
    .makeReader = tar::MakeReader,
    .dispatch = Dispatch,
    .check = Check,
    .defaults = [](Request& r) { r.quiet = true; }, // each entry is reported with -v only
    .rewriteLine = tar::SpellOutSwitches,
};

}

BRSK_DEFINE_COMMON_INTERFACE(Tar, kTar)
BRSK_ARCHIVER_API int TarGetArchiveType(const char* path);
int TarGetArchiveType(const char* path)
{
    return arc::Guarded(int(TAR_TYPE_NONE), int(TAR_TYPE_NONE), [&] { return tar::ArchiveType(path); });
}
