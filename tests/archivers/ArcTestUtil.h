// Helpers of the archiver library tests: the library's entry points by name, runs, trees on disk.
#pragma once

#include "ArchiverCommon.h"
#include "CommonApi.h"
#include "LegacyFixtures.h"
#include "TestFiles.h"
#include "services/PathText.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QTest>


namespace arctest {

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

// Path -> size of every entry a find walk delivers, and of a sample's expected entries in the same form (folders
// end in "/" and count 0).
inline QMap<QString, qint64> WalkSizes(const CommonApi& api, const QString& archive)
{
    QMap<QString, qint64> sizes;
    for (const ArcFindInfo& i : api.walk(archive))
        sizes[QString::fromUtf8(i.EntryPath)] = qint64(i.UnpackedSize);
    return sizes;
}
inline QMap<QString, qint64> EntrySizes(const QList<LegacyEntry>& entries)
{
    QMap<QString, qint64> sizes;
    for (const LegacyEntry& e : entries)
        sizes[e.folder ? e.name + u'/' : e.name] = e.folder ? 0 : e.size;
    return sizes;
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

// The password prompt of the tests: hands out `answers` in turn; an empty answer, or the end of the list, is a
// cancel. Records the entry named in each call.
struct PromptScript {
    QStringList answers;
    QStringList entries;
};
inline PromptScript* gPrompts = nullptr;

inline int ScriptedPrompt(intptr_t, const char* entry, char* buf, uint32_t size)
{
    gPrompts->entries.append(QString::fromUtf8(entry));
    const QByteArray answer = gPrompts->answers.isEmpty() ? QByteArray() : gPrompts->answers.takeFirst().toUtf8();
    if (answer.isEmpty())
        return 0;
    qstrncpy(buf, answer.constData(), size);
    return 1;
}

}
