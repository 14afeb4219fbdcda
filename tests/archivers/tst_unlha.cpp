#include "ArcTestUtil.h"
#include "LittleEndianFields.h"

#include <QRegularExpression>


#include <sys/stat.h>

using namespace arctest;

namespace {

const QString kDir = QStringLiteral(BRSK_FIXTURES_DIR "/lzh/");
using Tree_t = QMap<QString, QByteArray>;

uint16_t Crc16(const QByteArray& data)
{
    uint16_t crc = 0;
    for (const char ch : data) {
        crc ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}


// One stored (-lh0-) member with a level-2 header; name bytes as given (folder part split off at the last "/").
struct Member {
    QByteArray name;
    QByteArray data;
    QByteArray method = "-lh0-";
    uint32_t claimedSize = 0xFFFFFFFF; // the data's own size unless set
    int unixMode = -1;
    int dosAttributes = -1;
};

// A member of any header level with extended headers of the test's choice, for the forms the tools of Debian do
// not write. The data is stored unless the method says otherwise.
struct Raw {
    int level = 2;
    QByteArray name;            // level 0/1: the header's own name field; 2/3: a 0x01 header when not empty
    QByteArray data;
    QByteArray method = "-lh0-";
    QList<QPair<int, QByteArray>> ext;
    char os = 'U';
    qint64 size = -1;           // the 32-bit size fields; the data's own sizes when -1
    qint64 packed = -1;
    uint16_t crc = 0;           // 0: the data's CRC
    bool crcGiven = false;
    QByteArray area;            // level 0: the area behind the CRC (OS id first)
};

QByteArray Build(const Raw& m)
{
    QList<QPair<int, QByteArray>> ext = m.ext;
    if (m.level >= 2 && !m.name.isEmpty())
        ext.prepend({0x01, m.name});
    const int width = m.level == 3 ? 4 : 2;
    // [size of the first][type data size-of-next]...[0]
    QByteArray chain;
    for (const auto& [type, data] : ext) {
        const QByteArray body = char(type) + data;
        if (width == 2)
            AppendLe16(chain, uint32_t(body.size() + 2));
        else
            AppendLe32(chain, uint32_t(body.size() + 4));
        chain.append(body);
    }
    if (width == 2)
        AppendLe16(chain, 0);
    else
        AppendLe32(chain, 0);
    const uint32_t size = uint32_t(m.size >= 0 ? m.size : m.data.size());
    uint32_t packed = uint32_t(m.packed >= 0 ? m.packed : m.data.size());
    const uint16_t crc = m.crcGiven ? m.crc : Crc16(m.data);
    QByteArray h;
    if (m.level <= 1) {
        // Level 1 keeps its extended headers in front of the data, counted in the packed size: the first size
        // field closes the base header, the rest follows it.
        const QByteArray rest = chain.mid(2);
        if (m.level == 1)
            packed += uint32_t(rest.size());
        h.append('\0').append('\0').append(m.method);
        AppendLe32(h, packed);
        AppendLe32(h, size);
        AppendLe32(h, (uint32_t((2020 - 1980) << 9 | 9 << 5 | 13) << 16) | (12 << 11));
        h.append(char(0x20)).append(char(m.level)).append(char(m.name.size())).append(m.name);
        AppendLe16(h, crc);
        if (m.level == 0)
            h.append(m.area);
        if (m.level == 1)
            h.append(m.os).append(chain.left(2));
        h[0] = char(h.size() - 2);
        uint8_t sum = 0;
        for (int i = 2; i < h.size(); ++i)
            sum = uint8_t(sum + uint8_t(h[i]));
        h[1] = char(sum);
        if (m.level == 1)
            h.append(rest);
        return h + m.data;
    }
    if (m.level == 2)
        AppendLe16(h, 0);
    else
        AppendLe16(h, 4);
    h.append(m.method);
    AppendLe32(h, packed);
    AppendLe32(h, size);
    AppendLe32(h, 1600000000);
    h.append(char(0x20)).append(char(m.level));
    AppendLe16(h, crc);
    h.append(m.os);
    if (m.level == 3)
        AppendLe32(h, 0); // total size, patched below
    h.append(chain);
    if (m.level == 2) {
        h[0] = char(h.size() & 0xFF);
        h[1] = char(h.size() >> 8);
    } else {
        for (int i = 0; i < 4; ++i)
            h[24 + i] = char((h.size() >> (8 * i)) & 0xFF);
    }
    return h + m.data;
}

QByteArray Utf16(const QString& s)
{
    QByteArray b;
    for (const QChar c : s)
        AppendLe16(b, c.unicode());
    return b;
}

QByteArray Le64(uint64_t v)
{
    QByteArray b;
    AppendLe32(b, uint32_t(v));
    AppendLe32(b, uint32_t(v >> 32));
    return b;
}

QByteArray Le16(uint16_t v)
{
    QByteArray b;
    AppendLe16(b, v);
    return b;
}

// The local time that Build() gives level 0 and 1 headers.
const QDateTime kRawDosTime(QDate(2020, 9, 13), QTime(12, 0));

// A MacBinary header for forks of these lengths, modified `shift` seconds after kRawDosTime on the Mac's clock.
QByteArray MacBinary(const QByteArray& name, uint32_t data, uint32_t resource = 0, qint64 shift = 0)
{
    QByteArray h(128, '\0');
    h[1] = char(name.size());
    h.replace(2, name.size(), name);
    h.replace(65, 8, "TEXTttxt");
    const uint32_t modified = uint32_t(kRawDosTime.toSecsSinceEpoch() + shift + 2082844800);
    for (int i = 0; i < 4; ++i) {
        h[83 + i] = char(data >> (24 - 8 * i));
        h[87 + i] = char(resource >> (24 - 8 * i));
        h[91 + i] = h[95 + i] = char(modified >> (24 - 8 * i));
    }
    return h;
}

QByteArray Members(const QList<Raw>& members)
{
    QByteArray a;
    for (const Raw& m : members)
        a += Build(m);
    a.append('\0');
    return a;
}

// -lz5- data of an 8-byte cycle: eight literals, then copies of the last eight bytes, laid out so that one copy
// code (two bytes) starts on the last byte of the first 64 KiB.
QByteArray Lz5AcrossBlock(QByteArray& plain)
{
    const QByteArray cycle = "ABCDEFGH";
    constexpr int kMark = 64 * 1024;
    for (int lead = 0; lead < 64; ++lead) {
        QByteArray out;
        plain.clear();
        int flagAt = 0, bit = 8, ring = 4096 - 18;
        bool straddles = false;
        const auto item = [&](bool literal) {
            if (bit == 8) {
                flagAt = int(out.size());
                out.append('\0');
                bit = 0;
            }
            if (literal) {
                out[flagAt] = char(uint8_t(out[flagAt]) | (1 << bit));
                const char c = cycle[plain.size() % 8];
                out.append(c);
                plain.append(c);
                ring = (ring + 1) & 0xFFF;
            } else {
                straddles = straddles || out.size() == kMark - 1;
                const int from = (ring - 8) & 0xFFF;
                out.append(char(from & 0xFF)).append(char(((from >> 4) & 0xF0) | (8 - 3)));
                for (int k = 0; k < 8; ++k)
                    plain.append(cycle[plain.size() % 8]);
                ring = (ring + 8) & 0xFFF;
            }
            ++bit;
        };
        for (int i = 0; i < 8 + lead; ++i)
            item(true);
        while (out.size() < kMark + 200)
            item(false);
        if (straddles)
            return out;
    }
    return {};
}

// -lh3- data of `blocks` blocks of 65536 times the byte c each: a code of one symbol takes no bits, so a few
// bytes stand for a lot of output.
QByteArray Lh3OneLiteralBlocks(char c, int blocks)
{
    QByteArray out;
    uint32_t acc = 0;
    int n = 0;
    const auto put = [&](uint32_t v, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            acc = acc << 1 | ((v >> i) & 1);
            if (++n == 8) {
                out.append(char(acc));
                acc = 0;
                n = 0;
            }
        }
    };
    for (int b = 0; b < blocks; ++b) {
        put(0, 16);                   // 65536 codes
        for (int k = 0; k < 3; ++k)
            put(0b10000, 5);          // three codes of one bit: one symbol follows
        put(uint8_t(c), 9);
        put(0, 1);                    // the fixed position code
    }
    put(0, 7);
    return out;
}

QByteArray Archive(const QList<Member>& members)
{
    QList<Raw> raw;
    for (const Member& m : members) {
        Raw r{2, m.name, m.data, m.method};
        const int bar = m.name.indexOf('|');
        if (const int slash = m.name.lastIndexOf('/', bar >= 0 ? bar : -1); slash >= 0) {
            r.ext.append({0x02, m.name.left(slash + 1).replace('/', '\xFF')});
            r.name = m.name.mid(slash + 1);
        }
        if (m.dosAttributes >= 0)
            r.ext.append({0x40, Le16(uint16_t(m.dosAttributes))});
        if (m.unixMode >= 0)
            r.ext.append({0x50, Le16(uint16_t(m.unixMode))});
        if (m.claimedSize != 0xFFFFFFFF)
            r.size = m.claimedSize;
        raw.append(r);
    }
    return Members(raw);
}
}

