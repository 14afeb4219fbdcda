// Hostile ACE archives: names that climb out of the output folder, absolute names, a symbolic link planted in the
// output folder, a corrupt header, cut or damaged copies of real archives, and a long member that must stop when
// the data callback says so. Nothing may be written outside the folder, nor a half file inside, and nothing may
// crash or hang.
#include "AceApi.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the data callback saw; it answers stop from call `stopAt` on (0: never).
struct DataCalls {
    int stopAt = 0;
    int count = 0;
    int idle = 0;          // null blocks: work that makes nothing of the entry in hand
    int64_t bytes = 0;     // block bytes seen
    int64_t atStop = -1;
};
DataCalls* gCalls = nullptr;

int DataProc(unsigned char* block, int32_t size)
{
    DataCalls& c = *gCalls;
    ++c.count;
    if (!block)
        ++c.idle;
    c.bytes += size;
    const bool stop = c.stopAt != 0 && c.count >= c.stopAt;
    if (stop && c.atStop < 0)
        c.atStop = c.bytes;
    return stop ? 0 : 1;
}

constexpr int64_t kFewMb = 4 << 20;

}

class TestAceHostile : public QObject {
    Q_OBJECT
    AceApi api_;

private slots:
    void initTestCase() { QVERIFY(api_.complete()); }

