// The ISH library over the sample texts: every encoding, files inside chatter, volumes in separate texts, and the
// error correction of the blocks against lines taken out of the samples; the list text and its probe.
#include "IshApi.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(LegacyFixture)

namespace {

LegacyFixture Fixture(const QString& file)
{
    for (const LegacyFixture& f : LegacyFixtures("ish"))
        if (f.file == file)
            return f;
    return {};
}

// The text without the lines given (1-based); a negative number damages that line's 20th character instead.
QByteArray Without(const QString& fixture, const QList<int>& lines)
{
    QList<QByteArray> all = ReadFile(LegacyDir("ish") + fixture).split('\n');
    QList<QByteArray> kept;
    for (int i = 0; i < all.size(); ++i) {
        if (lines.contains(i + 1))
            continue;
        if (lines.contains(-(i + 1)))
            all[i][19] = all[i][19] == 'A' ? 'B' : 'A';
        kept << all[i];
    }
    return kept.join('\n');
}

}

class TestIsh : public QObject {
    Q_OBJECT
    IshApi api_;

private slots:
    void initTestCase() { QVERIFY(api_.complete()); }

    void fixtures_data()
    {
        QTest::addColumn<LegacyFixture>("fixture");
        for (const LegacyFixture& f : LegacyFixtures("ish"))
            QTest::newRow(qPrintable(f.file)) << f;
    }
    void fixtures()
    {
        QFETCH(LegacyFixture, fixture);
        QTemporaryDir out;
        QCOMPARE(api_.decode(LegacyDir("ish") + fixture.file, out.path()), 0);
        QCOMPARE(CompareWithEntries(out.path(), fixture.entries), QString());
    }

    // A later volume given names the set as well as the first: the others are found beside it.
    void volumesFromAnyPart()
    {
        QTemporaryDir out;
        QCOMPARE(api_.decode(LegacyDir("ish") + "LOG.i03", out.path()), 0);
        QCOMPARE(CompareWithEntries(out.path(), Fixture("LOG.i01").entries), QString());
    }

    void missingVolume()
    {
        QTemporaryDir dir;
        for (const char* v : {"BIGFILE.i01", "BIGFILE.i03"})
            WriteFile(dir.filePath(v), ReadFile(LegacyDir("ish") + v));
        QTemporaryDir out;
        QCOMPARE(api_.decode(dir.filePath("BIGFILE.i01"), out.path()), int(ARC_ERR_CHECKSUM));
        QCOMPARE(FileTree(out.path()), QStringList());
        QVERIFY(api_.list(dir.filePath("BIGFILE.i01")).contains(QStringLiteral("分割 2/3")));
    }

    // Volumes of two sets whose headers claim the same file: each volume checks out alone, the joined file does
    // not, and nothing is written.
    void volumesOfTwoSetsOfOneName_data()
    {
        QTest::addColumn<QString>("second");   // where volume 2 comes from
        QTest::addColumn<int>("result");
        QTest::newRow("one set") << "set" << 0;
        QTest::newRow("mixed with another set") << "other" << int(ARC_ERR_CHECKSUM);
    }
    void volumesOfTwoSetsOfOneName()
    {
        QFETCH(QString, second);
        QFETCH(int, result);
        const QString mixed = QStringLiteral(BRSK_FIXTURES_DIR "/ish/mixed/");
        QTemporaryDir dir;
        WriteFile(dir.filePath("MIX.i01"), ReadFile(mixed + "set/MIX.i01"));
        WriteFile(dir.filePath("MIX.i02"), ReadFile(mixed + second + "/MIX.i02"));
        QTemporaryDir out;
        QCOMPARE(api_.decode(dir.filePath("MIX.i01"), out.path()), result);
        if (result == 0) {
            QCOMPARE(FileTree(out.path()), QStringList{"MIX.BIN"});
            QVERIFY(ReadFile(out.filePath("MIX.BIN")) == ReadFile(mixed + "MIX.BIN"));
        } else {
            QCOMPARE(FileTree(out.path()), QStringList());
        }
    }

