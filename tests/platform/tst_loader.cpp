#include "platform/ArchiverLoader.h"
#include "platform/ArchiverLookupRun.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <cstdlib>

using namespace platform;

class TestLoader : public QObject {
    Q_OBJECT

    QTemporaryDir empty_;
    QTemporaryDir junk_;

    static void setPath(const QString& value) { qputenv("BRSK_ARCHIVER_PATH", value.toLocal8Bit()); }

private slots:
    void initTestCase()
    {
        QVERIFY(empty_.isValid() && junk_.isValid());
        // A file with the right name that is no shared object.
        WriteFile(junk_.filePath(QStringLiteral("fakearc32.so")), "not an ELF file");
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("logical");
        QTest::addColumn<QString>("file");
        QTest::newRow("mixed case") << "UnZip32.dll" << "unzip32.so";
        QTest::newRow("upper DLL") << "Unlha32.DLL" << "unlha32.so";
        QTest::newRow("lz") << "lz32.dll" << "lz32.so";
        QTest::newRow("no extension") << "Unrar" << "unrar.so";
    }
    void fileNames()
    {
        QFETCH(QString, logical);
        QFETCH(QString, file);
        QCOMPARE(ArchiverFileName(logical), file);
    }

    void searchPathOrder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("found");
        const QString fake = QStringLiteral(BRSK_FAKE_ARCHIVER_DIR);
        QTest::newRow("single folder") << fake << true;
        QTest::newRow("after an empty folder") << empty_.path() + u':' + fake << true;
        QTest::newRow("empty elements skipped") << QStringLiteral("::") + fake + u':' << true;
        QTest::newRow("only an empty folder") << empty_.path() << false;
        QTest::newRow("unset-like empty value") << QString() << false;
    }
    void searchPathOrder()
    {
        QFETCH(QString, path);
        QFETCH(bool, found);
        setPath(path);
        const QString where = FindArchiverDll(QStringLiteral("FakeArc32.dll"));
        QCOMPARE(!where.isEmpty(), found);
        if (found)
            QCOMPARE(where, QDir(QStringLiteral(BRSK_FAKE_ARCHIVER_DIR)).canonicalPath() + "/fakearc32.so");
        QCOMPARE(DllHasFunction(QStringLiteral("FakeArc32.dll"), "FakeGetVersion"), found);
    }

    void firstFolderWins()
    {
        // The junk file comes first and is taken, even though it cannot be loaded: the search does not skip
        // to a later folder behind the user's back.
        setPath(junk_.path() + u':' + QStringLiteral(BRSK_FAKE_ARCHIVER_DIR));
        QCOMPARE(FindArchiverDll(QStringLiteral("FakeArc32.dll")), junk_.filePath(QStringLiteral("fakearc32.so")));
        ArchiverLibrary lib(QStringLiteral("FakeArc32.dll"));
        QVERIFY(!lib.isLoaded());
        QVERIFY(lib.symbol("FakeGetVersion") == nullptr);
        QVERIFY(!DllHasFunction(QStringLiteral("FakeArc32.dll"), "FakeGetVersion"));
    }

    void entryPoints_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("present");
        QTest::newRow("present") << QByteArray("FakeGetVersion") << true;
        QTest::newRow("absent") << QByteArray("FakeFindFirst") << false;
        QTest::newRow("empty name") << QByteArray("") << false;
    }
    void entryPoints()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, present);
        setPath(QStringLiteral(BRSK_FAKE_ARCHIVER_DIR));
        QCOMPARE(DllHasFunction(QStringLiteral("FakeArc32.dll"), entry.constData()), present);
        QVERIFY(!DllHasFunction(QStringLiteral("FakeArc32.dll"), nullptr));
    }

    void callThroughResolvedEntry()
    {
        setPath(QStringLiteral(BRSK_FAKE_ARCHIVER_DIR));
        ArchiverLibrary lib(QStringLiteral("FakeArc32.dll"));
        QVERIFY(lib.isLoaded());
        auto version = lib.resolve<uint16_t (*)()>("FakeGetVersion");
        auto check = lib.resolve<int (*)(const char*, int)>("FakeCheckArchive");
        QVERIFY(version && check);
        QCOMPARE(version(), uint16_t(123));
        QCOMPARE(check("x", 0), 1);
        QVERIFY(lib.resolve<void (*)()>("Missing") == nullptr);
    }

    // Hostile: during a run the libraries found are remembered, but a folder of the search path that is replaced
    // by a link afterwards (here between two lookups) is not trusted: the search runs again, as it would without
    // the run, and the file that was found before is not answered.
    void runDoesNotTrustAFolderReplacedByALink()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fake = QStringLiteral(BRSK_FAKE_ARCHIVER_DIR "/fakearc32.so");
        const QString real = dir.filePath(QStringLiteral("libs/real"));
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(real) && QDir().mkpath(elsewhere));
        QVERIFY(QFile::copy(fake, real + "/fakearc32.so") && QFile::copy(fake, elsewhere + "/fakearc32.so"));
        setPath(real);
        const QString logical = QStringLiteral("FakeArc32.dll");
        const QString inReal = QDir(real).canonicalPath() + "/fakearc32.so";
        const QString inElsewhere = QDir(elsewhere).canonicalPath() + "/fakearc32.so";

        const ArchiverLookupRun run;
        QCOMPARE(FindArchiverDll(logical), inReal);
        QCOMPARE(FindArchiverDll(logical), inReal);
        QVERIFY(QDir().rename(real, dir.filePath(QStringLiteral("libs/old"))));
        QVERIFY(QFile::link(elsewhere, real));
        QCOMPARE(FindArchiverDll(logical), inElsewhere);
        QVERIFY(DllHasFunction(logical, "FakeGetVersion"));
        // The file itself replaced by a link, and then gone altogether.
        QVERIFY(QFile::remove(real));
        QVERIFY(QDir().mkpath(real));
        QVERIFY(QFile::link(inElsewhere, real + "/fakearc32.so"));
        QCOMPARE(FindArchiverDll(logical), inElsewhere);
        QVERIFY(QFile::remove(real + "/fakearc32.so"));
        QCOMPARE(FindArchiverDll(logical), QString());
    }

    void neverFromSystemFolders_data()
    {
        QTest::addColumn<QString>("logical");
        QTest::newRow("system library") << "libc.dll";
        QTest::newRow("system module") << "libz.dll";
        QTest::newRow("path in name") << "../fake-archivers/fakearc32.dll";
        QTest::newRow("absolute") << QStringLiteral(BRSK_FAKE_ARCHIVER_DIR "/fakearc32.dll");
        QTest::newRow("empty") << "";
    }
    void neverFromSystemFolders()
    {
        QFETCH(QString, logical);
        setPath(empty_.path());
        QCOMPARE(FindArchiverDll(logical), QString());
        ArchiverLibrary lib(logical);
        QVERIFY(!lib.isLoaded());
    }
};

QTEST_GUILESS_MAIN(TestLoader)
#include "tst_loader.moc"
