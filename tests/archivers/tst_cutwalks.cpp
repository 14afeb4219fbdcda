// Archives cut short inside an entry's header or data: listing, testing and extracting each copy must answer an
// error, never stop quietly as at the end of the archive (the entries before the cut would pass for the whole).
#include "CutArchives.h"

#include <QFile>
#include <QTemporaryDir>

using namespace arctest;

class TestCutWalks : public QObject {
    Q_OBJECT

private slots:
    void commonInterface_data()
    {
        QTest::addColumn<QString>("logical");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("testCmd");
        QTest::addColumn<QString>("extractCmd");
        QTest::addColumn<int>("trailer");   // bytes of the end block; -1: a tar's end blocks
        const QString f = QStringLiteral(BRSK_FIXTURES_DIR "/");
        QTest::newRow("lzh level 0") << "Unlha32.dll" << QByteArray("Unlha") << f + "lzh/level0.lzh" << "t" << "x" << 1;
        QTest::newRow("lzh level 1") << "Unlha32.dll" << QByteArray("Unlha") << f + "lzh/level1.lzh" << "t" << "x" << 1;
        QTest::newRow("lzh level 2") << "Unlha32.dll" << QByteArray("Unlha") << f + "lzh/level2.lzh" << "t" << "x" << 1;
        QTest::newRow("zip deflate") << "UnZip32.dll" << QByteArray("UnZip") << f + "zip/deflate.zip" << "-t" << "-x" << 0;
        QTest::newRow("zip stored") << "UnZip32.dll" << QByteArray("UnZip") << f + "zip/stored.zip" << "-t" << "-x" << 0;
        QTest::newRow("cab mszip") << "Cab32.dll" << QByteArray("Cab") << f + "cab/mszip.cab" << "-c" << "-x" << 0;
        QTest::newRow("tar") << "Tar32.dll" << QByteArray("Tar") << f + "tar/sample.tar" << "-t" << "-x" << -1;
        QTest::newRow("tar.gz") << "Tar32.dll" << QByteArray("Tar") << f + "tar/sample.tar.gz" << "-t" << "-x" << 0;
        QTest::newRow("tar.bz2") << "Tar32.dll" << QByteArray("Tar") << f + "tar/sample.tar.bz2" << "-t" << "-x" << 0;
    }

    void commonInterface()
    {
        QFETCH(QString, logical);
        QFETCH(QByteArray, prefix);
        QFETCH(QString, fixture);
        QFETCH(QString, testCmd);
        QFETCH(QString, extractCmd);
        QFETCH(int, trailer);
        cuts::CheckCommonCuts(logical, prefix.constData(), fixture, testCmd, extractCmd, trailer);
    }

    void rar_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::addColumn<int>("trailer");
        QTest::newRow("rar4") << QByteArray("plain4.rar") << 7;
        QTest::newRow("rar5") << QByteArray("plain5.rar") << 8;
    }

    void rar()
    {
        QFETCH(QByteArray, fixture);
        QFETCH(int, trailer);
        RarApi api;
        QVERIFY(api.complete());
        const QByteArray bytes = cuts::ReadAll(QFile::decodeName(RarFixture(fixture)));
        QVERIFY(!bytes.isEmpty());
        QStringList names;
        {
            const intptr_t h = api.openArchive(RarFixture(fixture), RAR_OPEN_LIST);
            QVERIFY(h);
            RarEntryHeader hdr;
            while (api.readHeader(h, &hdr) == 0) {
                names << QString::fromUtf8(hdr.EntryName);
                api.processFile(h, RAR_SKIP, "", "");
            }
            api.close(h);
        }
        QVERIFY(names.size() > 1);
        Scratch scratch;
        for (const qsizetype at : cuts::CutPoints(bytes, names, bytes.size() - trailer)) {
            const QString cut = scratch.writeArchive(bytes.left(at), QStringLiteral("rar"));
            const QString quiet = cuts::CheckRar(api, cut, scratch.freshDir());
            QVERIFY2(quiet.isEmpty(), qPrintable(QStringLiteral("cut at %1 of %2: %3 answered success")
                                                     .arg(at).arg(bytes.size()).arg(quiet)));
        }
    }
};

QTEST_GUILESS_MAIN(TestCutWalks)
#include "tst_cutwalks.moc"
