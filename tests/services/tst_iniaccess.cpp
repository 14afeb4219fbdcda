#include "platform/MessageBox.h"
#include "platform/SettingsLocation.h"
#include "services/IniAccess.h"
#include "services/PathText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace FuncMdl;

// Runs under run-isolated.sh: the settings file is $XDG_CONFIG_HOME/Brosskandelar/Brosskandelar.ini of a
// private folder.
class TestIniAccess : public QObject {
    Q_OBJECT

    QString iniPath() const { return platform::SettingsFilePath(); }

private slots:
    void initTestCase()
    {
        QVERIFY(qEnvironmentVariable("XDG_CONFIG_HOME").contains(QStringLiteral("brsk-test")));
        QVERIFY(!QFileInfo::exists(GetAppPath() + QStringLiteral("Brosskandelar.ini")));
    }

    void init() { QFile::remove(iniPath()); }

    void noFileReadsEmptyAndFirstWriteCreatesIt()
    {
        QCOMPARE(iniPath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/Brosskandelar/Brosskandelar.ini");
        QCOMPARE(ReadIniString("Gene_01", "FormMax"), QString());
        QCOMPARE(ReadIniLong("Gene_01", "FormMax"), 0);
        QVERIFY(WriteIniString("Gene_01", "FormMax", "1"));
        QVERIFY(QFileInfo(iniPath()).isFile());
        QCOMPARE(ReadIniString("GENE_01", "formmax"), QStringLiteral("1"));
        QCOMPARE(ReadIniLong("gene_01", "FORMMAX"), 1);
    }

    void readIniLong_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "12" << 12;
        QTest::newRow("blanks around") << " 12 " << 12;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("plus sign") << "+7" << 7;
        QTest::newRow("single blank") << " " << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("trailing junk") << "12abc" << 0;
        QTest::newRow("hex is junk") << "0x10" << 0;
        QTest::newRow("sign alone") << "-" << 0;
        QTest::newRow("full-width digits") << "１２" << 0;
        QTest::newRow("eleven digits") << "12345678901" << 0;
        QTest::newRow("max") << "2147483647" << 2147483647;
        QTest::newRow("max + 1") << "2147483648" << 0;
        QTest::newRow("min") << "-2147483648" << int(-2147483647 - 1);
        QTest::newRow("min - 1") << "-2147483649" << 0;
        QTest::newRow("leading zeros") << "000000000000042" << 42;
        QTest::newRow("2.5 to even") << "2.5" << 2;
        QTest::newRow("3.5 to even") << "3.5" << 4;
        QTest::newRow("-2.5 to even") << "-2.5" << -2;
        QTest::newRow("-3.5 to even") << "-3.5" << -4;
        QTest::newRow("0.5 to even") << "0.5" << 0;
        QTest::newRow("just above a half") << "2.50000000000000000001" << 3;
        QTest::newRow("just below a half") << "2.49999999999999999999" << 2;
        QTest::newRow("point only fraction") << ".6" << 1;
        QTest::newRow("trailing point") << "5." << 5;
        QTest::newRow("exponent") << "1e3" << 1000;
        QTest::newRow("negative exponent") << "25E-1" << 2;
        QTest::newRow("exponent overflow") << "3e9" << 0;
        QTest::newRow("huge exponent of zero") << "0e999999999" << 0;
        QTest::newRow("tiny") << "1e-999999999" << 0;
        QTest::newRow("rounding to max + 1") << "2147483647.5" << 0;
        QTest::newRow("two points") << "1.2.3" << 0;
        QTest::newRow("inner blank") << "1 2" << 0;
        QTest::newRow("quoted number") << "\"12\"" << 12;   // the reader drops the quotes first
    }

