// Deleting from damaged ZIP files: an error number, and the file left as it was.
#include "CommonApi.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestZipWriteHostile : public QObject {
    Q_OBJECT
    arctest::CommonApi zip_;

private slots:
    void initTestCase() { QVERIFY(zip_.loadCommand("Zip32j.dll", "Zip")); }

    void damaged_data()
    {
        QTest::addColumn<int>("keep");  // bytes of the good archive kept; -1: not a ZIP at all
        QTest::addColumn<int>("expected");
        QTest::newRow("cut-in-central-directory") << 540 << int(ARC_ERR_NOT_ARCHIVE);
        QTest::newRow("cut-in-data") << 200 << int(ARC_ERR_NOT_ARCHIVE);
        QTest::newRow("not-zip") << -1 << int(ARC_ERR_NOT_ARCHIVE);
    }

    void damaged()
    {
        QFETCH(int, keep);
        QFETCH(int, expected);
        QFile good(BRSK_FIXTURES_DIR "/zipwrite/three.zip");
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray bytes = keep < 0 ? QByteArray(300, 'z') : good.readAll().left(keep);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.zip");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QCOMPARE(zip_.run("-d " + Quoted(path) + " a.txt"), expected);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
    }
};

QTEST_GUILESS_MAIN(TestZipWriteHostile)
#include "tst_zipwritehostile.moc"
