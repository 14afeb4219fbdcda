// cab32.so: extraction, listing, testing and the find walk of MSZIP and stored cabinets made by gcab, and packing
// a folder into a new cabinet that reads back the same.
#include "CommonApi.h"
#include "LittleEndianFields.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds 8000 lines of 49 bytes each, 392000 bytes in all. A cabinet data block holds at most
// 32768 bytes unpacked, so this file runs over about twelve blocks and unpacking has to carry on
// across their borders. The text must equal big.txt in the fixtures byte for byte.
QByteArray Big()
{
    QByteArray b;
    for (int i = 1; i <= 8000; ++i)
        b += "line " + QByteArray::number(i).rightJustified(5, '0') + " of the large file, some words to pack\n";
    return b;
}

// Keys are paths relative to the output folder, with "/" between folders. Whole maps are compared,
// so a missing file, an extra file and a changed byte all fail.
QMap<QString, QByteArray> Contents()
{
    return {{"a.txt", "alpha\n"},
            {"sub/b.txt", "bravo in a folder\n"},
            {QStringLiteral("日本語.txt"), "nihongo\n"},
            {"big.txt", Big()}};
}

QString Fixture(const char* name)
{
    return QStringLiteral(BRSK_FIXTURES_DIR "/cab/") + QLatin1String(name);
}

struct CabFile {
    QByteArray name;
    uint32_t offset;   // in the folder's data
    uint32_t length;
    uint16_t folder = 0; // 0xFFFD continued from the previous cabinet, 0xFFFE continued in the next
};

// A stored data block; a block split between two cabinets has the uncompressed size 0 in the first and the
// whole block's in the second.
struct Block {
    QByteArray data;
    int uncompressed = -1; // the data's own size when -1
};

