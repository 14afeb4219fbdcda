// unzip32.so: ZIP archives. Commands -x, -l, -lv, -v, -t.
#include "Backend.h"
#include "ZipReader.h"

namespace {

using arc::Op;
using arc::Request;

const arc::CommandRule kCommands[] = {
    {"-x", Op::Extract, true, 0}, {"-l", Op::List, true, 0}, {"-lv", Op::List, true, 1},
    {"-v", Op::List, true, 2},    {"-t", Op::Test, true, 0},
};

// "--i" asked the Windows library to show no dialog: accepted, no effect.
const arc::SwitchRule kSwitches[] = {
    {"-j", false, [](Request& r, std::string_view) { r.keepFolders = false; }},
    {"-n", false, [](Request& r, std::string_view) { r.overwrite = arc::Overwrite::Never; }},
    {"-o", false, [](Request& r, std::string_view) { r.overwrite = arc::Overwrite::Always; }},
    {"-qq", false, [](Request& r, std::string_view) { r.quiet = true; }},
    {"-q", false, [](Request& r, std::string_view) { r.quiet = true; }},
    {"--i", false, nullptr},
};

const arc::Library kUnZip = {
    .name = "UnZip32",
    .version = 600,
    .stopOnNonZero = true,
    .letterCommand = false,
    .backslashSeparates = true,
    .crcDigits = 8,
    .commands = kCommands,
    .switches = kSwitches,
    .makeReader = zipr::MakeReader,
    .dispatch = arc::DispatchByOp,
    .check = nullptr,
    .defaults = nullptr,
};

}

BRSK_DEFINE_COMMON_INTERFACE(UnZip, kUnZip)
