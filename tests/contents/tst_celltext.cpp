#include <QTest>

#include "contents/CellText.h"

#include "DosDates.h"

using namespace CellText;

class TstCellText : public QObject {
    Q_OBJECT
private slots:
    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0.00KB";
        QTest::newRow("one byte") << qint64(1) << "0.00KB";
        QTest::newRow("five round down") << qint64(5) << "0.00KB";
        QTest::newRow("six round up") << qint64(6) << "0.01KB";
        QTest::newRow("1000") << qint64(1000) << "0.98KB";
        QTest::newRow("half rounds up") << qint64(128) << "0.13KB";
        QTest::newRow("half rounds up again") << qint64(640) << "0.63KB";
        QTest::newRow("just under a half") << qint64(127) << "0.12KB";
        QTest::newRow("1536") << qint64(1536) << "1.50KB";
        QTest::newRow("no grouping") << qint64(1048576) << "1024.00KB";
        // Sizes past 2 GiB and 4 GiB are shown true, not wrapped.
        QTest::newRow("3 GiB") << qint64(3221225472LL) << "3145728.00KB";
        QTest::newRow("5 GiB") << qint64(5368709120LL) << "5242880.00KB";
        QTest::newRow("largest") << qint64(INT64_MAX) << "9007199254740992.00KB";
        QTest::newRow("negative") << qint64(-1536) << "-1.50KB";
        QTest::newRow("negative rounds to zero") << qint64(-5) << "0.00KB";
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(FormatSizeKB(bytes), text);
    }

    void crc_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero 4") << 0u << 4 << "0000";
        QTest::newRow("zero 8") << 0u << 8 << "00000000";
        QTest::newRow("all set 4") << 0xFFFFFFFFu << 4 << "FFFF";
        QTest::newRow("all set 8") << 0xFFFFFFFFu << 8 << "FFFFFFFF";
        QTest::newRow("lzh padded") << 0x0A1Fu << 4 << "0A1F";
        QTest::newRow("low half only") << 0x12340A1Fu << 4 << "0A1F";
        QTest::newRow("upper case") << 0xdeadbeefu << 8 << "DEADBEEF";
        QTest::newRow("padded 8") << 0xBEEFu << 8 << "0000BEEF";
    }
    void crc()
    {
        QFETCH(uint, value);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(FormatCrcHex(value, digits), text);
    }

    void ratio_data()
    {
        QTest::addColumn<int>("perMille");
        QTest::addColumn<QString>("text");
        QTest::newRow("523") << 523 << "52.3%";
        QTest::newRow("500") << 500 << "50%";
        QTest::newRow("0") << 0 << "0%";
        QTest::newRow("1000") << 1000 << "100%";
        QTest::newRow("1024") << 1024 << "102.4%";
        QTest::newRow("65535") << 65535 << "6553.5%";
        QTest::newRow("one tenth") << 1 << "0.1%";
        QTest::newRow("negative") << -523 << "-52.3%";
    }
    void ratio()
    {
        QFETCH(int, perMille);
        QFETCH(QString, text);
        QCOMPARE(FormatRatioText(perMille), text);
    }

    void dosStamp_data()
    {
        QTest::addColumn<uint>("date");
        QTest::addColumn<uint>("time");
        QTest::addColumn<QString>("text");
        const auto d = [](int y, int m, int day) { return uint(DosDate(y, m, day)); };
        const auto t = [](int h, int m, int s) { return uint(DosTime(h, m, s)); };
        QTest::newRow("zero date") << 0u << 0u << "1601/01/01 00:00:00";
        QTest::newRow("midnight") << d(2003, 5, 17) << 0u << "2003/05/17 00:00:00";
        QTest::newRow("ordinary") << d(2003, 5, 17) << t(13, 4, 58) << "2003/05/17 13:04:58";
        QTest::newRow("first day") << d(1980, 1, 1) << t(0, 0, 0) << "1980/01/01 00:00:00";
        QTest::newRow("last year") << d(2107, 12, 31) << t(23, 59, 58) << "2107/12/31 23:59:58";
        QTest::newRow("odd second stored even") << d(1999, 12, 31) << t(1, 2, 3) << "1999/12/31 01:02:02";
        QTest::newRow("month 13") << uint(20 << 9 | 13 << 5 | 1) << 0u << "1601/01/01 00:00:00";
        QTest::newRow("february 30") << d(2001, 2, 30) << 0u << "1601/01/01 00:00:00";
        QTest::newRow("leap day") << d(2004, 2, 29) << 0u << "2004/02/29 00:00:00";
        QTest::newRow("hour 24") << d(2001, 1, 1) << uint(24 << 11) << "1601/01/01 00:00:00";
        QTest::newRow("minute 60") << d(2001, 1, 1) << uint(60 << 5) << "1601/01/01 00:00:00";
        QTest::newRow("second 60") << d(2001, 1, 1) << 30u << "1601/01/01 00:00:00";
    }
    void dosStamp()
    {
        QFETCH(uint, date);
        QFETCH(uint, time);
        QFETCH(QString, text);
        QCOMPARE(FormatDosStamp(uint16_t(date), uint16_t(time)), text);
    }

    void attributes_data()
    {
        QTest::addColumn<uint>("attributes");
        QTest::addColumn<QString>("text");
        QTest::newRow("archive only") << 0x20u << "AW-----";
        QTest::newRow("read-only hidden") << 0x03u << "-RH----";
        QTest::newRow("archive folder") << 0x30u << "AW--D--";
        QTest::newRow("every bit") << 0x7Fu << "ARHSDLG";
        QTest::newRow("none") << 0x00u << "-W-----";
        QTest::newRow("high bits ignored") << 0xFF80u << "-W-----";
    }
    void attributes()
    {
        QFETCH(uint, attributes);
        QFETCH(QString, text);
        QCOMPARE(GetAttributeText(attributes), text);
    }

    // The decimal point is the user's.
    void decimalPoint()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(FormatSizeKB(1536), QStringLiteral("1,50KB"));
        QCOMPARE(FormatSizeKB(1536LL << 40), QStringLiteral("1649267441664,00KB"));
        QCOMPARE(FormatRatioText(523), QStringLiteral("52,3%"));
        QCOMPARE(GeneralNumber(0.5), QStringLiteral("0,5"));
        QLocale::setDefault(QLocale::c());
    }

    void bytesAndWords()
    {
        QCOMPARE(ByteToHex2(5), QStringLiteral("05"));
        QCOMPARE(ByteToHex2(255), QStringLiteral("FF"));
        QCOMPARE(ByteToHex2(0), QStringLiteral("00"));
        QCOMPARE(LowWordOf(0x2E8F6A21u), uint16_t(0x6A21));
        QCOMPARE(HighWordOf(0x2E8F6A21u), uint16_t(0x2E8F));
        QCOMPARE(HighWordOf(0xFFFF0000u), uint16_t(0xFFFF));
    }
};

QTEST_GUILESS_MAIN(TstCellText)
#include "tst_celltext.moc"
