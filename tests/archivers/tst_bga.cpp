/*
 * Tests Bga32.dll through the command strings, archive walk, count and check calls of the shared
 * api object. Input comes from two sources: archives built byte by byte from Member records, so
 * that a single field can be made to lie, and stored fixtures such as sample.gza. A test typically
 * puts an archive into the scratch folder, runs a command into a fresh output folder, then
 * compares the return code, the file tree and the raw archive bytes. Qt Test runs initTestCase
 * first, which loads the library for the slots after it, and feeds each _data table to the slot of
 * the same name row by row.
 */
#include "ArcTestUtil.h"
#include "LegacyFixtures.h"
#include "LittleEndianFields.h"

#include <bzlib.h>
#include <zlib.h>

using namespace arctest;

namespace {

// Packs data in one call. Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer
// instead of zlib ones. The buffer is sized from deflateBound, so a single deflate with Z_FINISH
// can complete; a smaller buffer would leave the stream unfinished.
QByteArray Gzip(const QByteArray& data)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // total_out lives in the stream state, so it is read before deflateEnd.
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

// The length passed to bzip2 works both ways: capacity on entry, packed length on return. One
// percent plus 700 bytes covers the growth of input that does not compress, including empty input.
QByteArray Bzip2(const QByteArray& data)
{
    QByteArray out(data.size() + data.size() / 100 + 700, '\0');
    unsigned size = unsigned(out.size());
    BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(data.constData()), unsigned(data.size()), 9, 0, 0);
    out.resize(int(size));
    return out;
}

// One member as Bga32 lays it out; the checksum adds header bytes 4-27 and the names as signed chars.
struct Member {
    QByteArray folder;   // stored bytes, "\" between folders and at the end
    QByteArray file;
    QByteArray original;
    // At most four bytes: bytes() pads a shorter name with zeros, so "BZ2" takes four bytes, but a
    // longer one would push the later header fields out of place.
    QByteArray method = QByteArray("GZIP");
    int arcType = 0;
    uint8_t attributes = 0x20;
    // Any negative value means the true size is written. The type is 64 bits wide so that
    // 0xFFFFFFFF can be claimed without being mistaken for -1.
    qint64 claimedSize = -1; // the original size written, when it lies

    // Builds the 28-byte fixed header, then folder, file name and packed data. The checksum is
    // computed after any false size has been put in, so a member with a claimedSize still has a
    // header that adds up, and the lie can be noticed only from the data.
    QByteArray bytes() const
    {
        const bool stored = arcType == 2;
        // Arc type 2 stores the original as it is, whatever method says. Otherwise "GZIP" selects
        // gzip and any other method text selects bzip2.
        const QByteArray packed = stored ? original : method == "GZIP" ? Gzip(original) : Bzip2(original);
        QByteArray h(28, '\0');
        h.replace(4, 4, method.leftJustified(4, '\0'));
        PutLe32(h, 8, uint32_t(packed.size()));
        PutLe32(h, 12, uint32_t(claimedSize >= 0 ? claimedSize : original.size()));
        PutLe16(h, 16, 0x3C21);
        PutLe16(h, 18, 0x6000);
        h[20] = char(attributes);
        PutLe16(h, 22, uint16_t(arcType));
        PutLe16(h, 24, uint16_t(folder.size()));
        PutLe16(h, 26, uint16_t(file.size()));
        h += folder + file;
        int32_t sum = 0;
        // Runs once all fields and names are in place, and starts at 4 because the sum itself
        // fills bytes 0-3. Bytes from 0x80 up count as negative: 0x95 adds -107, not 149. With
        // unsigned bytes, CP932 names would give a different sum.
        for (qsizetype i = 4; i < h.size(); ++i)
            sum += int8_t(h[i]);
        PutLe32(h, 0, uint32_t(sum));
        return h + packed;
    }
};

