#include "CommandLine.h"

#include "ArchiverCommon.h"

#include <cstdio>
#include <memory>

namespace arc {

std::vector<Token> Tokenize(std::string_view s)
{
    std::vector<Token> out;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        while (i < n && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        Token t;
        bool inQuotes = false;
        bool atOutside = s[i] == '@';
        while (i < n && (inQuotes || (s[i] != ' ' && s[i] != '\t'))) {
            const char c = s[i];
            if (c == '"') {
                if (inQuotes && i + 1 < n && s[i + 1] == '"') {
                    t.text += '"';
                    i += 2;
                    continue;
                }
                inQuotes = !inQuotes;
                t.quoted = true;
                ++i;
                continue;
            }
            t.text += c;
            ++i;
        }
        if (atOutside && t.text.size() > 1) {
            t.response = true;
            t.text.erase(0, 1);
        }
        out.push_back(std::move(t));
    }
    return out;
}

bool ReadResponseFile(const std::string& path, std::vector<std::string>& names)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f)
        return false;
    std::string data;
    char buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f.get())) > 0)
        data.append(buf, got);
    if (std::ferror(f.get()))
        return false;
    size_t start = 0;
    // A byte-order mark would otherwise become part of the first name.
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        size_t len = end - start;
        if (len > 0 && data[start + len - 1] == '\r')
            --len;
        if (len > 0)
            names.emplace_back(data, start, len);
        start = end + 1;
    }
    return true;
}

namespace {

bool IsSwitch(const Token& t) { return !t.quoted && !t.response && t.text.size() > 1 && t.text[0] == '-'; }

const CommandRule* FindCommand(std::span<const CommandRule> commands, std::string_view text)
{
    for (const CommandRule& c : commands)
        if (text == c.text)
            return &c;
    return nullptr;
}

bool ApplySwitch(std::span<const SwitchRule> switches, std::string_view text, Request& req)
{
    for (const SwitchRule& r : switches) {
        const std::string_view rt(r.text);
        if (r.takesValue ? text.substr(0, rt.size()) == rt : text == rt) {
            if (r.apply)
                r.apply(req, text.substr(rt.size()));
            return true;
        }
    }
    return false;
}

void TakeCommand(const CommandRule& c, Request& req)
{
    req.command = c.text;
    req.op = c.op;
    req.keepFolders = c.keepFolders;
    req.listForm = c.listForm;
}

}

int ParseCommandLine(std::string_view cmdLine, std::span<const CommandRule> commands,
                     std::span<const SwitchRule> switches, bool letterCommand, Request& req)
{
    std::vector<Token> positional;
    bool haveCommand = false;
    // Switches are applied after the command, so that a switch like "-x0" can override what the command set.
    std::vector<std::string> pending;
    for (Token& t : Tokenize(cmdLine)) {
        if (IsSwitch(t)) {
            if (!haveCommand) {
                if (const CommandRule* c = FindCommand(commands, t.text)) {
                    TakeCommand(*c, req);
                    haveCommand = true;
                    continue;
                }
            }
            pending.push_back(std::move(t.text));
            continue;
        }
        if (letterCommand && !haveCommand && !t.quoted && !t.response) {
            const CommandRule* c = FindCommand(commands, t.text);
            if (!c)
                return ARC_ERR_COMMAND;
            TakeCommand(*c, req);
            haveCommand = true;
            continue;
        }
        positional.push_back(std::move(t));
    }
    if (!haveCommand || positional.empty() || positional.front().response)
        return ARC_ERR_COMMAND;
    for (const std::string& s : pending)
        if (!ApplySwitch(switches, s, req))
            return ARC_ERR_COMMAND;

    req.archive = positional.front().text;
    size_t i = 1;
    if (req.op == Op::Extract && i < positional.size() && !positional[i].response && !positional[i].text.empty() &&
        positional[i].text.back() == '/') {
        req.outDir = positional[i].text;
        ++i;
    }
    for (; i < positional.size(); ++i) {
        const Token& t = positional[i];
        if (t.response) {
            if (!ReadResponseFile(t.text, req.names))
                return ARC_ERR_RESPONSE_FILE;
        } else if (!t.text.empty()) {
            req.names.push_back(t.text);
        }
    }
    return ARC_OK;
}

}
