// The older formats cut short inside an entry's header or data (as the suite beside this one for the others):
// listing, testing and extracting each copy must answer an error.
#include "CutArchives.h"
#include "LegacyFixtures.h"

#include <QFile>

using namespace arctest;

class TestCutWalksLegacy : public QObject {
    Q_OBJECT

private slots:
    void commonInterface_data()
    {
        QTest::addColumn<QString>("logical");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("trailer");
        QTest::newRow("arj method 1") << "UnArj32j.dll" << QByteArray("Unarj") << LegacyDir("arj") + "methods_m1.arj" << 4;
        QTest::newRow("arj tree") << "UnArj32j.dll" << QByteArray("Unarj") << LegacyDir("arj") + "tree_sjis.arj" << 4;
        QTest::newRow("gza") << "Bga32.dll" << QByteArray("Bga") << LegacyDir("bga") + "sample.gza" << 0;
        QTest::newRow("bza") << "Bga32.dll" << QByteArray("Bga") << LegacyDir("bga") + "sample.bza" << 0;
    }

    void commonInterface()
    {
        QFETCH(QString, logical);
        QFETCH(QByteArray, prefix);
        QFETCH(QString, fixture);
        QFETCH(int, trailer);
        cuts::CheckCommonCuts(logical, prefix.constData(), fixture, "t", "x", trailer);
    }

    void ace_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("solid, folders") << cuts::ReadAll(LegacyDir("ace") + "dir2.ace");
        QTest::newRow("stored") << AceStoredArchive({{"first.txt", QByteArray(300, 'a')},
                                                     {"sub", {}, true},
                                                     {"sub\\second.txt", QByteArray(500, 'b')},
                                                     {"third.txt", QByteArray(200, 'c')}});
    }

    void ace()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        AceApi api;
        QVERIFY(api.complete());
        Scratch scratch;
        const QString whole = scratch.writeArchive(bytes, QStringLiteral("ace"));
        QStringList names;
        for (const AceEntryHeader& h : api.walk(QFile::encodeName(whole), ACE_SKIP).headers)
            names << QString::fromUtf8(h.EntryName).replace(u'\\', u'/');
        QVERIFY(names.size() > 1);
        for (const qsizetype at : cuts::CutPoints(bytes, names, bytes.size())) {
            const QString cut = scratch.writeArchive(bytes.left(at), QStringLiteral("ace"));
            const QString quiet = cuts::CheckAce(api, cut, scratch.freshDir());
            QVERIFY2(quiet.isEmpty(), qPrintable(QStringLiteral("cut at %1 of %2: %3 answered success")
                                                     .arg(at).arg(bytes.size()).arg(quiet)));
        }
    }
};

QTEST_GUILESS_MAIN(TestCutWalksLegacy)
#include "tst_cutwalks_legacy.moc"
