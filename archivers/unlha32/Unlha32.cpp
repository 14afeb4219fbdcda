// unlha32.so: LZH archives. Commands x e l v t, and d and n over the member walk.
#include "Backend.h"
#include "LzhEditCommands.h"
#include "LzhReader.h"

namespace {

using arc::Op;
using arc::Request;

const arc::CommandRule kCommands[] = {
    {"x", Op::Extract, true, 0}, {"e", Op::Extract, false, 0}, {"l", Op::List, true, 0},
    {"v", Op::List, true, 1},    {"t", Op::Test, true, 0},     {"d", Op::Other, true, 0},
    {"n", Op::Other, true, 0},
};

void NoEffect(Request&, std::string_view) {}

// The program's switches; those that asked the Windows library for no window or message change nothing here.
const arc::SwitchRule kSwitches[] = {
    {"-x0", false, [](Request& r, std::string_view) { r.keepFolders = false; }},
    {"-x1", false, NoEffect},
    {"-a0", false, [](Request& r, std::string_view) { r.restoreReadOnly = false; }},
    {"-a1", false, [](Request& r, std::string_view) { r.restoreReadOnly = true; }},
    {"-u0", false, [](Request& r, std::string_view) { r.overwrite = arc::Overwrite::Always; }},
    {"-u1", false, [](Request& r, std::string_view) { r.overwrite = arc::Overwrite::IfNewer; }},
    {"-jc0", false, [](Request& r, std::string_view) { r.skipBroken = false; }},
    {"-jc1", false, [](Request& r, std::string_view) { r.skipBroken = true; }},
    {"-ga0", false, [](Request& r, std::string_view) { r.overwriteReadOnly = false; }},
    {"-ga1", false, [](Request& r, std::string_view) { r.overwriteReadOnly = true; }},
    {"-p0", false, [](Request& r, std::string_view) { r.fullPathMatch = false; }},
    {"-p1", false, [](Request& r, std::string_view) { r.fullPathMatch = true; }},
    {"-gr", true, [](Request& r, std::string_view v) { r.value = std::string(v); }},
    {"-m0", false, NoEffect},  {"-m1", false, NoEffect},  {"-n0", false, NoEffect}, {"-n1", false, NoEffect},
    {"-gp0", false, NoEffect}, {"-gp1", false, NoEffect}, {"-jf0", false, NoEffect}, {"-jf1", false, NoEffect},
    {"-y0", false, NoEffect},  {"-y1", false, NoEffect},  {"-gm0", false, NoEffect}, {"-gm1", false, NoEffect},
};

int Dispatch(arc::Job& job)
{
    switch (job.request().command[0]) {
    case 'x':
    case 'e':
        return job.extract();
    case 'l':
    case 'v':
        return job.list();
    case 't':
        return job.test();
    case 'd': return lzh::DeleteCommand(job);
    case 'n': return lzh::RenameCommand(job);
    default:
        return ARC_ERR_COMMAND;
    }
}

const arc::Library kUnlha = {
    .name = "Unlha32",
    .version = 300,
    .stopOnNonZero = false,
    .letterCommand = true,
    .backslashSeparates = true,
    .crcDigits = 4,
    .commands = kCommands,
    .switches = kSwitches,
    .makeReader = lzh::MakeReader,
    .dispatch = Dispatch,
    .check = lzh::CheckArchive,
    .defaults = [](Request& r) { r.overwriteReadOnly = false; },
};

}

BRSK_DEFINE_COMMON_INTERFACE(Unlha, kUnlha)
