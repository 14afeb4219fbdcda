// Hostile RAR archives: names that climb out of the output folder, absolute names, a symbolic link planted in the
// output folder, and an archive cut short. Nothing may be written outside the folder, nor a half file inside.
#include "TestFiles.h"
#include "RarApi.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QFile>
#include <QTemporaryDir>

// ExtractAll() does the whole walk over a fixture, and the tests then judge two things: the answer
// recorded for each entry name, and the tree that is really on disk. The second check matters
// because an entry could answer an error and still have left something behind.
class TestRarHostile : public QObject {
    Q_OBJECT
    RarApi api_;

    // Extracts every entry as the program does; answers the result of each entry by name.
    QMap<QByteArray, int> ExtractAll(const QByteArray& fixture, const QString& out, int* lastRead = nullptr)
    {
        QMap<QByteArray, int> results;
        intptr_t h = api_.openArchive(RarFixture(fixture), RAR_OPEN_EXTRACT);
        // A failed open gives an empty map and leaves lastRead as the caller set it.
        if (!h)
            return results;
        RarEntryHeader hdr;
        int r;
        // The walk goes on after an entry that fails, so one refused name does not hide the
        // results of those behind it. A name that occurs twice keeps its last result.
        while ((r = api_.readHeader(h, &hdr)) == 0)
            results[hdr.EntryName] = api_.processFile(h, RAR_EXTRACT, "", QFile::encodeName(out) + "/" + hdr.EntryName);
        if (lastRead)
            *lastRead = r;
        api_.close(h);
        return results;
    }

private slots:
    void initTestCase() { QVERIFY(api_.complete()); }

    void traversal_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::newRow("rar4") << QByteArray("traversal4.rar");
        QTest::newRow("rar5") << QByteArray("traversal5.rar");
    }

    void traversal()
    {
        QFETCH(QByteArray, fixture);
        QTemporaryDir root;
        // Two levels below root, so that an escape would still land where FileTree() looks:
        // "../evil.txt" would become out/evil.txt, and "a/../../evil2.txt" would become
        // out/evil2.txt.
        const QString out = root.filePath("out/deeper");
        QDir().mkpath(out);
        const auto results = ExtractAll(fixture, out);
        QCOMPARE(results.value("../evil.txt"), int(RAR_ECREATE));
        QCOMPARE(results.value("a/../../evil2.txt"), int(RAR_ECREATE));
        // value() also gives 0 for a name that is not in the map; the tree below proves that
        // ok.txt was really written.
        QCOMPARE(results.value("ok.txt"), 0);
        QCOMPARE(FileTree(root.path()), (QStringList{"out", "out/deeper", "out/deeper/ok.txt"}));
    }

    void absoluteNamesStayInside_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::newRow("rar4") << QByteArray("absolute4.rar");
        QTest::newRow("rar5") << QByteArray("absolute5.rar");
    }

    void absoluteNamesStayInside()
    {
        QFETCH(QByteArray, fixture);
        // The absolute name must not reach the real /tmp (checked only when nothing of that name is there).
        const bool before = QFile::exists("/tmp/brsk-absolute.txt");
        QTemporaryDir out;
        const auto results = ExtractAll(fixture, out.path());
        QCOMPARE(results.value("/tmp/brsk-absolute.txt"), 0);
        QVERIFY(before || !QFile::exists("/tmp/brsk-absolute.txt"));
        // The name is appended to the output folder, so its leading slash must count as a mere
        // separator and tmp becomes a folder inside.
        QCOMPARE(FileTree(out.path()), (QStringList{"ok.txt", "tmp", "tmp/brsk-absolute.txt"}));
    }

    void plantedLinkIsNotFollowed_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::newRow("rar4") << QByteArray("plain4.rar");
        QTest::newRow("rar5") << QByteArray("plain5.rar");
    }

    void plantedLinkIsNotFollowed()
    {
        QFETCH(QByteArray, fixture);
        QTemporaryDir root;
        QDir().mkpath(root.filePath("outside"));
        QDir().mkpath(root.filePath("out"));
        // The archive has its own docs folder. Following the link of that name would put
        // readme.txt into outside.
        QVERIFY(QFile::link(root.filePath("outside"), root.filePath("out/docs")));
        const auto results = ExtractAll(fixture, root.filePath("out"));
        QVERIFY(results.value("docs/readme.txt") != 0);
        QVERIFY(FileTree(root.filePath("outside")).isEmpty());
        QCOMPARE(results.value("hello.txt"), 0);
    }

    void truncated_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::newRow("rar4") << QByteArray("truncated4.rar");
        QTest::newRow("rar5") << QByteArray("truncated5.rar");
    }

    void truncated()
    {
        QFETCH(QByteArray, fixture);
        QTemporaryDir out;
        int lastRead = 0;
        const auto results = ExtractAll(fixture, out.path(), &lastRead);
        QCOMPARE(results.value("docs/readme.txt"), 0);
        // The cut may show when the header is read or when the data is. In the first case the name
        // is missing from the map, and -1 stands in for the error.
        QVERIFY(results.value("hello.txt", -1) != 0);
        // The loop in ExtractAll() ends only on a nonzero read, so a 0 here would mean that the
        // archive was not opened at all.
        QVERIFY(lastRead != 0);
        // The cut entry leaves nothing behind, not even a temporary file.
        QCOMPARE(FileTree(out.path()), (QStringList{"docs", "docs/readme.txt"}));
    }

    void garbageAfterSignature()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.rar");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The length 8 is given because the signature ends in a NUL, which would otherwise end the
        // string one byte early.
        f.write(QByteArray("Rar!\x1a\x07\x01\x00", 8) + QByteArray(64, '\xff'));
        f.close();
        uint32_t result = 0;
        QCOMPARE(api_.openArchive(QFile::encodeName(path), RAR_OPEN_LIST, &result), intptr_t(0));
        // The signature is accepted but no header follows, hence not RAR_UNKNOWN_FORMAT, which
        // openResults() in the other RAR test expects for a file that is no RAR at all.
        QCOMPARE(result, uint32_t(RAR_BAD_ARCHIVE));
    }
};

QTEST_GUILESS_MAIN(TestRarHostile)
#include "tst_rarhostile.moc"
