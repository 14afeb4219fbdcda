#include "ArcTestUtil.h"
#include "LegacyFixtures.h"
#include "LittleEndianFields.h"

#include <zlib.h>

using namespace arctest;

namespace {

uint32_t Crc32(const QByteArray& b) { return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size()))); }

// One ARJ header: mark, size, basic header, its CRC-32, no extended headers.
QByteArray Block(const QByteArray& basic)
{
    QByteArray b("\x60\xEA", 2);
    AppendLe16(b, uint16_t(basic.size()));
    b += basic;
    AppendLe32(b, Crc32(basic));
    AppendLe16(b, 0);
    return b;
}

QByteArray MainHeader(uint8_t hostOs = 2)
{
    QByteArray h(34, '\0');
    h[0] = 34;
    h[1] = 11;
    h[2] = 1;
    h[3] = char(hostOs);
    h[6] = 2;
    return Block(h + "made.arj" + '\0' + '\0');
}

// A stored member whose name bytes are given as the header holds them.
QByteArray StoredMember(const QByteArray& name, const QByteArray& data, uint8_t hostOs = 2)
{
    QByteArray h(46, '\0');
    h[0] = 46;
    h[1] = 11;
    h[2] = 1;
    h[3] = char(hostOs);
    PutLe32(h, 8, 0x3C216000); // 2010-01-01 12:00
    PutLe32(h, 12, uint32_t(data.size()));
    PutLe32(h, 16, uint32_t(data.size()));
    PutLe32(h, 20, Crc32(data));
    PutLe16(h, 26, hostOs == 2 ? 0644 : 0x20); // Unix permissions, or DOS attributes
    return Block(h + name + '\0' + '\0') + data;
}

const QByteArray kEnd("\x60\xEA\0\0", 4);

// Headers of an archive: offset of each "60 EA" and its basic-header size.
struct HeaderAt {
    qsizetype offset;
    int size;
};
QList<HeaderAt> Headers(const QByteArray& a)
{
    QList<HeaderAt> all;
    qsizetype p = 0;
    while (p + 4 <= a.size() && uint8_t(a[p]) == 0x60 && uint8_t(a[p + 1]) == 0xEA) {
        const int b = uint8_t(a[p + 2]) | (uint8_t(a[p + 3]) << 8);
        if (b == 0)
            break;
        all.append({p, b});
        const qsizetype basic = p + 4;
        const qsizetype packed = all.size() == 1 ? 0 : qFromLittleEndian<quint32>(a.constData() + basic + 12);
        p = basic + b + 4 + 2 + packed;
    }
    return all;
}

// Rewrites a header field and its CRC, as a lying writer would.
void PatchHeader(QByteArray& a, const HeaderAt& h, int field, uint32_t value)
{
    PutLe32(a, h.offset + 4 + field, value);
    PutLe32(a, h.offset + 4 + h.size, Crc32(a.mid(h.offset + 4, h.size)));
}

}

class TestUnarj : public QObject {
    Q_OBJECT
    CommonApi api;
    Scratch tmp;
    const QString kDir = LegacyDir(QStringLiteral("arj"));

    QString fixture(const QString& name) const { return kDir + name; }
    QString freshDir() { return tmp.freshDir(); }
    static LegacyFixture Set(const QString& file)
    {
        for (const LegacyFixture& f : LegacyFixtures(QStringLiteral("arj")))
            if (f.file == file)
                return f;
        return LegacyFixture{};
    }
    int extract(const QString& archive, const QString& out, const QString& command = "x", QString* report = nullptr)
    {
        return api.run(command + " " + Q(archive) + " " + Q(out) + " ", report);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY(api.load(QStringLiteral("UnArj32j.dll"), "Unarj"));
    }

    // Every method, nested folders, CP932 names holding 0x5C (Unix and DOS headers), a member split over volumes.
    void fixturesExtractListAndTest_data()
    {
        QTest::addColumn<LegacyFixture>("set");
        for (const LegacyFixture& f : LegacyFixtures(QStringLiteral("arj")))
            if (f.file != u"garbled.arj")
                QTest::newRow(qPrintable(f.file)) << f;
    }
    void fixturesExtractListAndTest()
    {
        QFETCH(LegacyFixture, set);
        const QString archive = fixture(set.file);
        const QString out = freshDir();
        QString report;
        QCOMPARE(extract(archive, out, "x -i+ -jr+", &report), 0);
        QCOMPARE(CompareWithEntries(out, set.entries), QString());
        QCOMPARE(Leftovers(out), QStringList());
        // Unix hosts stamp in seconds since 1970: 2010-01-01 12:00:00 UTC. (The DOS copy kept those bytes.)
        if (set.file != u"tree_sjis_dos.arj")
            QCOMPARE(QFileInfo(out + set.entries.last().name).lastModified().toSecsSinceEpoch(), 1262347200);

        // The find walk delivers the same names and sizes, folders marked with "/".
        QCOMPARE(WalkSizes(api, archive), EntrySizes(set.entries));
        QCOMPARE(api.count(archive.toUtf8().constData()), int(set.entries.size()));
        QVERIFY(api.check(archive.toUtf8().constData(), 0));

        // The program's test command, and the plain one.
        QCOMPARE(api.run("-t " + Q(archive) + " ", &report), 0);
        QCOMPARE(report.count(QStringLiteral("OK  ")), int(set.entries.size()));
        QCOMPARE(api.run("t " + Q(archive)), 0);
    }