// The bytes of each member of an archive, in order.
QList<QByteArray> MemberBytes(const QByteArray& a)
{
    QList<QByteArray> all;
    for (qsizetype p = 0; p + 28 <= a.size();) {
        const auto at = [&](qsizetype o) { return qFromLittleEndian<quint16>(a.constData() + p + o); };
        // Folder "sub\", file "shown.txt" and 30 packed bytes give 28 + 4 + 9 + 30 = 71, the
        // distance to the next member. The size is never below 28, so the loop always advances.
        const qsizetype size = 28 + at(24) + at(26) + qFromLittleEndian<quint32>(a.constData() + p + 8);
        all << a.mid(p, size);
        p += size;
    }
    return all;
}

// Members simply follow one another with no end marker, which is why tests can also join the
// results of bytes() directly.
QByteArray Archive(const QList<Member>& members)
{
    QByteArray a;
    for (const Member& m : members)
        a += m.bytes();
    return a;
}

}

class TestBga : public QObject {
    Q_OBJECT
    CommonApi api;
    Scratch tmp;
    const QString kDir = LegacyDir(QStringLiteral("bga"));

    QString freshDir() { return tmp.freshDir(); }
    QString writeArchive(const QByteArray& bytes) { return tmp.writeArchive(bytes, "gza"); }
    // Lists entry paths in the order the walk reports them. Expected names use "/" although the
    // members store "\".
    QStringList walkNames(const QString& archive) const
    {
        QStringList names;
        for (const ArcFindInfo& i : api.walk(archive))
            names << QString::fromUtf8(i.EntryPath);
        return names;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY(api.load(QStringLiteral("Bga32.dll"), "Bga"));
    }

    // gzip and bzip2 members, CP932 folder and file names holding 0x5C, nested folders, stored members by the
    // extension rule and by arc type 2.
    void fixturesExtractListAndTest_data()
    {
        QTest::addColumn<LegacyFixture>("set");
        // One row per fixture, labelled with its file name, so a failure names the archive.
        for (const LegacyFixture& f : LegacyFixtures(QStringLiteral("bga")))
            QTest::newRow(qPrintable(f.file)) << f;
    }
    void fixturesExtractListAndTest()
    {
        QFETCH(LegacyFixture, set);
        const QString archive = kDir + set.file;
        const QString out = freshDir();
        QCOMPARE(api.run("x -i -a " + Q(archive) + " " + Q(out)), 0);
        QCOMPARE(CompareWithEntries(out, set.entries), QString());
        // Listing, counting, checking and testing must all agree with the same entry list that the
        // extracted files were compared with.
        QCOMPARE(WalkSizes(api, archive), EntrySizes(set.entries));
        QCOMPARE(api.count(archive.toUtf8().constData()), int(set.entries.size()));
        QVERIFY(api.check(archive.toUtf8().constData(), 0));
        QString report;
        QCOMPARE(api.run("t " + Q(archive) + " ", &report), 0);
        // The test report must hold one OK mark per entry, so a member skipped without an error
        // would still be noticed.
        QCOMPARE(report.count(QStringLiteral("OK  ")), int(set.entries.size()));
    }

