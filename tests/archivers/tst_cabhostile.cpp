// Hostile cabinets: a name that climbs out of the output folder, an absolute name, cabinets cut short, and MSZIP
// data blocks that are damaged or claim too much.
#include "CommonApi.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString Fixture(const char* name)
{
    return QStringLiteral(BRSK_FIXTURES_DIR "/cab/") + QLatin1String(name);
}

}  // namespace

class TestCabHostile : public QObject {
    Q_OBJECT
    arctest::CommonApi cab_;

private slots:
    void initTestCase() { QVERIFY(cab_.load("Cab32.dll", "Cab")); }

    void namesStayInside()
    {
        // The absolute name must not reach the real /tmp (checked only when nothing of that name is there).
        const bool before = QFile::exists("/tmp/brsk-abs.txt");
        QTemporaryDir root;
        const QString out = root.filePath("out");
        QString report;
        QCOMPARE(cab_.run("-x " + Quoted(Fixture("hostile.cab")) + " " + Quoted(out + "/"), &report),
                 int(ARC_ERR_UNSAFE_PATH));
        QVERIFY2(report.contains("evil.txt"), qPrintable(report));
        QCOMPARE(FileTree(root.path()), (QStringList{"out", "out/ok.txt", "out/tmp", "out/tmp/brsk-abs.txt"}));
        QVERIFY(before || !QFile::exists("/tmp/brsk-abs.txt"));
    }

    void truncated_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("data-cut") << Fixture("truncated.cab");
        QTest::newRow("header-cut") << Fixture("header-only.cab");
    }

    void truncated()
    {
        QFETCH(QString, fixture);
        QTemporaryDir out;
        QVERIFY(cab_.run("-x " + Quoted(fixture) + " " + Quoted(out.path() + "/")) != 0);
        QVERIFY(cab_.run("-c " + Quoted(fixture)) != 0);
        // Files that were complete may stay; the cut one leaves nothing, not even a temporary file.
        for (const QString& f : FileTree(out.path()))
            QVERIFY2(f == "a.txt" || f == "sub" || f == "sub/b.txt" || f == QStringLiteral("日本語.txt"),
                     qPrintable(f));
    }

    void damagedMszipBlocks_data()
    {
        QTest::addColumn<int>("patch");  // 0 flip data, checksum kept; 1 flip data, checksum cleared; 2 size > 32 KiB
        QTest::newRow("checksum catches it") << 0;
        QTest::newRow("inflate catches it") << 1;
        QTest::newRow("block too large") << 2;
    }
    void damagedMszipBlocks()
    {
        QFETCH(int, patch);
        QByteArray bytes = ReadFile(Fixture("mszip.cab"));
        const auto le = [&](int at, int n) {
            uint32_t v = 0;
            for (int k = n - 1; k >= 0; --k)
                v = v << 8 | uint8_t(bytes[at + k]);
            return v;
        };
        QCOMPARE(le(30, 2) & 4u, 0u);              // gcab writes no reserve fields
        const int block = int(le(36, 4));          // the first data block of the only folder
        QVERIFY(bytes.mid(block + 8, 2) == "CK");
        const int packed = int(le(block + 4, 2));
        if (patch == 2) {
            bytes[block + 6] = char(0xFF);
            bytes[block + 7] = char(0xFF);
        } else {
            for (int k = 0; k < 8; ++k)
                bytes[block + 8 + packed / 2 + k] = char(~bytes[block + 8 + packed / 2 + k]);
        }
        if (patch == 1)
            bytes.replace(block, 4, QByteArray(4, '\0'));
        QTemporaryDir dir;
        const QString cab = dir.filePath("bad.cab");
        WriteFile(cab, bytes);
        const QString out = dir.filePath("out/");
        QCOMPARE(cab_.run("-x " + Quoted(cab) + " " + Quoted(out)), int(ARC_ERR_CHECKSUM));
        QVERIFY(!QFile::exists(out + "big.txt"));
        for (const QString& f : FileTree(out))
            QVERIFY2(!QFileInfo(f).fileName().startsWith('.'), qPrintable(f));  // no temporary file left
    }
};

QTEST_GUILESS_MAIN(TestCabHostile)
#include "tst_cabhostile.moc"
