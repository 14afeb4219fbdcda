#include "platform/ArchiverLoader.h"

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
