#include "Backend.h"

#include "Match.h"
#include "WindowRegistry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

namespace arc {

namespace {

std::mutex gMutex;
WindowRegistry<ArchiverProc> gOwnerWindows;

bool Fatal(int error)
{
    // After these the archive cannot be read on, or writing on is futile.
    return error == ARC_ERR_STOPPED || error == ARC_ERR_DISK_FULL || error == ARC_ERR_READ ||
           error == ARC_ERR_BROKEN_HEADER || error == ARC_ERR_NOT_ARCHIVE || error == ARC_ERR_CANNOT_OPEN;
}

std::string DateTimeText(int64_t mtime)
{
    if (mtime == 0)
        return "----------- --------";
    struct tm tm {};
    const time_t t = time_t(mtime);
    localtime_r(&t, &tm);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string DisplayPath(const Entry& e)
{
    std::string p = e.path;
    if (e.kind == EntryKind::Directory && (p.empty() || p.back() != '/'))
        p += '/';
    return p;
}

std::string OsText(uint32_t os)
{
    if (os >= 0x20 && os < 0x7F)
        return std::string(1, char(os));
    char buf[8];
    std::snprintf(buf, sizeof buf, "%u", os);
    return buf;
}

}

// ---- small texts ---------------------------------------------------------------------------------------

const char* ReasonText(int error)
{
    switch (error) {
    case ARC_ERR_DISK_FULL: return "ディスクの空きが足りません";
    case ARC_ERR_UNSUPPORTED_METHOD: return "未対応の圧縮方式です";
    case ARC_ERR_PASSWORD: return "パスワード付きのため展開できません";
    case ARC_ERR_CHECKSUM: return "CRCが一致しません";
    case ARC_ERR_MAKE_DIRECTORY: return "フォルダを作れません";
    case ARC_ERR_WRITE: return "書き込めません";
    case ARC_ERR_BROKEN_HEADER: return "ヘッダが壊れています";
    case ARC_ERR_CANNOT_OPEN: return "書庫を開けません";
    case ARC_ERR_NOT_ARCHIVE: return "書庫ではありません";
    case ARC_ERR_READ: return "読み込みに失敗しました";
    case ARC_ERR_COMMAND: return "コマンドが正しくありません";
    case ARC_ERR_NO_MEMORY: return "メモリが足りません";
    case ARC_ERR_STOPPED: return "中断されました";
    case ARC_ERR_RESPONSE_FILE: return "レスポンスファイルを読めません";
    case ARC_ERR_MISSING_DATA: return "分割書庫の巻が欠けています";
    case ARC_ERR_UNSAFE_PATH: return "出力先の外を指すため書き込みません";
    case ARC_ERR_FILE_NOT_FOUND: return "該当するファイルがありません";
    default: return "エラー";
    }
}

int OpenArchiveFile(const std::string& path, int& fd, uint64_t& size)
{
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ARC_ERR_CANNOT_OPEN;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return ARC_ERR_CANNOT_OPEN; // the caller closes fd as always
    size = uint64_t(st.st_size);
    return ARC_OK;
}

void CopyText(char* dst, size_t dstSize, std::string_view src)
{
    if (!dst || dstSize == 0)
        return;
    size_t n = std::min(src.size(), dstSize - 1);
    // Never leave half a UTF-8 character at the cut.
    if (n < src.size())
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

void DosStamp(int64_t mtime, uint16_t& date, uint16_t& time)
{
    date = time = 0;
    if (mtime == 0)
        return;
    struct tm tm {};
    const time_t t = time_t(mtime);
    if (!localtime_r(&t, &tm))
        return;
    int year = tm.tm_year + 1900;
    if (year < 1980) {
        date = (1 << 5) | 1; // 1980-01-01, the first DOS day
        return;
    }
    if (year > 2107)
        year = 2107;
    date = uint16_t(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    time = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

int64_t FromDosStamp(uint16_t date, uint16_t time)
{
    if (date == 0)
        return 0;
    // mktime looks at the time-zone file on every call: entries of one hour share the start of that hour.
    thread_local uint32_t cachedHour = 0;
    thread_local int64_t cachedBase = 0;
    const uint32_t hourKey = (uint32_t(date) << 5) | ((time >> 11) & 0x1F);
    const int64_t inHour = ((time >> 5) & 0x3F) * 60 + (time & 0x1F) * 2;
    if (cachedHour == hourKey + 1)
        return cachedBase + inHour;
    struct tm tm {};
    tm.tm_year = ((date >> 9) & 0x7F) + 80;
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_hour = (time >> 11) & 0x1F;
    tm.tm_isdst = -1;
    const time_t t = mktime(&tm);
    if (t == time_t(-1))
        return 0;
    cachedHour = hourKey + 1;
    cachedBase = int64_t(t);
    return cachedBase + inHour;
}

std::string AttributeText(const Entry& e)
{
    if (e.hasMode) {
        std::string s = "----------";
        s[0] = e.kind == EntryKind::Directory ? 'd' : e.kind == EntryKind::Symlink ? 'l' : '-';
        static const char kBits[] = "rwxrwxrwx";
        for (int i = 0; i < 9; ++i)
            if (e.mode & (0400u >> i))
                s[size_t(i) + 1] = kBits[i];
        return s;
    }
    std::string s = "-----";
    const uint8_t a = e.dosAttributes | (e.kind == EntryKind::Directory ? 0x10 : 0);
    if (a & 0x10) s[0] = 'D';
    if (a & 0x01) s[1] = 'R';
    if (a & 0x02) s[2] = 'H';
    if (a & 0x04) s[3] = 'S';
    if (a & 0x20) s[4] = 'A';
    return s;
}

uint16_t RatioPerMille(uint64_t packed, uint64_t unpacked)
{
    if (unpacked == 0)
        return 0;
    const unsigned __int128 r = ((unsigned __int128)packed * 1000 + unpacked / 2) / unpacked;
    return r > 65535 ? 65535 : uint16_t(r);
}

void FillFindInfo(const Library& lib, const Entry& e, ArcFindInfo& info)
{
    std::memset(&info, 0, sizeof info);
    info.UnpackedSize = e.size;
    info.PackedSize = e.packedSize;
    info.EntryCrc = lib.crcDigits == 4 ? (e.crc & 0xFFFF) : e.crc;
    info.FlagWord = e.flags | (e.encrypted ? ARC_FLAG_ENCRYPTED : 0);
    info.OsTypeWord = e.osType;
    info.RatioPerMille = RatioPerMille(e.packedSize, e.size);
    DosStamp(e.mtime, info.DosDate, info.DosTime);
    CopyText(info.EntryPath, sizeof info.EntryPath, DisplayPath(e));
    CopyText(info.AttributeText, sizeof info.AttributeText, AttributeText(e));
    CopyText(info.MethodText, sizeof info.MethodText, e.method);
}

// ---- progress -----------------------------------------------------------------------------------------

int SetOwnerWindow(intptr_t hwnd, ArchiverProc proc)
{
    gOwnerWindows.set(hwnd, proc);
    return 1;
}

int KillOwnerWindow(intptr_t hwnd)
{
    DropPasswordPrompt(hwnd);
    return gOwnerWindows.drop(hwnd) ? 1 : 0;
}

Progress::Progress(const Library& lib, intptr_t hwnd) : lib_(lib), hwnd_(hwnd), proc_(gOwnerWindows.find(hwnd))
{
    std::memset(&info_, 0, sizeof info_);
}

bool Progress::call(uint32_t state)
{
    const int16_t answer = proc_(hwnd_, ARC_MSG_EXTRACT, state, &info_);
    return lib_.stopOnNonZero ? answer != 0 : answer == 0;
}

bool Progress::begin(const std::string& name, uint64_t size, const std::string& destination)
{
    if (!proc_)
        return false;
    info_.FileSize = size;
    info_.BytesWritten = 0;
    lastReported_ = lastPaced_ = 0;
    CopyText(info_.SourceName, sizeof info_.SourceName, name);
    CopyText(info_.DestinationPath, sizeof info_.DestinationPath, destination);
    return call(ARC_STATE_BEGIN);
}

bool Progress::advance(uint64_t bytes)
{
    // Report at every 64 KiB mark crossed, so that blocks a little under 64 KiB still report once per 64 KiB.
    if (!proc_ || (bytes >> 16) == (lastReported_ >> 16))
        return false;
    lastReported_ = bytes;
    info_.BytesWritten = bytes;
    return call(ARC_STATE_WRITING);
}

bool Progress::paced(uint64_t work)
{
    if (!proc_ || (work >> 20) == (lastPaced_ >> 20))
        return false;
    lastPaced_ = work;
    return call(ARC_STATE_WRITING);
}

bool Progress::finish(uint64_t bytes)
{
    if (!proc_)
        return false;
    info_.BytesWritten = bytes;
    if (call(ARC_STATE_WRITING))
        return true;
    return call(ARC_STATE_END);
}

int ProgressSink::restart()
{
    if (target_)
        if (const int r = target_->restart())
            return r;
    total_ = 0;
    return ARC_OK;
}

int ProgressSink::consumeZeros(uint64_t size)
{
    if (target_)
        if (const int r = target_->consumeZeros(size))
            return r;
    total_ += size;
    return progress_.advance(total_) ? ARC_ERR_STOPPED : ARC_OK;
}

int ProgressSink::pace(uint64_t bytes)
{
    paced_ += bytes;
    return progress_.paced(paced_) ? ARC_ERR_STOPPED : ARC_OK;
}

int ProgressSink::consume(const void* data, size_t size)
{
    if (!progress_.active()) {
        total_ += size;
        return target_ ? target_->consume(data, size) : ARC_OK;
    }
    // With a callback, blocks larger than 64 KiB are written and reported in 64 KiB steps, so that a stop comes
    // soon; without one they go out whole (fewer system calls).
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const size_t n = std::min<size_t>(size, 65536);
        if (target_)
            if (const int r = target_->consume(p, n))
                return r;
        total_ += n;
        p += n;
        size -= n;
        if (progress_.advance(total_))
            return ARC_ERR_STOPPED;
    }
    return ARC_OK;
}

// ---- commands -----------------------------------------------------------------------------------------

namespace {

// The current entry's data into target (nullptr: only checked), with the progress calls around it.
int ReadEntryData(Reader& reader, Progress& progress, const Entry& e, DataSink* target, const std::string& dest)
{
    if (progress.begin(e.path, e.size, dest))
        return ARC_ERR_STOPPED;
    ProgressSink sink(target, progress);
    const int r = reader.readData(sink);
    if (r == ARC_OK && progress.finish(sink.total()))
        return ARC_ERR_STOPPED;
    return r;
}

}

void Job::reportLine(std::string_view tag, std::string_view path, int error)
{
    if (req_.quiet && error == 0)
        return;
    report_.append(tag);
    if (!path.empty()) {
        report_ += "  ";
        report_.append(path);
    }
    if (error != 0) {
        report_ += "  (";
        report_ += ReasonText(error);
        report_ += ')';
    }
    report_ += '\n';
}

int Job::openReader(std::unique_ptr<Reader>& reader)
{
    reader = lib_.makeReader();
    if (reader) {
        reader->configure(req_);
        decrypts_ = reader->usePasswords(passwords_);
    }
    const int r = reader ? reader->open(req_.archive) : ARC_ERR_CANNOT_OPEN;
    if (r != ARC_OK)
        reportLine("エラー", req_.archive, r);
    return r;
}

int Job::extract()
{
    std::unique_ptr<Reader> reader;
    if (const int r = openReader(reader))
        return r;
    SafeWriter writer;
    const WritePolicy policy{req_.overwrite, req_.overwriteReadOnly, req_.restoreReadOnly};
    if (const int r = writer.open(req_.outDir, policy)) {
        reportLine("エラー", req_.outDir, r);
        return r;
    }
    EntryMatcher matcher(req_.names, req_.fullPathMatch, lib_.backslashSeparates);
    Progress progress(lib_, hwnd_);
    int result = ARC_OK;
    const auto note = [&](int error) {
        if (result == ARC_OK)
            result = error;
    };
    unsigned written = 0;
    std::vector<std::string> parts, targetParts;
    // Writing into a folder changes its time stamp: folders get theirs once everything is written.
    std::vector<std::pair<std::vector<std::string>, int64_t>> folderTimes;
    struct FolderTimes {
        SafeWriter& writer;
        std::vector<std::pair<std::vector<std::string>, int64_t>>& times;
        ~FolderTimes()
        {
            // Folders made for entries that failed go first: removing one would change its parent's time.
            writer.removeEmptyFolders();
            for (auto it = times.rbegin(); it != times.rend(); ++it)
                writer.setFolderTime(it->first, it->second);
        }
    } applyFolderTimes{writer, folderTimes};
    for (;;) {
        Entry e;
        int r = reader->next(e);
        if (r == -1)
            break;
        if (r != ARC_OK) {
            reportLine("エラー", req_.archive, r);
            return r;
        }
        if (!matcher.matchesAndMark(e.path))
            continue;
        const std::string shown = DisplayPath(e);
        if (e.error != ARC_OK) {
            reportLine("エラー", e.errorDetail.empty() ? shown : shown + "  " + e.errorDetail, e.error);
            note(e.error);
            continue;
        }
        if (e.kind == EntryKind::Other) {
            reportLine("スキップ", shown + "  (特殊ファイルは作りません)");
            continue;
        }
        if (!req_.allAttributes && (e.dosAttributes & 0x06)) {
            reportLine("スキップ", shown + "  (隠しファイルまたはシステムファイルです)");
            continue;
        }
        if (!SplitEntryPath(e.path, lib_.backslashSeparates, parts)) {
            reportLine("拒否", shown, ARC_ERR_UNSAFE_PATH);
            note(ARC_ERR_UNSAFE_PATH);
            continue;
        }
        if (parts.empty()) {
            if (e.kind == EntryKind::Directory)
                continue; // the output folder itself ("/", "./")
            // A file without a name has nowhere to go: its own error, and the entries after it still extract.
            reportLine("エラー", "(名前なし)", ARC_ERR_BROKEN_HEADER);
            note(ARC_ERR_BROKEN_HEADER);
            continue;
        }
        if (!req_.keepFolders) {
            if (e.kind == EntryKind::Directory)
                continue;
            parts.erase(parts.begin(), parts.end() - 1);
        }
        Skip skip = Skip::None;
        switch (e.kind) {
        case EntryKind::Directory:
            r = writer.makeDirectory(parts);
            if (r == ARC_OK && e.mtime != 0)
                folderTimes.emplace_back(parts, e.mtime);
            break;
        case EntryKind::Symlink:
            r = writer.makeSymlink(parts, e.linkTarget, skip);
            break;
        case EntryKind::Hardlink:
            if (!SplitEntryPath(e.linkTarget, lib_.backslashSeparates, targetParts) || targetParts.empty()) {
                r = ARC_ERR_UNSAFE_PATH;
                break;
            }
            if (!req_.keepFolders)
                targetParts.erase(targetParts.begin(), targetParts.end() - 1);
            r = writer.makeHardLink(parts, targetParts, skip);
            break;
        case EntryKind::File: {
            if (undecryptable(e)) {
                r = ARC_ERR_PASSWORD;
                break;
            }
            const WriteFacts facts{e.mtime, e.mode, e.hasMode, (e.dosAttributes & 0x01) != 0};
            SafeWriter::File file;
            r = writer.createFile(parts, facts, file, skip);
            if (r != ARC_OK || skip != Skip::None)
                break;
            r = ReadEntryData(*reader, progress, e, &file, file.path());
            if (r == ARC_OK)
                r = writer.commit(file, facts);
            break; // an uncommitted file is removed with its temporary name when `file` goes
        }
        case EntryKind::Other:
            break;
        }
        if (r != ARC_OK) {
            reportLine(r == ARC_ERR_UNSAFE_PATH ? "拒否" : "エラー", shown, r);
            note(r);
            if (Fatal(r))
                return r;
            continue;
        }
        switch (skip) {
        case Skip::None:
            ++written;
            reportLine("展開", shown);
            break;
        case Skip::Exists: reportLine("スキップ", shown + "  (既にあります)"); break;
        case Skip::NotNewer: reportLine("スキップ", shown + "  (既存のファイルの方が新しいか同じです)"); break;
        case Skip::ReadOnly: reportLine("スキップ", shown + "  (既存のファイルは読み取り専用です)"); break;
        case Skip::Missing: reportLine("スキップ", shown + "  (展開先にないファイルです)"); break;
        }
    }
    if (!matcher.matchesAll() && !matcher.allNamesUsed()) {
        reportLine("エラー", "", ARC_ERR_FILE_NOT_FOUND);
        note(ARC_ERR_FILE_NOT_FOUND);
    }
    if (!req_.quiet) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "%u 個のファイルを展開しました。\n", written);
        report_ += buf;
    }
    return result;
}

int Job::test()
{
    std::unique_ptr<Reader> reader;
    if (const int r = openReader(reader))
        return r;
    EntryMatcher matcher(req_.names, req_.fullPathMatch, lib_.backslashSeparates);
    Progress progress(lib_, hwnd_);
    int result = ARC_OK;
    unsigned tested = 0, failed = 0, locked = 0;
    for (;;) {
        Entry e;
        int r = reader->next(e);
        if (r == -1)
            break;
        if (r != ARC_OK) {
            reportLine("NG", req_.archive, r);
            ++failed;
            if (result == ARC_OK)
                result = r;
            break;
        }
        if (!matcher.matchesAndMark(e.path))
            continue;
        ++tested;
        if (e.error != ARC_OK) {
            r = e.error;
        } else if (e.kind == EntryKind::File) {
            if (undecryptable(e)) {
                r = ARC_ERR_PASSWORD;
            } else {
                r = ReadEntryData(*reader, progress, e, nullptr, std::string());
            }
        }
        // An encrypted entry that no password opened (none given, the prompt cancelled or three wrong answers)
        // was not tested: that says nothing of damage, so it is no failure of its own count.
        if (r == ARC_ERR_PASSWORD && e.encrypted && e.kind == EntryKind::File) {
            --tested;
            ++locked;
            reportLine("未検査", DisplayPath(e) + "  (パスワードがないため検査できません)");
            if (result == ARC_OK)
                result = r;
            continue;
        }
        reportLine(r == ARC_OK ? "OK" : "NG",
                   e.errorDetail.empty() ? DisplayPath(e) : DisplayPath(e) + "  " + e.errorDetail, r);
        if (r != ARC_OK) {
            ++failed;
            if (result == ARC_OK)
                result = r;
            if (Fatal(r) && e.error == ARC_OK) // an entry's own error never ends the walk
                break;
        }
    }
    char buf[160];
    if (failed == 0 && tested == 0 && locked > 0)
        buf[0] = '\0';   // nothing was tested: the line below says why
    else if (failed == 0)
        std::snprintf(buf, sizeof buf, "%u 個のファイルを検査しました。異常はありません。\n", tested);
    else
        std::snprintf(buf, sizeof buf, "%u 個のファイルを検査しました。%u 個に異常があります。\n", tested, failed);
    report_ += buf;
    if (locked > 0) {
        std::snprintf(buf, sizeof buf, "%u 個のファイルはパスワードがないため検査していません。\n", locked);
        report_ += buf;
    }
    return result;
}

namespace {

// Columns of the list report, padded by display width (a kanji or kana takes two columns).
class Row {
public:
    Row& left(std::string_view text, int width) { return pad(text, width, false); }
    Row& right(std::string_view text, int width) { return pad(text, width, true); }
    Row& last(std::string_view text)
    {
        line_.append(text);
        line_ += '\n';
        return *this;
    }
    const std::string& text() const { return line_; }

private:
    static int Width(std::string_view s)
    {
        int w = 0;
        for (size_t i = 0; i < s.size();) {
            const auto c = static_cast<unsigned char>(s[i]);
            const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            // Three-byte forms from U+1100 on are East Asian wide for the texts these reports hold (the
            // half-width kana block U+FF61..U+FF9F aside).
            bool wide = n >= 3;
            if (n == 3 && c == 0xEF && i + 1 < s.size()) {
                const auto c1 = static_cast<unsigned char>(s[i + 1]);
                const auto c2 = i + 2 < s.size() ? static_cast<unsigned char>(s[i + 2]) : 0;
                wide = !(c1 == 0xBD && c2 >= 0xA1) && c1 != 0xBE; // U+FF61..U+FF9F
            }
            w += wide ? 2 : 1;
            i += n;
        }
        return w;
    }
    Row& pad(std::string_view text, int width, bool alignRight)
    {
        const std::string fill(size_t(std::max(0, width - Width(text))), ' ');
        if (!line_.empty())
            line_ += ' ';
        if (alignRight)
            line_ += fill;
        line_.append(text);
        if (!alignRight)
            line_ += fill;
        return *this;
    }
    std::string line_;
};

std::string Number(uint64_t v) { return std::to_string(v); }

std::string Ratio(uint16_t perMille)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u%%", perMille / 10u, perMille % 10u);
    return buf;
}

std::string Hex(uint32_t v, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, v);
    return buf;
}

}

