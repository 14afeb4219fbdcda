// lz32.so: SZDD files expanded through LZOpenFileA / LZCopy / LZClose as the program calls them, and hostile
// SZDD files that must fail without leaving anything under the destination's name.
#include "ArchiverLz.h"
#include "ArcTestUtil.h"

#include <QTemporaryDir>

using namespace arctest;

class TestLz : public QObject {
    Q_OBJECT

    std::unique_ptr<platform::ArchiverLibrary> lib;
    LzOpenFileFn openFile = nullptr;
    LzCopyFn copy = nullptr;
    LzCloseFn closeFile = nullptr;

    // One expansion as the program runs it: open both with one shared record, copy, close both.
    int64_t Expand(const QString& source, const QString& dest)
    {
        LzOpenRecord rec{};
        const int src = openFile(source.toUtf8().constData(), &rec, LZ_OPEN_READ);
        const int dst = openFile(dest.toUtf8().constData(), &rec, LZ_OPEN_CREATE);
        const int64_t n = copy(src, dst);
        closeFile(src);
        closeFile(dst);
        return n;
    }

private slots:
    void initTestCase()
    {
        lib = std::make_unique<platform::ArchiverLibrary>(QStringLiteral("lz32.dll"));
        QVERIFY(lib->isLoaded());
        openFile = lib->resolve<LzOpenFileFn>("LZOpenFileA");
        copy = lib->resolve<LzCopyFn>("LZCopy");
        closeFile = lib->resolve<LzCloseFn>("LZClose");
        QVERIFY(openFile && copy && closeFile);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("compressed");
        QTest::addColumn<QString>("original");
        QTest::newRow("text") << "readme.tx_" << "readme.txt";
        QTest::newRow("all bytes and a long run") << "setup.ex_" << "setup.exe";
        QTest::newRow("empty") << "empty.hl_" << "empty.hlp";
    }
    void roundTrip()
    {
        QFETCH(QString, compressed);
        QFETCH(QString, original);
        const QString dir = QStringLiteral(BRSK_FIXTURES_DIR "/szdd/");
        QTemporaryDir tmp;
        const QString dest = tmp.path() + QStringLiteral("/展開 先/") + original;
        const QByteArray expected = ReadFile(dir + QStringLiteral("src/") + original);
        QCOMPARE(Expand(dir + compressed, dest), int64_t(expected.size()));
        QCOMPARE(ReadFile(dest), expected);
        QVERIFY(Leftovers(tmp.path()).isEmpty());
    }

    // The system's LZ library copies a file that was never compressed as it is.
    void uncompressedFileIsCopied()
    {
        QTemporaryDir tmp;
        WriteFile(tmp.path() + QStringLiteral("/plain.txt"), "not compressed at all\n");
        QCOMPARE(Expand(tmp.path() + QStringLiteral("/plain.txt"), tmp.path() + QStringLiteral("/copy.txt")), 22);
        QCOMPARE(ReadFile(tmp.path() + QStringLiteral("/copy.txt")), QByteArray("not compressed at all\n"));
    }

    void hostile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("truncated") << "szdd-truncated.tx_";
        QTest::newRow("header claims 4 GiB") << "szdd-hugesize.tx_";
        QTest::newRow("broken header") << "szdd-badheader.tx_";
    }
    // Each fails, leaves an existing destination as it was, and leaves no other file behind.
    void hostile()
    {
        QFETCH(QString, source);
        QTemporaryDir tmp;
        const QString dest = tmp.path() + QStringLiteral("/out.txt");
        WriteFile(dest, "the old file");
        QVERIFY(Expand(QStringLiteral(BRSK_FIXTURES_DIR "/hostile/") + source, dest) < 0);
        QCOMPARE(ReadFile(dest), QByteArray("the old file"));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("out.txt")});
        const QString fresh = tmp.path() + QStringLiteral("/fresh.txt");
        QVERIFY(Expand(QStringLiteral(BRSK_FIXTURES_DIR "/hostile/") + source, fresh) < 0);
        QVERIFY(!QFileInfo::exists(fresh));
    }

    // A link at the destination's name is replaced by the new file, never written through.
    void destinationLinkIsNotFollowed()
    {
        QTemporaryDir tmp;
        WriteFile(tmp.path() + QStringLiteral("/target.txt"), "keep me");
        const QString dest = tmp.path() + QStringLiteral("/readme.txt");
        QVERIFY(QFile::link(tmp.path() + QStringLiteral("/target.txt"), dest));
        QVERIFY(Expand(QStringLiteral(BRSK_FIXTURES_DIR "/szdd/readme.tx_"), dest) > 0);
        QCOMPARE(ReadFile(tmp.path() + QStringLiteral("/target.txt")), QByteArray("keep me"));
        QVERIFY(!QFileInfo(dest).isSymLink());
        QCOMPARE(ReadFile(dest), ReadFile(QStringLiteral(BRSK_FIXTURES_DIR "/szdd/src/readme.txt")));
    }

    void badHandles()
    {
        LzOpenRecord rec{};
        QVERIFY(openFile("/no/such/file.tx_", &rec, LZ_OPEN_READ) < 0);
        QVERIFY(rec.ErrorCode != 0);
        QVERIFY(openFile(BRSK_FIXTURES_DIR "/szdd", &rec, LZ_OPEN_READ) < 0); // a folder
        const int src = openFile(BRSK_FIXTURES_DIR "/szdd/readme.tx_", &rec, LZ_OPEN_READ);
        QVERIFY(src > 0); // never 0: the detector takes 0 for "not opened"
        QCOMPARE(QString::fromUtf8(rec.PathName), QStringLiteral(BRSK_FIXTURES_DIR "/szdd/readme.tx_"));
        QVERIFY(copy(src, src) < 0);   // the target was not opened for creation
        QVERIFY(copy(src, 9999) < 0);
        QVERIFY(copy(-5, src) < 0);
        closeFile(src);
        QVERIFY(copy(src, src) < 0);   // closed
        closeFile(src);                // twice: harmless
        closeFile(-1);
    }
};

QTEST_GUILESS_MAIN(TestLz)
#include "tst_lz.moc"
