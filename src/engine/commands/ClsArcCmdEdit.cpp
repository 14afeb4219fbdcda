// Changing archives: deleting and renaming entries, in place for LZH, ZIP and BZA/GZA, by extracting and
// packing again for CAB and TAR, and by rewriting the text for ish files.
#include "engine/commands/ClsArcCmd.h"

#include "ArchiverCommon.h"
#include "ArchiverLz.h"
#include "engine/detect/ArcProbe.h"
#include "engine/commands/ResponseFile.h"
#include "platform/ArchiverLoader.h"
#include "services/IniAccess.h"
#include "services/PathText.h"
#include "services/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

using FuncMdl::CutAtNull;
using FuncMdl::QuotePath;

namespace {

constexpr int32_t kEditBuffer = 100;

// A name from the response file, kept only when it stays inside the folder it is joined to.
bool staysInside(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

// The new-name switch stays bare unless the name itself needs quoting (a blank, a comma, a quote).
QString NewNameSwitch(const QString& sw, const QString& name)
{
    return QuotePath(name) == name ? sw + name : QuotePath(sw + name);
}

void forceDeleteFile(const QString& path)
{
    // Failures are ignored: a name that was not extracted has nothing to delete.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    QFile::remove(path);
}

}

void ClsArcCmd::DeleteFileUnlha()
{
    runCommand(ArcProbe::Unlha, QStringLiteral("d -p1"), CutAtNull(outPut_), kEditBuffer, false);
}

void ClsArcCmd::DeleteFileBga32()
{
    runCommand(ArcProbe::Bga, QStringLiteral("d"), CutAtNull(outPut_), kEditBuffer, false);
}

void ClsArcCmd::DeleteFileZip()
{
    runCommand(ArcProbe::ZipDelete, QStringLiteral("-d"), CutAtNull(outPut_), kEditBuffer, false);
}

// The names come from the contents list and may hold blanks, so each is one quoted token.
void ClsArcCmd::RenameFileUnlha()
{
    runCommand(ArcProbe::Unlha, QStringLiteral("n"),
               QuotePath(CutAtNull(outPut_)) + QLatin1Char(' ') + NewNameSwitch(QStringLiteral("-gr"), CutAtNull(wildCard_)),
               kEditBuffer, false);
}

void ClsArcCmd::RenameFileBga()
{
    runCommand(ArcProbe::Bga, QStringLiteral("n"),
               QuotePath(CutAtNull(outPut_)) + QLatin1Char(' ') + NewNameSwitch(QStringLiteral("-f"), CutAtNull(wildCard_)),
               kEditBuffer, false);
}

void ClsArcCmd::deleteByRepack(const ArcProbe::Library& p, const QString& extractHead, const QString& packHead,
                               bool tarFamily)
{
    if (!probe(p))
        return;
    // The compression is known before anything is unpacked: one that cannot be written again ends it here.
    const QString tarHead = tarFamily ? TarRepackHead(CutAtNull(fileName_)) : QString();
    if (tarFamily && tarHead.isEmpty()) {
        errorNumber_ = 0x8009;
        return;
    }
    // A fresh empty folder of its own under the work folder: the work folder itself holds the files opened from
    // the contents list, which must not be packed into the archive.
    QTemporaryDir fresh(ClassMdl::GetTempFolder(true, true) + QStringLiteral("repack-XXXXXX"));
    if (!fresh.isValid()) {
        errorNumber_ = 0x8025;
        return;
    }
    const QString folder = fresh.path() + QLatin1Char('/');
    const QString archive = QuotePath(CutAtNull(fileName_));

    QString line = extractHead + QLatin1Char(' ') + archive + QLatin1Char(' ') + QuotePath(folder);
    debugString_ = line;
    errorNumber_ = callCommand(p, line, kEditBuffer, nullptr);
    // A failed extraction leaves the archive as it was: nothing is removed and nothing packed again.
    if (errorNumber_ != 0)
        return;

    for (const QString& name : ClassMdl::ReadResponseFile(CutAtNull(outPut_).mid(1)))
        if (staysInside(name))
            forceDeleteFile(folder + name);

    if (!probe(p))
        return;
    line = tarFamily ? tarHead + archive : packHead + QLatin1Char(' ') + archive;
    line += QLatin1Char(' ') + QuotePath(folder) + QStringLiteral(" *.*");
    debugString_ = line;
    errorNumber_ = callCommand(p, line, kEditBuffer, nullptr);
}

QString ClsArcCmd::TarRepackHead(const QString& archive)
{
    platform::ArchiverLibrary lib(QStringLiteral("Tar32.dll"));
    const auto typeOf = lib.resolve<TarGetArchiveTypeFn>("TarGetArchiveType");
    switch (typeOf ? typeOf(archive.toUtf8().constData()) : TAR_TYPE_NONE) {
    case TAR_TYPE_TAR: return QStringLiteral("-c ");
    case TAR_TYPE_TAR_GZ: case TAR_TYPE_GZ: return QStringLiteral("-c -z9 ");
    case TAR_TYPE_TAR_Z: return QStringLiteral("-c -G ");
    case TAR_TYPE_TAR_BZ2: case TAR_TYPE_BZ2: return QStringLiteral("-c -B9 ");
    case TAR_TYPE_TAR_XZ: case TAR_TYPE_XZ: return QStringLiteral("-c -J9 ");
    case TAR_TYPE_TAR_ZST: return QStringLiteral("-c --zstd ");
    case TAR_TYPE_TAR_LZ4: return QStringLiteral("-c --lz4 ");
    case TAR_TYPE_TAR_LZIP: return QStringLiteral("-c --lzip ");
    default: return QString();
    }
}

void ClsArcCmd::DeleteFileCab()
{
    deleteByRepack(ArcProbe::Cab, QStringLiteral("-x"), QStringLiteral("-a -r -ml:21"), false);
}

void ClsArcCmd::DeleteFileTar()
{
    deleteByRepack(ArcProbe::Tar, QStringLiteral("-x"), QString(), true);
}

void ClsArcCmd::DeleteFileIsh()
{
    const QString path = CutAtNull(fileName_);
    const QString name = CutAtNull(outPut_);
    if (QFileInfo(path).size() > 10485759
        && FuncMdl::ShowMessage(QStringLiteral("ファイルサイズが10MBを超えています。それでも処理を行いますか？"), 20,
                                QStringLiteral("警告なんです(モフ)")) == 7)
        return;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("ish file cannot be read");
    QStringList lines = QString::fromUtf8(in.readAll()).split(QStringLiteral("\r\n"));
    in.close();
    // A final line break does not start one more line: rewriting must not grow the file by a line each time.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    qsizetype blockLines = 0;
    for (const QString& l : std::as_const(lines)) {
        if (!l.startsWith(QLatin1String("<<< ")) || !l.contains(name))
            continue;
        const qsizetype bracket = l.indexOf(QLatin1String(") ["));
        if (bracket < 0)
            break;
        const qsizetype b1 = l.indexOf(QLatin1Char(' '), bracket + 2);
        const qsizetype b2 = b1 < 0 ? -1 : l.indexOf(QLatin1Char(' '), b1 + 1);
        if (b1 >= 0)
            blockLines = l.mid(b1 + 1, b2 < 0 ? -1 : b2 - b1 - 1).toLongLong();
        break;
    }
    if (blockLines <= 0)
        return;

    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(name)) {
            i += blockLines + blockLines / 2500;
            if (i >= lines.size())
                break;
        }
        out += lines[i].toUtf8() + "\r\n";
    }
    // The new text replaces the archive only once it is written whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        throw std::runtime_error("ish file cannot be written");
}