int Job::list()
{
    std::unique_ptr<Reader> reader;
    if (const int r = openReader(reader))
        return r;
    EntryMatcher matcher(req_.names, req_.fullPathMatch, lib_.backslashSeparates);
    const int crc = lib_.crcDigits;
    const bool withOs = req_.listForm >= 1;
    const bool withFlags = req_.listForm >= 2;
    // One layout for the heading, the rule and the rows, so that the forms stay one.
    const auto columns = [&](Row& row, std::string_view size, std::string_view packed, std::string_view ratio,
                             std::string_view stamp, std::string_view attr, std::string_view method,
                             std::string_view crcText, std::string_view os, std::string_view flag) -> Row& {
        row.right(size, 12).right(packed, 12).right(ratio, 6).left(stamp, 19).left(attr, 10).left(method, 8)
            .left(crcText, crc);
        if (withOs)
            row.left(os, 2);
        if (withFlags)
            row.left(flag, 4);
        return row;
    };
    Row heading;
    report_ += columns(heading, "元のサイズ", "圧縮サイズ", "圧縮率", "日時", "属性", "方式", "CRC", "OS", "暗号")
                   .last(" 名前").text();
    Row ruleRow;
    const std::string rule = columns(ruleRow, std::string(12, '-'), std::string(12, '-'), std::string(6, '-'),
                                     std::string(19, '-'), std::string(10, '-'), std::string(8, '-'),
                                     std::string(size_t(crc), '-'), "--", "----")
                                 .last(" " + std::string(20, '-')).text();
    report_ += rule;
    uint64_t totalSize = 0, totalPacked = 0;
    unsigned count = 0;
    int result = ARC_OK;
    for (;;) {
        Entry e;
        const int r = reader->next(e);
        if (r == -1)
            break;
        if (r != ARC_OK) {
            result = r;
            reportLine("エラー", req_.archive, r);
            break;
        }
        if (!matcher.matches(e.path))
            continue;
        ++count;
        totalSize += e.size;
        totalPacked += e.packedSize;
        Row row;
        report_ += columns(row, Number(e.size), Number(e.packedSize), Ratio(RatioPerMille(e.packedSize, e.size)),
                           DateTimeText(e.mtime), AttributeText(e), e.method,
                           Hex(crc == 4 ? (e.crc & 0xFFFF) : e.crc, crc), OsText(e.osType),
                           e.encrypted ? "暗号" : "")
                       .last(" " + DisplayPath(e)).text();
    }
    report_ += rule;
    Row total;
    report_ += total.right(Number(totalSize), 12).right(Number(totalPacked), 12)
                   .right(Ratio(RatioPerMille(totalPacked, totalSize)), 6)
                   .last(" " + std::to_string(count) + " 個のファイル").text();
    return result;
}

