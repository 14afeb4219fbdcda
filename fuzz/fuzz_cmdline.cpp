// Command lines, response-file names, matching and name decoding on arbitrary bytes.
#include "CommandLine.h"
#include "Match.h"
#include "NameDecode.h"
#include "SafeWriter.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string name = arc::DecodeName(in, size & 1);
    if (!arc::IsValidUtf8(name))
        std::abort();
    std::vector<std::string> parts;
    if (arc::SplitEntryPath(name, true, parts))
        for (const std::string& p : parts)
            if (p == ".." || p == "." || p.empty() || p.find('/') != std::string::npos)
                std::abort();
    static const arc::CommandRule commands[] = {{"x", arc::Op::Extract, true, 0}};
    static const arc::SwitchRule switches[] = {{"-gr", true, nullptr}, {"-a1", false, nullptr}};
    arc::Request req;
    // Response files are not read from fuzz input: "@" tokens are turned into names first.
    std::string line(in);
    for (char& c : line)
        if (c == '@')
            c = 'a';
    arc::ParseCommandLine(line, commands, switches, true, req);
    const size_t half = size / 2;
    arc::EntryMatcher m({std::string(in.substr(0, half))}, size & 2, true);
    m.matches(in.substr(half));
    arc::WildcardMatch(in.substr(0, half), in.substr(half));
    return 0;
}
