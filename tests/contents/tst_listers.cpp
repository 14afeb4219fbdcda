#include <QTest>

#include "ListingTestSupport.h"
#include "TestIconTheme.h"
#include "ArchiverCommon.h"
#include "platform/MessageBox.h"

using Method = void (ClsArcOp::*)();
Q_DECLARE_METATYPE(Method)

namespace {

const QString kLong = QStringLiteral("格納ファイル名");
constexpr int L = ListView::lvwColumnLeft;
constexpr int R = ListView::lvwColumnRight;
constexpr int C = ListView::lvwColumnCenter;

const QStringList kFullHeaders{"格納ファイル名", "ファイルの種類", "解凍後サイズ", "圧縮サイズ", "CRC", "属性",
                               "圧縮率", "日時"};
const QList<int> kFullAlign{L, L, R, R, C, C, C, L};

QString Entry(const QString& name, qint64 unpacked, qint64 packed, uint crc, int ratio, uint16_t date,
              uint16_t time, const QString& attrText, uint attrWord)
{
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9")
        .arg(name)
        .arg(unpacked)
        .arg(packed)
        .arg(crc, 0, 16)
        .arg(ratio)
        .arg(date, 0, 16)
        .arg(time, 0, 16)
        .arg(attrText)
        .arg(attrWord, 0, 16);
}

// A folder entry, an entry inside it and one of 5 GiB.
QStringList ThreeEntries()
{
    return {Entry("docs/", 0, 0, 0, 0, 0, 0, "--D-----", 0x10),
            Entry("docs/a.txt", 1536, 768, 0x12340A1F, 500, DosDate(2003, 5, 17), DosTime(13, 4, 58), "-----A--",
                  0x21),
            Entry("big.xyz", 5368709120LL, 1048576, 0xDEADBEEF, 2, DosDate(1999, 12, 31), DosTime(23, 59, 58),
                  "ABCDEFGHIJKLMNOPQ", 0x20)};
}

QString TypeOf(const QString& name) { return ClsArcOp().GetFileTypeEx(name); }

}

