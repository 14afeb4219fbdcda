// Split-file sets: recognition and part lists of every kind, and each joiner on parts made here, byte for byte,
// with its failure paths.
#include "engine/split/ClsCmbFile.h"
#include "engine/detect/FileFacts.h"
#include "engine/split/SplitParts.h"
#include "platform/MessageBox.h"
#include "platform/WindowHandle.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

using Files = QList<QPair<QString, QByteArray>>;
Q_DECLARE_METATYPE(Files)

namespace {

QByteArray Filled(qsizetype length, char c) { return QByteArray(length, c); }

QByteArray JdivHeader(char first, bool jd3, bool blanks)
{
    QByteArray h = Filled(129, 'h');
    h[0] = first;
    if (blanks)
        h.replace(12, 4, "    ");
    if (jd3)
        h.replace(40, 5, "-JD3-");
    return h;
}

// A Riz part: its header text, then the header length padded out, then the payload.
QByteArray RizPart(const QByteArray& lead, qsizetype headerLength, const QByteArray& payload)
{
    QByteArray h = Filled(headerLength, '.');
    h.replace(0, lead.size(), lead);
    return h + payload;
}

// The joiner of a split-set code, as the extraction operations choose it.
void RunJoiner(ClsCmbFile& set, int code)
{
    switch (code) {
    case 50: set.FileCombineJydiv1(); break;
    case 51: set.FileCombineJydiv2(); break;
    case 52: set.FileCombineJydiv3(); break;
    case 53: set.FileCombineRiz(); break;
    case 54: set.FileCombineBunkatsuKun(); break;
    default: set.FileCombine(); break;
    }
}

}

class TestSplitSets : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    int folders_ = 0;

    // A fresh folder holding the files; answers its path with a trailing "/".
    QString Folder(const Files& files)
    {
        const QString dir = root_.filePath(QString::number(++folders_)) + QLatin1Char('/');
        QDir().mkpath(dir);
        for (const auto& [name, bytes] : files) {
            if (name.endsWith(QLatin1Char('/'))) {
                QDir().mkpath(dir + name);
                continue;
            }
            WriteFile(dir + name, bytes);
        }
        return dir;
    }

    static QStringList Relative(const QStringList& paths, const QString& dir)
    {
        QStringList names;
        for (const QString& p : paths)
            names << (p.startsWith(dir) ? p.mid(dir.size()) : p);
        return names;
    }

