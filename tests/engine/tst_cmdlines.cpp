#include "engine/commands/CommandLines.h"

#include "TestSettings.h"

#include <QTest>

#include <functional>

// The command texts and settings that steer archiver operations, per key, from the settings file.
class TstCmdLines : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void numbers_data();
    void numbers();
};

using Builder = QString (*)();
Q_DECLARE_METATYPE(Builder)

void TstCmdLines::commands_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<Builder>("builder");
    QTest::addColumn<QString>("expected");

    const QString a1 = QStringLiteral("[ArcSetting_01]\n");
    const QString a2 = QStringLiteral("[ArcSetting_02]\n");
    const QString lf = QStringLiteral("[ListFile]\n");

    // No settings file at all: the bases, with the switches whose keys have the opposite sense.
    QTest::newRow("lzh none") << QString() << Builder(&ClassMdl::GetUnlhaExtractCmd) << "x -m1 -x1 -jf0 -n1 -gp0 -a1";
    QTest::newRow("zip none") << QString() << Builder(&ClassMdl::GetUnZipExtractCmd) << "-x --i";
    QTest::newRow("cab none") << QString() << Builder(&ClassMdl::GetCabExtractCmd) << "-x -i";
    QTest::newRow("arj none") << QString() << Builder(&ClassMdl::GetUnArjExtractCmd) << "x -i+";
    QTest::newRow("gca none") << QString() << Builder(&ClassMdl::GetUnGcaExtractCmd) << "e -yx1 -sx1";
    QTest::newRow("bga none") << QString() << Builder(&ClassMdl::GetBgaExtractCmd) << "x -i -a";
    QTest::newRow("yz1 none") << QString() << Builder(&ClassMdl::GetYz1ExtractCmd) << "x -i";
    QTest::newRow("tar") << a1 + "UnZipIgnoreFolder=1\n" << Builder(&ClassMdl::GetTarExtractCmd) << "-xvf";
    QTest::newRow("cab list") << lf + "UnZipListMode=1\n" << Builder(&ClassMdl::GetCabListCmd) << "-l";

    // Every key on, switches in the fixed order.
    QTest::newRow("lzh all") << a2 + "UnlhaFileElement=1\nUnlhaAllQYes=1\nUnlhaUnExistFile=1\nUnlhaIgnoreErr=1\n"
                                     "UnlhaAllErrYes=1\nUnlhaReadOnly=1\n"
                             << Builder(&ClassMdl::GetUnlhaExtractCmd)
                             << "x -m1 -x1 -jf0 -n1 -gp0 -a0 -y1 -u1 -jc1 -gm1 -ga1";
    QTest::newRow("zip all") << a1 + "UnZipIgnoreFolder=1\nUnZipNotOverWrite=1\nUnZipOverWrite=1\nUnZipSilentInfo=1\n"
                             << Builder(&ClassMdl::GetUnZipExtractCmd) << "-x --i -j -n -o -qq";
    QTest::newRow("cab all") << a1 + "Cab32IgnoreFolder=1\nCab32UnExistFile=1\nCab32OverWrite=1\n"
                             << Builder(&ClassMdl::GetCabExtractCmd) << "-x -i -j -n -o";
    QTest::newRow("arj all") << a1 + "UnArjExistFile=1\nUnArjUnExistFile=1\nUnArjAllQYes=1\nUnArjIgnoreErr=1\n"
                                     "UnArjAllErrYes=1\n"
                             << Builder(&ClassMdl::GetUnArjExtractCmd) << "x -i+ -f+ -n+ -y+ -jr+ -hm+";
    QTest::newRow("gca all") << a1 + "UnGCAAllQYes=1\nUnGCADialog=1\n" << Builder(&ClassMdl::GetUnGcaExtractCmd)
                             << "e -yx0 -sx0";
    QTest::newRow("bga all") << a1 + "Bga32AllElement=1\nBga32IgnoreFolder=1\nBga32UnExistFile=1\nBga32OverWrite=1\n"
                                     "Bga32SubSearch=1\n"
                             << Builder(&ClassMdl::GetBgaExtractCmd) << "x -i -j -n -o -r";
    QTest::newRow("yz1 all") << a1 + "Yz1AllQYes=1\n" << Builder(&ClassMdl::GetYz1ExtractCmd) << "x -i -y";

    // A grayed check box ("2") adds nothing; keys of another section do nothing.
    QTest::newRow("grayed") << a1 + "UnZipOverWrite=2\nUnZipSilentInfo=1\n" << Builder(&ClassMdl::GetUnZipExtractCmd)
                            << "-x --i -qq";
    QTest::newRow("grayed opposite") << a2 + "UnlhaFileElement=2\n" << Builder(&ClassMdl::GetUnlhaExtractCmd)
                                     << "x -m1 -x1 -jf0 -n1 -gp0 -a1";
    QTest::newRow("wrong section") << a2 + "UnZipOverWrite=1\n" << Builder(&ClassMdl::GetUnZipExtractCmd) << "-x --i";

    QTest::newRow("lzh list 0") << lf + "UnlhaListMode=0\n" << Builder(&ClassMdl::GetUnlhaListCmd) << "l";
    QTest::newRow("lzh list 3") << lf + "UnlhaListMode=3\n" << Builder(&ClassMdl::GetUnlhaListCmd) << "v";
    QTest::newRow("zip list 0") << lf + "UnZipListMode=0\n" << Builder(&ClassMdl::GetUnZipListCmd) << "-l";
    QTest::newRow("zip list 1") << lf + "UnZipListMode=1\n" << Builder(&ClassMdl::GetUnZipListCmd) << "-lv";
    QTest::newRow("zip list 7") << lf + "UnZipListMode=7\n" << Builder(&ClassMdl::GetUnZipListCmd) << "-v";
    QTest::newRow("arj list 0") << lf + "UnArjListMode=0\n" << Builder(&ClassMdl::GetUnArjListCmd) << "l";
    QTest::newRow("arj list 1") << lf + "UnArjListMode=1\n" << Builder(&ClassMdl::GetUnArjListCmd) << "v";
    QTest::newRow("arj list 2") << lf + "UnArjListMode=2\n" << Builder(&ClassMdl::GetUnArjListCmd) << "lv";
    QTest::newRow("arj list 3") << lf + "UnArjListMode=3\n" << Builder(&ClassMdl::GetUnArjListCmd) << "vv";
    QTest::newRow("arj list 5") << lf + "UnArjListMode=5\n" << Builder(&ClassMdl::GetUnArjListCmd) << "v";
    QTest::newRow("lists none") << QString() << Builder(&ClassMdl::GetUnArjListCmd) << "l";
}