class TstListers : public QObject {
    Q_OBJECT
    TestIconTheme theme_{{"text-plain"}};

private slots:
    // Every common-interface family: its headers and each cell of its rows, as the library delivered them.
    void commonFamilies_data()
    {
        QTest::addColumn<Method>("method");
        QTest::addColumn<QString>("openMode");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<int>>("alignments");
        QTest::addColumn<QList<QStringList>>("rows");
        const QString folder = TypeOf("docs/"), text = TypeOf("docs/a.txt"), xyz = TypeOf("big.xyz");
        QCOMPARE(folder, QStringLiteral("ファイル フォルダ"));
        QCOMPARE(xyz, QStringLiteral("XYZ ファイル"));
        // The attribute text is shown as the library wrote it: the whole 16-byte field, up to a NUL.
        const QString attrLong = QStringLiteral("ABCDEFGHIJKLMNOP");
        const auto full = [&](const QString& crc1, const QString& crc2, const QString& crc3) {
            return QList<QStringList>{
                {"docs/", folder, "0.00KB", "0.00KB", crc1, "--D-----", "0%", "1601/01/01 00:00:00"},
                {"docs/a.txt", text, "1.50KB", "0.75KB", crc2, "-----A--", "50%", "2003/05/17 13:04:58"},
                {"big.xyz", xyz, "5242880.00KB", "1024.00KB", crc3, attrLong, "0.2%", "1999/12/31 23:59:58"}};
        };
        QTest::newRow("LZH") << &ClsArcOp::OpenArcUnlha << "open mode=800000" << kFullHeaders << kFullAlign
                             << full("0000", "0A1F", "BEEF");
        QTest::newRow("ZIP") << &ClsArcOp::OpenArcUnZip << "open mode=0" << kFullHeaders << kFullAlign
                             << full("00000000", "12340A1F", "DEADBEEF");
        QTest::newRow("ARJ") << &ClsArcOp::OpenArcUnArj << "open mode=0" << kFullHeaders << kFullAlign
                             << full("00000000", "12340A1F", "DEADBEEF");
        QTest::newRow("GCA") << &ClsArcOp::OpenArcUnGca << "open mode=0" << kFullHeaders << kFullAlign
                             << full("00000000", "12340A1F", "DEADBEEF");
        QTest::newRow("BZA/GZA") << &ClsArcOp::OpenArcBga << "open mode=0"
                                 << QStringList{"格納ファイル名", "ファイルの種類", "解凍後サイズ", "圧縮サイズ", "属性", "日時"}
                                 << QList<int>{L, L, R, R, C, L}
                                 << QList<QStringList>{
                                        {"docs/", folder, "0.00KB", "0.00KB", "--D-----", "1601/01/01 00:00:00"},
                                        {"docs/a.txt", text, "1.50KB", "0.75KB", "-----A--", "2003/05/17 13:04:58"},
                                        {"big.xyz", xyz, "5242880.00KB", "1024.00KB", attrLong,
                                         "1999/12/31 23:59:58"}};
        const QList<QStringList> cabTar{{"docs/", folder, "0.00KB", "--D-----", "1601/01/01 00:00:00"},
                                        {"docs/a.txt", text, "1.50KB", "-----A--", "2003/05/17 13:04:58"},
                                        {"big.xyz", xyz, "5242880.00KB", attrLong, "1999/12/31 23:59:58"}};
        const QStringList cabTarHeaders{"格納ファイル名", "ファイルの種類", "解凍後サイズ", "属性", "日時"};
        QTest::newRow("CAB") << &ClsArcOp::OpenArcCab << "open mode=0" << cabTarHeaders << QList<int>{L, L, R, C, L}
                             << cabTar;
        QTest::newRow("TAR") << &ClsArcOp::OpenArcTar << "open mode=0" << cabTarHeaders << QList<int>{L, L, R, C, L}
                             << cabTar;
        QTest::newRow("YZ1") << &ClsArcOp::OpenArcYz1 << "open mode=0"
                             << QStringList{"格納ファイル名", "ファイルの種類", "解凍後サイズ", "属性"}
                             << QList<int>{L, L, R, C}
                             << QList<QStringList>{{"docs/", folder, "0.00KB", "--D-----"},
                                                   {"docs/a.txt", text, "1.50KB", "-----A--"},
                                                   {"big.xyz", xyz, "5242880.00KB", attrLong}};
    }
    void commonFamilies()
    {
        QFETCH(Method, method);
        QFETCH(QString, openMode);
        QFETCH(QStringList, headers);
        QFETCH(QList<int>, alignments);
        QFETCH(QList<QStringList>, rows);
        FakeLibraries libs;
        platform::MessageBoxRecorder boxes;
        Listing l;
        l.Run(libs.Archive(ThreeEntries()), method);
        QCOMPARE(l.Headers(), headers);
        QCOMPARE(l.Alignments(), alignments);
        QCOMPARE(l.lv.ListItemsCount(), int(rows.size()));
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(l.Row(i + 1), rows[i]);
        QCOMPARE(libs.Calls(), (QStringList{openMode, "find pattern=*.*", "close"}));
        QVERIFY(boxes.calls.empty());
    }

    // The RAR and ACE walks: seven columns, folders skipped by their attribute bit alone, packed DOS stamps.
    void entryWalks_data()
    {
        QTest::addColumn<Method>("method");
        QTest::addColumn<QString>("openCall");
        QTest::newRow("RAR") << &ClsArcOp::OpenArcUnRar << "open rar comment=256";
        QTest::newRow("ACE") << &ClsArcOp::OpenArcUnAce << "open ace path=";
    }
    void entryWalks()
    {
        QFETCH(Method, method);
        QFETCH(QString, openCall);
        FakeLibraries libs;
        platform::MessageBoxRecorder boxes;
        const QString path = libs.Archive({Entry("docs", 0, 0, 0, 0, 0, 0, "", 0x10),
                                           Entry("docs/a.txt", 1536, 768, 0x0A1F, 0, DosDate(2003, 5, 17),
                                                 DosTime(13, 4, 58), "", 0x21),
                                           Entry("odd", 1, 1, 0, 0, 0, 0, "", 0x30),
                                           Entry("b.bin", 6, 5, 0xFFFFFFFF, 0, DosDate(2010, 1, 2), 0, "", 0x3)});
        Listing l;
        l.Run(path, method);
        QCOMPARE(l.Headers(), (QStringList{"格納ファイル名", "ファイルの種類", "解凍後サイズ", "圧縮サイズ", "CRC",
                                          "属性", "日時"}));
        QCOMPARE(l.Alignments(), (QList<int>{L, L, R, R, C, C, L}));
        QCOMPARE(l.lv.ListItemsCount(), 2);
        QCOMPARE(l.Row(1), (QStringList{"docs/a.txt", TypeOf("a.txt"), "1.50KB", "0.75KB", "00000A1F", "AR-----",
                                        "2003/05/17 13:04:58"}));
        QCOMPARE(l.Row(2), (QStringList{"b.bin", "BIN ファイル", "0.01KB", "0.00KB", "FFFFFFFF", "-RH----",
                                        "2010/01/02 00:00:00"}));
        const QStringList calls = libs.Calls();
        QCOMPARE(calls.size(), 2);
        QVERIFY2(calls[0].startsWith(openCall), qPrintable(calls[0]));
        QCOMPARE(calls[1], QStringLiteral("close"));
        QVERIFY(boxes.calls.empty());
    }