    void switches()
    {
        // Two members share the name shown.txt at different depths, which lets the name filters
        // below be told apart. 0x22 is the default 0x20 plus the hidden bit 0x02. The last member
        // has a folder but no file name, so it stands for the folder itself.
        const QByteArray a = Archive({{"", "shown.txt", "shown"},
                                      {"", "hidden.txt", "hidden", "BZ2", 0, 0x22},
                                      {"sub\\", "shown.txt", "deeper"},
                                      {"sub\\", "", ""}});
        const QString archive = writeArchive(a);
        // Without -a, hidden and system members stay behind.
        QString out = freshDir();
        QCOMPARE(api.run("x -i " + Q(archive) + " " + Q(out)), 0);
        QCOMPARE(FileTree(out), (QStringList{"shown.txt", "sub", "sub/shown.txt"}));
        out = freshDir();
        QCOMPARE(api.run("x -i -a " + Q(archive) + " " + Q(out)), 0);
        QCOMPARE(ReadFile(out + "hidden.txt"), QByteArray("hidden"));
        // -j drops the folders; a name without a folder means the member at the top unless -r.
        out = freshDir();
        QCOMPARE(api.run("x -j " + Q(archive) + " " + Q(out) + " sub/shown.txt"), 0);
        QCOMPARE(ReadFile(out + "shown.txt"), QByteArray("deeper"));
        out = freshDir();
        QCOMPARE(api.run("x " + Q(archive) + " " + Q(out) + " shown.txt"), 0);
        QCOMPARE(FileTree(out), QStringList{"shown.txt"});
        out = freshDir();
        QCOMPARE(api.run("x -r " + Q(archive) + " " + Q(out) + " shown.txt"), 0);
        QCOMPARE(FileTree(out), (QStringList{"shown.txt", "sub", "sub/shown.txt"}));
        // -n keeps a newer file on disk.
        WriteFile(out + "shown.txt", "mine");
        // Works on the folder left by the -r run, where shown.txt has just been overwritten. The
        // file must survive -n and then be replaced by the -o run that follows, so the order of
        // these steps matters.
        QCOMPARE(api.run("x -n " + Q(archive) + " " + Q(out) + " shown.txt"), 0);
        QCOMPARE(ReadFile(out + "shown.txt"), QByteArray("mine"));
        QCOMPARE(api.run("x -o " + Q(archive) + " " + Q(out) + " shown.txt"), 0);
        QCOMPARE(ReadFile(out + "shown.txt"), QByteArray("shown"));
        // An unknown switch must fail as a command error.
        QCOMPARE(api.run("x -zz " + Q(archive) + " " + Q(out)), int(ARC_ERR_COMMAND));
        QVERIFY(api.version() >= 100);
    }

