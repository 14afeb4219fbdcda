// unarj32j.so: ARJ archives. Commands x e, l v lv vv, t (also written -t); every method of ARJ 3.x.
#include "ArjReader.h"
#include "Backend.h"

namespace {

using arc::Op;
using arc::Overwrite;
using arc::Request;

const arc::CommandRule kCommands[] = {
    {"x", Op::Extract, true, 0}, {"e", Op::Extract, false, 0}, {"l", Op::List, true, 0},
    {"v", Op::List, true, 1},    {"lv", Op::List, true, 1},    {"vv", Op::List, true, 2},
    {"t", Op::Test, true, 0},    {"-t", Op::Test, true, 0},
};

void NoEffect(Request&, std::string_view) {}

// The program's switches; those that asked the Windows library for no window or message change nothing here.
const arc::SwitchRule kSwitches[] = {
    {"-f+", false, [](Request& r, std::string_view) { r.overwrite = Overwrite::ExistingOnly; }},
    {"-f-", false, [](Request& r, std::string_view) { r.overwrite = Overwrite::Always; }},
    {"-n+", false, [](Request& r, std::string_view) { r.overwrite = Overwrite::Never; }},
    {"-n-", false, [](Request& r, std::string_view) { r.overwrite = Overwrite::Always; }},
    {"-jr+", false, [](Request& r, std::string_view) { r.skipBroken = true; }},
    {"-jr-", false, [](Request& r, std::string_view) { r.skipBroken = false; }},
    {"-g", true, [](Request& r, std::string_view v) { r.password = std::string(v); }},
    {"-i+", false, NoEffect},  {"-i-", false, NoEffect},  {"-y+", false, NoEffect},
    {"-y-", false, NoEffect},  {"-hm+", false, NoEffect}, {"-hm-", false, NoEffect},
};

const arc::Library kUnarj = {
    .name = "UnArj32j",
    .version = 100,
    .stopOnNonZero = false,
    .letterCommand = true,
    .backslashSeparates = true,
    .crcDigits = 8,
    .commands = kCommands,
    .switches = kSwitches,
    .makeReader = arj::MakeReader,
    .dispatch = arc::DispatchByOp,
    .check = arj::CheckArchive,
    .defaults = nullptr,
};

}

BRSK_DEFINE_COMMON_INTERFACE(Unarj, kUnarj)
