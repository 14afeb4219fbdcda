// ish32.so: decodes the ISH files found in a text (mail, BBS logs) with our own decoder (IshLine, IshText), and
// writes them through the safe writer. Commands: `archive /f=<folder>` decodes every file, `archive /Y <entry>
// /f=<folder>` the files the entry name or pattern selects. IshFileList answers the list text that the program
// parses: eight heading lines, then per file a name line and an information line (size, two blanks, date as
// years since 1900-month-day, a blank, time, a blank, encoding and state), then a closing rule.
#include "ArchiverCommon.h"
#include "Backend.h"
#include "CommandLine.h"
#include "EntryGuard.h"
#include "EntryOutput.h"
#include "IshSource.h"
#include "Match.h"
#include "SafeWriter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kVersion = 100;

// For the progress callback registered with IshSetOwnerWindowEx: a zero answer means stop, as for most libraries.
// Only the progress calls read it; Ish has its own command line and no find walk.
const arc::Library kIsh32 = {
    .name = "Ish32",
    .version = kVersion,
    .stopOnNonZero = false,
    .letterCommand = false,
    .backslashSeparates = false,
    .crcDigits = 4,
    .commands = {},
    .switches = {},
    .makeReader = nullptr,
    .dispatch = nullptr,
    .check = nullptr,
    .defaults = nullptr,
};

const char* EncodingName(ish::Encoding e)
{
    switch (e) {
    case ish::Encoding::Jis7: return "jis7";
    case ish::Encoding::Jis8: return "jis8";
    case ish::Encoding::Sjis: return "sjis";
    case ish::Encoding::NonKana: return "non-kana-sjis";
    }
    return "";
}

std::string InfoLine(const ish::Item& item)
{
    const ish::Header& h = item.header();
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d %02d:%02d:%02d", 80 + (h.dosDate >> 9), (h.dosDate >> 5) & 15,
                  h.dosDate & 31, h.dosTime >> 11, (h.dosTime >> 5) & 63, (h.dosTime & 31) * 2);
    std::string line = std::to_string(h.size) + "  " + stamp + " " + EncodingName(h.encoding);
    if (item.volumeSet()) {
        line += " 分割 " + std::to_string(item.volumes.size()) + "/" + std::to_string(h.volumes());
    }
    int repaired = 0;
    std::string damage;
    if (ish::DecodeItem(item, nullptr, repaired, damage) != ARC_OK)
        line += " 破損: " + damage;
    else if (repaired > 0)
        line += " " + std::to_string(repaired) + " 行を復元";
    else
        line += " 正常";
    return line;
}

// The list, built (and its files decoded) only as far as `limit` bytes: the caller's buffer holds no more.
std::string ListText(const std::string& path, const ish::Source& source, size_t limit)
{
    uint64_t total = 0;
    for (const ish::Item& item : source.items)
        total += item.header().size;
    const std::string rule(48, '-');
    std::string text = "Ish32 ファイル一覧\n";
    text += "書庫: " + path + "\n";
    text += "ファイル数: " + std::to_string(source.items.size()) + "\n";
    text += "合計サイズ: " + std::to_string(total) + "\n\n";
    text += "名前\n";
    text += "サイズ  日付 時刻 形式 状態\n";
    text += rule + "\n";
    for (const ish::Item& item : source.items) {
        if (text.size() >= limit)
            break;
        text += item.name() + "\n" + InfoLine(item) + "\n";
    }
    text += rule + "\n";
    return text;
}

struct IshRequest {
    std::string archive;
    std::string outDir = "./";
    std::vector<std::string> names;
};

// "/f=" comes last and takes the rest of the line: the program passes the folder as it is, blanks and all.
int ParseIshLine(const char* cmdLine, IshRequest& req)
{
    std::string line = cmdLine ? cmdLine : "";
    size_t f = std::string::npos;
    for (size_t i = 0; i + 3 <= line.size(); ++i)
        if ((i == 0 || line[i - 1] == ' ') && line[i] == '/' && (line[i + 1] == 'f' || line[i + 1] == 'F') &&
            line[i + 2] == '=') {
            f = i;
            break;
        }
    if (f != std::string::npos) {
        std::string folder = line.substr(f + 3);
        while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t'))
            folder.pop_back();
        const std::vector<arc::Token> quoted = arc::Tokenize(folder);
        if (quoted.size() == 1 && quoted[0].quoted)
            folder = quoted[0].text;
        if (!folder.empty())
            req.outDir = folder;
        line.erase(f);
    }
    const std::vector<arc::Token> tokens = arc::Tokenize(line);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const arc::Token& t = tokens[i];
        if (!t.quoted && (t.text == "/Y" || t.text == "/y")) {
            if (i + 1 >= tokens.size())
                return ARC_ERR_COMMAND;
            req.names.push_back(tokens[++i].text);
        } else if (!t.quoted && !t.text.empty() && t.text[0] == '/' && !req.archive.empty()) {
            return ARC_ERR_COMMAND;  // a switch we do not know
        } else if (req.archive.empty()) {
            req.archive = t.text;
        } else {
            return ARC_ERR_COMMAND;
        }
    }
    return req.archive.empty() ? ARC_ERR_COMMAND : ARC_OK;
}