    // Damaged copies fail with an error number and leave nothing under the member's name.
    void damagedCopiesFailCleanly_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<int>("result");
        const QByteArray text = QByteArray("a line of text that repeats itself\n").repeated(400);
        const Member gz{"", "data.txt", text};
        const Member bz{"", "data.txt", text, "BZ2"};
        const QByteArray good = gz.bytes();
        // Offset of the packed data: the fixed header plus the eight letters of "data.txt", with
        // an empty folder.
        const qsizetype data = 28 + 8;
        QByteArray flipped = good;
        // Forty bytes in is past the ten-byte gzip header, so the flipped bit hits packed data and
        // not the format marks.
        flipped[data + 40] = char(flipped[data + 40] ^ 0x08);
        QTest::newRow("gzip data changed") << flipped << int(ARC_ERR_CHECKSUM);
        QByteArray bzFlipped = bz.bytes();
        bzFlipped[data + 60] = char(bzFlipped[data + 60] ^ 0x08);
        QTest::newRow("bzip2 data changed") << bzFlipped << int(ARC_ERR_CHECKSUM);
        QByteArray header = good;
        // Byte 12 is the low byte of the original size. The text is 35 * 400 = 14000 bytes, so the
        // flip turns 0xB0 into 0xB1 and claims 14001 while the stored sum stays old. The "too
        // large" row claims the same 14001 with a matching sum and therefore expects a different
        // error.
        header[12] = char(header[12] ^ 1);
        QTest::newRow("header without its checksum") << header << int(ARC_ERR_BROKEN_HEADER);
        QTest::newRow("cut in the data") << good.left(good.size() - 30) << int(ARC_ERR_READ);
        // Thirty bytes hold the fixed header and just "da" of the name.
        QTest::newRow("cut in the names") << good.left(30) << int(ARC_ERR_READ);
        Member longer = gz;
        longer.claimedSize = text.size() + 1;
        QTest::newRow("original size too large") << longer.bytes() << int(ARC_ERR_CHECKSUM);
        Member shorter = gz;
        shorter.claimedSize = 100;
        QTest::newRow("original size too small") << shorter.bytes() << int(ARC_ERR_CHECKSUM);
        Member huge = bz;
        huge.claimedSize = 0xFFFFFFFF;
        QTest::newRow("original size 4 GiB") << huge.bytes() << int(ARC_ERR_CHECKSUM);
        QByteArray raw = good;
        // A gzip stream starts with 0x1F.
        raw[data] = 0x1E; // raw deflate or anything else is not taken for gzip
        QTest::newRow("not gzip data") << raw << int(ARC_ERR_UNSUPPORTED_METHOD);
    }
    void damagedCopiesFailCleanly()
    {
        QFETCH(QByteArray, archive);
        QFETCH(int, result);
        // An intact member goes first, so the error has to come from the second one, after
        // extraction has already begun.
        const QString path = writeArchive(Member{"", "first.txt", "whole"}.bytes() + archive);
        const QString out = freshDir();
        QCOMPARE(api.run("x -a " + Q(path) + " " + Q(out)), result);
        QVERIFY(!QFile::exists(out + "data.txt"));
        QCOMPARE(Leftovers(out), QStringList());
        // Testing must report the same error as extracting.
        QCOMPARE(api.run("t " + Q(path)), result);
    }

    void trailingDataEndsTheArchive()
    {
        // The trailing text is 32 bytes, longer than a fixed header, so it cannot be dismissed
        // merely for being too short.
        const QString path = writeArchive(Member{"", "a.txt", "alpha"}.bytes() + "not a member, only trailing data");
        QCOMPARE(walkNames(path), QStringList{"a.txt"});
        QCOMPARE(api.run("t " + Q(path)), 0);
        QVERIFY(!api.check((kDir + "MANIFEST.md").toUtf8().constData(), 0));
    }

    void deleteWritesAnewAndKeepsTheRest()
    {
        const QByteArray original = ReadFile(kDir + "sample.gza");
        const QString archive = writeArchive(original);
        const QString resp = tmp.filePath("TmpRes.lst");
        // The response file has one name per line with CRLF endings and "/" between folders.
        WriteFile(resp, "readme.txt\r\nsub/deep/pattern.dat\r\n");
        QString report;
        QCOMPARE(api.run("d " + Q(archive) + " @" + resp, &report), 0);
        QCOMPARE(walkNames(archive), (QStringList{"表示/ソフト表.txt", "inner.lzh"}));
        // The members that stay are the old bytes, in order.
        const QList<QByteArray> before = MemberBytes(original);
        QCOMPARE(before.size(), 4);
        const QByteArray now = ReadFile(archive);
        // The two deleted members are the first and third, so survivors come from both sides of a
        // gap. Comparing raw bytes shows they were copied without repacking.
        QCOMPARE(now, before[1] + before[3]);
        const QString out = freshDir();
        QCOMPARE(api.run("x " + Q(archive) + " " + Q(out)), 0);
        QCOMPARE(FileTree(out), (QStringList{"inner.lzh", "表示", "表示/ソフト表.txt"}));
        QCOMPARE(Leftovers(tmp.path()), QStringList());
        // A name that is not there: the archive stays as it was.
        WriteFile(resp, "nothing.txt\r\n");
        QCOMPARE(api.run("d " + Q(archive) + " @" + resp), int(ARC_ERR_FILE_NOT_FOUND));
        QCOMPARE(ReadFile(archive), now);
        // Without any name the command also reports that nothing was found; it must not empty the
        // archive.
        QCOMPARE(api.run("d " + Q(archive)), int(ARC_ERR_FILE_NOT_FOUND));
    }

    void renameRewritesOneHeader_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<int>("result");
        QTest::newRow("CP932 name in a CP932 folder") << "表示/ソフト表.txt" << "表示/予定表.txt" << 0;
        QTest::newRow("into another folder") << "readme.txt" << "docs/readme.txt" << 0;
        QTest::newRow("blank in the new name") << "readme.txt" << "read me.txt" << 0;
        QTest::newRow("name already taken") << "readme.txt" << "inner.lzh" << 0x8028;
        QTest::newRow("no such member") << "missing.txt" << "x.txt" << int(ARC_ERR_FILE_NOT_FOUND);
    }
    void renameRewritesOneHeader()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(int, result);
        const QByteArray original = ReadFile(kDir + "sample.gza");
        const QString archive = writeArchive(original);
        QCOMPARE(api.run("n " + Q(archive) + " " + Q(oldName) + " " + Q("-f" + newName)), result);
        // A refused rename must leave the archive identical byte for byte.
        if (result != 0) {
            QCOMPARE(ReadFile(archive), original);
            return;
        }
        QStringList expected = walkNames(kDir + "sample.gza");
        const int target = int(expected.indexOf(oldName));
        // The new name is expected at the old position, even when the folder changes. The same
        // index then picks the member out of MemberBytes, since both lists follow archive order.
        expected.replace(target, newName);
        QCOMPARE(walkNames(archive), expected);
        // Only the renamed member's header changed.
        const QList<QByteArray> was = MemberBytes(original), now = MemberBytes(ReadFile(archive));
        QCOMPARE(now.size(), was.size());
        for (int i = 0; i < was.size(); ++i)
            if (i != target)
                QCOMPARE(now[i], was[i]);
        const QString out = freshDir();
        QCOMPARE(api.run("x -a " + Q(archive) + " " + Q(out)), 0);
        const QString before = freshDir();
        QCOMPARE(api.run("x -a " + Q(kDir + "sample.gza") + " " + Q(before)), 0);
        // Extracts the renamed copy and the untouched sample and compares contents, so the new
        // header must still lead to the same data.
        QCOMPARE(ReadFile(out + newName), ReadFile(before + oldName));
        QCOMPARE(Leftovers(tmp.path()), QStringList());
    }

    // Names that would leave the output folder are refused or kept inside.
    void hostileNames_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("written"); // "" = refused
        QTest::newRow("dot-dot folder") << QByteArray("..\\") << QByteArray("evil.txt") << "";
        QTest::newRow("dot-dot in the file name") << QByteArray("") << QByteArray("..\\..\\evil.txt") << "";
        QTest::newRow("absolute") << QByteArray("\\tmp\\") << QByteArray("abs.txt") << "tmp/abs.txt";
        QTest::newRow("drive letter") << QByteArray("C:\\win\\") << QByteArray("drive.txt") << "win/drive.txt";
        // 0x95 0x5C is a single CP932 character whose second byte equals "\". Splitting byte by
        // byte would see a folder named ".." and refuse the member; read as characters, the folder
        // is "表..", an ordinary name.
        QTest::newRow("trail byte before dots") << QByteArray("\x95\x5C..\\") << QByteArray("x.txt") << "表../x.txt";
    }
    void hostileNames()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, file);
        QFETCH(QString, written);
        // The harmless member comes second, so it shows that a refused name does not stop the
        // members after it, though the run still returns the error.
        const QString archive = writeArchive(Archive({{folder, file, "payload"}, {"", "good.txt", "fine"}}));
        const QString root = freshDir();
        // The output folder sits one level below root, so a file written through a single ".."
        // would show up in the listing of root.
        const QString out = root + "out/";
        const int r = api.run("x " + Q(archive) + " " + Q(out));
        QCOMPARE(ReadFile(out + "good.txt"), QByteArray("fine"));
        if (written.isEmpty()) {
            QCOMPARE(r, int(ARC_ERR_UNSAFE_PATH));
            QCOMPARE(FileTree(root), (QStringList{"out", "out/good.txt"}));
        } else {
            QCOMPARE(r, 0);
            QCOMPARE(ReadFile(out + written), QByteArray("payload"));
        }
    }
};

// TestBga carries Q_OBJECT inside a .cpp, so the moc output has to be included after the class for
// its meta-object code to be built.
QTEST_GUILESS_MAIN(TestBga)
#include "tst_bga.moc"
