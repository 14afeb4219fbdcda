#include <QTest>

#include <stdexcept>

#include "LittleEndianFields.h"
#include "ListingTestSupport.h"
#include "TestIconTheme.h"
#include "platform/MessageBox.h"

namespace {

QByteArray Szdd(uint32_t expanded, qsizetype payload)
{
    QByteArray b("SZDD\x88\xf0\x27\x33" "A_", 10);
    for (int i = 0; i < 4; ++i)
        b += char((expanded >> (8 * i)) & 0xFF);
    b += QByteArray(payload, 'x');
    return b;
}

// A track record: start and end sector, type, then the name and its 0 byte.
void PutTrack(QByteArray& image, int k, uint32_t start, uint32_t end, uint8_t type, const QByteArray& name)
{
    const qsizetype r = 512 + 137 * qsizetype(k);
    PutLe32(image, r, start);
    PutLe32(image, r + 4, end);
    image[r + 8] = char(type);
    image.replace(r + 9, name.size() + 1, name + '\0');
}

const QString kIshHeading = QStringLiteral("h0\nh1\nh2\nh3\nh4\nh5\nh6\nh7\n");

}

class TstHeaderListers : public QObject {
    Q_OBJECT
    TestIconTheme theme_{{"text-plain", "application-x-executable"}};

private slots:
    void expandedNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("text") << "/x/README.TX_" << "README.txt";
        QTest::newRow("program") << "/x/SETUP.EX_" << "SETUP.exe";
        QTest::newRow("every table row") << "a.in_" << "a.ini";
        QTest::newRow("table ignores case") << "b.Hl_" << "b.hlp";
        QTest::newRow("not in table") << "DATA.BM_" << "DATA.bmM";
        QTest::newRow("no extension") << "ABC" << "abB";
        QTest::newRow("three characters") << "X.D" << "d.";
    }
    void expandedNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(ClsArcOp::GuessExpandedName(path), name);
    }

    void szddRatio_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("expanded");
        QTest::addColumn<QString>("text");
        QTest::newRow("expanded 0") << qint64(10) << qint64(0) << "???%";
        QTest::newRow("cut to five characters") << qint64(41267) << qint64(100000) << "41.2%";
        QTest::newRow("half") << qint64(1) << qint64(2) << "50%";
        QTest::newRow("same") << qint64(7) << qint64(7) << "100%";
        QTest::newRow("grown") << qint64(123456) << qint64(10000) << "1234%";
        // A quotient in exponent form survives no cut; a damaged header shows as unknown.
        QTest::newRow("exponent") << qint64(1) << qint64(4000000000LL) << "???%";
    }
    void szddRatio()
    {
        QFETCH(qint64, length);
        QFETCH(qint64, expanded);
        QFETCH(QString, text);
        QCOMPARE(ClsArcOp::SzddRatioText(length, expanded), text);
    }

    void szddListing()
    {
        FakeLibraries libs;
        Listing l;
        l.Run(libs.File("README.TX_", Szdd(2048, 1010)), &ClsArcOp::OpenArcLz, true, true);
        QCOMPARE(l.Headers(), (QStringList{"(予想)格納ファイル名", "解凍後サイズ", "圧縮サイズ", "圧縮率"}));
        QCOMPARE(l.Alignments(), (QList<int>{ListView::lvwColumnLeft, ListView::lvwColumnRight,
                                            ListView::lvwColumnRight, ListView::lvwColumnLeft}));
        QCOMPARE(l.Row(1), (QStringList{"README.txt", "2.00KB", "1.00KB", "50%"}));
        QCOMPARE(l.lv.ItemSmallIcon(1), QStringLiteral("text-plain:0"));   // the guessed type's icon

        Listing zero;
        zero.Run(libs.File("E.DA_", Szdd(0, 30)), &ClsArcOp::OpenArcLz);
        QCOMPARE(zero.Row(1), (QStringList{"E.dat", "0.00KB", "0.04KB", "???%"}));
        // A size of 2 GiB or more in the header is shown true.
        Listing big;
        big.Run(libs.File("B.EX_", Szdd(0x80000000u, 0)), &ClsArcOp::OpenArcLz);
        QCOMPARE(big.lv.SubItem(1, 1), QStringLiteral("2097152.00KB"));
        Listing tiny;
        tiny.Run(libs.File("S.TX_", "SZ"), &ClsArcOp::OpenArcLz);
        QCOMPARE(tiny.lv.SubItem(1, 1), QStringLiteral("0.00KB"));
    }

    void szddFailuresPassToTheCaller()
    {
        FakeLibraries libs;
        Listing gone;
        QVERIFY_THROWS_EXCEPTION(std::exception, gone.Run(libs.Path("GONE.TX_"), &ClsArcOp::OpenArcLz));
        QCOMPARE(gone.lv.ListItemsCount(), 0);
        Listing shortName;
        QVERIFY_THROWS_EXCEPTION(std::exception, shortName.Run(libs.File("A_", Szdd(5, 5)), &ClsArcOp::OpenArcLz));
    }

    void ishFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("twentieth century") << "1234  99-12-31 23:59:58 x" << qint64(1234) << "1999/12/31" << "23:59:58";
        QTest::newRow("after 2000") << "0  103-05-17 01:02:03 rest" << qint64(0) << "2003/05/17" << "01:02:03";
        QTest::newRow("no time end") << "5  99-1-2 12:00" << qint64(5) << "1999/1/2" << "";
        QTest::newRow("no blank after date") << "5  99-1-2" << qint64(5) << "" << "";
        QTest::newRow("no two blanks") << "5 99-1-2 12:00 x" << qint64(0) << "" << "";
    }
    void ishFields()
    {
        QFETCH(QString, line);
        QFETCH(qint64, size);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QCOMPARE(ClsArcOp::ParseIshSize(line), size);
        QCOMPARE(ClsArcOp::ParseIshDate(line), date);
        QCOMPARE(ClsArcOp::ParseIshTime(line), time);
    }

    void ishListing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("rows");
        const QString txt = ClsArcOp().GetFileTypeEx("a.txt");
        const QList<QStringList> two{{"a.txt", txt, "1.00KB", "1999/12/31 23:59:58"},
                                     {"sub/b.bin", "BIN ファイル", "0.00KB", "2003/05/17 01:02:03"}};
        const QString body = QStringLiteral("  a.txt  \n1024  99-12-31 23:59:58 x\nsub/b.bin\n 3  103-05-17 01:02:03 y\n");
        // Blanks around a name line are no part of the name, nor of its type.
        QTest::newRow("pairs then a last line") << kIshHeading + body + "total\n" << two;
        QTest::newRow("CR LF lines") << QString(kIshHeading + body + "total\n").replace("\n", "\r\n") << two;
        // The line after the last pair is never read as a name.
        QTest::newRow("no last line") << kIshHeading + body.chopped(1) << QList<QStringList>{two[0]};
        QTest::newRow("ten lines") << kIshHeading + "a.txt\n1  99-1-1 0:0:0 x" << QList<QStringList>{};
        QTest::newRow("eleven lines") << kIshHeading + "a.txt\n1  99-1-1 0:0:0 x\n" << QList<QStringList>{
                                             {"a.txt", txt, "0.00KB", "1999/1/1 0:0:0"}};
        QTest::newRow("empty") << "" << QList<QStringList>{};
    }
    void ishListing()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, rows);
        FakeLibraries libs;
        Listing l;
        l.Run(libs.File("a.ish", text.toUtf8()), &ClsArcOp::OpenArcIsh);
        QCOMPARE(l.Headers(), (QStringList{"格納ファイル名", "ファイルの種類", "解凍後サイズ", "日時"}));
        QCOMPARE(l.lv.ListItemsCount(), int(rows.size()));
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(l.Row(i + 1), rows[i]);
    }

    // A malformed information line ends the listing with an error; rows already added stay.
    void ishMalformed_data()
    {
        QTest::addColumn<QString>("info");
        QTest::newRow("size not a number") << "big  99-12-31 23:59:58 x";
        QTest::newRow("date without a dash") << "12  19991231 23:59:58 x";
    }
    void ishMalformed()
    {
        QFETCH(QString, info);
        FakeLibraries libs;
        Listing l;
        const QString text = kIshHeading + "a.txt\n1  99-1-1 0:0:0 x\nb.txt\n" + info + "\nend\n";
        QVERIFY_THROWS_EXCEPTION(std::exception, l.Run(libs.File("a.ish", text.toUtf8()), &ClsArcOp::OpenArcIsh));
        QCOMPARE(l.lv.ListItemsCount(), 2);
        QCOMPARE(l.lv.ItemText(1), QStringLiteral("a.txt"));
    }

    void imageVolumeLabel()
    {
        FakeLibraries libs;
        QByteArray image(40000, '\0');
        image.replace(512, 6, QByteArray("\x01" "CD001", 6));
        image.replace(552, 32, QByteArray("MYDISC").leftJustified(32, ' '));
        Listing l;
        l.Run(libs.File("a.fcd", image), &ClsArcOp::OpenFileFCD);
        QCOMPARE(l.Headers(), (QStringList{"トラック名", "トラックの種類", "開始セクタ", "終了セクタ", ""}));
        QCOMPARE(l.Alignments(), QList<int>(5, ListView::lvwColumnLeft));
        QCOMPARE(l.lv.ListItemsCount(), 1);
        QCOMPARE(l.Row(1), (QStringList{"MYDISC", "データトラック", "0", "??????", ""}));
    }

    void imageTracks_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QList<QStringList>>("rows");
        QByteArray twoTracks(65536, '\0');
        PutTrack(twoTracks, 0, 0, 1000, 0, "DATA");
        PutTrack(twoTracks, 1, 1001, 2000, 2, "Track 02");
        PutTrack(twoTracks, 2, 2001, 3000, 7, "never");
        QTest::newRow("data then audio, then an unknown type ends the walk")
            << twoTracks
            << QList<QStringList>{{"DATA", "データトラック", "0", "1000", ""},
                                  {"Track 02", "オーディオトラック", "1001", "2000", ""}};
        QByteArray typed(65536, '\0');
        PutTrack(typed, 0, 16, 17, 3, "three");
        PutTrack(typed, 1, 18, 4294967295u, 5, "five");
        QTest::newRow("types 3 and 5, a sector past 2^31")
            << typed
            << QList<QStringList>{{"three", "データトラック", "16", "17", ""},
                                  {"five", "データトラック", "18", "4294967295", ""}};
        // A file that cannot be read reads as zeros: one row from record 0.
        QTest::newRow("unreadable") << QByteArray() << QList<QStringList>{{"", "データトラック", "0", "0", ""}};
    }
    void imageTracks()
    {
        QFETCH(QByteArray, image);
        QFETCH(QList<QStringList>, rows);
        FakeLibraries libs;
        Listing l;
        l.Run(image.isEmpty() ? libs.Path("missing.fcd") : libs.File("a.fcd", image), &ClsArcOp::OpenFileFCD);
        QCOMPARE(l.lv.ListItemsCount(), int(rows.size()));
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(l.Row(i + 1), rows[i]);
    }

    // Records run to the end of the first 64 KiB: the 475th is the last, and a name may run to the end too.
    void imageLastRecord()
    {
        FakeLibraries libs;
        QByteArray image(70000, '\0');
        for (int k = 0; k < 476; ++k)
            PutTrack(image, k, uint32_t(k), uint32_t(k), 2, "t");
        const qsizetype last = 512 + 137 * 474;
        image.replace(last + 9, 65536 - (last + 9), QByteArray(65536 - (last + 9), 'n'));
        Listing l;
        l.Run(libs.File("long.fcd", image), &ClsArcOp::OpenFileFCD, false, false);
        QCOMPARE(l.lv.ListItemsCount(), 475);
        QCOMPARE(l.lv.ItemText(475), QString(65536 - (last + 9), u'n'));
        QCOMPARE(l.lv.SubItem(475, 2), QStringLiteral("474"));
        // Every row carries the image type's icons, though the icon flags were off.
        QCOMPARE(l.small.Count(), 1);
        QCOMPARE(l.large.Count(), 1);
        QCOMPARE(l.lv.ItemSmallIcon(1), l.small.Key(0));
        QCOMPARE(l.lv.ItemLargeIcon(475), l.large.Key(0));
    }

    void splitSets_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<qint64>("partSize");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("method");
        QTest::addColumn<QStringList>("row");   // name, count, total, first, last ("@" stands for the folder)
        const qint64 mib15 = 1572864;
        QTest::newRow("numbered from .001")
            << QStringList{"data.zip.001", "data.zip.002", "data.zip.003"} << mib15 << "data.zip.002" << 0
            << QStringList{"data.zip", "3個", "3MB", "@data.zip.001", "@data.zip.003"};
        QTest::newRow("numbered with .000")
            << QStringList{"data.zip.000", "data.zip.001", "data.zip.002", "data.zip.003"} << mib15
            << "data.zip.001" << 0 << QStringList{"data.zip", "4個", "4MB", "@data.zip.000", "@data.zip.003"};
        QStringList ten;
        for (int i = 1; i <= 10; ++i)
            ten << QStringLiteral("small.bin.%1").arg(i, 3, 10, QChar(u'0'));
        QTest::newRow("parts under 1 MiB add nothing")
            << ten << qint64(512000) << "small.bin.001" << 0
            << QStringList{"small.bin", "10個", "0MB", "@small.bin.001", "@small.bin.010"};
        QTest::newRow("Riz counts its .riz")
            << QStringList{"set.riz", "set.z00", "set.z01"} << qint64(2097152) << "set.z00" << 1
            << QStringList{"set", "3個", "6MB", "@set.riz", "@set.z01"};
        QTest::newRow("BunkatsuKun")
            << QStringList{"foo.d000", "foo.d001"} << qint64(1048576) << "foo.d000" << 2
            << QStringList{"foo", "2個", "2MB", "@foo.d000", "@foo.d001"};
        QTest::newRow("Jydivide")
            << QStringList{"foo.d01", "foo.d02"} << qint64(3145727) << "foo.d01" << 3
            << QStringList{"foo", "2個", "4MB", "@foo.d01", "@foo.d02"};
    }
    void splitSets()
    {
        QFETCH(QStringList, files);
        QFETCH(qint64, partSize);
        QFETCH(QString, selected);
        QFETCH(int, method);
        QFETCH(QStringList, row);
        FakeLibraries libs;
        for (const QString& f : files) {
            QFile part(libs.File(f, QByteArray()));
            QVERIFY(part.resize(partSize));
        }
        const QString folder = libs.Path(QString()) + u'/';
        for (QString& cell : row)
            cell.replace(u'@', folder);
        void (ClsArcOp::*const methods[])() = {&ClsArcOp::DivNormalOpenFile, &ClsArcOp::DivRizOpenFile,
                                                &ClsArcOp::DivBKunOpenFile, &ClsArcOp::DivJdivOpenFile};
        Listing l;
        l.Run(libs.Path(selected), methods[method], false, false);
        QCOMPARE(l.Headers(), (QStringList{"結合ファイル名", "総結合ファイル数", "総結合サイズ", "最初のファイル",
                                          "最後のファイル"}));
        QCOMPARE(l.Alignments(), (QList<int>{ListView::lvwColumnLeft, ListView::lvwColumnRight,
                                            ListView::lvwColumnRight, ListView::lvwColumnLeft,
                                            ListView::lvwColumnLeft}));
        QCOMPARE(l.lv.ListItemsCount(), 1);
        QCOMPARE(l.Row(1), row);
        // The row carries the icons of the set's name even with the icon flags off.
        QCOMPARE(l.small.Count(), 1);
        QCOMPARE(l.lv.ItemSmallIcon(1), l.small.Key(0));
        QCOMPARE(l.lv.ItemLargeIcon(1), l.large.Key(0));
    }

    void splitSetWithoutItsRizFile()
    {
        FakeLibraries libs;
        libs.File("set.z00", "x");
        Listing l;
        QVERIFY_THROWS_EXCEPTION(std::exception, l.Run(libs.Path("set.z00"), &ClsArcOp::DivRizOpenFile));
        QCOMPARE(l.lv.ListItemsCount(), 0);
    }
};

QTEST_MAIN(TstHeaderListers)
#include "tst_headerlisters.moc"