private slots:
    void recognition_and_lists_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("parts");

        const QByteArray d = "data";
        QTest::newRow("empty x.001 with x.002") << Files{{"x.001", ""}, {"x.002", d}} << "x.001" << 0 << QStringList{};
        QTest::newRow("x.001 without x.002, x.000 present")
            << Files{{"x.000", d}, {"x.001", d}} << "x.001" << 0 << QStringList{};
        QTest::newRow("x.000 with x.001") << Files{{"x.000", d}, {"x.001", d}, {"x.002", d}, {"x.004", d}} << "x.000"
                                          << 55 << QStringList{"x.000", "x.001", "x.002"};
        QTest::newRow("x.001 with x.002, no x.000")
            << Files{{"x.001", d}, {"x.002", d}} << "x.001" << 56 << QStringList{"x.001", "x.002"};
        QTest::newRow("x.001 list starts at x.000")
            << Files{{"x.000", d}, {"x.001", d}, {"x.002", d}} << "x.001" << 56
            << QStringList{"x.000", "x.001", "x.002"};
        QTest::newRow("dotted base keeps its extension")
            << Files{{"data.zip.001", d}, {"data.zip.002", d}} << "data.zip.001" << 56
            << QStringList{"data.zip.001", "data.zip.002"};
        Files plain;
        QStringList plainParts;
        for (int i = 0; i <= 10; ++i) {
            plain << qMakePair(QStringLiteral("x.%1").arg(i), d);
            plainParts << QStringLiteral("x.%1").arg(i);
        }
        QTest::newRow("x.1 with x.2: plain numbers, x.10 after x.9") << plain << "x.1" << 58 << plainParts;
        QTest::newRow("x.0 with x.1") << Files{{"x.0", d}, {"x.1", d}} << "x.0" << 57 << QStringList{"x.0", "x.1"};
        QTest::newRow("Pokonya file") << Files{{"x.001", "Pokonya rest"}, {"x.002", d}} << "x.001" << 0
                                      << QStringList{};
        QTest::newRow("x.002 is a folder: recognised, list ends before it")
            << Files{{"x.001", d}, {"x.002/", {}}} << "x.001" << 56 << QStringList{"x.001"};

        QTest::newRow("Jydivide 1: byte 0 is 3 without -JD3-, blanks at 12")
            << Files{{"x.d01", JdivHeader(3, false, true)}, {"x.d02", d}} << "x.d01" << 50
            << QStringList{"x.d01", "x.d02"};
        QTest::newRow("byte 0 is 3 without -JD3-, no blanks")
            << Files{{"x.d01", JdivHeader(3, false, false)}, {"x.d02", d}} << "x.d01" << 0 << QStringList{};
        QTest::newRow("Jydivide 3") << Files{{"x.d01", JdivHeader(3, true, false)}, {"x.d02", d}} << "x.d01" << 52
                                    << QStringList{"x.d01", "x.d02"};
        QTest::newRow("Jydivide 2 even with -JD3-")
            << Files{{"x.d01", JdivHeader(2, true, true)}, {"x.d02", d}, {"x.d03", d}} << "x.d01" << 51
            << QStringList{"x.d01", "x.d02", "x.d03"};
        QTest::newRow("Jydivide needs its .d02") << Files{{"x.d01", JdivHeader(2, false, false)}} << "x.d01" << 0
                                                 << QStringList{};
        QTest::newRow("short .d01 reads as zeros")
            << Files{{"x.d01", QByteArray("\x02")}, {"x.d02", d}} << "x.d01" << 51 << QStringList{"x.d01", "x.d02"};

        const Files riz{{"x.riz", "005"}, {"x.z00", d}, {"x.z01", d}, {"x.z02", d}, {"x.z03", d}};
        QTest::newRow("Riz 005 names x.z03") << riz << "x.riz" << 53
                                             << QStringList{"x.riz", "x.z00", "x.z01", "x.z02", "x.z03"};
        QTest::newRow("Riz four characters")
            << Files{{"x.riz", "3   "}, {"x.z00", d}, {"x.z03", d}} << "x.riz" << 53 << QStringList{"x.riz", "x.z00"};
        QTest::newRow("X.RIZ like x.riz") << Files{{"X.RIZ", "005"}, {"X.z00", d}, {"X.z01", d}, {"X.z03", d}}
                                          << "X.RIZ" << 53 << QStringList{"X.RIZ", "X.z00", "X.z01"};
        QTest::newRow("Riz 0012 reads 001 and names x.z-1")
            << Files{{"x.riz", "0012"}, {"x.z00", d}, {"x.z10", d}} << "x.riz" << 0 << QStringList{};
        QTest::newRow("Riz named last part missing")
            << Files{{"x.riz", "006"}, {"x.z00", d}, {"x.z03", d}} << "x.riz" << 0 << QStringList{};

        QTest::newRow("BunkatsuKun") << Files{{"x.d000", d}, {"x.d001", d}, {"x.d003", d}} << "x.d000" << 54
                                     << QStringList{"x.d000", "x.d001"};
        QTest::newRow("plain file") << Files{{"x.zip", d}} << "x.zip" << 0 << QStringList{};
    }

    void recognition_and_lists()
    {
        QFETCH(Files, files);
        QFETCH(QString, selected);
        QFETCH(int, code);
        QFETCH(QStringList, parts);
        const QString dir = Folder(files);
        QCOMPARE(int(ClassMdl::GetSplitType(dir + selected)), code);
        if (code != 0)
            QCOMPARE(Relative(SplitParts::ListPartsForType(code, dir + selected), dir), parts);
    }

    void recognition_failures_pass_to_the_caller()
    {
        const QString dir = Folder({{"x.riz", "abc"}, {"x.z00", "data"}});
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClassMdl::GetSplitType(dir + "x.riz"));
        QVERIFY_THROWS_EXCEPTION(std::system_error, ClassMdl::GetSplitType(dir + "absent.001"));
    }

    void long_lists_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");
        // Jydivide goes from two digits to three; BunkatsuKun stops at d999; three-digit numbers go on past 999.
        QTest::newRow("x.d99 then x.d100") << "x.d%1" << 1 << 101 << "x.d01" << 51 << 101 << "x.d101";
        QTest::newRow("BunkatsuKun ends at d999") << "x.d%1" << 0 << 1001 << "x.d000" << 54 << 1000 << "x.d999";
        QTest::newRow("x.999 then x.1000") << "x.%1" << 0 << 1001 << "x.000" << 55 << 1002 << "x.1001";
    }

    void long_lists()
    {
        QFETCH(QString, pattern);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, selected);
        QFETCH(int, code);
        QFETCH(int, count);
        QFETCH(QString, last);
        Files files;
        const int width = code == 54 || code == 55 ? 3 : 2;
        for (int n = from; n <= to; ++n)
            files << qMakePair(pattern.arg(n, width, 10, QLatin1Char('0')), QByteArray(1, char(code == 51 ? 2 : 'p')));
        // The BunkatsuKun row also holds a d1000 that must not be taken.
        const QString dir = Folder(files);
        const QStringList list = SplitParts::ListPartsForType(code, dir + selected);
        QCOMPARE(int(list.size()), count);
        QCOMPARE(list.last(), dir + last);
    }

    void joins_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("joined");
        QTest::addColumn<QStringList>("captioned");

        QRandomGenerator random(7);
        QByteArray big(3 * (1 << 20) + 5, '\0');
        for (char& c : big)
            c = char(random.bounded(256));

        QTest::newRow("numbered, empty .000 skipped")
            << Files{{"x.000", ""}, {"x.001", "AAA"}, {"x.002", big}, {"x.003", "CC"}} << "x.001" << 56
            << "AAA" + big + "CC" << QStringList{"x.001", "x.002", "x.003"};
        QTest::newRow("Jydivide 1: 24-byte header")
            << Files{{"x.d01", JdivHeader(3, false, true).left(24) + "P1"}, {"x.d02", "P2"}} << "x.d01" << 50
            << QByteArray("P1P2") << QStringList{"x.d01", "x.d02"};
        QTest::newRow("Jydivide 2: after the first 0x01, then 1-byte headers")
            << Files{{"x.d01", QByteArray("\x02hdr\x01P1\x01")}, {"x.d02", "\x09P2"}, {"x.d03", "\x01P3"}} << "x.d01"
            << 51 << QByteArray("P1\x01P2P3") << QStringList{"x.d01", "x.d02", "x.d03"};
        QTest::newRow("Jydivide 3: after 01 00, 13-byte headers, 3-byte trailers")
            << Files{{"x.d01", QByteArray("\x03-JD3-\x01\x01\x00", 9) + "P1" + "TRL"},
                     {"x.d02", Filled(13, 'H') + big + "TRL"}}
            << "x.d01" << 52 << "P1" + big << QStringList{"x.d01", "x.d02"};
        QTest::newRow("Jydivide 3 without a pair loses 2 and 3 bytes")
            << Files{{"x.d01", QByteArray("\x03-JD3-xyzP1TRL")}, {"x.d02", Filled(13, 'H') + "P2TRL"}} << "x.d01" << 52
            << QByteArray("JD3-xyzP1P2") << QStringList{"x.d01", "x.d02"};
        QTest::newRow("Riz: each part its own header length")
            << Files{{"x.riz", RizPart("003ab  128", 128, "R0")}, {"x.z00", RizPart("1xxxxxx 016", 16, "R1")},
                     {"x.z01", RizPart("0......064", 64, big)}}
            << "x.riz" << 53 << "R0R1" + big << QStringList{"x.riz", "x.z00", "x.z01"};
        QTest::newRow("BunkatsuKun: 31-byte header")
            << Files{{"x.d000", Filled(31, 'B') + "P0"}, {"x.d001", "P1"}} << "x.d000" << 54 << QByteArray("P0P1")
            << QStringList{"x.d000", "x.d001"};
    }

    void joins()
    {
        QFETCH(Files, files);
        QFETCH(QString, selected);
        QFETCH(int, code);
        QFETCH(QByteArray, joined);
        QFETCH(QStringList, captioned);
        const QString dir = Folder(files);
        QCOMPARE(int(ClassMdl::GetSplitType(dir + selected)), code);

        QWidget window;
        window.setWindowTitle(QStringLiteral("進行"));
        const platform::WindowHandle handle = platform::RegisterWindow(&window);
        QStringList captions;
        connect(&window, &QWidget::windowTitleChanged, this, [&](const QString& t) { captions << t; });

        // A longer former file under the target's name: the join replaces it whole, twice the same.
        const QString out = dir + "joined.bin";
        QFile former(out);
        QVERIFY(former.open(QIODevice::WriteOnly));
        former.write(Filled(joined.size() + 4096, 'Z'));
        former.close();

        platform::MessageBoxRecorder boxes;
        for (int round = 0; round < 2; ++round) {
            ClsCmbFile set;
            set.TargethWnd(handle);
            set.strFileName(dir + selected);
            set.strOutPut(out);
            RunJoiner(set, code);
            QVERIFY(ReadFile(out) == joined);
        }
        platform::UnregisterWindow(handle);
        QCOMPARE(int(boxes.calls.size()), 0);

        QStringList expected;
        for (const QString& part : captioned)
            expected << dir + part + QStringLiteral(" を結合中です。");
        expected << QStringLiteral("進行");
        QCOMPARE(captions, expected + expected);
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(".brsk-"), QStringList{});
    }

    void failed_joins_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("code");
        QTest::newRow("empty further Jydivide 1 part") << Files{{"x.d01", Filled(30, 'h')}, {"x.d02", ""}} << "x.d01"
                                                        << 50;
        QTest::newRow("empty further BunkatsuKun part")
            << Files{{"x.d000", Filled(40, 'h')}, {"x.d001", ""}} << "x.d000" << 54;
        QTest::newRow("Jydivide 1 first part no longer than its header")
            << Files{{"x.d01", Filled(24, 'h')}, {"x.d02", "P2"}} << "x.d01" << 50;
        QTest::newRow("Jydivide 2 without 0x01 in 257 bytes")
            << Files{{"x.d01", Filled(257, 'h') + "\x01P1"}, {"x.d02", "\x09P2"}} << "x.d01" << 51;
        QTest::newRow("Jydivide 3 lone 0x01 at offset 1024")
            << Files{{"x.d01", Filled(1024, 'h') + "\x01\x00tail" + "TRL"}, {"x.d02", Filled(13, 'H') + "P2TRL"}}
            << "x.d01" << 52;
        QTest::newRow("Jydivide 3 part shorter than header and trailer")
            << Files{{"x.d01", QByteArray("\x01\x00P1TRL", 7)}, {"x.d02", Filled(15, 'H')}} << "x.d01" << 52;
        QTest::newRow("Riz header length not a number")
            << Files{{"x.riz", RizPart("005abcdxyz", 20, "R0")}, {"x.z00", "0"}} << "x.riz" << 53;
        QTest::newRow("numbered set without any part") << Files{{"y.001", "A"}} << "x.001" << 55;
    }

    void failed_joins()
    {
        QFETCH(Files, files);
        QFETCH(QString, selected);
        QFETCH(int, code);
        const QString dir = Folder(files);
        const QString out = dir + "out.bin";

        QWidget window;
        window.setWindowTitle(QStringLiteral("元"));
        const platform::WindowHandle handle = platform::RegisterWindow(&window);

        platform::MessageBoxRecorder boxes;
        ClsCmbFile set;
        set.TargethWnd(handle);
        set.strFileName(dir + selected);
        set.strOutPut(out);
        RunJoiner(set, code);
        platform::UnregisterWindow(handle);

        QCOMPARE(int(boxes.calls.size()), 1);
        QCOMPARE(boxes.calls[0].style, 16);
        QCOMPARE(boxes.calls[0].title, QStringLiteral("BrskSrc"));
        QVERIFY(!boxes.calls[0].text.isEmpty());
        QCOMPARE(window.windowTitle(), QStringLiteral("元"));
        QVERIFY(!QFile::exists(out));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(".brsk-"), QStringList{});
    }

    // A failed join removes only what it wrote: a file that had the target's name before stays as it was.
    void failed_join_keeps_a_former_file()
    {
        const QString dir = Folder({{"x.d01", Filled(30, 'h')}, {"x.d02", ""}});
        const QString out = WriteFile(dir + "keep.bin", "former contents");

        platform::MessageBoxRecorder boxes;
        ClsCmbFile set;
        set.strFileName(dir + "x.d01");
        set.strOutPut(out);
        set.FileCombineJydiv1();
        QCOMPARE(int(boxes.calls.size()), 1);
        QCOMPARE(ReadFile(out), QByteArray("former contents"));
    }

    // A full disk (the work files' test seam: every new file is /dev/full) ends the join with its reason and
    // leaves the former file and nothing beside it.
    void join_onto_a_full_disk()
    {
        const QString dir = Folder({{"x.001", Filled(5000, 'A')}, {"x.002", Filled(5000, 'B')}});
        const QString out = WriteFile(dir + "keep.bin", "former contents");
        platform::MessageBoxRecorder boxes;
        ClsCmbFile set;
        set.strFileName(dir + "x.001");
        set.strOutPut(out);
        qputenv("BRSK_TEST_DISK_FULL_AFTER", "0");
        set.FileCombine();
        qunsetenv("BRSK_TEST_DISK_FULL_AFTER");
        QCOMPARE(int(boxes.calls.size()), 1);
        QVERIFY2(boxes.calls[0].text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(boxes.calls[0].text));
        QCOMPARE(ReadFile(out), QByteArray("former contents"));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), (QStringList{"keep.bin", "x.001", "x.002"}));
    }

    void join_into_a_missing_folder_fails_cleanly()
    {
        const QString dir = Folder({{"x.001", "A"}, {"x.002", "B"}});
        platform::MessageBoxRecorder boxes;
        ClsCmbFile set;
        set.strFileName(dir + "x.001");
        set.strOutPut(dir + "no such folder/out.bin");
        set.FileCombine();
        QCOMPARE(int(boxes.calls.size()), 1);
        QCOMPARE(boxes.calls[0].style, 16);
    }
};

QTEST_MAIN(TestSplitSets)
#include "tst_splitsets.moc"
