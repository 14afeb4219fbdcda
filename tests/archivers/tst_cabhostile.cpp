// Hostile cabinets: a name that climbs out of the output folder, an absolute name, and cabinets cut short.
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
};

QTEST_GUILESS_MAIN(TestCabHostile)
#include "tst_cabhostile.moc"
