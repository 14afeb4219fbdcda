#include "engine/operations/BatchSearch.h"

#include "engine/commands/ClsArcCmd.h"
#include "engine/detect/ArcType.h"
#include "engine/detect/FileFacts.h"
#include "engine/operations/ExtractRunner.h"
#include "platform/ArchiverLookupRun.h"
#include "platform/FileSearch.h"
#include "services/PathText.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <cerrno>
#include <exception>
#include <filesystem>

#include <sys/stat.h>

namespace ClassMdl {
namespace {

const QString kNotExtractable = QStringLiteral("解凍はできません。または、未対応です。");
const QString kSearching = QStringLiteral("を検索中...");
constexpr int32_t kInaccessible = 200;

bool StatFolder(const QString& path, struct stat& st)
{
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

QString ErrorReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("アクセスが拒否されました");
    case ELOOP: return QStringLiteral("リンクの段数が多すぎます");
    case ENOENT: return QStringLiteral("見つかりません");
    default: return QStringLiteral("エラー番号 %1").arg(error);
    }
}

// Identity and modification time of every file under a folder, to tell afterwards which ones a later archive
// replaced (the libraries replace a file by renaming a new one over it, so the inode changes).
struct FileStamp {
    uint64_t inode = 0;
    int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};

QHash<QString, FileStamp> StampFiles(const QString& folder)
{
    namespace fs = std::filesystem;
    QHash<QString, FileStamp> stamps;
    std::error_code ec;
    const fs::path root(QFile::encodeName(folder).toStdString());
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const QString relative = QFile::decodeName(fs::relative(it->path(), root, ec).c_str());
        stamps.insert(relative, {uint64_t(st.st_ino), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
    }
    return stamps;
}

QStringList ReplacedFiles(const QString& folder, const QHash<QString, FileStamp>& before)
{
    const QHash<QString, FileStamp> after = StampFiles(folder);
    QStringList replaced;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto now = after.constFind(it.key());
        if (now != after.cend() && !(*now == it.value()))
            replaced.append(it.key());
    }
    replaced.sort();
    return replaced;
}

}

QString GetArcTypeName(int32_t code)
{
    switch (code) {
    case 0: return QStringLiteral("未対応");
    case 1: return QStringLiteral("LHA");
    case 2: return QStringLiteral("ZIP");
    case 3: return QStringLiteral("CAB");
    case 4: return QStringLiteral("RAR");
    case 5: return QStringLiteral("BGA");
    case 6: return QStringLiteral("YZ1");
    case 7: return QStringLiteral("ACE");
    case 8: return QStringLiteral("ARJ");
    case 9: return QStringLiteral("ISH");
    case 10: return QStringLiteral("GCA");
    case 11: return QStringLiteral("TAR");
    case 12: return QStringLiteral("MS-COMPRESS");
    case 20: case 22: case 23: case 24: case 25: return QStringLiteral("FCD");
    case 21: return QStringLiteral("UPX");
    case 200: case 201: return QStringLiteral("アクセス不能");
    default: return QString();
    }
}

QString GetArcErrorText(int32_t number)
{
    ClsArcCmd cmd;
    cmd.GetErrorNumber(number);
    return cmd.GetErrorString();
}

int32_t ExtractByType(const QString& codeText, const QString& path, intptr_t hWnd, const QString& outDir, int32_t code)
{
    bool ok = false;
    const int32_t branch = codeText.toInt(&ok);
    if (!ok || branch < ArcTypeLzh || branch > ArcTypeMsCompress || branch != code)
        return 0;   // no branch: nothing runs
    return RunWholeExtraction(path, hWnd, outDir, branch, CommandSource::Batch);
}

QString GetBatchOutputFolder(const QString& destination, bool perArchive, const QString& name)
{
    QString folder = destination;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (perArchive) {
        // "...zip" has the base name "..": a folder of that name would be the destination's parent.
        const QString base = FuncMdl::GetBaseName(name);
        folder += (base.isEmpty() || base == u"." || base == u"..") ? name : base;
        folder += u'/';
    }
    return folder;
}

BatchSearch::BatchSearch(BatchSink& sink, intptr_t hWnd, QString destination, bool perArchive)
    : sink_(sink), hWnd_(hWnd), destination_(std::move(destination)), perArchive_(perArchive)
{
}