    void missingLibrary_data()
    {
        QTest::addColumn<Method>("method");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("columns");
        QTest::newRow("LZH") << &ClsArcOp::OpenArcUnlha << "Unlha32.DLLが見つかりません" << 8;
        QTest::newRow("ZIP") << &ClsArcOp::OpenArcUnZip << "UnZip32.DLLが見つかりません" << 8;
        QTest::newRow("CAB") << &ClsArcOp::OpenArcCab << "Cab32.DLLが見つかりません" << 5;
        QTest::newRow("BGA") << &ClsArcOp::OpenArcBga << "Bga32.DLLが見つかりません" << 6;
        QTest::newRow("YZ1") << &ClsArcOp::OpenArcYz1 << "Yz1.DLLが見つかりません" << 4;
        QTest::newRow("ARJ") << &ClsArcOp::OpenArcUnArj << "UnArj32j.DLLが見つかりません" << 8;
        QTest::newRow("GCA") << &ClsArcOp::OpenArcUnGca << "UnGCA32.DLLが見つかりません" << 8;
        QTest::newRow("TAR") << &ClsArcOp::OpenArcTar << "Tar32.DLLが見つかりません" << 5;
        QTest::newRow("RAR") << &ClsArcOp::OpenArcUnRar << "Unrar.DLLが見つかりません" << 7;
        QTest::newRow("ACE") << &ClsArcOp::OpenArcUnAce << "Unace.DLLが見つかりません" << 7;
        QTest::newRow("LZ") << &ClsArcOp::OpenArcLz << "Lz32.DLLが見つかりません" << 4;
        QTest::newRow("ISH") << &ClsArcOp::OpenArcIsh << "Ish32.DLLが見つかりません" << 4;
    }
    void missingLibrary()
    {
        QFETCH(Method, method);
        QFETCH(QString, message);
        QFETCH(int, columns);
        FakeLibraries none(false);
        platform::MessageBoxRecorder boxes;
        Listing l;
        l.Run(none.Archive(ThreeEntries()), method);
        QCOMPARE(l.lv.ColumnHeadersCount(), columns);
        QCOMPARE(l.lv.ListItemsCount(), 0);
        QCOMPARE(boxes.calls.size(), size_t(1));
        QCOMPARE(boxes.calls[0].text, message);
        QCOMPARE(boxes.calls[0].style, 16);
        QCOMPARE(boxes.calls[0].title, QStringLiteral("BrskSrc"));
    }

    // A file the library will not open: headers only, no message, and no close for a handle never given.
    void openFails_data()
    {
        QTest::addColumn<Method>("method");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("ZIP") << &ClsArcOp::OpenArcUnZip << QStringList{"open mode=0"};
        QTest::newRow("RAR") << &ClsArcOp::OpenArcUnRar << QStringList{"open rar comment=256"};
        // The ACE library gives a handle with a failed open result: it is closed, no header is read.
        QTest::newRow("ACE") << &ClsArcOp::OpenArcUnAce << QStringList{"open ace path=", "close"};
    }
    void openFails()
    {
        QFETCH(Method, method);
        QFETCH(QStringList, calls);
        FakeLibraries libs;
        platform::MessageBoxRecorder boxes;
        Listing l;
        l.Run(libs.File("junk.bin", "not an archive\n" + Entry("x", 1, 1, 0, 0, 0, 0, "", 0).toUtf8()), method);
        QVERIFY(l.lv.ColumnHeadersCount() > 0);
        QCOMPARE(l.lv.ListItemsCount(), 0);
        QVERIFY(boxes.calls.empty());
        QStringList got = libs.Calls();
        for (QString& c : got)
            c = c.section(u'/', 0, 0);   // drop the path the ACE open names
        QCOMPARE(got, calls);
    }

    void emptyArchiveIsOpenedAndClosed()
    {
        FakeLibraries libs;
        Listing l;
        l.Run(libs.Archive({}), &ClsArcOp::OpenArcTar);
        QCOMPARE(l.lv.ColumnHeadersCount(), 5);
        QCOMPARE(l.lv.ListItemsCount(), 0);
        QCOMPARE(libs.Calls(), (QStringList{"open mode=0", "find pattern=*.*", "close"}));
    }