int WriteItem(arc::SafeWriter& writer, const ish::Item& item, arc::Progress& progress)
{
    std::vector<std::string> parts;
    if (!arc::SplitEntryPath(item.name(), false, parts) || parts.size() != 1)
        return ARC_ERR_UNSAFE_PATH;
    std::string missing;
    if (!ish::AllPresent(item, missing))
        return ARC_ERR_CHECKSUM;  // no work file for what cannot be whole
    arc::WriteFacts facts;
    if (item.header().hasTime)
        facts.mtime = arc::FromDosStamp(item.header().dosDate, item.header().dosTime);
    // Decoded straight into the work file: a file that cannot be rebuilt, or whose decoding was stopped, never
    // gets its name.
    return arc::WriteFileEntry(writer, parts, facts, [&](arc::DataSink& file) {
        if (progress.begin(item.name(), item.header().size, writer.root() + parts[0]))
            return int(ARC_ERR_STOPPED);
        arc::ProgressSink sink(&file, progress);
        int repaired = 0;
        std::string damage;
        int r = ish::DecodeItem(item, &sink, repaired, damage);
        if (r == ARC_OK && progress.finish(sink.total()))
            r = ARC_ERR_STOPPED;
        return r;
    });
}

}  // namespace

extern "C" {

static int Decode(intptr_t hwnd, const char* cmdLine)
{
    IshRequest req;
    if (const int r = ParseIshLine(cmdLine, req))
        return r;
    arc::Progress progress(kIsh32, hwnd);
    ish::Source source;
    if (const int r = ish::Load(req.archive, source, &progress))
        return r;
    arc::SafeWriter writer;
    if (const int r = writer.open(req.outDir, arc::WritePolicy{}))
        return r;
    arc::EntryMatcher matcher(req.names, false, false);
    int result = ARC_OK;
    for (const ish::Item& item : source.items) {
        if (!matcher.matchesAndMark(item.name()))
            continue;
        const int r = WriteItem(writer, item, progress);
        if (r != ARC_OK && result == ARC_OK)
            result = r;
        if (r == ARC_ERR_DISK_FULL || r == ARC_ERR_STOPPED)
            return r;
    }
    if (result == ARC_OK && !matcher.matchesAll() && !matcher.allNamesUsed())
        result = ARC_ERR_FILE_NOT_FOUND;
    return result;
}

static int FileList(const char* path, char* buf, uint16_t len)
{
    if (!path)
        return ARC_ERR_CANNOT_OPEN;
    ish::Source source;
    if (const int r = ish::Load(path, source))
        return r;
    arc::CopyText(buf, len, ListText(path, source, len));
    return ARC_OK;
}

// The exported entry points: each body runs guarded, so that no exception reaches the caller.

BRSK_ARCHIVER_API int Ish(intptr_t hwnd, const char* cmdLine)
{
    return arc::Guarded(int(ARC_ERR_NO_MEMORY), int(ARC_ERR_BROKEN_HEADER), [&] { return Decode(hwnd, cmdLine); });
}

BRSK_ARCHIVER_API int IshSetOwnerWindowEx(intptr_t hwnd, ArchiverProc callback)
{
    return arc::Guarded(0, 0, [&] { return arc::SetOwnerWindow(hwnd, callback); });
}

BRSK_ARCHIVER_API int IshKillOwnerWindowEx(intptr_t hwnd)
{
    return arc::Guarded(0, 0, [&] { return arc::KillOwnerWindow(hwnd); });
}

BRSK_ARCHIVER_API int IshFileList(const char* path, char* buf, uint16_t len)
{
    if (buf && len > 0)
        buf[0] = '\0';
    return arc::Guarded(int(ARC_ERR_NO_MEMORY), int(ARC_ERR_BROKEN_HEADER),
                        [&] { return FileList(path, buf, len); });
}

BRSK_ARCHIVER_API uint16_t IshGetVersion(void) { return kVersion; }

}  // extern "C"
