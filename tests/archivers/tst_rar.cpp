// The RAR interface over generated RAR 4 and RAR 5 archives: header fields, extraction through the safe writer,
// the data callback, tests with a wrong CRC, and encrypted entries that no password opens, never written.
#include "RarApi.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <ctime>
#include <string>
#include <zlib.h>

namespace {

// A DOS stamp packs the years since 1980, month, day, hour, minute and half the seconds into one
// word: 44, 5, 6, 7, 8 and 5 give 2024-05-06 07:08:10. Odd seconds cannot be expressed.
constexpr uint32_t kDosStamp = (44u << 25) | (5u << 21) | (6u << 16) | (7u << 11) | (8u << 5) | 5u;

// Makes 6000 lines of 30 bytes, 180000 bytes in all, so that the data callback sees the entry in
// more than one block. The running number in each line makes a lost, repeated or swapped block
// show in a comparison.
QByteArray BigText()
{
    QByteArray b;
    for (int i = 0; i < 6000; ++i)
        b += "line " + QByteArray::number(i).rightJustified(5, '0') + " of the large entry\n";
    return b;
}

// The CRC-32 of zlib, started from 0. Empty data gives 0, which is therefore what the header of
// empty.txt must hold.
uint32_t Crc(const QByteArray& b)
{
    return uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size())));
}

struct Expected {
    QByteArray name;
    // An empty file must be given as "" and not as QByteArray(): both have the size 0, but only
    // the second one is null and would be taken for a folder.
    QByteArray data;  // null for a folder
    bool encrypted = false;
};

// The entries are compared by position, so this list must keep the order in which the plain
// archives store them.
QList<Expected> Plain()
{
    return {{"docs", QByteArray(), false},
            {"docs/readme.txt", "read me\n", false},
            {"hello.txt", "hello from a stored entry\n", false},
            {"empty.txt", "", false},
            {"big.txt", BigText(), false}};
}

// The data callback has no context argument, so its totals and its answer are globals. They keep
// their values from one test to the next; a test that depends on them sets them first.
int64_t g_callbackBytes = 0;
int g_callbackCalls = 0;
int g_answer = 1;

// Adds up the block sizes without looking at the data. With g_answer at 1 the extraction goes on,
// with 0 the entry is given up.
int CountingProc(unsigned char*, int32_t size)
{
    g_callbackBytes += size;
    ++g_callbackCalls;
    return g_answer;
}

QByteArray ReadAll(const QString& path) { return ReadFile(path, "<missing>"); }

// Every entry of an archive processed as the program does it: name -> result; the walk's last answer under "".
QMap<QByteArray, int> ProcessAll(RarApi& api, const QByteArray& archive, int operation, const QString& out)
{
    QMap<QByteArray, int> results;
    intptr_t h = api.openArchive(archive, RAR_OPEN_EXTRACT);
    if (!h)
        return results;
    RarEntryHeader hdr;
    int r;
    while ((r = api.readHeader(h, &hdr)) == 0)
        results[hdr.EntryName] = api.processFile(h, operation, QFile::encodeName(out).constData(), nullptr);
    results[""] = r;
    api.close(h);
    return results;
}

}  // namespace

class TestRar : public QObject {
    Q_OBJECT
    RarApi api_;

private slots:
    void initTestCase()
    {
        // RAR 5 keeps UTC times; the DOS stamp is local time, so the zone is fixed here.
        qputenv("TZ", "UTC");
        // The C library may keep the zone it read earlier until tzset() reads TZ again. With
        // another zone the stamps of the two formats would no longer both match the constants in
        // these tests.
        tzset();
        QVERIFY(api_.complete());
    }