    // A password from the command line or the program's prompt; garbling has no check value, so a wrong one
    // shows only in the CRCs, and nothing of it is written.
    void garbledNeedsItsPassword_data()
    {
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QStringList>("answers"); // of the prompt; "" cancels
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("asked");
        QTest::newRow("none and no prompt") << "" << QStringList{} << int(ARC_ERR_PASSWORD) << 0;
        QTest::newRow("wrong on the command line") << "-gsecreT" << QStringList{} << int(ARC_ERR_PASSWORD) << 0;
        QTest::newRow("right on the command line") << "-gsecret" << QStringList{} << 0 << 0;
        QTest::newRow("prompt, asked once for both") << "" << QStringList{"secret"} << 0 << 1;
        QTest::newRow("wrong, then right") << "" << QStringList{"nope", "secret"} << 0 << 2;
        QTest::newRow("cancel skips every entry") << "" << QStringList{""} << int(ARC_ERR_PASSWORD) << 1;
        QTest::newRow("three wrong") << "" << QStringList{"a", "b", "c", "secret"} << int(ARC_ERR_PASSWORD) << 3;
    }
    void garbledNeedsItsPassword()
    {
        QFETCH(QString, switches);
        QFETCH(QStringList, answers);
        QFETCH(int, result);
        QFETCH(int, asked);
        const LegacyFixture f = Set(QStringLiteral("garbled.arj"));
        QCOMPARE(f.entries.size(), 2);
        PromptScript script{answers, {}};
        gPrompts = &script;
        const intptr_t hwnd = 33;
        if (!answers.isEmpty())
            QVERIFY(api.setPasswordProc(hwnd, ScriptedPrompt));
        const QString out = freshDir();
        QCOMPARE(api.run("x " + switches + " " + Q(fixture(f.file)) + " " + Q(out), nullptr, hwnd), result);
        QCOMPARE(script.entries.size(), asked);
        if (asked > 0)
            QCOMPARE(script.entries.first(), QStringLiteral("secret.txt"));
        if (result == 0)
            QCOMPARE(CompareWithEntries(out, f.entries), QString());
        else
            QCOMPARE(FileTree(out), QStringList()); // nothing written, not even a temporary file
        api.killOwner(hwnd);
        gPrompts = nullptr;
        QCOMPARE(api.run("t " + switches + " " + Q(fixture(f.file))), answers.isEmpty() ? result : int(ARC_ERR_PASSWORD));
        // The list marks the entries as garbled.
        for (const ArcFindInfo& i : api.walk(fixture(f.file)))
            QVERIFY(i.FlagWord & ARC_FLAG_ENCRYPTED);
    }

    void missingVolumeIsReported()
    {
        // The first volume alone: its split member cannot be completed.
        const QString first = tmp.filePath("alone/multivol.arj");
        WriteFile(first, ReadFile(fixture("multivol.arj")));
        const QString out = freshDir();
        QString report;
        QCOMPARE(extract(first, out, "x", &report), int(ARC_ERR_MISSING_DATA));
        QVERIFY(report.contains(QStringLiteral("big1.bin")));
        QCOMPARE(FileTree(out), QStringList());
        QCOMPARE(api.run("t " + Q(first)), int(ARC_ERR_MISSING_DATA));

        // The second volume alone: the part continued from the first cannot be written, the next member can.
        const QString second = tmp.filePath("alone/multivol.a01");
        WriteFile(second, ReadFile(fixture("multivol.a01")));
        const QString out2 = freshDir();
        QCOMPARE(extract(second, out2), int(ARC_ERR_MISSING_DATA));
        QCOMPARE(FileTree(out2), QStringList{"big2.txt"});
    }