    void namesStayInside_data()
    {
        QTest::addColumn<QByteArray>("archive");  // a fixture, or "" for the archive made of `name`
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("writtenAs");  // below the output folder; empty: nothing written
        QTest::newRow("fixture ../ chain") << QByteArray("dirtraversal1.ace") << QByteArray() << int(ARC_ERR_UNSAFE_PATH)
                                           << QString();
        QTest::newRow("fixture absolute") << QByteArray("dirtraversal2.ace") << QByteArray() << 0
                                          << QStringLiteral("tmp/unace-dir-traversal");
        QTest::newRow("backslash climb") << QByteArray() << QByteArray("a\\..\\..\\evil.txt") << int(ARC_ERR_UNSAFE_PATH)
                                         << QString();
        QTest::newRow("drive letter") << QByteArray() << QByteArray("C:\\evil.txt") << 0 << QStringLiteral("evil.txt");
        QTest::newRow("root") << QByteArray() << QByteArray("\\etc\\evil.txt") << 0 << QStringLiteral("etc/evil.txt");
    }
    void namesStayInside()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QByteArray, name);
        QFETCH(int, result);
        QFETCH(QString, writtenAs);
        QTemporaryDir root;
        const QString out = root.filePath("out/deeper");
        QDir().mkpath(out);
        const QByteArray path = archive.isEmpty()
                                    ? QFile::encodeName(WriteFile(root.filePath("h.ace"), AceStoredArchive({{name, "evil\n"}})))
                                    : AceFixture(QString::fromLatin1(archive));
        const AceApi::Walk w = api_.walk(path, ACE_EXTRACT, QFile::encodeName(out));
        QCOMPARE(w.results.size(), 1);
        QCOMPARE(w.results.first(), result);
        QStringList expected{"out", "out/deeper"};
        if (!writtenAs.isEmpty()) {
            QString p = QStringLiteral("out/deeper");
            for (const QString& part : writtenAs.split(u'/'))
                expected << (p += u'/' + part);
        }
        if (archive.isEmpty())
            expected.prepend("h.ace");
        expected.sort();
        QCOMPARE(FileTree(root.path()), expected);
    }

    void noWriteThroughALink()
    {
        QTemporaryDir root;
        const QString out = root.filePath("out");
        QDir().mkpath(out);
        QDir().mkpath(root.filePath("elsewhere"));
        QVERIFY(QFile::link(root.filePath("elsewhere"), out + "/sub"));
        const QString path = WriteFile(root.filePath("l.ace"), AceStoredArchive({{"sub\\x.txt", "through the link\n"}}));
        const AceApi::Walk w = api_.walk(QFile::encodeName(path), ACE_EXTRACT, QFile::encodeName(out));
        QCOMPARE(w.results.value("sub/x.txt"), int(ARC_ERR_UNSAFE_PATH));
        QCOMPARE(FileTree(root.filePath("elsewhere")), QStringList());
    }

    // A malformed file header: refused as a broken header before any entry, and nothing is written.
    void corruptHeader()
    {
        QTemporaryDir root;
        const AceApi::Walk w = api_.walk(AceFixture("out_of_bounds.ace"), ACE_EXTRACT, QFile::encodeName(root.path()));
        QVERIFY(w.headers.isEmpty());
        QCOMPARE(w.lastRead, int(ARC_ERR_BROKEN_HEADER));
        QCOMPARE(FileTree(root.path()), QStringList());
    }

    // A 64 MiB member, stopped at the data callback's second call: 0x8020 within a few MB, nothing kept; a solid
    // member behind it, processed with the long one skipped, reaches the callback while the long one is decoded to
    // get there, and stops too.
    void dataCallbackStops()
    {
        QTemporaryDir dir;
        const QString path = WriteFile(dir.filePath("long.ace"),
                                       AceStoredArchive({{"ZERO.BIN", QByteArray(64 << 20, '\0')},
                                                         {"LAST.TXT", "the last member\n", false, false, false, true}}));
        const QByteArray p = QFile::encodeName(path);
        QVERIFY(api_.setDataProc);
        const auto run = [&](DataCalls& calls, bool skipFirst, int operation, const QByteArray& out) {
            gCalls = &calls;
            const intptr_t h = api_.openArchive(p, ACE_OPEN_EXTRACT);
            if (!h)
                return -1;
            api_.setDataProc(h, &DataProc);
            AceEntryHeader hdr;
            int r = api_.readHeader(h, &hdr);
            if (r == 0 && skipFirst) {
                api_.processFile(h, ACE_SKIP, "");
                r = api_.readHeader(h, &hdr);
            }
            if (r == 0)
                r = api_.processFile(h, operation, (out + '/' + hdr.EntryName).constData());
            api_.close(h);
            gCalls = nullptr;
            return r;
        };
        QTemporaryDir out;
        DataCalls stopped{2};
        QCOMPARE(run(stopped, false, ACE_EXTRACT, QFile::encodeName(out.path())), int(ARC_ERR_STOPPED));
        QVERIFY(stopped.atStop >= 0 && stopped.atStop < kFewMb && stopped.bytes < stopped.atStop + kFewMb);
        QCOMPARE(FileTree(out.path()), QStringList());

        DataCalls behind;
        QCOMPARE(run(behind, true, ACE_TEST, {}), 0);
        QVERIFY2(behind.idle >= 64 / 4, qPrintable(QString::number(behind.idle)));
        DataCalls behindStopped{1};
        QCOMPARE(run(behindStopped, true, ACE_EXTRACT, QFile::encodeName(out.path())), int(ARC_ERR_STOPPED));
        QCOMPARE(behindStopped.count, 1);
        QCOMPARE(FileTree(out.path()), QStringList());
    }

    // Every cut of a small archive, a range of cuts of a compressed one, and damaged bytes all through a 2.0
    // archive with its modes: each ends in an answer.
    void cutAndDamaged()
    {
        QTemporaryDir dir;
        const auto run = [&](const QByteArray& bytes) {
            const QString p = WriteFile(dir.filePath("x.ace"), bytes);
            QTemporaryDir out;
            const AceApi::Walk w = api_.walk(QFile::encodeName(p), ACE_EXTRACT, QFile::encodeName(out.path()));
            for (auto it = w.results.begin(); it != w.results.end(); ++it)
                if (it.value() != 0)
                    QVERIFY2(!QFile::exists(out.filePath(QString::fromUtf8(it.key()))) ||
                                 QFileInfo(out.filePath(QString::fromUtf8(it.key()))).isDir(),
                             it.key());
        };
        const QByteArray small = ReadFile(LegacyDir("ace") + "t.ace");
        for (int n = 0; n < small.size(); ++n)
            run(small.left(n));
        const QByteArray one = ReadFile(LegacyDir("ace") + "onefile.ace");
        for (int n = 0; n < one.size(); n += 97)
            run(one.left(n));
        const QByteArray modes = ReadFile(LegacyDir("ace") + "dir2.ace");
        for (int at = 200; at < modes.size(); at += 1499) {
            QByteArray b = modes;
            b[at] = char(b[at] ^ 0xA5);
            run(b);
        }
    }
};

QTEST_GUILESS_MAIN(TestAceHostile)
#include "tst_acehostile.moc"