    void headers_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        // Gives plain4.rar and plain5.rar: both formats must yield the same header fields.
        for (const char* v : {"4", "5"})
            QTest::addRow("plain%s", v) << QByteArray("plain") + v + ".rar";
    }

    void headers()
    {
        QFETCH(QByteArray, fixture);
        intptr_t h = api_.openArchive(RarFixture(fixture), RAR_OPEN_LIST);
        QVERIFY(h);
        RarEntryHeader hdr;
        for (const Expected& e : Plain()) {
            QCOMPARE(api_.readHeader(h, &hdr), 0);
            QCOMPARE(QByteArray(hdr.EntryName), e.name);
            // Checked in both directions: the folder bit must be set for docs and clear for
            // empty.txt, although both have the size 0.
            QCOMPARE(bool(hdr.Attributes & RAR_ATTR_DIRECTORY), e.data.isNull());
            QCOMPARE(hdr.Flags & RAR_ENTRY_ENCRYPTED, 0u);
            QCOMPARE(hdr.UnpackedSize, uint64_t(e.data.size()));
            QCOMPARE(hdr.PackedSize, uint64_t(e.data.size()));  // stored
            QCOMPARE(hdr.DosDateTime, kDosStamp);
            // A folder has no data to sum up, so its FileCrc is left out of the comparison.
            if (!e.data.isNull())
                QCOMPARE(hdr.FileCrc, Crc(e.data));
            QCOMPARE(QByteArray(hdr.ArchiveName), RarFixture(fixture));
            // Skipping writes nothing, so a handle opened for listing accepts it; badCalls() shows
            // that extracting on such a handle is refused.
            QCOMPARE(api_.processFile(h, RAR_SKIP, "", ""), 0);
        }
        // The exact code matters: any other nonzero answer would also end a walk, but would mean a
        // read error and not the regular end.
        QCOMPARE(api_.readHeader(h, &hdr), int(RAR_END_ARCHIVE));
        QCOMPARE(api_.close(h), 0);
    }

    void extractEvery_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::addColumn<bool>("readAhead");  // read the next header without processing: the entry is skipped
        QTest::addColumn<bool>("folderArgument");  // the output folder as the folder argument, no name
        for (const char* v : {"4", "5"}) {
            QTest::addRow("plain%s", v) << QByteArray("plain") + v + ".rar" << false << false;
            QTest::addRow("plain%s-skip-by-reading", v) << QByteArray("plain") + v + ".rar" << true << false;
            QTest::addRow("plain%s-folder-argument", v) << QByteArray("plain") + v + ".rar" << false << true;
        }
    }

    void extractEvery()
    {
        QFETCH(QByteArray, fixture);
        QFETCH(bool, readAhead);
        QFETCH(bool, folderArgument);
        QTemporaryDir out;
        // The slash at the end is needed because entry names are appended directly, as in folder +
        // "docs/readme.txt".
        const QByteArray folder = QFile::encodeName(out.path()) + "/";
        intptr_t h = api_.openArchive(RarFixture(fixture), RAR_OPEN_EXTRACT);
        QVERIFY(h);
        g_callbackBytes = 0;
        g_callbackCalls = 0;
        g_answer = 1;
        // Installed before the first processFile, so that the byte count covers the whole archive.
        api_.setDataProc(h, CountingProc);
        RarEntryHeader hdr;
        int64_t expectedBytes = 0;
        int index = 0;
        const QList<Expected> plain = Plain();
        while (api_.readHeader(h, &hdr) == 0) {
            // The index moves on for a skipped entry too. Later headers thus stay in step with the
            // list, and the count after the loop is the full list in every row.
            const Expected& e = plain[index++];
            QCOMPARE(QByteArray(hdr.EntryName), e.name);
            // The next readHeader must step over the 26 data bytes of hello.txt by itself, or it
            // would look for the next header in the wrong place.
            if (readAhead && e.name == "hello.txt")
                continue;
            // As the program calls it: no folder, the destination name is the output folder and the entry name.
            if (folderArgument)
                QCOMPARE(api_.processFile(h, RAR_EXTRACT, folder.constData(), nullptr), 0);
            else
                QCOMPARE(api_.processFile(h, RAR_EXTRACT, "", folder + hdr.EntryName), 0);
            // Reached only for extracted entries: 8 + 26 + 0 + 180000 = 180034 bytes, or 180008
            // when hello.txt is skipped. The folder adds nothing.
            expectedBytes += e.data.size();
        }
        QCOMPARE(index, plain.size());
        api_.close(h);
        for (const Expected& e : plain) {
            const QString path = out.filePath(QString::fromUtf8(e.name));
            if (e.data.isNull())
                QVERIFY(QFileInfo(path).isDir());
            else if (readAhead && e.name == "hello.txt")
                QVERIFY(!QFile::exists(path));
            else
                QCOMPARE(ReadAll(path), e.data);
        }
        // Every block written reaches the callback: the large entry alone takes several.
        QCOMPARE(g_callbackBytes, expectedBytes);
        QVERIFY(g_callbackCalls >= 3);
        // The entry's time stamp is set on the file (2024-05-06 07:08:10 UTC in both versions).
        QCOMPARE(QFileInfo(out.filePath("docs/readme.txt")).lastModified().toSecsSinceEpoch(), 1714979290);
    }

    // A data callback that answers 0 ends the entry in hand, and nothing of it stays.
    void dataCallbackStops()
    {
        QTemporaryDir out;
        intptr_t h = api_.openArchive(RarFixture("plain5.rar"), RAR_OPEN_EXTRACT);
        QVERIFY(h);
        g_answer = 0;
        api_.setDataProc(h, CountingProc);
        RarEntryHeader hdr;
        // Stays -1 if big.txt is never reached, which the check below tells apart from an error
        // answered by processFile.
        int result = -1;
        while (api_.readHeader(h, &hdr) == 0)
            if (QByteArray(hdr.EntryName) == "big.txt")
                result = api_.processFile(h, RAR_EXTRACT, "", QFile::encodeName(out.path()) + "/big.txt");
        api_.close(h);
        // Restored before the checks, because a failing QVERIFY leaves the method at once and the
        // 0 would stay in the global.
        g_answer = 1;
        QVERIFY(result != 0 && result != -1);
        // Hidden files are listed as well, so a temporary file with a leading dot would also be
        // noticed.
        QVERIFY(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // A RAR 4 archive made by the real tool, with compressed data (shipped by afl++-doc, which CI installs).
    void compressedSample()
    {
        const QByteArray sample = "/usr/share/doc/afl++-doc/afl/testcases/archives/common/rar/small_archive.rar";
        if (!QFile::exists(QString::fromUtf8(sample)))
            QSKIP("afl++-doc is not installed");
        QTemporaryDir out;
        // Each operation opens the archive anew, since the one before has read it to the end.
        for (int op : {RAR_TEST, RAR_EXTRACT}) {
            intptr_t h = api_.openArchive(sample, RAR_OPEN_EXTRACT);
            QVERIFY(h);
            RarEntryHeader hdr;
            QCOMPARE(api_.readHeader(h, &hdr), 0);
            QCOMPARE(QByteArray(hdr.EntryName), QByteArray("limerick"));
            QCOMPARE(hdr.UnpackedSize, uint64_t(191));
            QCOMPARE(api_.processFile(h, op, "", QFile::encodeName(out.path()) + "/limerick"), 0);
            QCOMPARE(api_.readHeader(h, &hdr), int(RAR_END_ARCHIVE));
            api_.close(h);
        }
        const QByteArray text = ReadAll(out.filePath("limerick"));
        QCOMPARE(text.size(), 191);
        RarEntryHeader hdr;
        // The expected text is not part of the test, so the CRC in the archive's own header serves
        // as the reference for the extracted file.
        intptr_t h = api_.openArchive(sample, RAR_OPEN_LIST);
        api_.readHeader(h, &hdr);
        api_.close(h);
        QCOMPARE(Crc(text), hdr.FileCrc);
    }

    void testWithBadCrc_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::newRow("rar4") << QByteArray("badcrc4.rar");
        QTest::newRow("rar5") << QByteArray("badcrc5.rar");
    }

    void testWithBadCrc()
    {
        QFETCH(QByteArray, fixture);
        intptr_t h = api_.openArchive(RarFixture(fixture), RAR_OPEN_EXTRACT);
        QVERIFY(h);
        RarEntryHeader hdr;
        QList<int> results;
        while (api_.readHeader(h, &hdr) == 0)
            results << api_.processFile(h, RAR_TEST, "", hdr.EntryName);
        api_.close(h);
        // Only the middle one of three entries is damaged. Its error must not end the walk: the
        // third entry is still read and passes.
        QCOMPARE(results, (QList<int>{0, RAR_BAD_DATA, 0}));

        // Extracting the damaged entry leaves nothing under its name.
        QTemporaryDir out;
        h = api_.openArchive(RarFixture(fixture), RAR_OPEN_EXTRACT);
        while (api_.readHeader(h, &hdr) == 0)
            api_.processFile(h, RAR_EXTRACT, "", QFile::encodeName(out.path()) + "/" + hdr.EntryName);
        api_.close(h);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"one.txt", "three.txt"}));
    }

    void encrypted_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::addColumn<int>("secretIndex");
        for (const char* v : {"4", "5"}) {
            // secretIndex is the position of the encrypted entry, so it is met once before and
            // once after the readable one.
            QTest::addRow("first%s", v) << QByteArray("encfirst") + v + ".rar" << 0;
            QTest::addRow("later%s", v) << QByteArray("enclater") + v + ".rar" << 1;
        }
    }

    void encrypted()
    {
        QFETCH(QByteArray, fixture);
        QFETCH(int, secretIndex);
        QTemporaryDir out;
        intptr_t h = api_.openArchive(RarFixture(fixture), RAR_OPEN_EXTRACT);
        QVERIFY(h);
        // A password changes nothing for the outcome: the encrypted entry still answers
        // RAR_BAD_PASSWORD below, and the other one is extracted as usual.
        api_.setPassword(h, "any password");
        RarEntryHeader hdr;
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(api_.readHeader(h, &hdr), 0);
            const bool secret = i == secretIndex;
            QCOMPARE(bool(hdr.Flags & RAR_ENTRY_ENCRYPTED), secret);
            QCOMPARE(api_.processFile(h, RAR_EXTRACT, "", QFile::encodeName(out.path()) + "/" + hdr.EntryName),
                     secret ? int(RAR_BAD_PASSWORD) : 0);
        }
        api_.close(h);
        QVERIFY(!QFile::exists(out.filePath("secret.txt")));
        QCOMPARE(ReadAll(out.filePath("open.txt")), QByteArray("hello from a stored entry\n"));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void attributesInDosForm_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::newRow("rar4-unix") << QByteArray("unixhost4.rar");
        QTest::newRow("rar5-unix") << QByteArray("unixhost5.rar");
        QTest::newRow("rar4-folders") << QByteArray("onlyfolders4.rar");
        QTest::newRow("rar5-folders") << QByteArray("onlyfolders5.rar");
    }

    // A Unix mode of 0664 has the bit 0x10 set; the folder bit must still mean a folder only.
    void attributesInDosForm()
    {
        QFETCH(QByteArray, fixture);
        intptr_t h = api_.openArchive(RarFixture(fixture), RAR_OPEN_LIST);
        QVERIFY(h);
        RarEntryHeader hdr;
        int count = 0;
        while (api_.readHeader(h, &hdr) == 0) {
            // The test tells files from folders by name alone, so in these fixtures each file must
            // end in .txt and no folder may.
            const bool folder = !QByteArray(hdr.EntryName).endsWith(".txt");
            // 0664 is 0x1B4, where 0x10 is the write permission of the group. Passed on unchanged,
            // it would make a plain file look like a folder.
            QCOMPARE(bool(hdr.Attributes & RAR_ATTR_DIRECTORY), folder);
            QCOMPARE(hdr.Attributes & 0x01u, 0u);  // writable by the owner: not read-only
            api_.processFile(h, RAR_SKIP, "", "");
            ++count;
        }
        api_.close(h);
        QCOMPARE(count, 2);
    }

    // Names are decoded before "\\" separates folders: a CP932 trail byte 0x5C stays part of its character.
    void namesDecoded()
    {
        QTemporaryDir out;
        intptr_t h = api_.openArchive(RarFixture("cp9324.rar"), RAR_OPEN_EXTRACT);
        QVERIFY(h);
        RarEntryHeader hdr;
        QStringList names;
        while (api_.readHeader(h, &hdr) == 0) {
            names << QString::fromUtf8(hdr.EntryName);
            QCOMPARE(api_.processFile(h, RAR_EXTRACT, "", QFile::encodeName(out.path()) + "/" + hdr.EntryName), 0);
        }
        api_.close(h);
        // The first character is 0x95 0x5C in CP932. Splitting the raw bytes at 0x5C would cut it
        // in half and invent a folder level.
        QCOMPARE(names, (QStringList{QStringLiteral("表示/x.txt"), QStringLiteral("日本語.txt")}));
        QCOMPARE(ReadAll(out.filePath(QStringLiteral("表示/x.txt"))), QByteArray("kanji\n"));
    }

    void openResults_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<uint32_t>("result");
        QTest::newRow("missing") << QByteArray("/nonexistent/x.rar") << uint32_t(RAR_EOPEN);
        QTest::newRow("not-rar") << QByteArray(BRSK_FIXTURES_DIR "/make-rar.sh") << uint32_t(RAR_UNKNOWN_FORMAT);
        QTest::newRow("folder") << QByteArray(BRSK_FIXTURES_DIR) << uint32_t(RAR_EOPEN);
    }

    void openResults()
    {
        QFETCH(QByteArray, path);
        QFETCH(uint32_t, result);
        uint32_t got = 0;
        QCOMPARE(api_.openArchive(path, RAR_OPEN_LIST, &got), intptr_t(0));
        QCOMPARE(got, result);
    }

    void badCalls()
    {
        RarEntryHeader hdr;
        QCOMPARE(api_.readHeader(0, &hdr), int(RAR_BAD_CALL));
        intptr_t h = api_.openArchive(RarFixture("plain4.rar"), RAR_OPEN_LIST);
        QCOMPARE(api_.processFile(h, RAR_SKIP, "", ""), int(RAR_BAD_CALL));  // no header read yet
        // The refused call before this has not used up the handle: the first header can still be
        // read.
        QCOMPARE(api_.readHeader(h, &hdr), 0);
        QCOMPARE(api_.processFile(h, RAR_EXTRACT, "", "/tmp/x"), int(RAR_BAD_CALL));  // opened for listing
        api_.close(h);
    }

    // RAR 2 to 4 separate folders with "\\" whatever host they name.
    void backslashSeparatesWhateverTheHost()
    {
        QTemporaryDir out;
        const auto results = ProcessAll(api_, RarFixture("backslash4.rar"), RAR_EXTRACT, out.path() + "/");
        QCOMPARE(results, (QMap<QByteArray, int>{{"testdir/test.txt", 0}, {"", RAR_END_ARCHIVE}}));
        QCOMPARE(ReadAll(out.filePath("testdir/test.txt")), QByteArray("test text\n"));
    }

    // A link target that is not ASCII survives the C locale, in both versions.
    void linkTargetInTheCLocale_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::newRow("4") << QByteArray("links4.rar");
        QTest::newRow("5") << QByteArray("links5.rar");
    }
    void linkTargetInTheCLocale()
    {
        QFETCH(QByteArray, fixture);
        const std::string saved = setlocale(LC_ALL, nullptr);
        setlocale(LC_ALL, "C");
        QTemporaryDir out;
        const auto results = ProcessAll(api_, RarFixture(fixture), RAR_EXTRACT, out.path() + "/");
        setlocale(LC_ALL, saved.c_str());
        QCOMPARE(results.value("link", -1), 0);
        QCOMPARE(QFile::symLinkTarget(out.filePath("link")), out.filePath(QStringLiteral("ターゲット.txt")));
        QCOMPARE(ReadAll(out.filePath("link")), QByteArray("target\n"));
    }

    // A link tests as it extracts: by its target, whose length and CRC stand for its data in RAR 4.
    void linksTest_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::addColumn<int>("linkResult");
        QTest::newRow("RAR 4") << QByteArray("links4.rar") << 0;
        QTest::newRow("RAR 5") << QByteArray("links5.rar") << 0;
        QTest::newRow("RAR 4, target not matching its CRC") << QByteArray("badlink4.rar") << int(RAR_BAD_DATA);
    }
    void linksTest()
    {
        QFETCH(QByteArray, fixture);
        QFETCH(int, linkResult);
        const auto results = ProcessAll(api_, RarFixture(fixture), RAR_TEST, QString());
        QCOMPARE(results.value("link", -1), linkResult);
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.value("", -1), int(RAR_END_ARCHIVE));
    }

    // RAR 5 hard links carry no data: the link is made to the file written before. Older versions of a file keep
    // their number in the name, so that no version overwrites another.
    void hardLinksAndVersions()
    {
        QTemporaryDir out;
        auto results = ProcessAll(api_, RarFixture("hardlink5.rar"), RAR_EXTRACT, out.path() + "/");
        QCOMPARE(results, (QMap<QByteArray, int>{{"orig.txt", 0}, {"hard.txt", 0}, {"", RAR_END_ARCHIVE}}));
        QCOMPARE(ReadAll(out.filePath("hard.txt")), QByteArray("hello from a stored entry\n"));
        QCOMPARE(QFileInfo(out.filePath("hard.txt")).isSymLink(), false);
        QCOMPARE(ProcessAll(api_, RarFixture("hardlink5.rar"), RAR_TEST, QString()).value("hard.txt", -1), 0);
        results = ProcessAll(api_, RarFixture("versions5.rar"), RAR_EXTRACT, out.path() + "/");
        QCOMPARE(results, (QMap<QByteArray, int>{{"file.txt;1", 0}, {"file.txt", 0}, {"", RAR_END_ARCHIVE}}));
        QCOMPARE(ReadAll(out.filePath("file.txt;1")), QByteArray("old\n"));
        QCOMPARE(ReadAll(out.filePath("file.txt")), QByteArray("new\n"));
    }

    // A set of volumes opened at its first: the entry split between volumes is one entry, read across them; a
    // missing next volume fails the entry that goes on in it, and the walk.
    void volumeSets_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<bool>("complete");
        QTest::newRow("RAR 4 .rar .r00") << QByteArray("set4.rar") << true;
        QTest::newRow("RAR 5 .part1.rar .part2.rar") << QByteArray("set5.part1.rar") << true;
        QTest::newRow("RAR 4 next volume missing") << QByteArray("lone.rar") << false;
        QTest::newRow("RAR 5 next volume missing") << QByteArray("lone.part1.rar") << false;
    }
    void volumeSets()
    {
        QFETCH(QByteArray, first);
        QFETCH(bool, complete);
        for (int op : {RAR_TEST, RAR_EXTRACT}) {
            QTemporaryDir out;
            const auto results = ProcessAll(api_, RarFixture(first), op, out.path() + "/");
            if (complete) {
                QCOMPARE(results, (QMap<QByteArray, int>{{"a.txt", 0}, {"split.txt", 0}, {"after.txt", 0}, {"", RAR_END_ARCHIVE}}));
                if (op == RAR_EXTRACT)
                    QCOMPARE(ReadAll(out.filePath("split.txt")), BigText());
            } else {
                QCOMPARE(results, (QMap<QByteArray, int>{{"a.txt", 0}, {"split.txt", RAR_EOPEN}, {"", RAR_EOPEN}}));
                QVERIFY(!QFile::exists(out.filePath("split.txt")));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestRar)
#include "tst_rar.moc"
