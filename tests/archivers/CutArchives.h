// Copies of an archive cut short inside its entries, and the three walks the program makes over each (list, test,
// extract): every one must end in an error, never in a quiet end of the archive.
#pragma once

#include "ArcTestUtil.h"
#include "RarApi.h"
#include "AceApi.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>
#include <QTest>

namespace cuts {

// Offsets to cut at: inside every stored (ASCII) entry name (before a one-letter name, which may end its header),
// so inside a header, and just past the middle of what lies
// between one name and the next, inside the entry's data when it holds some; all below `limit` (where the
// archive's end block or directory begins).
inline QList<qsizetype> CutPoints(const QByteArray& bytes, const QStringList& names, qsizetype limit)
{
    QList<qsizetype> found, inName;
    qsizetype from = 0;
    for (const QString& name : names) {
        const QByteArray raw = name.section(u'/', -1, -1, QString::SectionSkipEmpty).toUtf8();
        if (raw.isEmpty())
            continue;
        const qsizetype at = bytes.indexOf(raw, from);
        if (at < 0 || at >= limit)
            continue;
        found << at;
        inName << at + (raw.size() > 1 ? 1 : 0);
        from = at + raw.size();
    }
    QList<qsizetype> points;
    for (qsizetype i = 0; i < found.size(); ++i) {
        points << inName[i];
        const qsizetype next = i + 1 < found.size() ? found[i + 1] : limit;
        points << (found[i] + next) / 2 + 1;
    }
    // A few cuts spread over the whole, for entries whose names are not stored as found; off the 512-byte
    // grid, where a tar cut between two entries reads as its end (as GNU tar and bsdtar read it).
    for (int k = 1; k < 8; ++k)
        points << limit * k / 8 + 2 * k + 1;
    QList<qsizetype> unique;
    for (qsizetype p : points)
        if (p > 0 && p < limit && !unique.contains(p))
            unique << p;
    return unique;
}

// Where the end blocks of a plain tar begin.
inline qsizetype TarEnd(const QByteArray& b)
{
    qsizetype off = 0;
    while (off + 512 <= b.size() && b.mid(off, 512) != QByteArray(512, '\0')) {
        const qint64 size = b.mid(off + 124, 12).trimmed().toLongLong(nullptr, 8);
        off += 512 + (size + 511) / 512 * 512;
    }
    return off;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A common-interface library: the find walk, the test command and the extraction.
inline QString CheckCommon(const arctest::CommonApi& api, const QString& archive, const QString& testCmd,
                           const QString& extractCmd, const QString& outDir)
{
    QString quiet;
    const intptr_t h = api.open(0, archive.toUtf8().constData(), 0);
    if (h) {
        ArcFindInfo info{};
        int r = api.findFirst(h, "*.*", &info);
        while (r == 0)
            r = api.findNext(h, &info);
        api.close(h);
        if (r == -1)
            quiet += QStringLiteral(" list");
    }
    if (api.run(testCmd + u' ' + arctest::Q(archive)) == 0)
        quiet += QStringLiteral(" test");
    QString report;
    if (api.run(extractCmd + u' ' + arctest::Q(archive) + u' ' + arctest::Q(outDir), &report) == 0)
        quiet += QStringLiteral(" extract");
    if (!arctest::Leftovers(outDir).isEmpty())
        quiet += QStringLiteral(" leftover");
    return quiet.trimmed();
}

// Every cut copy of a common-interface library's fixture; `trailer` bytes of end block are left whole (-1: a
// tar's end blocks).
inline void CheckCommonCuts(const QString& logical, const char* prefix, const QString& fixture, const QString& testCmd,
                            const QString& extractCmd, int trailer)
{
    arctest::CommonApi api;
    QVERIFY(api.load(logical, prefix));
    const QByteArray bytes = ReadAll(fixture);
    QVERIFY(!bytes.isEmpty());
    QStringList names;
    for (const ArcFindInfo& i : api.walk(fixture))
        names << QString::fromUtf8(i.EntryPath);
    QVERIFY(names.size() > 1);
    const qsizetype limit = trailer < 0 ? TarEnd(bytes) : bytes.size() - trailer;
    arctest::Scratch scratch;
    const QString ext = fixture.section(u'/', -1).section(u'.', 1);
    for (const qsizetype at : CutPoints(bytes, names, limit)) {
        const QString cut = scratch.writeArchive(bytes.left(at), ext);
        const QString quiet = CheckCommon(api, cut, testCmd, extractCmd, scratch.freshDir());
        QVERIFY2(quiet.isEmpty(), qPrintable(QStringLiteral("cut at %1 of %2: %3 answered success")
                                                 .arg(at).arg(bytes.size()).arg(quiet)));
    }
}

// The RAR library: a listing walk, a test walk and an extraction walk as the program makes them.
inline QString CheckRar(RarApi& api, const QString& archive, const QString& outDir)
{
    QString quiet;
    const QByteArray path = QFile::encodeName(archive);
    const QByteArray out = QFile::encodeName(outDir);
    for (const int op : {RAR_SKIP, RAR_TEST, RAR_EXTRACT}) {
        const intptr_t h = api.openArchive(path, op == RAR_SKIP ? RAR_OPEN_LIST : RAR_OPEN_EXTRACT);
        if (!h)
            continue;
        RarEntryHeader hdr;
        int r;
        bool entryFailed = false;
        while ((r = api.readHeader(h, &hdr)) == 0)
            entryFailed = api.processFile(h, op, op == RAR_EXTRACT ? out.constData() : "", "") != 0 || entryFailed;
        api.close(h);
        if (r == RAR_END_ARCHIVE && !entryFailed)
            quiet += op == RAR_SKIP ? QStringLiteral(" list") : op == RAR_TEST ? QStringLiteral(" test")
                                                                                : QStringLiteral(" extract");
    }
    if (!arctest::Leftovers(outDir).isEmpty())
        quiet += QStringLiteral(" leftover");
    return quiet.trimmed();
}

inline QString CheckAce(AceApi& api, const QString& archive, const QString& outDir)
{
    QString quiet;
    const QByteArray path = QFile::encodeName(archive);
    const QByteArray out = QFile::encodeName(outDir);
    for (const int op : {ACE_SKIP, ACE_TEST, ACE_EXTRACT}) {
        uint32_t openResult = 0;
        const intptr_t h = api.openArchive(path, op == ACE_SKIP ? ACE_OPEN_LIST : ACE_OPEN_EXTRACT, &openResult);
        if (!h || openResult != 0) {
            if (h)
                api.close(h);
            continue;
        }
        AceEntryHeader hdr;
        int r;
        bool entryFailed = false;
        while ((r = api.readHeader(h, &hdr)) == ACE_OK)
            entryFailed = api.processFile(h, op, op == ACE_EXTRACT ? out.constData() : "") != 0 || entryFailed;
        const int closed = api.close(h);
        if (r == ACE_END_OF_ARCHIVE && !entryFailed && closed == 0)
            quiet += op == ACE_SKIP ? QStringLiteral(" list") : op == ACE_TEST ? QStringLiteral(" test")
                                                                                : QStringLiteral(" extract");
    }
    if (!arctest::Leftovers(outDir).isEmpty())
        quiet += QStringLiteral(" leftover");
    return quiet.trimmed();
}

}
