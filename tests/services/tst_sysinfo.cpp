/*
 * Checks rounding of byte counts to mebibytes, fixed-width time stamps, parsing of an os-release
 * file, and the volume and version queries behind ClsSysInfo and ClassMdl. Qt Test runs each
 * private slot as a test, and a slot whose name ends in _data fills the table that its namesake
 * fetches row by row. Pure conversions are compared with exact values, while results that depend
 * on the host are checked only for shape, range or agreement with another call.
 */
#include "services/ClsSysInfo.h"
#include "services/SysInfoFacades.h"

#include "platform/OsName.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestSysInfo : public QObject {
    Q_OBJECT

private slots:
    void megabytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("megabytes");
        constexpr qint64 M = 1048576;
        QTest::newRow("nothing") << qint64(0) << qint64(0);
        QTest::newRow("cannot be queried") << qint64(-1) << qint64(0);
        // Exact halves go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, and 3.5
        // gives 4. One byte over the half is enough to round up.
        QTest::newRow("half rounds to even 0") << M / 2 << qint64(0);
        QTest::newRow("just over half") << M / 2 + 1 << qint64(1);
        QTest::newRow("1.5 MiB") << M + M / 2 << qint64(2);
        QTest::newRow("2.5 MiB") << 2 * M + M / 2 << qint64(2);
        QTest::newRow("3.5 MiB") << 3 * M + M / 2 << qint64(4);
        // Far beyond what a 32-bit product could hold: no overflow path.
        QTest::newRow("2 GiB") << qint64(2048) * M << qint64(2048);
        QTest::newRow("5 TiB") << qint64(5) * 1024 * 1024 * M << qint64(5) * 1024 * 1024;
        // INT64_MAX / M truncates to 2^43 - 1 with a remainder of M - 1, so the result must round
        // up to 2^43. Adding M / 2 to the byte count before dividing would overflow here.
        QTest::newRow("8 EiB - 1") << qint64(INT64_MAX) << qint64(INT64_MAX / M + 1);
    }
    void megabytes()
    {
        QFETCH(qint64, bytes);
        QTEST(qint64(ClsSysInfo::MegabytesHalfEven(bytes)), "megabytes");
    }

    void dateTimeStamp_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("early on the first of February")
            << QDateTime(QDate(2027, 2, 1), QTime(6, 5, 9)) << "20270201060509";
        QTest::newRow("last second of a year") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << "20261231235959";
        // The year is not zero-padded, so this stamp has 13 digits instead of 14.
        QTest::newRow("three-digit year") << QDateTime(QDate(987, 3, 4), QTime(0, 0, 0)) << "9870304000000";
    }
    void dateTimeStamp()
    {
        QFETCH(QDateTime, when);
        QTEST(ClsSysInfo::DateTimeStamp(when), "stamp");
    }

    void nowIsFourteenDigits()
    {
        QVERIFY(QRegularExpression("^\\d{14}$").match(ClassMdl::GetNowDateTimeText()).hasMatch());
    }

    void osName_data()
    {
        QTest::addColumn<QByteArray>("content");   // "<missing>" = no file
        QTest::addColumn<QString>("name");
        QTest::newRow("quoted") << QByteArray("NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n")
                                << "Debian GNU/Linux 12 (bookworm)";
        QTest::newRow("escapes") << QByteArray("PRETTY_NAME=\"A \\\"B\\\" \\$C\"\n") << "A \"B\" $C";
        QTest::newRow("single quotes") << QByteArray("PRETTY_NAME='Arch Linux'\n") << "Arch Linux";
        QTest::newRow("bare") << QByteArray("PRETTY_NAME=Plain\n") << "Plain";
        QTest::newRow("none") << QByteArray("NAME=x\n") << "";
        QTest::newRow("missing") << QByteArray("<missing>") << "";
    }
    void osName()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir tmp;
        const QString path = tmp.path() + "/os-release";
        if (content != "<missing>") {
            // Leaving this block destroys the QFile, which flushes and closes it before
            // OsPrettyName reads the path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QTEST(platform::OsPrettyName(path), "name");
    }

    void volumeFacts()
    {
        QTemporaryDir tmp;
        ClsSysInfo info;
        info.strFileName(tmp.path() + u'/');
        QVERIFY(QRegularExpression("^[0-9A-F]{8}$").match(info.GetDriveSerialNumber()).hasMatch());
        QVERIFY(!info.GetDriveFormatType().isEmpty());
        QVERIFY(info.GetDriveFormatType() != u"不明");
        QVERIFY(info.GetDriveFreeSpace() >= 0);
        // This directory is never created, so the same object must now report the unknown marker
        // 不明 and zero free space.
        info.strFileName(tmp.path() + "/no/such/");
        QCOMPARE(info.GetDriveSerialNumber(), QStringLiteral("不明"));
        QCOMPARE(info.GetDriveFormatType(), QStringLiteral("不明"));
        QCOMPARE(info.GetDriveFreeSpace(), int64_t(0));
        QVERIFY(ClassMdl::GetFreeSpace(tmp.path() + "/a/file.txt") >= 0);
    }

    void versions()
    {
        ClsSysInfo info;
        QCOMPARE(info.GetWinVersionEx(), 0);
        QCOMPARE(ClassMdl::GetIEVersionText(), QString());
        const QString os = ClassMdl::GetWindowsVersionText();
        // An empty os-release name must surface as the text 取得失敗, so the test passes on hosts with
        // or without that file.
        QCOMPARE(os, platform::OsPrettyName().isEmpty() ? QStringLiteral("取得失敗") : platform::OsPrettyName());
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(info.GetBuildNumber()).hasMatch());
    }
};

// Uses QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSysInfo)
#include "tst_sysinfo.moc"