bool ClsArcCmd::CommandLz()
{
    if (!probe(ArcProbe::Lz))
        return false;
    platform::ArchiverLibrary lib(QStringLiteral("lz32.dll"));
    const auto open = lib.resolve<LzOpenFileFn>("LZOpenFileA");
    const auto copy = lib.resolve<LzCopyFn>("LZCopy");
    const auto close = lib.resolve<LzCloseFn>("LZClose");
    if (!open || !copy || !close)
        return false;
    const QByteArray source = CutAtNull(fileName_).toUtf8();
    const QByteArray target = (CutAtNull(outPut_) + GuessExpandedName(CutAtNull(fileName_))).toUtf8();
    LzOpenRecord record{};
    const int from = open(source.constData(), &record, LZ_OPEN_READ);
    const int to = open(target.constData(), &record, LZ_OPEN_CREATE);
    int64_t copied = -1;
    if (from >= 0 && to >= 0)
        copied = copy(from, to);
    if (from >= 0)
        close(from);
    if (to >= 0)
        close(to);
    // A failed expansion gets an error number, so that its caller does not report it as done.
    if (from < 0)
        errorNumber_ = 0x8018;
    else if (to < 0)
        errorNumber_ = 0x800D;
    else if (copied < 0)
        errorNumber_ = 0x801A;
    return copied >= 0;
}