    void readIniLong()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        QVERIFY(WriteIniString("ListFile", "ListFileBufSize", stored));
        QCOMPARE(ReadIniLong("ListFile", "ListFileBufSize"), expected);
    }

    void blankReadsEmpty()
    {
        QVERIFY(WriteIniString("Main", "ComboTxt", " "));
        QCOMPARE(ReadIniString("Main", "ComboTxt"), QString());
        QCOMPARE(ReadIniLong("Main", "ComboTxt"), 0);
    }

    // A long Japanese path reads back whole; one past the longest path is refused with the write box, and the
    // stored value stays as it was rather than being cut.
    void longValuesWholeOrRefused()
    {
        const QString path = QStringLiteral("/home/u/") + QString(110, u'日') + u'/';   // 339 bytes
        QVERIFY(WriteIniString("Main", "LastDir", path));
        QCOMPARE(ReadIniString("Main", "LastDir"), path);
        platform::MessageBoxRecorder boxes;
        QCOMPARE(WriteIniString("Main", "LastDir", QString(4097, u'd')), false);
        QCOMPARE(boxes.calls.size(), size_t(1));
        QCOMPARE(boxes.calls[0].text, QStringLiteral("エラー:INIWrite , セクション:Mainエントリーネーム:LastDir"));
        QCOMPARE(ReadIniString("Main", "LastDir"), path);
    }

    // A value the file cannot hold raises inside the write: the box names section and key, not the value.
    void failedWriteShowsBoxAndAnswersFalse()
    {
        platform::MessageBoxRecorder boxes;
        QCOMPARE(WriteIniString("ExtractPath", "ExtDir0", "/tmp/a\n[Gene_02]\nDropMode=1"), false);
        QCOMPARE(boxes.calls.size(), size_t(1));
        QCOMPARE(boxes.calls[0].text,
                 QStringLiteral("エラー:INIWrite , セクション:ExtractPathエントリーネーム:ExtDir0"));
        QCOMPARE(boxes.calls[0].style, 64);
        QCOMPARE(boxes.calls[0].title, QStringLiteral("エラー:INIWrite"));
        QCOMPARE(ReadIniString("ExtractPath", "ExtDir0"), QString());
        QCOMPARE(ReadIniLong("Gene_02", "DropMode"), 0);
    }

    // A write the file refuses is not reported: the answer is still true, nothing is shown, nothing stored.
    void refusedWriteIsQuiet()
    {
        const QString folder = QFileInfo(iniPath()).absolutePath();
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
        QFile blocker(folder);   // a plain file where the settings folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        platform::MessageBoxRecorder boxes;
        QVERIFY(WriteIniString("Main", "Top", "10"));
        QVERIFY(boxes.calls.empty());
        QCOMPARE(ReadIniLong("Main", "Top"), 0);
        QVERIFY(QFile::remove(folder));
    }

    // A batch reaches the file as one change when committed: reads still see the old file until then, a value
    // the file cannot hold is refused at once with its own box while the others go on, and a batch left
    // without Commit writes nothing.
    void batchWritesOnCommitOnly()
    {
        QVERIFY(WriteIniString("Gene_02", "DropMode", "2"));
        platform::MessageBoxRecorder boxes;
        {
            IniWriteBatch batch;
            QVERIFY(WriteIniString("Gene_02", "DropMode", "1"));
            QCOMPARE(WriteIniString("Gene_02", "UserDropPath", "/a\n[X]"), false);
            QVERIFY(WriteIniString("Gene_02", "DropPath", "3"));
            QCOMPARE(ReadIniLong("Gene_02", "DropMode"), 2);
            QCOMPARE(boxes.calls.size(), size_t(1));
            QVERIFY(batch.Commit());
        }
        QCOMPARE(boxes.calls.size(), size_t(1));
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[Gene_02]\nDropMode=1\nDropPath=3\n"));
        {
            IniWriteBatch dropped;
            WriteIniString("Gene_02", "DropMode", "0");
        }
        QCOMPARE(ReadIniLong("Gene_02", "DropMode"), 1);
        QVERIFY(WriteIniString("Gene_02", "DropMode", "0"));   // outside a batch, written at once again
        QCOMPARE(ReadIniLong("Gene_02", "DropMode"), 0);
    }

    void batchThatCannotBeWrittenShowsOneBox()
    {
        QFile::remove(iniPath());
        QVERIFY(QDir().mkpath(iniPath()));   // a folder where the file should be
        platform::MessageBoxRecorder boxes;
        IniWriteBatch batch;
        for (int i = 0; i < 20; ++i)
            WriteIniString("ExtractPath", QStringLiteral("ExtDir%1").arg(i), " ");
        QCOMPARE(batch.Commit(), false);
        QCOMPARE(boxes.calls.size(), size_t(1));
        QCOMPARE(boxes.calls[0].text, QStringLiteral("エラー:INIWrite , セクション:ExtractPathエントリーネーム:ExtDir0"));
        QVERIFY(QDir(iniPath()).removeRecursively());
    }
};

QTEST_GUILESS_MAIN(TestIniAccess)
#include "tst_iniaccess.moc"