void BatchSearch::SearchAndExtract(const QString& pattern)
{
    // Every file of the tree is identified: the libraries are looked up once for the whole run.
    const platform::ArchiverLookupRun lookups;
    const QString folder = FuncMdl::GetParentPath(pattern);
    sink_.SetCaption(pattern + kSearching);
    struct stat self {};
    if (StatFolder(folder, self))
        visited_.insert({uint64_t(self.st_dev), uint64_t(self.st_ino)});

    int error = 0;
    const QList<platform::FoundEntry> entries = platform::FindEntries(pattern, 0, &error);
    // A folder that is gone or a pattern that matches nothing ends the level quietly; any other reason is told.
    if (error != 0 && error != ENOENT) {
        const QString trimmed = folder.chopped(1);
        const QString parent = FuncMdl::GetParentPath(trimmed);
        AddRow(parent, trimmed.mid(parent.size()), kInaccessible,
               QStringLiteral("フォルダを開けません（%1）。").arg(ErrorReason(error)));
        sink_.SizeColumns();
        return;
    }

    for (const platform::FoundEntry& entry : entries) {
        bool isFolder = entry.isFolder;
        struct stat st {};
        if (entry.isFolder || entry.isLink) {
            if (!StatFolder(folder + entry.name, st)) {
                if (entry.isLink)
                    AddRow(folder, entry.name, kInaccessible,
                           QStringLiteral("リンク先を開けません（%1）。").arg(ErrorReason(errno)));
                continue;
            }
            isFolder = S_ISDIR(st.st_mode);
        }
        if (!isFolder) {
            ExtractFile(folder, entry.name);
            continue;
        }
        const FolderId id{uint64_t(st.st_dev), uint64_t(st.st_ino)};
        // The destination is never searched, so a run cannot meet what it extracted; a folder reached again
        // through a link is walked only once.
        if (visited_.count(id) || IsDestination(id))
            continue;
        visited_.insert(id);
        const QString sub = folder + entry.name + u'/';
        sink_.SetCaption(sub + u' ' + kSearching);
        SearchAndExtract(sub + QStringLiteral("*.*"));
        sink_.Yield();
    }
    sink_.SizeColumns();
}

bool BatchSearch::IsDestination(const FolderId& id) const
{
    struct stat st {};
    // Looked up each time: the destination may come into being during the run.
    return StatFolder(destination_, st) && FolderId{uint64_t(st.st_dev), uint64_t(st.st_ino)} == id;
}

void BatchSearch::ExtractFile(const QString& folder, const QString& name)
{
    const QString path = folder + name;
    int32_t code = 0;
    try {
        code = GetArcType(path, hWnd_, 1024);
    } catch (const std::exception&) {
        // A file that vanished or cannot be read is one row, not the end of the run.
        AddRow(folder, name, kInaccessible, kNotExtractable);
        return;
    }
    if (code < ArcTypeLzh || code > ArcTypeMsCompress) {
        AddRow(folder, name, code, kNotExtractable);
        return;
    }

    const QString out = GetBatchOutputFolder(destination_, perArchive_, name);
    // Two archives of one base name share their per-archive folder: what the second replaces is told.
    const bool shared = perArchive_ && usedOutputs_.contains(out);
    const QHash<QString, FileStamp> before = shared ? StampFiles(out) : QHash<QString, FileStamp>();
    const int32_t number = ExtractByType(QString::number(code), path, hWnd_, out, code);
    if (perArchive_)
        usedOutputs_.insert(out);
    if (number != 0) {
        AddRow(folder, name, code, GetArcErrorText(number));
        return;
    }
    if (shared) {
        const QStringList replaced = ReplacedFiles(out, before);
        if (!replaced.isEmpty())
            AddRow(folder, name, code,
                   QStringLiteral("同じ出力先に先に解凍したファイルを上書きしました: %1").arg(replaced.join(QStringLiteral(", "))));
    }
}

void BatchSearch::AddRow(const QString& folder, const QString& name, int32_t code, const QString& reason)
{
    sink_.AddRow({name, GetArcTypeName(code), folder, reason});
}

}