void TstCmdLines::commands()
{
    QFETCH(QString, ini);
    QFETCH(Builder, builder);
    QFETCH(QString, expected);
    WriteTestSettings(ini);
    QCOMPARE(builder(), expected);
}

using Reader = int32_t (*)();
Q_DECLARE_METATYPE(Reader)

void TstCmdLines::numbers_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<int>("expected");

    const QString lf = QStringLiteral("[ListFile]\n");
    const QString a2 = QStringLiteral("[ArcSetting_02]\n");
    QTest::newRow("buffer default") << QString() << Reader(&ClassMdl::GetListBufferSize) << 65536;
    QTest::newRow("buffer user") << lf + "ListFileSize=1\nListFileBufSize=128\n" << Reader(&ClassMdl::GetListBufferSize)
                                 << 131072;
    QTest::newRow("buffer 100") << lf + "ListFileSize=1\nListFileBufSize=100\n" << Reader(&ClassMdl::GetListBufferSize)
                                << 102400;
    QTest::newRow("buffer blank") << lf + "ListFileSize=1\nListFileBufSize= \n" << Reader(&ClassMdl::GetListBufferSize)
                                  << 0;
    QTest::newRow("buffer junk") << lf + "ListFileSize=1\nListFileBufSize=abc\n" << Reader(&ClassMdl::GetListBufferSize)
                                 << 0;
    // A size whose byte count does not fit 32 bits is refused rather than wrapped to a wrong buffer.
    QTest::newRow("buffer huge") << lf + "ListFileSize=1\nListFileBufSize=4194304\n"
                                 << Reader(&ClassMdl::GetListBufferSize) << 0;
    QTest::newRow("buffer negative") << lf + "ListFileSize=1\nListFileBufSize=-4\n"
                                     << Reader(&ClassMdl::GetListBufferSize) << 0;
    QTest::newRow("buffer off") << lf + "ListFileSize=2\nListFileBufSize=128\n" << Reader(&ClassMdl::GetListBufferSize)
                                << 65536;
    QTest::newRow("line code 2") << lf + "LineCode=2\n" << Reader(&ClassMdl::GetLineCodeSetting) << 2;
    QTest::newRow("line code 3") << lf + "LineCode=3\n" << Reader(&ClassMdl::GetLineCodeSetting) << 0;
    QTest::newRow("line code -1") << lf + "LineCode=-1\n" << Reader(&ClassMdl::GetLineCodeSetting) << 0;
    QTest::newRow("div dialog") << a2 + "DivDialog=1\n" << Reader(&ClassMdl::GetDivDialogSetting) << 1;
    QTest::newRow("div dialog 2") << a2 + "DivDialog=2\n" << Reader(&ClassMdl::GetDivDialogSetting) << 0;
    QTest::newRow("arc dialog") << a2 + "ArcDialog=1\n" << Reader(&ClassMdl::GetArcDialogSetting) << 1;
    QTest::newRow("arc dialog none") << QString() << Reader(&ClassMdl::GetArcDialogSetting) << 0;
}

void TstCmdLines::numbers()
{
    QFETCH(QString, ini);
    QFETCH(Reader, reader);
    QFETCH(int, expected);
    WriteTestSettings(ini);
    QCOMPARE(reader(), expected);
}

QTEST_GUILESS_MAIN(TstCmdLines)
#include "tst_cmdlines.moc"
