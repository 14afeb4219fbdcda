// Helpers of the archiver library tests: the library's entry points by name, runs, trees on disk.
#pragma once

#include "ArchiverCommon.h"
#include "TestFiles.h"
#include "platform/ArchiverLoader.h"
#include "services/PathText.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

namespace arctest {

struct CommonApi {
    std::unique_ptr<platform::ArchiverLibrary> lib;
    ArcCommandFn command = nullptr;
    ArcCheckArchiveFn check = nullptr;
    ArcGetFileCountFn count = nullptr;
    ArcOpenArchiveFn open = nullptr;
    ArcFindFirstFn findFirst = nullptr;
    ArcFindNextFn findNext = nullptr;
    ArcCloseArchiveFn close = nullptr;
    ArcGetVersionFn version = nullptr;
    ArcSetOwnerWindowExFn setOwner = nullptr;
    ArcKillOwnerWindowExFn killOwner = nullptr;

    bool load(const QString& logical, const char* prefix)
    {
        lib = std::make_unique<platform::ArchiverLibrary>(logical);
        if (!lib->isLoaded())
            return false;
        const auto sym = [&](const char* name) { return lib->symbol((std::string(prefix) + name).c_str()); };
        command = reinterpret_cast<ArcCommandFn>(sym(""));
        check = reinterpret_cast<ArcCheckArchiveFn>(sym("CheckArchive"));
        count = reinterpret_cast<ArcGetFileCountFn>(sym("GetFileCount"));
        open = reinterpret_cast<ArcOpenArchiveFn>(sym("OpenArchive"));
        findFirst = reinterpret_cast<ArcFindFirstFn>(sym("FindFirst"));
        findNext = reinterpret_cast<ArcFindNextFn>(sym("FindNext"));
        close = reinterpret_cast<ArcCloseArchiveFn>(sym("CloseArchive"));
        version = reinterpret_cast<ArcGetVersionFn>(sym("GetVersion"));
        setOwner = reinterpret_cast<ArcSetOwnerWindowExFn>(sym("SetOwnerWindowEx"));
        killOwner = reinterpret_cast<ArcKillOwnerWindowExFn>(sym("KillOwnerWindowEx"));
        return command && check && count && open && findFirst && findNext && close && version && setOwner &&
               killOwner;
    }

    int run(const QString& line, QString* report = nullptr, uint32_t size = 1 << 20) const
    {
        QByteArray out(int(size), '\0');
        const int r = command(0, line.toUtf8().constData(), out.data(), size);
        if (report)
            *report = QString::fromUtf8(out.constData());
        return r;
    }

    // Every entry of a find walk: path -> record.
    QList<ArcFindInfo> walk(const QString& archive, const char* pattern = "*.*", uint32_t mode = 0) const
    {
        QList<ArcFindInfo> all;
        const intptr_t h = open(0, archive.toUtf8().constData(), mode);
        if (!h)
            return all;
        ArcFindInfo info{};
        for (int r = findFirst(h, pattern, &info); r == 0; r = findNext(h, &info))
            all.append(info);
        close(h);
        return all;
    }
};

// A path or name as the program puts it on a command line.
inline QString Q(const QString& path) { return FuncMdl::QuotePath(path); }

// Relative path -> contents of every file below dir (folders as "name/" -> empty, links as "name@" -> target).
inline QMap<QString, QByteArray> Tree(const QString& dir)
{
    QMap<QString, QByteArray> tree;
    for (const QString& rel : FileTree(dir)) {
        const QString p = QDir(dir).filePath(rel);
        const QFileInfo fi(p);
        if (fi.isSymLink()) {
            tree[rel + u'@'] = QFile::symLinkTarget(p).toUtf8();
        } else if (fi.isDir()) {
            tree[rel + u'/'] = QByteArray();
        } else {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly))
                tree[rel] = f.readAll();
        }
    }
    return tree;
}

// Names of leftover temporary files anywhere below dir.
inline QStringList Leftovers(const QString& dir)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        if (it.fileName().startsWith(QStringLiteral(".brsk-")))
            found << p;
    }
    return found;
}

// Fresh output folders and archive files under one temporary folder.
class Scratch {
public:
    bool isValid() const { return tmp_.isValid(); }
    QString path() const { return tmp_.path(); }
    QString filePath(const QString& name) const { return tmp_.filePath(name); }
    QString freshDir()
    {
        const QString d = tmp_.filePath(QStringLiteral("out%1/").arg(++serial_));
        QDir().mkpath(d);
        return d;
    }
    QString writeArchive(const QByteArray& bytes, const QString& ext)
    {
        const QString p = tmp_.filePath(QStringLiteral("a%1.%2").arg(++serial_).arg(ext));
        return WriteFile(p, bytes);
    }

private:
    QTemporaryDir tmp_;
    int serial_ = 0;
};

// Progress calls recorded by the test callback, and the answer it gives.
struct ProgressLog {
    QList<uint32_t> states;
    QList<uint64_t> bytes;
    QStringList names;
    int16_t answer = 0;
    int stopAfterWriting = -1; // answer `stopAnswer` at the n-th state-1 call
    int16_t stopAnswer = 0;
    int writingCalls = 0;
};
inline ProgressLog* gLog = nullptr;

inline int16_t RecordProgress(intptr_t, uint32_t, uint32_t state, ArcExtractInfo* info)
{
    gLog->states.append(state);
    gLog->bytes.append(info->BytesWritten);
    if (state == ARC_STATE_BEGIN)
        gLog->names.append(QString::fromUtf8(info->SourceName));
    if (state == ARC_STATE_WRITING && gLog->stopAfterWriting >= 0 && gLog->writingCalls++ == gLog->stopAfterWriting)
        return gLog->stopAnswer;
    return gLog->answer;
}

}