class TestUnlha : public QObject {
    Q_OBJECT
    CommonApi api;
    Scratch tmp;

    QString freshDir() { return tmp.freshDir(); }
    QString writeArchive(const QByteArray& bytes) { return tmp.writeArchive(bytes, "lzh"); }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY(api.load(QStringLiteral("Unlha32.dll"), "Unlha"));
    }

    void extractMatchesSource_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QStringList>("files");
        const QStringList all{"hello.txt", "sub/numbers.txt", "予定表/ソフト.txt"};
        QTest::newRow("level 0, Shift-JIS, lh5") << "level0.lzh" << all;
        QTest::newRow("level 1, Shift-JIS, lh5") << "level1.lzh" << all;
        QTest::newRow("level 2, Shift-JIS, lh5") << "level2.lzh" << all;
        QTest::newRow("lh0") << "lh0.lzh" << QStringList{"sub/numbers.txt"};
        QTest::newRow("lh6") << "lh6.lzh" << QStringList{"sub/numbers.txt"};
        QTest::newRow("lh7") << "lh7.lzh" << QStringList{"sub/numbers.txt"};
    }
    void extractMatchesSource()
    {
        QFETCH(QString, archive);
        QFETCH(QStringList, files);
        const QString out = freshDir();
        QString report;
        QCOMPARE(api.run("x -m1 -x1 -jf0 -a1 -n1 -gp0 -jc1 " + Q(kDir + archive) + " " + Q(out) + " ", &report), 0);
        QMap<QString, QByteArray> expected;
        for (const QString& f : files) {
            expected[f] = ReadFile(kDir + "src/" + f);
            QVERIFY(!expected[f].isEmpty());
            if (f.contains(u'/'))
                expected[f.section(u'/', 0, 0) + u'/'] = QByteArray();
        }
        QCOMPARE(Tree(out), expected);
        QVERIFY(report.contains(QStringLiteral("予定表/ソフト.txt")) || files.size() == 1);
        // The stored time stamp is restored (make-lzh.sh stamps its sources so; a checkout does not keep mtimes).
        QCOMPARE(QFileInfo(out + files.first()).lastModified(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));
    }

    void extractWithoutFoldersAndByName_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("e: everything flat") << "e -a1 -x0 -m1 -u0" << QStringList{} << QStringList{"hello.txt", "numbers.txt", "ソフト.txt"};
        QTest::newRow("x -x0 drops folders") << "x -x0" << QStringList{} << QStringList{"hello.txt", "numbers.txt", "ソフト.txt"};
        QTest::newRow("name in any folder, case ignored") << "x" << QStringList{"NUMBERS.TXT"} << QStringList{"sub/", "sub/numbers.txt"};
        QTest::newRow("wildcard *.*") << "e" << QStringList{"*.*"} << QStringList{"hello.txt", "numbers.txt", "ソフト.txt"};
        QTest::newRow("wildcard with folder") << "x" << QStringList{"予定表/*"} << QStringList{"予定表/", "予定表/ソフト.txt"};
        QTest::newRow("question mark on a Japanese name") << "e" << QStringList{"???.txt"} << QStringList{"ソフト.txt"};
        QTest::newRow("full path") << "x" << QStringList{"sub/numbers.txt"} << QStringList{"sub/", "sub/numbers.txt"};
    }
    void extractWithoutFoldersAndByName()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        const QString out = freshDir();
        QString line = command + " " + Q(kDir + "level2.lzh") + " " + Q(out);
        for (const QString& n : names)
            line += " " + Q(n);
        QCOMPARE(api.run(line), 0);
        QCOMPARE(Tree(out).keys(), expected);
    }

    void responseFile()
    {
        const QString out = freshDir();
        const QString resp = tmp.filePath(QStringLiteral("TmpRes.lst"));
        WriteFile(resp, "hello.txt\r\n\r\n予定表/ソフト.txt\n");
        QCOMPARE(api.run("e -a1 -x0 -m1 -u0 " + Q(kDir + "level1.lzh") + " " + Q(out) + " @" + resp), 0);
        QCOMPARE(Tree(out).keys(), (QStringList{"hello.txt", "ソフト.txt"}));
        QCOMPARE(api.run("e " + Q(kDir + "level1.lzh") + " " + Q(out) + " @" + tmp.filePath("missing.lst")),
                 int(ARC_ERR_RESPONSE_FILE));
    }

    void commandErrors_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("error");
        const QString a = Q(kDir + "level2.lzh");
        QTest::newRow("unknown switch") << "x -zz " + a << int(ARC_ERR_COMMAND);
        QTest::newRow("unknown command") << "q " + a << int(ARC_ERR_COMMAND);
        QTest::newRow("no archive") << "x" << int(ARC_ERR_COMMAND);
        QTest::newRow("missing archive") << "x " + Q(tmp.filePath("none.lzh")) + " " + Q(tmp.filePath("o/")) << int(ARC_ERR_CANNOT_OPEN);
        QTest::newRow("not an archive") << "l " + Q(kDir + "src/hello.txt") << int(ARC_ERR_NOT_ARCHIVE);
        QTest::newRow("name not in archive") << "x " + a + " " + Q(tmp.filePath("o2/")) + " nothing.txt" << int(ARC_ERR_FILE_NOT_FOUND);
    }
    void commandErrors()
    {
        QFETCH(QString, line);
        QFETCH(int, error);
        QString report;
        QCOMPARE(api.run(line, &report), error);
        QVERIFY(!report.isEmpty());
    }

    void findWalkFields()
    {
        const QList<ArcFindInfo> all = api.walk(kDir + "level2.lzh", "*.*", 0x800000);
        QCOMPARE(all.size(), 3);
        QStringList names;
        for (const ArcFindInfo& i : all)
            names << QString::fromUtf8(i.EntryPath);
        QCOMPARE(names, (QStringList{"hello.txt", "sub/numbers.txt", "予定表/ソフト.txt"}));
        const QByteArray numbers = ReadFile(kDir + "src/sub/numbers.txt");
        const ArcFindInfo& n = all[1];
        QCOMPARE(n.UnpackedSize, uint64_t(numbers.size()));
        QVERIFY(n.PackedSize > 0 && n.PackedSize < n.UnpackedSize);
        QCOMPARE(n.EntryCrc, uint32_t(Crc16(numbers)));
        QCOMPARE(n.RatioPerMille, uint16_t((n.PackedSize * 1000 + n.UnpackedSize / 2) / n.UnpackedSize));
        QCOMPARE(QByteArray(n.MethodText), QByteArray("-lh5-"));
        // 2021-03-04 05:06:08 local time, in DOS form.
        QCOMPARE(n.DosDate, uint16_t(((2021 - 1980) << 9) | (3 << 5) | 4));
        QCOMPARE(n.DosTime, uint16_t((5 << 11) | (6 << 5) | 4));
        QVERIFY(QByteArray(n.AttributeText).size() > 0);
        QCOMPARE(api.count((kDir + "level0.lzh").toUtf8().constData()), 3);
        QCOMPARE(api.count((kDir + "src/hello.txt").toUtf8().constData()), -1);
        // A pattern narrows the walk; a second FindFirst starts again.
        QCOMPARE(api.walk(kDir + "level2.lzh", "*.txt").size(), 3);
        QCOMPARE(api.walk(kDir + "level2.lzh", "hello.*").size(), 1);
        QCOMPARE(api.open(0, (kDir + "src/hello.txt").toUtf8().constData(), 0), intptr_t(0));
        QVERIFY(api.version() >= 100);
    }

    void checkArchiveAlsoBehindStub()
    {
        QVERIFY(api.check((kDir + "level1.lzh").toUtf8().constData(), 0));
        QVERIFY(!api.check((kDir + "src/sub/numbers.txt").toUtf8().constData(), 0));
        QVERIFY(!api.check(tmp.filePath("none.lzh").toUtf8().constData(), 0));
        // A self-extracting program: a stub in front of the archive.
        QByteArray stub("MZ");
        stub += QByteArray(40000, '\x90');
        stub += "-lh5- looks like a method but is not a header";
        const QString sfx = writeArchive(stub + ReadFile(kDir + "level1.lzh"));
        QVERIFY(api.check(sfx.toUtf8().constData(), 0));
        const QString out = freshDir();
        QCOMPARE(api.run("x " + Q(sfx) + " " + Q(out)), 0);
        QCOMPARE(Tree(out).size(), 5);
        // Inside other data, a header of a method no decoder knows counts only with a whole member chain.
        Raw stray{2, "x.bin", "abc", "-xx9-"};
        stray.packed = 5000;
        QVERIFY(!api.check(writeArchive(QByteArray(3000, '\x90') + Build(stray)).toUtf8().constData(), 0));
        // A header beyond the scanned part is not looked for.
        const QString far = writeArchive(QByteArray(300 * 1024, 'M') + ReadFile(kDir + "level1.lzh"));
        QVERIFY(!api.check(far.toUtf8().constData(), 0));
    }

    void listAndTestReports()
    {
        QString report;
        QCOMPARE(api.run("l " + Q(kDir + "level0.lzh") + "  ", &report), 0);
        QVERIFY(report.contains(QStringLiteral("予定表/ソフト.txt")));
        QVERIFY(report.contains(QStringLiteral("3 個のファイル")));
        QString longer;
        QCOMPARE(api.run("v " + Q(kDir + "level0.lzh"), &longer), 0);
        QVERIFY(longer.section(u'\n', 0, 0).size() > report.section(u'\n', 0, 0).size());
        QCOMPARE(api.run("t -gm1 " + Q(kDir + "level1.lzh") + "  ", &report), 0);
        QCOMPARE(report.count(QStringLiteral("OK  ")), 3);
        // The report is cut to the buffer, at a character boundary.
        QByteArray small(40, 'X');
        QCOMPARE(api.command(0, ("l " + kDir + "level0.lzh").toUtf8().constData(), small.data(), 40), 0);
        QCOMPARE(qstrlen(small.constData()), uint(small.indexOf('\0')));
        QVERIFY(small.indexOf('\0') <= 39);
        QVERIFY(QString::fromUtf8(small.constData()).toUtf8() == QByteArray(small.constData()));
    }

    void corruptDataIsCaughtAndLeavesNoFile()
    {
        QByteArray bytes = ReadFile(kDir + "lh0.lzh");
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
        const QString bad = writeArchive(bytes);
        const QString out = freshDir();
        QString report;
        QCOMPARE(api.run("t " + Q(bad), &report), int(ARC_ERR_CHECKSUM));
        QVERIFY(report.contains(QStringLiteral("NG")));
        QCOMPARE(api.run("x " + Q(bad) + " " + Q(out)), int(ARC_ERR_CHECKSUM));
        QVERIFY(!QFile::exists(out + "sub/numbers.txt"));
        QCOMPARE(Leftovers(out), QStringList());
    }

    void existingFilePolicies()
    {
        const QString out = freshDir();
        WriteFile(out + "hello.txt", "old");
        QCOMPARE(api.run("e " + Q(kDir + "level2.lzh") + " " + Q(out) + " hello.txt"), 0);
        QCOMPARE(ReadFile(out + "hello.txt"), QByteArray("hello\n"));
        // -u1: a newer file on disk stays.
        WriteFile(out + "hello.txt", "newer");
        QCOMPARE(api.run("e -u1 " + Q(kDir + "level2.lzh") + " " + Q(out) + " hello.txt"), 0);
        QCOMPARE(ReadFile(out + "hello.txt"), QByteArray("newer"));
        // A read-only file stays unless -ga1.
        QVERIFY(QFile::setPermissions(out + "hello.txt", QFile::ReadOwner));
        QCOMPARE(api.run("e " + Q(kDir + "level2.lzh") + " " + Q(out) + " hello.txt"), 0);
        QCOMPARE(ReadFile(out + "hello.txt"), QByteArray("newer"));
        QCOMPARE(api.run("e -ga1 " + Q(kDir + "level2.lzh") + " " + Q(out) + " hello.txt"), 0);
        QCOMPARE(ReadFile(out + "hello.txt"), QByteArray("hello\n"));
    }

    void progressCallbackAndStop()
    {
        ProgressLog log;
        gLog = &log;
        log.answer = -1; // go on (Unlha: non-zero)
        const intptr_t hwnd = 77;
        QVERIFY(api.setOwner(hwnd, RecordProgress));
        const QString out = freshDir();
        QByteArray buf(256, '\0');
        QCOMPARE(api.command(hwnd, ("x " + kDir + "lh0.lzh " + out).toUtf8().constData(), buf.data(), 256), 0);
        QCOMPARE(log.states.first(), uint32_t(ARC_STATE_BEGIN));
        QCOMPARE(log.states.last(), uint32_t(ARC_STATE_END));
        const uint64_t size = uint64_t(ReadFile(kDir + "src/sub/numbers.txt").size());
        QCOMPARE(log.bytes[log.bytes.size() - 2], size);
        QVERIFY(log.states.count(ARC_STATE_WRITING) >= int(size / 65536));
        QCOMPARE(log.names, QStringList{"sub/numbers.txt"});

        // Stop: for Unlha the answer 0 means stop; the entry in hand is not left behind.
        log = ProgressLog{};
        log.answer = -1;
        log.stopAfterWriting = 0;
        log.stopAnswer = 0;
        const QString out2 = freshDir();
        QCOMPARE(api.command(hwnd, ("x " + kDir + "lh0.lzh " + out2).toUtf8().constData(), buf.data(), 256),
                 int(ARC_ERR_STOPPED));
        QVERIFY(!QFile::exists(out2 + "sub/numbers.txt"));
        QCOMPARE(Leftovers(out2), QStringList());
        QVERIFY(api.killOwner(hwnd));
        // Without a registration no callback is made.
        log = ProgressLog{};
        QCOMPARE(api.command(hwnd, ("x " + kDir + "lh0.lzh " + freshDir()).toUtf8().constData(), buf.data(), 256), 0);
        QVERIFY(log.states.isEmpty());
        gLog = nullptr;
    }

    void hostileEntries_data()
    {
        QTest::addColumn<QList<Member>>("members");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("dot-dot") << QList<Member>{{"../evil.txt", "x"}, {"ok.txt", "y"}} << int(ARC_ERR_UNSAFE_PATH) << QStringList{"ok.txt"};
        QTest::newRow("dot-dot inside") << QList<Member>{{"a/../../evil.txt", "x"}} << int(ARC_ERR_UNSAFE_PATH) << QStringList{};
        QTest::newRow("absolute made relative") << QList<Member>{{"/abs/evil.txt", "x"}} << 0 << QStringList{"abs/", "abs/evil.txt"};
        QTest::newRow("backslash dot-dot") << QList<Member>{{"..\\evil.txt", "x"}} << int(ARC_ERR_UNSAFE_PATH) << QStringList{};
        QTest::newRow("drive letter") << QList<Member>{{"C:\\evil.txt", "x"}} << 0 << QStringList{"evil.txt"};
        QTest::newRow("control characters") << QList<Member>{{"a\x01\x1b.txt", "x"}} << 0 << QStringList{"a__.txt"};
        QTest::newRow("lz4 is stored") << QList<Member>{{"lz4.txt", "stored data", "-lz4-"}} << 0 << QStringList{"lz4.txt"};
        QTest::newRow("UTF-8 name with folders") << QList<Member>{{"日本語/ファイル.txt", "x"}} << 0 << QStringList{"日本語/", "日本語/ファイル.txt"};
        QTest::newRow("Shift-JIS trail byte 0x5C") << QList<Member>{{"\x95\x5C.txt", "x"}} << 0 << QStringList{"表.txt"};
        QTest::newRow("unknown method") << QList<Member>{{"ok.txt", "y"}, {"m.txt", "x", "-lq9-"}} << int(ARC_ERR_UNSUPPORTED_METHOD) << QStringList{"ok.txt"};
        QTest::newRow("claims a huge size") << QList<Member>{{"big.txt", "tiny", "-lh0-", 0x7FFFFFF0u}} << int(ARC_ERR_CHECKSUM) << QStringList{};
        QTest::newRow("set-id bits cleared") << QList<Member>{{"suid", "x", "-lh0-", 0xFFFFFFFF, 0106755}} << 0 << QStringList{"suid"};
        QTest::newRow("link out") << QList<Member>{{"link|../../outside", "", "-lhd-", 0xFFFFFFFF, 0120777}, {"link/pwn.txt", "x"}} << int(ARC_ERR_UNSAFE_PATH) << QStringList{"link/", "link/pwn.txt"};
        QTest::newRow("link inside, then a file through it") << QList<Member>{{"d/", "", "-lhd-"}, {"in|d", "", "-lhd-", 0xFFFFFFFF, 0120777}, {"in/pwn.txt", "x"}} << int(ARC_ERR_UNSAFE_PATH) << QStringList{"d/", "in@"};
        // a/l leads to the output folder itself; through it, ".." leaves it. The entries after keep their answers.
        QTest::newRow("link chain") << QList<Member>{{"a/", "", "-lhd-"}, {"a/l|..", "", "-lhd-", 0xFFFFFFFF, 0120777}, {"b|a/l/..", "", "-lhd-", 0xFFFFFFFF, 0120777}, {"c|a/l/../outside", "", "-lhd-", 0xFFFFFFFF, 0120777}, {"after.txt", "y"}} << int(ARC_ERR_UNSAFE_PATH) << QStringList{"a/", "a/l@", "after.txt"};
    }
    void hostileEntries()
    {
        QFETCH(QList<Member>, members);
        QFETCH(int, error);
        QFETCH(QStringList, written);
        const QString a = writeArchive(Archive(members));
        const QString base = freshDir();
        const QString out = base + "out/";
        QDir().mkpath(out);
        QString report;
        const int r = api.run("x " + Q(a) + " " + Q(out), &report);
        QVERIFY2(r == error, qPrintable(report));
        QCOMPARE(Tree(out).keys(), written);
        // Nothing at all beside the output folder.
        QCOMPARE(Tree(base).keys().filter(QRegularExpression("^(?!out/)")), QStringList());
        QCOMPARE(QDir(tmp.path()).entryList({"evil*", "outside*", "pwn*"}), QStringList());
        QCOMPARE(Leftovers(base), QStringList());
        if (written.contains("suid")) {
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(out + "suid").constData(), &st), 0);
            QCOMPARE(st.st_mode & 07000, 0u);
            QVERIFY(st.st_mode & S_IXUSR);
        }
        if (error)
            QVERIFY2(report.contains(QStringLiteral("拒否")) || report.contains(QStringLiteral("エラー")), qPrintable(report));
    }

    void linkPlantedBeforeIsNotFollowed()
    {
        // A link that already stands in the output folder and points out is never written through.
        const QString base = freshDir();
        const QString out = base + "out/";
        QDir().mkpath(out);
        QDir().mkpath(base + "victim");
        QVERIFY(QFile::link(base + "victim", out + "d"));
        const QString a = writeArchive(Archive({{"d/pwn.txt", "x"}}));
        QCOMPARE(api.run("x " + Q(a) + " " + Q(out)), int(ARC_ERR_UNSAFE_PATH));
        QVERIFY(QDir(base + "victim").isEmpty());
        // A file entry of that very name replaces the link itself, never its target.
        WriteFile(base + "target.txt", "keep");
        QVERIFY(QFile::link(base + "target.txt", out + "f.txt"));
        const QString b = writeArchive(Archive({{"f.txt", "new"}}));
        QCOMPARE(api.run("x " + Q(b) + " " + Q(out)), 0);
        QCOMPARE(ReadFile(base + "target.txt"), QByteArray("keep"));
        QCOMPARE(ReadFile(out + "f.txt"), QByteArray("new"));
        QVERIFY(!QFileInfo(out + "f.txt").isSymLink());
    }

    void readOnlyAttribute_data()
    {
        QTest::addColumn<QString>("switch_");
        QTest::addColumn<bool>("writable");
        QTest::newRow("-a1 restores it") << "-a1" << false;
        QTest::newRow("-a0 only the time") << "-a0" << true;
    }
    void readOnlyAttribute()
    {
        QFETCH(QString, switch_);
        QFETCH(bool, writable);
        Member ro{"ro.txt", "x"};
        ro.dosAttributes = 0x21;
        const QString a = writeArchive(Archive({ro}));
        const QString out = freshDir();
        QCOMPARE(api.run("x " + switch_ + " " + Q(a) + " " + Q(out)), 0);
        QCOMPARE(bool(QFileInfo(out + "ro.txt").permissions() & QFile::WriteOwner), writable);
        QCOMPARE(QFileInfo(out + "ro.txt").lastModified().toSecsSinceEpoch(), 1600000000);
    }

    void folderTimeStampRestored()
    {
        const QString a = writeArchive(Archive({{"d/", "", "-lhd-"}, {"d/f.txt", "x"}}));
        const QString out = freshDir();
        QCOMPARE(api.run("x " + Q(a) + " " + Q(out)), 0);
        QCOMPARE(QFileInfo(out + "d").lastModified().toSecsSinceEpoch(), 1600000000);
        QCOMPARE(QFileInfo(out + "d/f.txt").lastModified().toSecsSinceEpoch(), 1600000000);
    }

    void goPastBrokenHeader()
    {
        QByteArray bytes = ReadFile(kDir + "level2.lzh");
        const int second = bytes.indexOf("-lh5-", 10) - 2;
        bytes[second + 3] = 'X';
        const QString a = writeArchive(bytes);
        const QString plain = freshDir(), past = freshDir();
        QCOMPARE(api.run("x " + Q(a) + " " + Q(plain)), int(ARC_ERR_BROKEN_HEADER));
        QCOMPARE(Tree(plain).keys(), QStringList{"hello.txt"});
        // -jc1: the members behind the damage are still extracted; the answer still tells of it.
        QCOMPARE(api.run("x -jc1 " + Q(a) + " " + Q(past)), int(ARC_ERR_BROKEN_HEADER));
        QCOMPARE(Tree(past).keys(), (QStringList{"hello.txt", "予定表/", "予定表/ソフト.txt"}));
    }

    void truncatedAndBrokenArchives_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("damageHeader");
        QTest::newRow("cut in the first data") << 2000 << false;
        QTest::newRow("cut in the second header") << -1 << false;
        QTest::newRow("second header damaged") << 0 << true;
    }
    void truncatedAndBrokenArchives()
    {
        QFETCH(int, cut);
        QFETCH(bool, damageHeader);
        QByteArray bytes = ReadFile(kDir + "level2.lzh");
        const int second = bytes.indexOf("-lh5-", 10) - 2; // numbers.txt's header
        QVERIFY(second > 0);
        if (damageHeader)
            bytes[second + 3] = 'X';
        else
            bytes.truncate(cut > 0 ? second + cut : second + 10);
        const QString a = writeArchive(bytes);
        const QString out = freshDir();
        const int r = api.run("x " + Q(a) + " " + Q(out));
        QVERIFY2(r == ARC_ERR_BROKEN_HEADER || r == ARC_ERR_READ || r == ARC_ERR_CHECKSUM, qPrintable(QString::number(r, 16)));
        QVERIFY(!QFile::exists(out + "sub/numbers.txt"));
        QCOMPARE(Leftovers(out), QStringList());
        QVERIFY(api.count(a.toUtf8().constData()) == -1 || damageHeader == false);
        QVERIFY(api.walk(a).size() <= 2);
    }

    // Header levels and extended headers beyond what the Debian tools write: every member is listed, extracted
    // with its real name and size, or fails on its own while the others are written.
    void headerForms_data()
    {
        QTest::addColumn<QList<Raw>>("members");
        QTest::addColumn<Tree_t>("tree");
        QTest::addColumn<int>("error");
        const QByteArray big = QByteArray(70000, 'z') + "end";
        QTest::newRow("level 0") << QList<Raw>{{0, "a.txt", "data"}} << Tree_t{{"a.txt", "data"}} << 0;
        QTest::newRow("level 1 with a folder header")
            << QList<Raw>{{1, "a.txt", "data", "-lh0-", {{0x02, "d\xFF"}}}} << Tree_t{{"d/", ""}, {"d/a.txt", "data"}} << 0;
        QTest::newRow("level 3")
            << QList<Raw>{{3, "a.txt", "data", "-lh0-", {{0x02, "d3\xFF"}}}, {2, "b.txt", "more"}}
            << Tree_t{{"d3/", ""}, {"d3/a.txt", "data"}, {"b.txt", "more"}} << 0;
        QTest::newRow("comment behind the name")
            << QList<Raw>{{1, QByteArray("metadata.txt\0This is a comment", 30), "data"}}
            << Tree_t{{"metadata.txt", "data"}} << 0;
        QTest::newRow("UTF-16 names")
            << QList<Raw>{{2, "____.txt", "data", "-lh0-", {{0x44, Utf16(u"ファイル.txt"_qs)}, {0x45, Utf16(u"フォルダ\uFFFF下"_qs)}}}}
            << Tree_t{{"フォルダ/", ""}, {"フォルダ/下/", ""}, {"フォルダ/下/ファイル.txt", "data"}} << 0;
        QTest::newRow("64-bit sizes")
            << QList<Raw>{{2, "big.txt", big, "-lh0-", {{0x42, Le64(big.size()) + Le64(big.size())}}, 'U', 4467, 4467}}
            << Tree_t{{"big.txt", big}} << 0;
        QTest::newRow("method without a decoder, alone at the start")
            << QList<Raw>{{2, "old.txt", "xxxx", "-lh9-"}, {2, "ok.txt", "data"}} << Tree_t{{"ok.txt", "data"}}
            << int(ARC_ERR_UNSUPPORTED_METHOD);
        QTest::newRow("folder forms")
            << QList<Raw>{{0, "old\\", "", "-lhd-"}, {1, "", "", "-lhd-", {{0x02, "new\xFF"}}}, {2, "", "", "-lhd-", {{0x02, "two"}}},
                          {2, "solo", "", "-lhd-"}, {1, "plain", "", "-lhd-"}, {1, "x.txt", "data"}}
            << Tree_t{{"old/", ""}, {"new/", ""}, {"two/", ""}, {"solo/", ""}, {"plain/", ""}, {"x.txt", "data"}} << 0;
        QTest::newRow("level-0 file without a name, between two")
            << QList<Raw>{{0, "a.txt", "data"}, {0, "", "nameless"}, {0, "b.txt", "more"}}
            << Tree_t{{"a.txt", "data"}, {"b.txt", "more"}} << int(ARC_ERR_BROKEN_HEADER);
        QTest::newRow("link without its target")
            << QList<Raw>{{2, "link", "", "-lhd-", {{0x50, Le16(0120777)}}}, {2, "after.txt", "data"}}
            << Tree_t{{"after.txt", "data"}} << int(ARC_ERR_BROKEN_HEADER);
        QTest::newRow("MacBinary header dropped")
            << QList<Raw>{{1, "mac.txt", MacBinary("mac.txt", 4) + "data", "-lh0-", {}, 'm'}}
            << Tree_t{{"mac.txt", "data"}} << 0;
        // Padded to 128 bytes, and with a resource fork behind the data fork: the data fork alone is written.
        const QByteArray padded = MacBinary("mac.txt", 4) + "data" + QByteArray(124, '\0');
        const QByteArray withResource = MacBinary("mac.txt", 4, 130) + "data" + QByteArray(130, 'r') + QByteArray(122, '\0');
        const QByteArray inFolder = MacBinary("mac.txt", 4, 0, -13 * 3600) + "data";
        QTest::newRow("MacBinary padded") << QList<Raw>{{1, "mac.txt", padded, "-lh0-", {}, 'm'}} << Tree_t{{"mac.txt", "data"}} << 0;
        QTest::newRow("MacBinary with a resource fork")
            << QList<Raw>{{1, "mac.txt", withResource, "-lh0-", {}, 'm'}} << Tree_t{{"mac.txt", "data"}} << 0;
        QTest::newRow("MacBinary in a folder, a time zone off")
            << QList<Raw>{{1, "mac.txt", inFolder, "-lh0-", {{0x02, "d\xFF"}}, 'm'}} << Tree_t{{"d/", ""}, {"d/mac.txt", "data"}} << 0;
        // Anything that does not fit this entry is data: the bytes stay as they are.
        QByteArray version = MacBinary("mac.txt", 4) + "data";
        version[0] = 1;
        QByteArray zeroField = MacBinary("mac.txt", 4) + "data";
        zeroField[82] = 1;
        const QList<QPair<const char*, QByteArray>> kept{
            {"lengths", MacBinary("mac.txt", 5) + "data"},
            {"padded lengths", MacBinary("mac.txt", 4, 1) + "data" + QByteArray(250, '\0')},
            {"name", MacBinary("other.txt", 4) + "data"},
            {"time", MacBinary("mac.txt", 4, 0, 15 * 3600) + "data"},
            {"version", version},
            {"zero field", zeroField},
        };
        for (const auto& [what, bytes] : kept)
            QTest::addRow("MacBinary header kept for its %s", what)
                << QList<Raw>{{1, "mac.txt", bytes, "-lh0-", {}, 'm'}} << Tree_t{{"mac.txt", bytes}} << 0;
    }
    void headerForms()
    {
        QFETCH(QList<Raw>, members);
        QFETCH(Tree_t, tree);
        QFETCH(int, error);
        const QString a = writeArchive(Members(members));
        const QString out = freshDir();
        QString report;
        const int r = api.run("x " + Q(a) + " " + Q(out), &report);
        QVERIFY2(r == error, qPrintable(report));
        QCOMPARE(Tree(out), tree);
        QCOMPARE(api.count(a.toUtf8().constData()), int(members.size()));
        QCOMPARE(Leftovers(out), QStringList());
    }

    // Level-0 headers with an area behind the CRC: LHa for UNIX's and OS-9/68k's carry the real time.
    void levelZeroTimeArea_data()
    {
        QTest::addColumn<QByteArray>("area");
        QTest::addColumn<qint64>("mtime");
        const uint32_t t = 1234567890;
        QByteArray unix("U\0", 2);
        AppendLe32(unix, t);
        unix += Le16(0100644) + Le16(1000) + Le16(1000);
        QByteArray os9("K\0", 2);
        AppendLe32(os9, t);
        QByteArray os9Twice = os9;
        AppendLe32(os9Twice, t);
        os9 += Le16(0x1B) + Le16(0) + Le16(0);
        os9Twice += Le16(0x1B) + Le16(0) + Le16(0);
        const qint64 dos = kRawDosTime.toSecsSinceEpoch();
        QTest::newRow("none") << QByteArray() << dos;
        QTest::newRow("Unix") << unix << qint64(t);
        QTest::newRow("OS-9") << os9 << qint64(t);
        QTest::newRow("OS-9, the time twice") << os9Twice << qint64(t);
        QTest::newRow("OS-9, cut short") << os9.left(8) << dos;
    }
    void levelZeroTimeArea()
    {
        QFETCH(QByteArray, area);
        QFETCH(qint64, mtime);
        Raw m{0, "a.txt", "data"};
        m.area = area;
        const QString a = writeArchive(Members({m}));
        const QString out = freshDir();
        QCOMPARE(api.run("x " + Q(a) + " " + Q(out)), 0);
        QCOMPARE(ReadFile(out + "a.txt"), QByteArray("data"));
        QCOMPARE(QFileInfo(out + "a.txt").lastModified().toSecsSinceEpoch(), mtime);
        // Readable whatever the area's mode field held.
        QVERIFY(QFileInfo(out + "a.txt").isReadable());
    }

    void declaredSizeThatTheDataDoesNotHaveIsAnError()
    {
        // The 64-bit size says more than the data holds: never a short file with the answer 0.
        const QByteArray data(1000, 'q');
        const QString a = writeArchive(Members({{2, "short.txt", data, "-lh0-", {{0x42, Le64(data.size()) + Le64(5000000000ull)}}, 'U', 1000, 1000}}));
        const QString out = freshDir();
        QVERIFY(api.run("x " + Q(a) + " " + Q(out)) != 0);
        QVERIFY(!QFile::exists(out + "short.txt"));
        const QList<ArcFindInfo> all = api.walk(a);
        QCOMPARE(all.size(), 1);
        QCOMPARE(all[0].UnpackedSize, uint64_t(5000000000ull));
    }

    void selfExtractorWithAHelpArchiveInItsStub()
    {
        // The stub holds an archive of its own (its help text); the archive meant is the one the file ends with.
        QByteArray sfx("MZ");
        sfx += QByteArray(3000, '\x90') + Members({{1, "help.txt", "how to use"}}) + QByteArray(2000, '\x90');
        const QString a = writeArchive(sfx + ReadFile(kDir + "level1.lzh"));
        const QString out = freshDir();
        QCOMPARE(api.run("x " + Q(a) + " " + Q(out)), 0);
        QCOMPARE(Tree(out).keys(), (QStringList{"hello.txt", "sub/", "sub/numbers.txt", "予定表/", "予定表/ソフト.txt"}));
    }

    void lz5CodeAcrossTheReadBlock()
    {
        QByteArray plain;
        const QByteArray packed = Lz5AcrossBlock(plain);
        QVERIFY(!packed.isEmpty());
        Raw m{2, "cycle.txt", packed, "-lz5-"};
        m.size = plain.size();
        m.crc = Crc16(plain);
        m.crcGiven = true;
        const QString a = writeArchive(Members({m}));
        const QString out = freshDir();
        QString report;
        QVERIFY2(api.run("x " + Q(a) + " " + Q(out), &report) == 0, qPrintable(report));
        QCOMPARE(ReadFile(out + "cycle.txt"), plain);
    }

    // The packed data and size of the first member of a fixture (level 2 headers: the header's own length first).
    static QByteArray FirstPacked(const QByteArray& archive, qint64& size)
    {
        const int headerSize = uint8_t(archive[0]) | uint8_t(archive[1]) << 8;
        const auto le32 = [&](int at) {
            return qint64(uint8_t(archive[at])) | qint64(uint8_t(archive[at + 1])) << 8 |
                   qint64(uint8_t(archive[at + 2])) << 16 | qint64(uint8_t(archive[at + 3])) << 24;
        };
        size = le32(11);
        return archive.mid(headerSize, int(le32(7)));
    }

    void staticHuffmanMethods()
    {
        // -lh4- shares -lh5-'s code layout: the same data under the older name decodes alike.
        const QByteArray numbers = ReadFile(kDir + "src/sub/numbers.txt");
        QByteArray lh5Packed;
        {
            const QByteArray level2 = ReadFile(kDir + "level2.lzh");
            const int at = level2.indexOf("-lh5-") - 2;  // the member of numbers.txt
            QVERIFY(at > 0);
            qint64 s5 = 0;
            lh5Packed = FirstPacked(level2.mid(at), s5);
            QCOMPARE(s5, qint64(numbers.size()));
        }
        Raw lh4{2, "four.txt", lh5Packed, "-lh4-"};
        lh4.size = numbers.size();
        lh4.crc = Crc16(numbers);
        lh4.crcGiven = true;
        const QString a = writeArchive(Members({lh4}));
        const QString out = freshDir();
        QString report;
        QVERIFY2(api.run("x " + Q(a) + " " + Q(out), &report) == 0, qPrintable(report));
        QCOMPARE(ReadFile(out + "four.txt"), numbers);
    }

    // -lh2- and -lh3- (jlha's library wrote them, LzhOldMethods.java): text beyond the 8 KiB dictionary, random
    // bytes packed all the same, long runs of zeros, an empty file.
    void olderHuffmanMethods_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("lh2, adaptive") << "lh2.lzh" << QByteArray("-lh2-");
        QTest::newRow("lh3, static") << "lh3.lzh" << QByteArray("-lh3-");
    }
    void olderHuffmanMethods()
    {
        QFETCH(QString, archive);
        QFETCH(QByteArray, method);
        const QStringList files{"sub/numbers.txt", "random.bin", "zeros.bin", "empty.txt"};
        Tree_t expected{{"sub/", ""}};
        for (const QString& f : files)
            expected[f] = ReadFile(kDir + "src/" + f);
        QCOMPARE(expected["zeros.bin"], QByteArray(70000, '\0'));
        const QList<ArcFindInfo> all = api.walk(kDir + archive);
        QCOMPARE(all.size(), 4);
        for (const ArcFindInfo& i : all)
            QCOMPARE(QByteArray(i.MethodText), method);
        const QString out = freshDir();
        QString report;
        QVERIFY2(api.run("x " + Q(kDir + archive) + " " + Q(out), &report) == 0, qPrintable(report));
        QCOMPARE(Tree(out), expected);
        QCOMPARE(QFileInfo(out + "random.bin").lastModified(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));
        QCOMPARE(api.run("t " + Q(kDir + archive), &report), 0);
        QCOMPARE(report.count(QStringLiteral("OK  ")), 4);
    }

    void olderHuffmanMethodsReportProgressAndStop()
    {
        // 5 MiB from a few hundred bytes: the decoder hands its output on in blocks, and a stop ends it at once.
        const int blocks = 80;
        Raw m{2, "big.txt", Lh3OneLiteralBlocks('A', blocks), "-lh3-"};
        const QByteArray plain(blocks * 65536, 'A');
        m.size = plain.size();
        m.crc = Crc16(plain);
        m.crcGiven = true;
        const QString a = writeArchive(Members({m}));
        ProgressLog log;
        gLog = &log;
        log.answer = -1;
        const intptr_t hwnd = 78;
        QVERIFY(api.setOwner(hwnd, RecordProgress));
        QByteArray buf(256, '\0');
        const QString out = freshDir();
        QCOMPARE(api.command(hwnd, ("x " + Q(a) + " " + Q(out)).toUtf8().constData(), buf.data(), 256), 0);
        QCOMPARE(ReadFile(out + "big.txt"), plain);
        QVERIFY(log.states.count(ARC_STATE_WRITING) >= plain.size() / 65536);
        log = ProgressLog{};
        log.answer = -1;
        log.stopAfterWriting = 2;
        log.stopAnswer = 0;
        const QString out2 = freshDir();
        QCOMPARE(api.command(hwnd, ("x " + Q(a) + " " + Q(out2)).toUtf8().constData(), buf.data(), 256),
                 int(ARC_ERR_STOPPED));
        QVERIFY(log.bytes.last() < uint64_t(plain.size()));
        QVERIFY(!QFile::exists(out2 + "big.txt"));
        QCOMPARE(Leftovers(out2), QStringList());
        QVERIFY(api.killOwner(hwnd));
        gLog = nullptr;
    }

    // Data that no writer made: every answer is an error number, nothing is left behind.
    void hostileOlderHuffmanData_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("size");
        QByteArray noise(3000, '\0');
        uint32_t x = 2463534242u;
        for (char& c : noise) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        for (const char* method : {"-lh2-", "-lh3-"}) {
            QTest::addRow("%s noise", method) << QByteArray(method) << noise << qint64(200000);
            QTest::addRow("%s ones", method) << QByteArray(method) << QByteArray(3000, '\xFF') << qint64(200000);
            QTest::addRow("%s nothing, a size", method) << QByteArray(method) << QByteArray() << qint64(1000);
        }
        QTest::newRow("-lh3- a huge size, little data") << QByteArray("-lh3-") << Lh3OneLiteralBlocks('A', 3) << qint64(0xFFFFFFF0);
        QTest::newRow("-lh3- three codes, a symbol beyond") << QByteArray("-lh3-") << QByteArray("\0\0\x84\x21\xFF\xFF", 6) << qint64(100);
    }
    void hostileOlderHuffmanData()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, data);
        QFETCH(qint64, size);
        Raw m{2, "bad.bin", data, method};
        m.size = size;
        const QString a = writeArchive(Members({m, {2, "after.txt", "data"}}));
        const QString out = freshDir();
        const int r = api.run("x " + Q(a) + " " + Q(out));
        QVERIFY2(r == ARC_ERR_CHECKSUM || r == ARC_ERR_READ, qPrintable(QString::number(r, 16)));
        QCOMPARE(Tree(out), (Tree_t{{"after.txt", "data"}}));
        QCOMPARE(Leftovers(out), QStringList());
    }

    void damagedStaticHuffmanData_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("from");   // per mille of the packed data where bytes are changed
        for (const char* f : {"lh2.lzh", "lh3.lzh", "lh6.lzh", "lh7.lzh"})
            for (int at : {0, 1, 500, 990})
                QTest::addRow("%s at %d", f, at) << f << at;
    }
    void damagedStaticHuffmanData()
    {
        QFETCH(QString, fixture);
        QFETCH(int, from);
        QByteArray bytes = ReadFile(kDir + fixture);
        qint64 size = 0;
        const int headerSize = uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8;
        const int packed = FirstPacked(bytes, size).size();
        const int at = headerSize + packed * from / 1000;
        for (int k = 0; k < 4 && at + k < headerSize + packed; ++k)
            bytes[at + k] = char(~bytes[at + k]);
        const QString a = writeArchive(bytes);
        const QString out = freshDir();
        const int r = api.run("x " + Q(a) + " " + Q(out));
        QVERIFY2(r == ARC_ERR_CHECKSUM || r == ARC_ERR_READ, qPrintable(QString::number(r, 16)));
        QVERIFY(!QFile::exists(out + "sub/numbers.txt"));
        QCOMPARE(Leftovers(out), QStringList());
        // Cut inside the data: a read error, nothing written.
        const QString cut = writeArchive(ReadFile(kDir + fixture).left(headerSize + packed / 2));
        QCOMPARE(api.run("x " + Q(cut) + " " + Q(out)), int(ARC_ERR_READ));
        QVERIFY(!QFile::exists(out + "sub/numbers.txt"));
        QCOMPARE(Leftovers(out), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestUnlha)
#include "tst_unlha.moc"