int DispatchByOp(Job& job)
{
    switch (job.request().op) {
    case Op::Extract: return job.extract();
    case Op::List: return job.list();
    case Op::Test: return job.test();
    default: return ARC_ERR_COMMAND;
    }
}

int RunCommand(const Library& lib, intptr_t hwnd, const char* cmdLine, char* out, uint32_t outSize)
{
    Job job(lib, hwnd);
    if (lib.defaults)
        lib.defaults(job.request());
    const std::string_view given = cmdLine ? cmdLine : "";
    const std::string line = lib.rewriteLine ? lib.rewriteLine(given) : std::string(given);
    int r = ParseCommandLine(line, lib.commands, lib.switches, lib.letterCommand, job.request());
    if (r == ARC_OK)
        r = lib.dispatch(job);
    if (r != ARC_OK && job.report().empty())
        job.reportLine("エラー", "", r);
    CopyText(out, outSize, job.report());
    return r;
}

// ---- probe, count and find ----------------------------------------------------------------------------

int CheckArchive(const Library& lib, const char* path, int mode)
{
    if (!path)
        return 0;
    if (lib.check)
        return lib.check(path, mode);
    std::unique_ptr<Reader> reader = lib.makeReader();
    if (!reader || reader->open(path) != ARC_OK)
        return 0;
    Entry e;
    return reader->next(e) == ARC_OK ? 1 : 0;
}