    void oneEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("name, other case") << "data.bin" << 0 << QStringList{"DATA.BIN"};
        QTest::newRow("pattern") << "*.TXT" << 0 << QStringList{"SAMPLE.TXT"};
        QTest::newRow("none") << "nothing.txt" << int(ARC_ERR_FILE_NOT_FOUND) << QStringList();
    }
    void oneEntry()
    {
        QFETCH(QString, entry);
        QFETCH(int, result);
        QFETCH(QStringList, written);
        QTemporaryDir out;
        QCOMPARE(api_.decode(LegacyDir("ish") + "sample_jis8.ish", out.path(), entry), result);
        QCOMPARE(FileTree(out.path()), written);
    }

    // Lines taken out of a block, or damaged so that they fail their CRC: up to two are rebuilt from the check
    // lines; more make the file an error while the other file of the text is still written.
    void lostLines_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QString>("lostFile");  // empty: everything rebuilt
        const QString sjis = QStringLiteral("sample_sjis.ish");  // DATA.BIN: data 5..47, vertical 48, diagonal 49
        QTest::newRow("sjis, one data line") << sjis << QList<int>{10} << QString();
        QTest::newRow("sjis, one damaged line") << sjis << QList<int>{-10} << QString();
        QTest::newRow("sjis, two data lines") << sjis << QList<int>{6, 40} << QString();
        QTest::newRow("sjis, data and vertical") << sjis << QList<int>{7, 48} << QString();
        QTest::newRow("sjis, data and diagonal") << sjis << QList<int>{7, 49} << QString();
        QTest::newRow("sjis, the last data line and diagonal") << sjis << QList<int>{47, 49} << QString();
        QTest::newRow("sjis, both check lines") << sjis << QList<int>{48, 49} << QString();
        // ソフト表.TXT: data 111..142, vertical 143, diagonal 144.
        QTest::newRow("jis7, two data lines") << "sample_jis7.ish" << QList<int>{112, 141} << QString();
        // DATA.BIN: data 5..49 and 51, vertical 52, diagonal 53.
        QTest::newRow("non-kana, two data lines") << "sample_njis.ish" << QList<int>{5, 51} << QString();
        QTest::newRow("sjis, three data lines") << sjis << QList<int>{6, 7, 8} << "DATA.BIN";
        QTest::newRow("sjis, two data lines and diagonal") << sjis << QList<int>{6, -7, 49} << "DATA.BIN";
    }
    void lostLines()
    {
        QFETCH(QString, fixture);
        QFETCH(QList<int>, lines);
        QFETCH(QString, lostFile);
        QTemporaryDir dir;
        const QString text = WriteFile(dir.filePath("damaged.ish"), Without(fixture, lines));
        QTemporaryDir out;
        QCOMPARE(api_.decode(text, out.path()), lostFile.isEmpty() ? 0 : int(ARC_ERR_CHECKSUM));
        QList<LegacyEntry> expected;
        for (const LegacyEntry& e : Fixture(fixture).entries)
            if (e.name != lostFile)
                expected << e;
        QCOMPARE(CompareWithEntries(out.path(), expected), QString());
        const QString listing = api_.list(text);
        QCOMPARE(listing.contains(QStringLiteral("破損: ブロック 1 の行")), !lostFile.isEmpty());
    }

    // The program passes the output folder as it is after "/f=": blanks and all, or in quotes.
    void folderWithBlanks_data()
    {
        QTest::addColumn<bool>("quoted");
        QTest::newRow("as it is") << false;
        QTest::newRow("in quotes") << true;
    }
    void folderWithBlanks()
    {
        QFETCH(bool, quoted);
        QTemporaryDir dir;
        const QString out = dir.filePath("out put/");
        const QString line = IshApi::Quote(LegacyDir("ish") + "sample_sjis.ish") + QStringLiteral(" /Y DATA.BIN /f=") +
                             (quoted ? IshApi::Quote(out) : out);
        QCOMPARE(api_.ish(0, line.toUtf8().constData()), 0);
        QCOMPARE(FileTree(dir.path()), (QStringList{"out put", "out put/DATA.BIN"}));
    }

    void listText()
    {
        int result = -1;
        const QStringList lines = api_.list(LegacyDir("ish") + "damaged2_jis8.ish", &result).split(u'\n');
        QCOMPARE(result, 0);
        QCOMPARE(lines.size(), 8 + 4 + 2);  // heading, two files, the closing rule and the empty end
        QCOMPARE(lines[8], QStringLiteral("SAMPLE.TXT"));
        QVERIFY(lines[9].startsWith(QStringLiteral("5692  ")));
        QCOMPARE(lines[10], QStringLiteral("DATA.BIN"));
        QVERIFY(lines[11].startsWith(QStringLiteral("3000  ")));
        QVERIFY(lines[11].endsWith(QStringLiteral(" jis8 2 行を復元")));
        // The probe's buffer is small: the text is cut, the answer is the same.
        QVERIFY(api_.list(LegacyDir("ish") + "sample_njis.ish", &result, 512).toUtf8().size() < 512);
        QCOMPARE(result, 0);
        QCOMPARE(api_.version(), uint16_t(100));
    }

    void notIsh_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray(4000, 'x').replace(70, 1, "\n");
        QTest::newRow("binary") << QByteArray(5 << 20, '\0');
        QTest::newRow("lines like ISH that fail their CRC") << (QByteArray(78, '!') + "\r\n").repeated(5);
    }
    void notIsh()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = WriteFile(dir.filePath("x.txt"), bytes);
        int result = 0;
        QCOMPARE(api_.list(path, &result), QString());
        QCOMPARE(result, int(ARC_ERR_NOT_ARCHIVE));
        QTemporaryDir out;
        QCOMPARE(api_.decode(path, out.path()), int(ARC_ERR_NOT_ARCHIVE));
    }
};

QTEST_GUILESS_MAIN(TestIsh)
#include "tst_ish.moc"
