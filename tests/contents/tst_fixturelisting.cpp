// Fixtures of each shipped family listed through the real libraries and compared cell by cell.
#include <QDateTime>
#include <QTest>

#include "AceApi.h"
#include "ListingTestSupport.h"
#include "TestFiles.h"
#include "platform/MessageBox.h"

using Method = void (ClsArcOp::*)();
Q_DECLARE_METATYPE(Method)

class TstFixtureListing : public QObject {
    Q_OBJECT
private slots:
    // Members that need a password are listed like the others (the ACE library's skip answers 131 for them).
    void aceEncryptedMembersListed()
    {
        QTemporaryDir dir;
        const QString path = WriteFile(dir.filePath("enc.ace"),
                                       AceStoredArchive({{"plain.txt", "plain\n"}, {"secret.txt", "12345678", false, false, true},
                                                         {"later.txt", "87654321", false, false, true}}));
        platform::MessageBoxRecorder boxes;
        Listing l;
        l.Run(path, &ClsArcOp::OpenArcUnAce);
        QCOMPARE(l.lv.ListItemsCount(), 3);
        QCOMPARE(l.Row(3).first(), QStringLiteral("later.txt"));
        QVERIFY(boxes.calls.empty());
    }

    void fixtures_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<Method>("method");
        QTest::addColumn<QString>("expected");   // header line, then rows; T and L stand for the types of .txt and .lzh names
        QTest::newRow("ZIP") << "zip/stored.zip" << &ClsArcOp::OpenArcUnZip
                             << "格納ファイル名|ファイルの種類|解凍後サイズ|圧縮サイズ|CRC|属性|圧縮率|日時\n"
                                "hello.txt|T|0.01KB|0.01KB|363A3020|-rw-r--r--|100%|2021/03/04 05:06:08\n"
                                "sub/numbers.txt|T|164.94KB|164.94KB|5F4C9E29|-rw-r--r--|100%|2021/03/04 05:06:08";
        QTest::newRow("LZH, 4-digit CRC") << "lzh/level0.lzh" << &ClsArcOp::OpenArcUnlha
                             << "格納ファイル名|ファイルの種類|解凍後サイズ|圧縮サイズ|CRC|属性|圧縮率|日時\n"
                                "hello.txt|T|0.01KB|0.01KB|5A34|----A|100%|2021/03/04 05:06:08\n"
                                "sub/numbers.txt|T|164.94KB|61.71KB|2C98|----A|37.4%|2021/03/04 05:06:08\n"
                                "予定表/ソフト.txt|T|0.01KB|0.01KB|59A7|----A|100%|2021/03/04 05:06:08";
        QTest::newRow("CAB") << "cab/mszip.cab" << &ClsArcOp::OpenArcCab
                             << "格納ファイル名|ファイルの種類|解凍後サイズ|属性|日時\n"
                                "a.txt|T|0.01KB|----A|2024/05/06 07:08:10\n"
                                "sub/b.txt|T|0.02KB|----A|2024/05/06 07:08:10\n"
                                "日本語.txt|T|0.01KB|----A|2024/05/06 07:08:10\n"
                                "big.txt|T|382.81KB|----A|2024/05/06 07:08:10";
        QTest::newRow("TAR, folders and a link") << "tar/sample.tar" << &ClsArcOp::OpenArcTar
                             << "格納ファイル名|ファイルの種類|解凍後サイズ|属性|日時\n"
                                "deep/|ファイル フォルダ|0.00KB|drwxr-xr-x|2020/02/29 12:34:56\n"
                                "deep/" + QString(60, u'd') + "/|ファイル フォルダ|0.00KB|drwxr-xr-x|2020/02/29 12:34:56\n"
                                "deep/" + QString(60, u'd') + "/" + QString(80, u'n') + ".txt|T|0.05KB|-rw-r--r--|2020/02/29 12:34:56\n"
                                "empty.txt|T|0.00KB|-rw-r--r--|2020/02/29 12:34:56\n"
                                "hello.txt|T|0.01KB|-rw-r--r--|2020/02/29 12:34:56\n"
                                "link-to-hello|ファイル|0.00KB|lrwxrwxrwx|2020/02/29 12:34:56\n"
                                "sub/|ファイル フォルダ|0.00KB|drwxr-xr-x|2020/02/29 12:34:56\n"
                                "sub/data.bin|BIN ファイル|2.00KB|-rw-r--r--|2020/02/29 12:34:56\n"
                                "日本語フォルダ/|ファイル フォルダ|0.00KB|drwxr-xr-x|2020/02/29 12:34:56\n"
                                "日本語フォルダ/説明.txt|T|0.03KB|-rw-r--r--|2020/02/29 12:34:56";
        const QString rarHeader = QStringLiteral("格納ファイル名|ファイルの種類|解凍後サイズ|圧縮サイズ|CRC|属性|日時");
        const QString rarRows = QStringLiteral(
            "docs/readme.txt|T|0.01KB|0.01KB|E5A1A605|AW-----|2024/05/06 07:08:10\n"
            "hello.txt|T|0.03KB|0.03KB|30AA60DB|AW-----|2024/05/06 07:08:10\n"
            "empty.txt|T|0.00KB|0.00KB|00000000|AW-----|2024/05/06 07:08:10\n"
            "big.txt|T|175.78KB|175.78KB|4C8A5886|AW-----|2024/05/06 07:08:10");
        QTest::newRow("RAR 4, no folder rows") << "rar/plain4.rar" << &ClsArcOp::OpenArcUnRar << rarHeader + u'\n' + rarRows;
        QTest::newRow("RAR 5, no folder rows") << "rar/plain5.rar" << &ClsArcOp::OpenArcUnRar << rarHeader + u'\n' + rarRows;
        QTest::newRow("RAR of folders only") << "rar/onlyfolders5.rar" << &ClsArcOp::OpenArcUnRar << rarHeader;
        QTest::newRow("SZDD") << "szdd/readme.tx_" << &ClsArcOp::OpenArcLz
                              << "(予想)格納ファイル名|解凍後サイズ|圧縮サイズ|圧縮率\n"
                                 "readme.txt|6.33KB|1.08KB|17%";
        // A Unix ARJ stamps its members in seconds since 1970, 2010-01-01 12:00:00 UTC here.
        const QString arjTime = QDateTime::fromSecsSinceEpoch(1262347200).toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
        QTest::newRow("ARJ, CP932 names and folders") << "legacy/arj/tree_sjis.arj" << &ClsArcOp::OpenArcUnArj
                             << QStringLiteral("格納ファイル名|ファイルの種類|解凍後サイズ|圧縮サイズ|CRC|属性|圧縮率|日時\n"
                                "表示/ソフト表.txt|T|0.73KB|0.29KB|9CF153B0|-rw-r--r--|39.9%|@\n"
                                "表示/データ.bin|BIN ファイル|0.49KB|0.49KB|17885843|-rw-r--r--|100%|@\n"
                                "sub/inner/deep.txt|T|1.85KB|0.58KB|68DA4071|-rw-r--r--|31.4%|@\n"
                                "sub/inner/|ファイル フォルダ|0.00KB|0.00KB|00000000|drwxr-xr-x|0%|@\n"
                                "ソフト表.txt|T|0.92KB|0.34KB|08B97AD0|-rw-r--r--|37%|@\n"
                                "top.txt|T|1.23KB|0.42KB|2C19B808|-rw-r--r--|34.2%|@\n"
                                "表示/|ファイル フォルダ|0.00KB|0.00KB|00000000|drwxr-xr-x|0%|@\n"
                                "sub/|ファイル フォルダ|0.00KB|0.00KB|00000000|drwxr-xr-x|0%|@").replace(u'@', arjTime);
        QTest::newRow("BGA, gzip members") << "legacy/bga/sample.gza" << &ClsArcOp::OpenArcBga
                             << "格納ファイル名|ファイルの種類|解凍後サイズ|圧縮サイズ|属性|日時\n"
                                "readme.txt|T|4.91KB|1.33KB|----A|2010/01/01 12:00:00\n"
                                "表示/ソフト表.txt|T|1.22KB|0.44KB|----A|2010/01/01 12:00:00\n"
                                "sub/deep/pattern.dat|DAT ファイル|29.30KB|2.39KB|----A|2010/01/01 12:00:00\n"
                                "inner.lzh|L|1.46KB|1.46KB|----A|2010/01/01 12:00:00";
        QTest::newRow("BGA, bzip2 members") << "legacy/bga/sample.bza" << &ClsArcOp::OpenArcBga
                             << "格納ファイル名|ファイルの種類|解凍後サイズ|圧縮サイズ|属性|日時\n"
                                "random.bin|BIN ファイル|3.91KB|4.40KB|----A|2010/01/01 12:00:00\n"
                                "表示/ソフト表.txt|T|1.22KB|0.42KB|----A|2010/01/01 12:00:00\n"
                                "raw.dat|DAT ファイル|0.29KB|0.29KB|----A|2010/01/01 12:00:00";
        const QString aceHeader = QStringLiteral("格納ファイル名|ファイルの種類|解凍後サイズ|圧縮サイズ|CRC|属性|日時");
        QTest::newRow("ACE 2.0, CP932 names, no folder rows") << "legacy/ace/sjis_nested.ace" << &ClsArcOp::OpenArcUnAce
                             << aceHeader + "\n文書/能力/予定表.txt|T|0.01KB|0.01KB|135FBD38|AW-----|2016/09/04 01:34:00";
        QTest::newRow("ACE 1.0, DOS host") << "legacy/ace/ALCHT.ACE" << &ClsArcOp::OpenArcUnAce
                             << aceHeader + "\nslots.crd|CRD ファイル|101.26KB|0.18KB|0EC051FD|AW-----|2000/12/10 13:03:30";
        QTest::newRow("ISH, two files") << "legacy/ish/sample_jis7.ish" << &ClsArcOp::OpenArcIsh
                             << "格納ファイル名|ファイルの種類|解凍後サイズ|日時\n"
                                "SAMPLE.TXT|T|5.56KB|2010/01/01 12:00:00\n"
                                "ソフト表.TXT|T|1.86KB|2010/01/01 12:00:00";
        // A file the library refuses: its headers, no row and no message.
        QTest::newRow("ZIP library refuses a CAB") << "cab/mszip.cab" << &ClsArcOp::OpenArcUnZip
                                                   << "格納ファイル名|ファイルの種類|解凍後サイズ|圧縮サイズ|CRC|属性|圧縮率|日時";
    }
    void fixtures()
    {
        QFETCH(QString, fixture);
        QFETCH(Method, method);
        QFETCH(QString, expected);
        platform::MessageBoxRecorder boxes;
        Listing l;
        l.Run(fixture.startsWith(u"legacy/") ? QStringLiteral(BRSK_LEGACY_FIXTURES_DIR) + fixture.mid(6)
                                             : QStringLiteral(BRSK_FIXTURES_DIR "/") + fixture,
              method);
        const QString txt = ClsArcOp().GetFileTypeEx("a.txt");
        const QString lzh = ClsArcOp().GetFileTypeEx("a.lzh");
        QStringList lines = expected.split(u'\n');
        QCOMPARE(l.Headers().join(u'|'), lines.takeFirst());
        QCOMPARE(l.lv.ListItemsCount(), int(lines.size()));
        for (int i = 0; i < lines.size(); ++i) {
            QStringList cells = lines[i].split(u'|');
            for (QString& c : cells)
                if (c == u"T")
                    c = txt;
                else if (c == u"L")
                    c = lzh;
            QCOMPARE(l.Row(i + 1), cells);
        }
        QVERIFY(boxes.calls.empty());
    }
};

QTEST_MAIN(TstFixtureListing)
#include "tst_fixturelisting.moc"