int GetFileCount(const Library& lib, const char* path)
{
    std::unique_ptr<Reader> reader = path ? lib.makeReader() : nullptr;
    if (!reader || reader->open(path) != ARC_OK)
        return -1;
    int count = 0;
    for (;;) {
        Entry e;
        const int r = reader->next(e);
        if (r == -1)
            return count;
        if (r != ARC_OK)
            return -1;
        ++count;
    }
}

namespace {

struct FindSession {
    const Library* lib;
    std::string path;
    std::unique_ptr<Reader> reader;
    std::unique_ptr<EntryMatcher> matcher;
    bool started = false;
    bool ended = false;
};

std::map<intptr_t, std::unique_ptr<FindSession>>& Sessions()
{
    static std::map<intptr_t, std::unique_ptr<FindSession>> sessions;
    return sessions;
}

FindSession* Session(intptr_t h)
{
    std::lock_guard lock(gMutex);
    const auto it = Sessions().find(h);
    return it == Sessions().end() ? nullptr : it->second.get();
}

int Deliver(FindSession& s, ArcFindInfo* info)
{
    if (s.ended)
        return -1;
    for (;;) {
        Entry e;
        const int r = s.reader->next(e);
        if (r != ARC_OK) {
            s.ended = true;
            return r;
        }
        if (s.matcher->matches(e.path)) {
            if (info)
                FillFindInfo(*s.lib, e, *info);
            return ARC_OK;
        }
    }
}

}