    // The ACE library is handed the short form of the path, which is empty once the file has gone.
    void aceOfAFileThatHasGone()
    {
        FakeLibraries libs;
        Listing l;
        l.Run(libs.Path("gone.ace"), &ClsArcOp::OpenArcUnAce);
        QCOMPARE(l.lv.ColumnHeadersCount(), 7);
        QCOMPARE(l.lv.ListItemsCount(), 0);
        QCOMPARE(libs.Calls(), (QStringList{"open ace path=", "close"}));
    }

    // A name that fills its whole field with no NUL is taken whole.
    void nameFillingItsField()
    {
        FakeLibraries libs;
        const QString name = QString(ARC_NAME_MAX - 4, u'n') + QStringLiteral(".txt");
        Listing l;
        l.Run(libs.Archive({Entry(name + "TAIL", 1, 1, 0, 0, 0, 0, "", 0)}), &ClsArcOp::OpenArcUnZip);
        QCOMPARE(l.lv.ItemText(1).size(), qsizetype(ARC_NAME_MAX));
        QCOMPARE(l.lv.ItemText(1), name);
    }

    // Icons only for short lists: both flags for rows with icons; one image per key whatever the rows.
    void icons_data()
    {
        QTest::addColumn<bool>("small");
        QTest::addColumn<bool>("large");
        QTest::newRow("both") << true << true;
        QTest::newRow("small only") << true << false;
        QTest::newRow("large only") << false << true;
        QTest::newRow("none") << false << false;
    }
    void icons()
    {
        QFETCH(bool, small);
        QFETCH(bool, large);
        FakeLibraries libs;
        const QString path = libs.Archive({Entry("a.txt", 1, 1, 0, 0, 0, 0, "", 0), Entry("b/c.txt", 1, 1, 0, 0, 0, 0, "", 0),
                                           Entry("dir/", 0, 0, 0, 0, 0, 0, "", 0), Entry("readme", 1, 1, 0, 0, 0, 0, "", 0),
                                           Entry("x.xyz", 1, 1, 0, 0, 0, 0, "", 0)});
        Listing l;
        l.Run(path, &ClsArcOp::OpenArcUnZip, small, large);
        const QStringList smallKeys{"text-plain:0", "C:\\Windows\\System\\Shell32.dll:3",
                                    "C:\\Windows\\System\\Shell32.dll:0"};
        const QStringList largeKeys{"text-plain:Large0", "C:\\Windows\\System\\Shell32.dll:Large3",
                                    "C:\\Windows\\System\\Shell32.dll:Large0"};
        QCOMPARE(l.small.Count(), small ? 3 : 0);
        QCOMPARE(l.large.Count(), large ? 3 : 0);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(l.small.Key(i), small ? smallKeys[i] : QString());
            QCOMPARE(l.large.Key(i), large ? largeKeys[i] : QString());
        }
        const bool rowsHaveIcons = small && large;
        const int keyOfRow[] = {0, 0, 1, 2, 2};
        for (int row = 1; row <= 5; ++row) {
            QCOMPARE(l.lv.ItemSmallIcon(row), rowsHaveIcons ? smallKeys[keyOfRow[row - 1]] : QString());
            QCOMPARE(l.lv.ItemLargeIcon(row), rowsHaveIcons ? largeKeys[keyOfRow[row - 1]] : QString());
        }
        // A second listing into the same lists adds nothing for types seen before.
        l.Run(path, &ClsArcOp::OpenArcUnZip, small, large);
        QCOMPARE(l.small.Count(), small ? 3 : 0);
    }

    void byTypeCode()
    {
        QVERIFY(ClsArcOp::HasListing(1) && ClsArcOp::HasListing(12) && ClsArcOp::HasListing(20));
        QVERIFY(ClsArcOp::HasListing(50) && ClsArcOp::HasListing(58));
        for (int code : {0, 13, 21, 22, 25, 49, 59, 200, 201})
            QVERIFY2(!ClsArcOp::HasListing(code), qPrintable(QString::number(code)));
        FakeLibraries libs;
        Listing l;
        ClsArcOp op;
        op.TargetLv(&l.lv);
        op.strFileName(libs.Archive({Entry("a", 1, 1, 0, 0, 0, 0, "", 0)}));
        QVERIFY(!op.ListByType(0));
        QCOMPARE(l.lv.ColumnHeadersCount(), 0);
        QVERIFY(op.ListByType(6));
        QCOMPARE(l.Headers(), (QStringList{"格納ファイル名", "ファイルの種類", "解凍後サイズ", "属性"}));
        QCOMPARE(l.lv.ListItemsCount(), 1);
    }
};

QTEST_MAIN(TstListers)
#include "tst_listers.moc"