// One cabinet of a single stored folder made of `blocks`, in the set `prev` and `next` name (empty: none).
QByteArray Cabinet(const QList<Block>& blocks, const QList<CabFile>& files, int index, const QByteArray& prev,
                   const QByteArray& next)
{
    QByteArray names;
    uint16_t flags = 0;
    if (!prev.isEmpty()) {
        flags |= 0x0001;
        names += prev + '\0' + "disk" + '\0';
    }
    if (!next.isEmpty()) {
        flags |= 0x0002;
        names += next + '\0' + "disk" + '\0';
    }
    QByteArray table;
    for (const CabFile& f : files) {
        AppendLe32(table, f.length);
        AppendLe32(table, f.offset);
        AppendLe16(table, f.folder);
        AppendLe16(table, 0x5264); // 2021-03-04
        AppendLe16(table, 0x3000); // 06:00
        AppendLe16(table, 0x20);
        table += f.name + '\0';
    }
    QByteArray data;
    for (const Block& b : blocks) {
        AppendLe32(data, 0); // no checksum
        AppendLe16(data, uint16_t(b.data.size()));
        AppendLe16(data, uint16_t(b.uncompressed >= 0 ? b.uncompressed : b.data.size()));
        data += b.data;
    }
    const uint32_t filesAt = 36 + uint32_t(names.size()) + 8;
    const uint32_t dataAt = filesAt + uint32_t(table.size());
    QByteArray cab("MSCF");
    AppendLe32(cab, 0);
    AppendLe32(cab, dataAt + uint32_t(data.size()));
    AppendLe32(cab, 0);
    AppendLe32(cab, filesAt);
    AppendLe32(cab, 0);
    cab.append(char(3)).append(char(1));
    AppendLe16(cab, 1);
    AppendLe16(cab, uint16_t(files.size()));
    AppendLe16(cab, flags);
    AppendLe16(cab, 0x1234);
    AppendLe16(cab, uint16_t(index));
    cab += names;
    AppendLe32(cab, dataAt);
    AppendLe16(cab, uint16_t(blocks.size()));
    AppendLe16(cab, 0); // stored
    return cab + table + data;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class TestCab : public QObject {
    Q_OBJECT
    arctest::CommonApi cab_;

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so they use cab_
    // without checking that it loaded.
    void initTestCase() { QVERIFY(cab_.load("Cab32.dll", "Cab")); }

    void extractEvery_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("mszip") << Fixture("mszip.cab");
        QTest::newRow("stored") << Fixture("stored.cab");
    }

    void extractEvery()
    {
        QFETCH(QString, fixture);
        QTemporaryDir out;
        QCOMPARE(cab_.run("-x -i " + Quoted(fixture) + " " + Quoted(out.path() + "/")), 0);
        QCOMPARE(FileContents(out.path()), Contents());
        // Only the date is compared here; findWalk checks the stored time as well.
        QCOMPARE(QFileInfo(out.filePath("a.txt")).lastModified().date(), QDate(2024, 5, 6));

        QTemporaryDir flat;
        // With -j the folder part of a name is dropped: sub/b.txt must arrive as b.txt, and no
        // folder sub may appear.
        QCOMPARE(cab_.run("-x -j " + Quoted(fixture) + " " + Quoted(flat.path() + "/") + " *.txt"), 0);
        QVERIFY(QFile::exists(flat.filePath("b.txt")));
        QVERIFY(!QFile::exists(flat.filePath("sub")));
        QCOMPARE(cab_.run("-c " + Quoted(fixture)), 0);
    }

    // A self-extracting cabinet: a program with the cabinet inside it reads as the cabinet.
    void selfExtracting()
    {
        QTemporaryDir tmp;
        QFile mszip(Fixture("mszip.cab"));
        QVERIFY(mszip.open(QIODevice::ReadOnly));
        const QString sfx = tmp.filePath("setup.exe");
        QFile program(sfx);
        QVERIFY(program.open(QIODevice::WriteOnly));
        // The cabinet begins at offset 3002, behind 2 + 3000 bytes of program, so it has to be
        // searched for.
        program.write("MZ" + QByteArray(3000, '\x90') + mszip.readAll());
        // Closing writes out what QFile still buffers, since the library reads the file by its
        // path.
        program.close();
        const QByteArray path = sfx.toUtf8();
        QVERIFY(cab_.check(path.constData(), 0) != 0);
        QCOMPARE(cab_.count(path.constData()), 4);
        QVERIFY(QDir().mkpath(tmp.filePath("out")));
        QCOMPARE(cab_.run("-x -i " + Quoted(sfx) + " " + Quoted(tmp.filePath("out") + "/")), 0);
        QCOMPARE(FileContents(tmp.filePath("out")), Contents());
        // A program without a cabinet is still none.
        QVERIFY(program.open(QIODevice::WriteOnly));
        // Opening for writing emptied the file first. The signature is now followed by zeros
        // alone, so four matching letters must not be enough to count as a cabinet.
        program.write("MZ" + QByteArray(3000, '\x90') + "MSCF" + QByteArray(100, '\0'));
        program.close();
        QCOMPARE(cab_.check(path.constData(), 0), 0);
    }

    // A set spanning two cabinets: the file split between them reads across, found by the name the first one
    // gives (letter case aside). Without the second cabinet the split file fails, naming it, and the rest stays.
    void cabinetSet()
    {
        const QByteArray split = Big().left(20000);
        const QByteArray stream = "alpha\n" + split + "after\n";
        const CabFile splitFile{"split.txt", 6, uint32_t(split.size())};
        CabFile first = splitFile, second = splitFile;
        first.folder = 0xFFFE;
        second.folder = 0xFFFD;
        // A whole block, then one split at the end of the first cabinet.
        const QByteArray one = Cabinet({{stream.left(10000)}, {stream.mid(10000, 5000), 0}}, {{"a.txt", 0, 6}, first},
                                       0, "", "DISK2.CAB");
        const QByteArray two = Cabinet({{stream.mid(15000), int(stream.size()) - 10000}},
                                       {second, {"after.txt", 20006, 6}}, 1, "disk1.cab", "");
        QTemporaryDir tmp;
        Write(tmp.filePath("disk1.cab"), one);
        Write(tmp.filePath("disk2.cab"), two);
        QVERIFY(QDir().mkpath(tmp.filePath("out")));
        QString report;
        QCOMPARE(cab_.run("-x " + Quoted(tmp.filePath("disk1.cab")) + " " + Quoted(tmp.filePath("out") + "/"), &report), 0);
        QCOMPARE(FileContents(tmp.filePath("out")),
                 (QMap<QString, QByteArray>{{"a.txt", "alpha\n"}, {"split.txt", split}, {"after.txt", "after\n"}}));
        QVERIFY(QFile::remove(tmp.filePath("disk2.cab")));
        QVERIFY(QDir().mkpath(tmp.filePath("alone")));
        QCOMPARE(cab_.run("-x " + Quoted(tmp.filePath("disk1.cab")) + " " + Quoted(tmp.filePath("alone") + "/"), &report),
                 int(ARC_ERR_CANNOT_OPEN));
        QVERIFY2(report.contains("DISK2.CAB"), qPrintable(report));
        QCOMPARE(FileContents(tmp.filePath("alone")), (QMap<QString, QByteArray>{{"a.txt", "alpha\n"}}));
    }

    // Cabinets that do not start the file, and several in one file: every one is found and read.
    void cabinetsInsideAFile()
    {
        const QByteArray x = Cabinet({{"x-data\n"}}, {{"x.txt", 0, 7}}, 0, "", "");
        const QByteArray y = Cabinet({{"y-data\n"}}, {{"y.txt", 0, 7}}, 0, "", "");
        QTemporaryDir tmp;
        Write(tmp.filePath("data.bin"), QByteArray(5000, '\x17') + x + QByteArray(100, '\0') + y);
        const QByteArray path = tmp.filePath("data.bin").toUtf8();
        QVERIFY(cab_.check(path.constData(), 0) != 0);
        QCOMPARE(cab_.count(path.constData()), 2);
        QVERIFY(QDir().mkpath(tmp.filePath("out")));
        QCOMPARE(cab_.run("-x " + Quoted(tmp.filePath("data.bin")) + " " + Quoted(tmp.filePath("out") + "/")), 0);
        QCOMPARE(FileContents(tmp.filePath("out")), (QMap<QString, QByteArray>{{"x.txt", "x-data\n"}, {"y.txt", "y-data\n"}}));
    }

    // A false "MSCF" in front whose fields look real to a scan, though the cabinet read fails: the real cabinet
    // behind it, at offset 4, is found. Its own reserved fields are what the false header's fields are made of.
    void falseHeaderInFront()
    {
        QByteArray real = Cabinet({{"hello\n"}}, {{"hello.c", 0, 6}}, 0, "", "");
        const QByteArray file = "MSCF" + real;
        const auto le32 = [](QByteArray& b, int at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b[at + i] = char(v >> (8 * i));
        };
        le32(real, 4, uint32_t(file.size()));  // the false header's length
        le32(real, 12, 36);                    // its file table
        le32(real, 20, 0x0103);                // its version 1.3, and no folders: the real read refuses it
        QTemporaryDir tmp;
        Write(tmp.filePath("tricky.cab"), "MSCF" + real);
        const QByteArray path = tmp.filePath("tricky.cab").toUtf8();
        QVERIFY(cab_.check(path.constData(), 0) != 0);
        QCOMPARE(cab_.count(path.constData()), 1);
        QVERIFY(QDir().mkpath(tmp.filePath("out")));
        QCOMPARE(cab_.run("-x " + Quoted(tmp.filePath("tricky.cab")) + " " + Quoted(tmp.filePath("out") + "/")), 0);
        QCOMPARE(FileContents(tmp.filePath("out")), (QMap<QString, QByteArray>{{"hello.c", "hello\n"}}));
    }

    void findWalk()
    {
        const QByteArray path = Fixture("mszip.cab").toUtf8();
        QVERIFY(cab_.check(path.constData(), 0) != 0);
        QCOMPARE(cab_.check(BRSK_FIXTURES_DIR "/make-cab.sh", 0), 0);
        QCOMPARE(cab_.count(path.constData()), 4);
        intptr_t h = cab_.open(0, path.constData(), 0);
        QVERIFY(h);
        ArcFindInfo info {};
        QStringList names;
        const QMap<QString, QByteArray> contents = Contents();
        for (int rc = cab_.findFirst(h, "*.*", &info); rc == 0;
             rc = cab_.findNext(h, &info)) {
            const QString name = QString::fromUtf8(info.EntryPath);
            names << name;
            // An unknown name gives an empty array here and so an expected size of 0; the
            // comparison of names after the loop catches such an entry.
            QCOMPARE(info.UnpackedSize, uint64_t(contents.value(name).size()));
            // DOS dates count years from 1980: 44, 5 and 6 mean 2024-05-06.
            QCOMPARE(info.DosDate, uint16_t((44 << 9) | (5 << 5) | 6));
            // DOS times count seconds in twos: 7, 8 and 5 mean 07:08:10.
            QCOMPARE(info.DosTime, uint16_t((7 << 11) | (8 << 5) | 5));
        }
        cab_.close(h);
        // This is the order of the walk, not that of the map, where big.txt would come second.
        QCOMPARE(names, (QStringList{"a.txt", "sub/b.txt", QStringLiteral("日本語.txt"), "big.txt"}));
    }

    void listReport()
    {
        QString report;
        QCOMPARE(cab_.run("-l " + Quoted(Fixture("mszip.cab")), &report), 0);
        for (const char* name : {"a.txt", "sub/b.txt", "日本語.txt", "big.txt"})
            QVERIFY2(report.contains(name), qPrintable(report));
    }

    // Extract, drop one file, pack again: the way the program deletes from a cabinet.
    void repackRoundTrip_data()
    {
        QTest::addColumn<bool>("recurse");
        QTest::newRow("recursive") << true;
        QTest::newRow("top-only") << false;
    }

    void repackRoundTrip()
    {
        QFETCH(bool, recurse);
        QTemporaryDir work, back, dir;
        // The blank in the name makes each command depend on its quoting.
        const QString archive = dir.filePath("packed archive.cab");
        QVERIFY(QFile::copy(Fixture("stored.cab"), archive));
        QCOMPARE(cab_.run("-x " + Quoted(archive) + " " + Quoted(work.path() + "/")), 0);
        QVERIFY(QFile::remove(work.filePath("a.txt")));
        // The archive already exists and still holds a.txt; packing must replace its contents
        // rather than add to them, or a.txt would come back below.
        QCOMPARE(cab_.run(QByteArray(recurse ? "-a -r -ml:21 " : "-a -ml:21 ") + Quoted(archive) + " " +
                          Quoted(work.path() + "/") + " *.*"),
                 0);
        QCOMPARE(cab_.run("-x " + Quoted(archive) + " " + Quoted(back.path() + "/")), 0);
        QMap<QString, QByteArray> expected = Contents();
        expected.remove("a.txt");
        // Without -r only files directly in the work folder are packed, leaving 日本語.txt and
        // big.txt.
        if (!recurse)
            expected.remove("sub/b.txt");
        QCOMPARE(FileContents(back.path()), expected);
        // The date has to survive unpacking, packing and unpacking again.
        QCOMPARE(QFileInfo(back.filePath("big.txt")).lastModified().date(), QDate(2024, 5, 6));
        // No work file is left beside the archive.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"packed archive.cab"});
    }

    void createThatFailsLeavesArchive()
    {
        QTemporaryDir empty, dir;
        const QString archive = dir.filePath("keep.cab");
        QVERIFY(QFile::copy(Fixture("mszip.cab"), archive));
        QFile f(archive);
        f.open(QIODevice::ReadOnly);
        const QByteArray before = f.readAll();
        f.close();
        QVERIFY(cab_.run("-a -r " + Quoted(archive) + " " + Quoted(empty.path() + "/") + " *.*") != 0);
        f.open(QIODevice::ReadOnly);
        QCOMPARE(f.readAll(), before);
        f.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.cab"});
        // A full disk (the work files' test seam: every new file is /dev/full) answers its own number.
        QFile one(empty.filePath("one.txt"));
        QVERIFY(one.open(QIODevice::WriteOnly) && one.write("1") == 1);
        one.close();
        qputenv("BRSK_TEST_DISK_FULL_AFTER", "0");
        const int full = cab_.run("-a -r " + Quoted(archive) + " " + Quoted(empty.path() + "/") + " *.*");
        qunsetenv("BRSK_TEST_DISK_FULL_AFTER");
        QCOMPARE(full, int(ARC_ERR_DISK_FULL));
        f.open(QIODevice::ReadOnly);
        QCOMPARE(f.readAll(), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.cab"});
    }

    void unknownSwitch()
    {
        QCOMPARE(cab_.run("-x -q " + Quoted(Fixture("mszip.cab"))), int(ARC_ERR_COMMAND));
    }
};

QTEST_GUILESS_MAIN(TestCab)
#include "tst_cab.moc"