intptr_t OpenArchive(const Library& lib, intptr_t hwnd, const char* path, uint32_t mode)
{
    if (!path)
        return 0;
    auto s = std::make_unique<FindSession>();
    s->lib = &lib;
    s->path = path;
    s->reader = lib.makeReader();
    if (!s->reader || s->reader->open(s->path) != ARC_OK)
        return 0;
    static intptr_t nextHandle = 0;
    std::lock_guard lock(gMutex);
    const intptr_t h = ++nextHandle;
    Sessions()[h] = std::move(s);
    return h;
}

int FindFirst(intptr_t handle, const char* pattern, ArcFindInfo* info)
{
    FindSession* s = Session(handle);
    if (!s)
        return ARC_ERR_COMMAND;
    if (s->started) {
        // A second FindFirst starts the walk again.
        s->reader = s->lib->makeReader();
        if (!s->reader || s->reader->open(s->path) != ARC_OK) {
            s->ended = true;
            return ARC_ERR_CANNOT_OPEN;
        }
    }
    s->started = true;
    s->ended = false;
    std::vector<std::string> names;
    if (pattern && *pattern)
        names.emplace_back(pattern);
    s->matcher = std::make_unique<EntryMatcher>(names, false, s->lib->backslashSeparates);
    return Deliver(*s, info);
}

int FindNext(intptr_t handle, ArcFindInfo* info)
{
    FindSession* s = Session(handle);
    if (!s || !s->started)
        return ARC_ERR_COMMAND;
    return Deliver(*s, info);
}

int CloseArchive(intptr_t handle)
{
    std::unique_ptr<FindSession> gone;
    std::lock_guard lock(gMutex);
    const auto it = Sessions().find(handle);
    if (it != Sessions().end()) {
        gone = std::move(it->second);
        Sessions().erase(it);
    }
    return 0;
}

}