    void selfExtractor()
    {
        QByteArray stub("MZ");
        stub += QByteArray(30000, '\x90');
        stub += QByteArray("\x60\xEA\x10\x00", 4) + " a mark without a header";
        const QString sfx = tmp.writeArchive(stub + ReadFile(fixture("methods_m4.arj")), "exe");
        QVERIFY(api.check(sfx.toUtf8().constData(), 0));
        const QString out = freshDir();
        QCOMPARE(extract(sfx, out), 0);
        QCOMPARE(CompareWithEntries(out, Set(QStringLiteral("methods_m4.arj")).entries), QString());
        QVERIFY(!api.check((kDir + "MANIFEST.md").toUtf8().constData(), 0));
        QCOMPARE(api.count((kDir + "MANIFEST.md").toUtf8().constData()), -1);
    }

    // Truncated and altered copies fail with an error number and leave nothing under the entry's name.
    void damagedCopiesFailCleanly_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("result");
        for (const char* m : {"methods_m1.arj", "methods_m2.arj", "methods_m3.arj", "methods_m4.arj"})
            QTest::newRow(qPrintable(QString("flipped data, ") + m)) << m << "flip" << int(ARC_ERR_CHECKSUM);
        QTest::newRow("cut in the data") << "methods_m1.arj" << "cut data" << int(ARC_ERR_READ);
        QTest::newRow("cut in a header") << "methods_m1.arj" << "cut header" << int(ARC_ERR_READ);
        QTest::newRow("header byte changed") << "methods_m1.arj" << "header" << int(ARC_ERR_BROKEN_HEADER);
        QTest::newRow("original size 4 GiB") << "methods_m1.arj" << "huge size" << int(ARC_ERR_CHECKSUM);
        QTest::newRow("packed size beyond the file") << "methods_m1.arj" << "huge packed" << int(ARC_ERR_READ);
        QTest::newRow("stored size mismatch") << "methods_m0.arj" << "huge size" << int(ARC_ERR_CHECKSUM);
        QTest::newRow("unknown method") << "methods_m1.arj" << "method 7" << int(ARC_ERR_UNSUPPORTED_METHOD);
    }
    void damagedCopiesFailCleanly()
    {
        QFETCH(QString, source);
        QFETCH(QString, damage);
        QFETCH(int, result);
        QByteArray a = ReadFile(fixture(source));
        const QList<HeaderAt> h = Headers(a);
        QCOMPARE(h.size(), 5); // main header and four members; readme.txt is the first
        const HeaderAt readme = h[1];
        const qsizetype data = readme.offset + 4 + readme.size + 4 + 2;
        if (damage == "flip")
            a[data + 700] = char(a[data + 700] ^ 0x10);
        else if (damage == "cut data")
            a.truncate(data + 1000);
        else if (damage == "cut header")
            a.truncate(readme.offset + 20);
        else if (damage == "header")
            a[readme.offset + 4 + 10] = char(a[readme.offset + 4 + 10] ^ 1);
        else if (damage == "huge size")
            PatchHeader(a, readme, 16, 0xFFFFFFFF);
        else if (damage == "huge packed")
            PatchHeader(a, readme, 12, 0x7FFFFFFF);
        else if (damage == "method 7") {
            a[readme.offset + 4 + 5] = 7;
            PutLe32(a, readme.offset + 4 + readme.size, Crc32(a.mid(readme.offset + 4, readme.size)));
        }
        const QString bad = tmp.writeArchive(a, "arj");
        const QString out = freshDir();
        QCOMPARE(extract(bad, out), result);
        QVERIFY(!QFile::exists(out + "readme.txt"));
        QCOMPARE(Leftovers(out), QStringList());
        QCOMPARE(api.run("t " + Q(bad)), result);
    }

    void goesPastDamageWithJr()
    {
        QByteArray a = ReadFile(fixture("methods_m1.arj"));
        const HeaderAt readme = Headers(a)[1];
        a[readme.offset + 4 + 10] = char(a[readme.offset + 4 + 10] ^ 1);
        const QString bad = tmp.writeArchive(a, "arj");
        const QString out = freshDir();
        QString report;
        // The rest is written; the answer still tells of the damage.
        QCOMPARE(extract(bad, out, "x -jr+", &report), int(ARC_ERR_BROKEN_HEADER));
        QCOMPARE(FileTree(out), (QStringList{"empty.txt", "pattern.dat", "random.bin"}));
        QCOMPARE(api.run("x " + Q(bad) + " " + Q(freshDir())), int(ARC_ERR_BROKEN_HEADER));
    }

    void switchesAndForms()
    {
        const QString archive = fixture("tree_sjis_dos.arj");
        // e drops the folders.
        const QString flat = freshDir();
        QCOMPARE(extract(archive, flat, "e"), 0);
        QStringList names = FileTree(flat);
        names.sort();
        QStringList expected{"deep.txt", "top.txt", "ソフト表.txt", "データ.bin"};
        expected.sort();
        QCOMPARE(names, expected);

        // -n+ writes only missing files, -f+ only files already there.
        const QString out = freshDir();
        WriteFile(out + "top.txt", "mine");
        QCOMPARE(extract(archive, out, "x -n+"), 0);
        QCOMPARE(ReadFile(out + "top.txt"), QByteArray("mine"));
        QVERIFY(QFile::exists(out + "表示/データ.bin"));
        const QString fresh = freshDir();
        WriteFile(fresh + "top.txt", "old");
        QString report;
        QCOMPARE(extract(archive, fresh, "x -f+", &report), 0);
        QCOMPARE(ReadFile(fresh + "top.txt").size(), 1260);
        QVERIFY(!QFile::exists(fresh + "sub/inner/deep.txt"));

        // Every list form the settings choose, longer forms with more columns.
        int previous = 0;
        for (const char* form : {"l", "v", "vv"}) {
            QCOMPARE(api.run(QString(form) + " " + Q(archive), &report), 0);
            QVERIFY(report.contains(QStringLiteral("表示/ソフト表.txt")));
            QVERIFY(report.section(u'\n', 0, 0).size() >= previous);
            previous = int(report.section(u'\n', 0, 0).size());
        }
        QCOMPARE(api.run("lv " + Q(archive)), 0);
        QCOMPARE(api.run("x -zz " + Q(archive) + " " + Q(out)), int(ARC_ERR_COMMAND));
        QCOMPARE(api.run("x " + Q(archive) + " " + Q(out) + " nothing.txt"), int(ARC_ERR_FILE_NOT_FOUND));
        QVERIFY(api.version() >= 100);
    }

    void progressEvery64KiBAndStop()
    {
        ProgressLog log;
        gLog = &log;
        log.answer = -1; // go on: for UnArj32j an answer of 0 means stop
        const intptr_t hwnd = 91;
        QVERIFY(api.setOwner(hwnd, RecordProgress));
        const QString out = freshDir();
        QByteArray buf(256, '\0');
        const QByteArray line = ("e " + Q(fixture("methods_m1.arj")) + " " + Q(out) + " pattern.dat").toUtf8();
        QCOMPARE(api.command(hwnd, line.constData(), buf.data(), 256), 0);
        QCOMPARE(log.names, QStringList{"pattern.dat"});
        QCOMPARE(log.states.first(), uint32_t(ARC_STATE_BEGIN));
        QCOMPARE(log.states.last(), uint32_t(ARC_STATE_END));
        QVERIFY(log.bytes.contains(65536));
        QCOMPARE(log.bytes[log.bytes.size() - 2], uint64_t(70000));

        log = ProgressLog{};
        log.answer = -1;
        log.stopAfterWriting = 0;
        log.stopAnswer = 0;
        const QString out2 = freshDir();
        const QByteArray line2 = ("e " + Q(fixture("methods_m1.arj")) + " " + Q(out2) + " pattern.dat").toUtf8();
        QCOMPARE(api.command(hwnd, line2.constData(), buf.data(), 256), int(ARC_ERR_STOPPED));
        QCOMPARE(FileTree(out2), QStringList());
        QVERIFY(api.killOwner(hwnd));
    }

    // Names that would leave the output folder: refused or kept inside, per header form.
    void hostileNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("hostOs");
        QTest::addColumn<QString>("written"); // "" = refused
        QTest::newRow("dot-dot, Unix") << QByteArray("../evil.txt") << 2 << "";
        QTest::newRow("dot-dot, DOS") << QByteArray("sub\\..\\..\\evil.txt") << 0 << "";
        QTest::newRow("absolute") << QByteArray("/tmp/abs.txt") << 2 << "tmp/abs.txt";
        QTest::newRow("drive letter") << QByteArray("C:\\win\\drive.txt") << 0 << "win/drive.txt";
        // 0x5C after a lead byte is part of the character, so "..\" here is no folder step.
        QTest::newRow("trail byte before dots") << QByteArray("\x95\x5C..\x5C" "evil.txt") << 0 << "表../evil.txt";
    }
    void hostileNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, hostOs);
        QFETCH(QString, written);
        const QByteArray a = MainHeader(uint8_t(hostOs)) + StoredMember(name, "payload", uint8_t(hostOs)) +
                             StoredMember("good.txt", "fine", uint8_t(hostOs)) + kEnd;
        const QString archive = tmp.writeArchive(a, "arj");
        const QString root = freshDir();
        const QString out = root + "out/";
        QString report;
        const int r = extract(archive, out, "x", &report);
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

QTEST_GUILESS_MAIN(TestUnarj)
#include "tst_unarj.moc"
