#include "ArcTestUtil.h"
#include "LittleEndianFields.h"

#include <QRegularExpression>

#include <nettle/pbkdf2.h>

using namespace arctest;

namespace {

const QString kDir = QStringLiteral(BRSK_FIXTURES_DIR "/zip/");
using Tree_t = QMap<QString, QByteArray>;

// Bitwise CRC-32 with the reflected polynomial: the register starts as all ones and is
// complemented at the end, so empty data gives 0. It serves both to fill in headers and to check
// the value the library reports.
uint32_t Crc32(const QByteArray& data)
{
    uint32_t crc = 0xFFFFFFFF;
    for (const char ch : data) {
        crc ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}


// A stored member of a ZIP the test writes itself.
struct Member {
    QByteArray name;
    QByteArray data;
    int unixMode = -1;           // with host Unix
    uint32_t claimedSize = 0xFFFFFFFF;
    bool badCrc = false;
    bool deflate = false;        // the data deflated (else stored)
    uint16_t method = 0xFFFF;    // a method number of the test's choice instead
    QByteArray localName;        // the local header's name when it differs
    uint32_t dosAttributes = 0;
    QByteArray centralExtra, localExtra;
    uint64_t zip64Size = 0;      // a ZIP64 size in the central record instead of the 32-bit one
    QByteArray packed;           // packed bytes made by the test (with method), instead of data stored or deflated
    QByteArray password;         // traditional encryption with this password
    QByteArray alsoPasses;       // a wrong password made to pass the check byte too
};

// Traditional PKWARE encryption, written here on its own so that the library's is checked against it.
class ZipCryptoKeys {
public:
    explicit ZipCryptoKeys(const QByteArray& password)
    {
        for (const char c : password)
            update(uint8_t(c));
    }
    uint8_t encrypt(uint8_t plain)
    {
        const uint8_t c = plain ^ stream();
        update(plain);
        return c;
    }
    uint8_t decrypt(uint8_t c)
    {
        const uint8_t plain = c ^ stream();
        update(plain);
        return plain;
    }

private:
    static uint32_t Crc(uint32_t crc, uint8_t b)
    {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        return crc;
    }
    uint8_t stream() const
    {
        const uint32_t t = (k2_ | 2) & 0xFFFF;
        return uint8_t((t * (t ^ 1)) >> 8);
    }
    void update(uint8_t b)
    {
        k0_ = Crc(k0_, b);
        k1_ = (k1_ + (k0_ & 0xFF)) * 134775813u + 1;
        k2_ = Crc(k2_, uint8_t(k1_ >> 24));
    }
    uint32_t k0_ = 0x12345678, k1_ = 0x23456789, k2_ = 0x34567890;
};

// The 12-byte header and the data encrypted with m.password; the header's free bytes are chosen so that
// m.alsoPasses, when given, passes the check byte as well.
QByteArray ZipCryptoEncrypted(const Member& m, uint32_t crc, const QByteArray& packed)
{
    for (int seed = 0;; ++seed) {
        QByteArray head(12, '\0');
        for (int i = 0; i < 11; ++i)
            head[i] = char((seed >> (8 * (i % 3))) + 37 * i);
        head[11] = char(crc >> 24);
        ZipCryptoKeys keys(m.password);
        QByteArray out;
        for (const char c : head)
            out += char(keys.encrypt(uint8_t(c)));
        if (!m.alsoPasses.isEmpty()) {
            ZipCryptoKeys wrong(m.alsoPasses);
            uint8_t last = 0;
            for (const char c : out)
                last = wrong.decrypt(uint8_t(c));
            if (last != uint8_t(crc >> 24))
                continue;
        }
        for (const char c : packed)
            out += char(keys.encrypt(uint8_t(c)));
        return out;
    }
}

QByteArray Deflated(const QByteArray& data)
{
    // qCompress: 4 bytes of length, the zlib header, the raw stream, the Adler-32.
    const QByteArray z = qCompress(data, 9);
    return z.mid(6, z.size() - 10);
}

// A Deflate64 stream of one fixed-code block: the literal 'a', then length code 285 (16 extra bits: length - 3) at
// distance 1, then the block's end; it inflates to 1 + length "a". No encoder we have emits code 285.
QByteArray Deflate64Run(uint32_t length)
{
    QByteArray out;
    uint32_t bits = 0;
    int count = 0;
    const auto put = [&](uint32_t value, int n) {   // deflate's order: least significant bit first
        for (int i = 0; i < n; ++i) {
            bits |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                out += char(bits);
                bits = 0;
                count = 0;
            }
        }
    };
    const auto code = [&](uint32_t value, int n) {  // Huffman codes go most significant bit first
        for (int i = n - 1; i >= 0; --i)
            put((value >> i) & 1u, 1);
    };
    put(1, 1);                   // the last block
    put(1, 2);                   // fixed codes
    code(0x30 + 'a', 8);         // literal 'a'
    code(0xC0 + (285 - 280), 8); // length code 285
    put(length - 3, 16);
    code(0, 5);                  // distance code 0: distance 1
    code(0, 7);                  // 256: end of block
    if (count > 0)
        out += char(bits);
    return out;
}

QByteArray ExtraField(uint16_t id, const QByteArray& body)
{
    QByteArray b;
    AppendLe16(b, id);
    AppendLe16(b, uint16_t(body.size()));
    return b + body;
}

QByteArray Le32Bytes(uint32_t v)
{
    QByteArray b;
    AppendLe32(b, v);
    return b;
}

QByteArray Zip(const QList<Member>& members)
{
    QByteArray out, cd;
    for (const Member& m : members) {
        const uint32_t offset = uint32_t(out.size());
        const uint32_t crc = Crc32(m.data) ^ (m.badCrc ? 1u : 0u);
        const uint32_t size = m.claimedSize == 0xFFFFFFFF ? uint32_t(m.data.size()) : m.claimedSize;
        const QByteArray plainPacked = !m.packed.isEmpty() ? m.packed : m.deflate ? Deflated(m.data) : m.data;
        const QByteArray packed = m.password.isEmpty() ? plainPacked : ZipCryptoEncrypted(m, crc, plainPacked);
        const uint16_t method = m.method != 0xFFFF ? m.method : m.deflate ? 8 : 0;
        const auto common = [&](const QByteArray& name, uint32_t usize, const QByteArray& extra) {
            QByteArray c;
            AppendLe16(c, 20);           // version needed
            AppendLe16(c, m.password.isEmpty() ? 0 : 1); // flags: encrypted
            AppendLe16(c, method);
            AppendLe16(c, 0x3000);       // 06:00
            AppendLe16(c, 0x5264);       // 2021-03-04
            AppendLe32(c, crc);
            AppendLe32(c, uint32_t(packed.size()));
            AppendLe32(c, usize);
            AppendLe16(c, uint32_t(name.size()));
            AppendLe16(c, uint32_t(extra.size()));
            return c;
        };
        const QByteArray localName = m.localName.isEmpty() ? m.name : m.localName;
        AppendLe32(out, 0x04034b50);
        out += common(localName, size, m.localExtra) + localName + m.localExtra + packed;
        QByteArray extra = m.centralExtra;
        if (m.zip64Size) {
            QByteArray z;
            AppendLe32(z, uint32_t(m.zip64Size));
            AppendLe32(z, uint32_t(m.zip64Size >> 32));
            extra = ExtraField(0x0001, z) + extra;
        }
        AppendLe32(cd, 0x02014b50);
        AppendLe16(cd, m.unixMode >= 0 ? 0x031E : 0x0014); // made by
        cd += common(m.name, m.zip64Size ? 0xFFFFFFFF : size, extra);
        AppendLe16(cd, 0);           // comment
        AppendLe16(cd, 0);           // disk
        AppendLe16(cd, 0);           // internal attributes
        AppendLe32(cd, (m.unixMode >= 0 ? uint32_t(m.unixMode) << 16 : 0) | m.dosAttributes);
        AppendLe32(cd, offset);
        cd += m.name + extra;
    }
    const uint32_t cdOffset = uint32_t(out.size());
    out += cd;
    AppendLe32(out, 0x06054b50);
    AppendLe16(out, 0);
    AppendLe16(out, 0);
    AppendLe16(out, uint32_t(members.size()));
    AppendLe16(out, uint32_t(members.size()));
    AppendLe32(out, uint32_t(cd.size()));
    AppendLe32(out, cdOffset);
    AppendLe16(out, 0);
    return out;
}

}

class TestUnzip : public QObject {
    Q_OBJECT
    CommonApi api;
    Scratch tmp;

    QString freshDir() { return tmp.freshDir(); }
    QString writeArchive(const QByteArray& bytes) { return tmp.writeArchive(bytes, "zip"); }

    // Extracts archive into out with a prompt that gives `answers` in turn: the result, and the entries asked for.
    int ExtractWithPrompt(const QString& archive, const QString& out, const QStringList& answers, QStringList& asked,
                          QString* report = nullptr)
    {
        PromptScript script{answers, {}};
        gPrompts = &script;
        constexpr intptr_t kWindow = 26;
        api.setPasswordProc(kWindow, ScriptedPrompt);
        const int r = api.run("-x " + Q(archive) + " " + Q(out), report, kWindow);
        api.killOwner(kWindow);
        gPrompts = nullptr;
        asked = script.entries;
        return r;
    }

private slots:
    // Qt Test runs none of the test functions when this one fails, so the others can rely on a
    // loaded library and a usable scratch folder.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY(api.load(QStringLiteral("UnZip32.dll"), "UnZip"));
    }

    void extractMatchesSource_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("deflate, unflagged UTF-8 names, link")
            << "deflate.zip" << QStringList{"hello.txt", "sub/numbers.txt", "日本語/ファイル.txt", "link"};
        QTest::newRow("stored") << "stored.zip" << QStringList{"hello.txt", "sub/numbers.txt"};
        QTest::newRow("bzip2") << "bzip2.zip" << QStringList{"sub/numbers.txt"};
        QTest::newRow("LZMA") << "lzma.zip" << QStringList{"sub/numbers.txt"};
        QTest::newRow("flagged UTF-8") << "flagged.zip" << QStringList{"日本語/ファイル.txt"};
    }
    void extractMatchesSource()
    {
        QFETCH(QString, archive);
        QFETCH(QStringList, files);
        const QString out = freshDir();
        QString report;
        QCOMPARE(api.run("-x --i " + Q(kDir + archive) + " " + Q(out) + " ", &report), 0);
        Tree_t expected;
        for (const QString& f : files) {
            if (f == "link") {
                expected["link@"] = (out + "hello.txt").toUtf8();
                continue;
            }
            expected[f] = ReadFile(kDir + "src/" + f);
            QVERIFY(!expected[f].isEmpty());
            if (f.contains(u'/'))
                expected[f.section(u'/', 0, 0) + u'/'] = QByteArray();
        }
        auto got = Tree(out);
        if (got.contains("link@"))
            got["link@"] = QFileInfo(out + "link").symLinkTarget().toUtf8();
        QCOMPARE(got, expected);
        // The stored time stamp is restored (make-zip.sh stamps its sources so; a checkout does not keep mtimes).
        QCOMPARE(QFileInfo(out + files.first()).lastModified(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));
    }

    void japaneseWindowsNames()
    {
        // CP932 names without the UTF-8 flag; 予定表 holds the trail byte 0x5C twice.
        const QString out = freshDir();
        QCOMPARE(api.run("-x " + Q(kDir + "cp932.zip") + " " + Q(out)), 0);
        // Tree keys come sorted, not in archive order, which is why hello.txt is first here while
        // the walk below starts with the Japanese name. The walk has two entries, so the folder is
        // created from the file's path.
        QCOMPARE(Tree(out).keys(), (QStringList{"hello.txt", "予定表/", "予定表/ソフト.txt"}));
        QCOMPARE(ReadFile(out + "予定表/ソフト.txt"), QStringLiteral("ソフト\n").toUtf8());
        const auto walk = api.walk(kDir + "cp932.zip");
        QCOMPARE(walk.size(), 2);
        QCOMPARE(QString::fromUtf8(walk[0].EntryPath), QStringLiteral("予定表/ソフト.txt"));
    }

    // An empty `existing` means that no hello.txt is there beforehand. `hello` is the content
    // expected afterwards, which tells overwriting from keeping.
    void switches_data()
    {
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QByteArray>("hello");
        QTest::newRow("default overwrites") << "-x" << QByteArray("old") << QStringList{"hello.txt", "sub/", "sub/numbers.txt"} << QByteArray("hello\n");
        QTest::newRow("-o overwrites") << "-x -o" << QByteArray("old") << QStringList{"hello.txt", "sub/", "sub/numbers.txt"} << QByteArray("hello\n");
        // Only the file already present is kept; the rest is still extracted and the call still
        // returns 0.
        QTest::newRow("-n never") << "-x -n" << QByteArray("old") << QStringList{"hello.txt", "sub/", "sub/numbers.txt"} << QByteArray("old");
        QTest::newRow("-j drops folders") << "-x -j -o" << QByteArray() << QStringList{"hello.txt", "numbers.txt"} << QByteArray("hello\n");
    }
    void switches()
    {
        QFETCH(QString, switches);
        QFETCH(QByteArray, existing);
        QFETCH(QStringList, tree);
        QFETCH(QByteArray, hello);
        const QString out = freshDir();
        if (!existing.isEmpty())
            WriteFile(out + "hello.txt", existing);
        QCOMPARE(api.run(switches + " " + Q(kDir + "stored.zip") + " " + Q(out)), 0);
        QCOMPARE(Tree(out).keys(), tree);
        QCOMPARE(ReadFile(out + "hello.txt"), hello);
    }

    void reports()
    {
        QString normal, quiet;
        QCOMPARE(api.run("-x " + Q(kDir + "stored.zip") + " " + Q(freshDir()), &normal), 0);
        QCOMPARE(api.run("-x -qq " + Q(kDir + "stored.zip") + " " + Q(freshDir()), &quiet), 0);
        QVERIFY(normal.contains("sub/numbers.txt"));
        // Compares lengths only, so the wording of either report may change.
        QVERIFY(quiet.size() < normal.size());
        QStringList heads;
        for (const char* form : {"-l", "-lv", "-v"}) {
            QString list;
            QCOMPARE(api.run(QString(form) + " " + Q(kDir + "deflate.zip") + " ", &list), 0);
            QVERIFY(list.contains(QStringLiteral("日本語/ファイル.txt")));
            QVERIFY(list.contains(QStringLiteral("Deflate")));
            heads << list.section(u'\n', 0, 0);
        }
        // The first line of each listing must grow from -l to -lv to -v, which shows that the
        // three forms really differ.
        QVERIFY(heads[0].size() < heads[1].size() && heads[1].size() < heads[2].size());
        QString test;
        QCOMPARE(api.run("-t " + Q(kDir + "bzip2.zip") + " ", &test), 0);
        QVERIFY(test.contains("OK  sub/numbers.txt"));
        // An unknown command and an unknown switch after a valid command give the same error.
        QCOMPARE(api.run("-z " + Q(kDir + "bzip2.zip")), int(ARC_ERR_COMMAND));
        QCOMPARE(api.run("-x -zz " + Q(kDir + "bzip2.zip")), int(ARC_ERR_COMMAND));
    }

    void findWalkAndCount()
    {
        const auto walk = api.walk(kDir + "deflate.zip");
        QStringList names;
        for (const auto& i : walk)
            names << QString::fromUtf8(i.EntryPath);
        // A walk follows archive order and includes folders and the link, so the count checked
        // further down is 6 and not the number of plain files. This comparison also makes the
        // index 2 below valid.
        QCOMPARE(names, (QStringList{"hello.txt", "sub/", "sub/numbers.txt", "日本語/", "日本語/ファイル.txt", "link"}));
        const QByteArray numbers = ReadFile(kDir + "src/sub/numbers.txt");
        const ArcFindInfo& n = walk[2];
        QCOMPARE(n.UnpackedSize, uint64_t(numbers.size()));
        QVERIFY(n.PackedSize > 0 && n.PackedSize < n.UnpackedSize);
        QCOMPARE(n.EntryCrc, Crc32(numbers));
        QCOMPARE(QByteArray(n.MethodText), QByteArray("Deflate"));
        // DOS date packing: year since 1980, month, day, here 41, 3 and 4, giving 0x5264.
        QCOMPARE(n.DosDate, uint16_t(((2021 - 1980) << 9) | (3 << 5) | 4));
        // DOS time counts seconds in pairs, so 05:06:08 stores 4 in the low bits.
        QCOMPARE(n.DosTime, uint16_t((5 << 11) | (6 << 5) | 4));
        QCOMPARE(api.count((kDir + "deflate.zip").toUtf8().constData()), 6);
        QCOMPARE(api.count((kDir + "src/hello.txt").toUtf8().constData()), -1);
        QVERIFY(api.check((kDir + "lzma.zip").toUtf8().constData(), 0));
        QVERIFY(!api.check((kDir + "src/hello.txt").toUtf8().constData(), 0));
        const auto enc = api.walk(kDir + "encrypted.zip");
        QCOMPARE(enc.size(), 1);
        // The flag is readable from the walk without a password.
        QVERIFY(enc[0].FlagWord & ARC_FLAG_ENCRYPTED);
    }

    // A directory of some 1.5 MB is read a window at a time, records crossing the windows' edges; Unicode path
    // fields still name their entries, and the records a walk has handed over are let go without the data of
    // the entries after them getting lost.
    void longDirectory()
    {
        QList<Member> members;
        QStringList expected;
        for (int i = 0; i < 9000; ++i) {
            Member m;
            m.name = QStringLiteral("d%1/%2%3.txt").arg(i / 100).arg(QString(100, u'x')).arg(i).toUtf8();
            m.data = QByteArray::number(i);
            QString shown = QString::fromUtf8(m.name);
            if (i % 1000 == 999) {
                const QByteArray unicode = QStringLiteral("ユニコード/%1.txt").arg(i).toUtf8();
                m.centralExtra = ExtraField(0x7075, QByteArray(1, '\x01') + Le32Bytes(Crc32(m.name)) + unicode);
                shown = QString::fromUtf8(unicode);
            }
            members << m;
            expected << shown;
        }
        const QString a = writeArchive(Zip(members));
        QVERIFY(QFileInfo(a).size() > 2 * 1024 * 1024);
        const auto walk = api.walk(a);
        QStringList names;
        for (const auto& i : walk)
            names << QString::fromUtf8(i.EntryPath);
        QCOMPARE(names, expected);
        QCOMPARE(walk.last().EntryCrc, Crc32("8999"));
        QString report;
        QVERIFY2(api.run("-t " + Q(a), &report) == 0, qPrintable(report.right(400)));
    }

    // With no password given, extraction must fail without leaving a file behind, yet the report
    // still names the entry. Testing fails with the same code.
    void encryptedEntry()
    {
        const QString out = freshDir();
        QString report;
        QCOMPARE(api.run("-x " + Q(kDir + "encrypted.zip") + " " + Q(out), &report), int(ARC_ERR_PASSWORD));
        QVERIFY(Tree(out).isEmpty());
        QVERIFY(report.contains("hello.txt"));
        QCOMPARE(api.run("-t " + Q(kDir + "encrypted.zip")), int(ARC_ERR_PASSWORD));
    }

    void passwords_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("written");   // both entries, whole
        for (const char* a : {"zipcrypto.zip", "aes128.zip", "aes192.zip", "aes256.zip"})
            QTest::newRow(a) << a << QStringList{"secret"} << 0 << 1 << true; // asked once for both entries
        QTest::newRow("wrong, then right") << "aes256.zip" << QStringList{"wrong", "secret"} << 0 << 2 << true;
        QTest::newRow("three wrong: no more asking")
            << "aes128.zip" << QStringList{"a", "b", "c", "secret"} << int(ARC_ERR_PASSWORD) << 3 << false;
        QTest::newRow("cancel skips every encrypted entry")
            << "zipcrypto.zip" << QStringList{""} << int(ARC_ERR_PASSWORD) << 1 << false;
    }
    void passwords()
    {
        QFETCH(QString, archive);
        QFETCH(QStringList, answers);
        QFETCH(int, result);
        QFETCH(int, asked);
        QFETCH(bool, written);
        PromptScript script{answers, {}};
        gPrompts = &script;
        const intptr_t hwnd = 21;
        QVERIFY(api.setPasswordProc(hwnd, ScriptedPrompt));
        const QString out = freshDir();
        QString report;
        QCOMPARE(api.run("-x " + Q(kDir + archive) + " " + Q(out), &report, hwnd), result);
        QCOMPARE(script.entries.size(), asked);
        QCOMPARE(script.entries.value(0), QStringLiteral("hello.txt"));
        if (written) {
            QCOMPARE(ReadFile(out + "hello.txt"), ReadFile(kDir + "src/hello.txt"));
            QCOMPARE(ReadFile(out + "sub/numbers.txt"), ReadFile(kDir + "src/sub/numbers.txt"));
        } else {
            QVERIFY2(Tree(out).isEmpty(), qPrintable(Tree(out).keys().join(' ')));   // no folder made for nothing
            QVERIFY(report.contains("sub/numbers.txt"));
        }
        // The prompt goes with the owner window.
        api.killOwner(hwnd);
        script = {{"secret"}, {}};
        QCOMPARE(api.run("-t " + Q(kDir + archive), nullptr, hwnd), int(ARC_ERR_PASSWORD));
        QVERIFY(script.entries.isEmpty());
        gPrompts = nullptr;
    }

    // Folders that were there before a run in which their entries failed stay, empty as they were.
    void failedEntriesKeepFoldersThatWereThere()
    {
        PromptScript script{{""}, {}};
        gPrompts = &script;
        const intptr_t hwnd = 23;
        QVERIFY(api.setPasswordProc(hwnd, ScriptedPrompt));
        const QString out = freshDir();
        QVERIFY(QDir().mkpath(out + "sub"));
        QVERIFY(QDir().mkpath(out + "other"));
        QCOMPARE(api.run("-x " + Q(kDir + "zipcrypto.zip") + " " + Q(out), nullptr, hwnd), int(ARC_ERR_PASSWORD));
        QCOMPARE(Tree(out).keys(), (QStringList{"other/", "sub/"}));
        api.killOwner(hwnd);
        gPrompts = nullptr;
    }

    void passwordForTest()
    {
        PromptScript script{{"secret"}, {}};
        gPrompts = &script;
        const intptr_t hwnd = 22;
        QVERIFY(api.setPasswordProc(hwnd, ScriptedPrompt));
        QString report;
        QCOMPARE(api.run("-t " + Q(kDir + "aes256.zip"), &report, hwnd), 0);
        QCOMPARE(script.entries.size(), 1);
        // The list marks encrypted entries in its longest form and in the find record.
        QCOMPARE(api.run("-v " + Q(kDir + "aes256.zip"), &report, hwnd), 0);
        QCOMPARE(report.count(QStringLiteral("暗号")), 3); // heading and two entries
        const auto walk = api.walk(kDir + "aes256.zip");
        QCOMPARE(walk.size(), 2);
        QVERIFY(walk[1].FlagWord & ARC_FLAG_ENCRYPTED);
        api.killOwner(hwnd);
        gPrompts = nullptr;
    }

    void aesTampered_data()
    {
        QTest::addColumn<int>("entry");        // which local header: 0 hello.txt, 1 sub/numbers.txt
        QTest::addColumn<int>("at");           // offset of the changed byte behind salt and verifier
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("written");  // "" none
        QTest::addColumn<QStringList>("asked");
        // The inflater would stop this one anyway.
        QTest::newRow("deflated entry") << 1 << 100 << "sub/numbers.txt" << "hello.txt"
                                        << QStringList{"hello.txt", "sub/numbers.txt"};
        // AE-2 stores no CRC: only the authentication code tells the stored bytes were changed.
        // The prompt, asked again for it, gets no answer: the run stops there.
        QTest::newRow("stored AE-2 entry") << 0 << 2 << "hello.txt" << ""
                                           << QStringList{"hello.txt", "hello.txt"};
    }
    void aesTampered()
    {
        QFETCH(int, entry);
        QFETCH(int, at);
        QFETCH(QString, refused);
        QFETCH(QString, written);
        QFETCH(QStringList, asked);
        // A changed byte of ciphertext fails the authentication code: after a password that passed the verifier,
        // that is a wrong password, and the prompt is asked again. The other entry is still written.
        QByteArray bytes = ReadFile(kDir + "aes256.zip");
        int header = 0;
        for (int i = 0; i < entry; ++i)
            header = bytes.indexOf("PK\x03\x04", header + 4);
        QVERIFY(header >= 0 && bytes.mid(header, 4) == "PK\x03\x04");
        const auto le16 = [&](int i) { return int(uint8_t(bytes[i])) | int(uint8_t(bytes[i + 1])) << 8; };
        const int data = header + 30 + le16(header + 26) + le16(header + 28) + 16 + 2;  // behind salt and verifier
        bytes[data + at] = char(bytes[data + at] ^ 0x01);
        const QString out = freshDir();
        QStringList prompts;
        QCOMPARE(ExtractWithPrompt(writeArchive(bytes), out, {"secret"}, prompts), int(ARC_ERR_PASSWORD));
        QCOMPARE(prompts, asked);
        if (!written.isEmpty())
            QCOMPARE(ReadFile(out + written), ReadFile(kDir + "src/" + written));
        QVERIFY(!QFileInfo::exists(out + refused));
        QCOMPARE(Leftovers(out), QStringList());
    }

    // A wrong password that passes the quick check (the check byte lets one in 256 through) shows only in the
    // CRC: it is a wrong password, asked again, and the entry is never reported as damaged.
    void wrongPasswordPassingTheCheckByte_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("result");
        QTest::newRow("then the right one") << QStringList{"wrong-1", "secret"} << 0;
        QTest::newRow("then none") << QStringList{"wrong-1", ""} << int(ARC_ERR_PASSWORD);
    }
    void wrongPasswordPassingTheCheckByte()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, result);
        Member stored{"stored.txt", "stored text\n"};
        Member deflated{"deflated.txt", QByteArray(5000, 'd') + "end\n"};
        deflated.deflate = true;
        for (Member* m : {&stored, &deflated}) {
            m->password = "secret";
            m->alsoPasses = "wrong-1";
        }
        const QString out = freshDir();
        QString report;
        QStringList asked;
        const int r = ExtractWithPrompt(writeArchive(Zip({stored, deflated, {"plain.txt", "p"}})), out, answers, asked,
                                        &report);
        QVERIFY2(r == result, qPrintable(QString::number(r, 16) + "\n" + report));
        // Asked twice for the first entry; the second opens with the password that opened the first, or is
        // skipped once the asking was cancelled.
        QCOMPARE(asked, (QStringList{"stored.txt", "stored.txt"}));
        if (result == 0)
            QCOMPARE(Tree(out), (Tree_t{{"stored.txt", stored.data}, {"deflated.txt", deflated.data}, {"plain.txt", "p"}}));
        else
            QCOMPARE(Tree(out), (Tree_t{{"plain.txt", "p"}}));
        QCOMPARE(Leftovers(out), QStringList());
    }

    // The same for WinZip AES, whose verifier lets one wrong password in 65536 through: one made to pass it (the
    // verifier of hello.txt set to that of "wrong" for the fixture's salt).
    void aesWrongPasswordPassingTheVerifier()
    {
        QByteArray bytes = ReadFile(kDir + "aes256.zip");
        const auto le16 = [&](int i) { return int(uint8_t(bytes[i])) | int(uint8_t(bytes[i + 1])) << 8; };
        const int salt = 30 + le16(26) + le16(28);  // hello.txt comes first; AES-256 has a 16-byte salt
        uint8_t keys[2 * 32 + 2];
        pbkdf2_hmac_sha1(5, reinterpret_cast<const uint8_t*>("wrong"), 1000, 16,
                         reinterpret_cast<const uint8_t*>(bytes.constData() + salt), sizeof keys, keys);
        bytes[salt + 16] = char(keys[64]);
        bytes[salt + 17] = char(keys[65]);
        const QString out = freshDir();
        QStringList asked;
        QCOMPARE(ExtractWithPrompt(writeArchive(bytes), out, {"wrong", ""}, asked), int(ARC_ERR_PASSWORD));
        QCOMPARE(asked, (QStringList{"hello.txt", "hello.txt"}));
        QVERIFY(!QFileInfo::exists(out + "hello.txt"));
        QCOMPARE(Leftovers(out), QStringList());
    }

    // Names in a code page with their UTF-8 form in Info-ZIP's Unicode path field: the field names the entry
    // when its CRC is that of the stored name, in the central record or, as some writers keep it, in the local
    // header only. A stale field (the CRC of another name) is passed over.
    void unicodePathField_data()
    {
        QTest::addColumn<QList<Member>>("members");
        QTest::addColumn<QStringList>("names");
        const QByteArray cp437 = "File 2 - \x94.txt";  // "ö" in CP437, no text in CP932
        const QByteArray kana = "\x83\x65.txt";         // "テ.txt" in CP932
        const auto field = [](const QByteArray& crcOf, const QByteArray& utf8) {
            return ExtraField(0x7075, QByteArray(1, '\x01') + Le32Bytes(Crc32(crcOf)) + utf8);
        };
        const Member first{"File 1.txt", "1"};
        Member both{cp437, "2"};
        both.centralExtra = both.localExtra = field(cp437, "File 2 - ö.txt");
        QTest::newRow("central and local") << QList<Member>{first, both} << QStringList{"File 1.txt", "File 2 - ö.txt"};
        Member local{cp437, "2"};
        local.localExtra = field(cp437, "File 2 - ö.txt");
        QTest::newRow("local header only") << QList<Member>{first, local} << QStringList{"File 1.txt", "File 2 - ö.txt"};
        Member stale{kana, "3"};
        stale.centralExtra = stale.localExtra = field("another name", "stale.txt");
        QTest::newRow("stale") << QList<Member>{stale} << QStringList{"テ.txt"};
        Member staleLocal{kana, "3"};
        staleLocal.localExtra = field("another name", "stale.txt");
        QTest::newRow("stale, local header only") << QList<Member>{staleLocal} << QStringList{"テ.txt"};
    }
    void unicodePathField()
    {
        QFETCH(QList<Member>, members);
        QFETCH(QStringList, names);
        const QString a = writeArchive(Zip(members));
        QStringList listed;
        for (const ArcFindInfo& info : api.walk(a))
            listed << QString::fromUtf8(info.EntryPath);
        QCOMPARE(listed, names);
        const QString out = freshDir();
        QCOMPARE(api.run("-x " + Q(a) + " " + Q(out)), 0);
        names.sort();
        QCOMPARE(Tree(out).keys(), names);
    }

    void deflate64()
    {
        const QString out = freshDir();
        QCOMPARE(api.run("-x " + Q(kDir + "deflate64.zip") + " " + Q(out)), 0);
        QCOMPARE(ReadFile(out + "numbers.txt"), ReadFile(kDir + "src/sub/numbers.txt"));
        // make-zip.sh: noise, the same noise again 40000 bytes on, a run of 70000 "z", the noise's first 1000.
        const QByteArray far = ReadFile(out + "far.bin");
        QCOMPARE(far.size(), 151000);
        QCOMPARE(far.mid(40000, 40000), far.left(40000));
        QCOMPARE(far.mid(80000, 70000), QByteArray(70000, 'z'));
        QCOMPARE(far.mid(150000), far.left(1000));
    }

    // Length code 285 covers 3 to 65538: every length above 258 comes only from it.
    void deflate64LongestLengths_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("259, just past deflate's longest") << 259;
        QTest::newRow("4000") << 4000;
        QTest::newRow("65538, all extra bits set") << 65538;
    }
    void deflate64LongestLengths()
    {
        QFETCH(int, length);
        const QByteArray text(1 + length, 'a');
        Member m{"run.txt", text};
        m.method = 9;
        m.packed = Deflate64Run(uint32_t(length));
        const QString archive = writeArchive(Zip({m}));
        const QString out = freshDir();
        QCOMPARE(api.run("-x " + Q(archive) + " " + Q(out)), 0);
        QVERIFY(ReadFile(out + "run.txt") == text);
    }

    void deflate64Damaged_data()
    {
        QTest::addColumn<int>("at");       // offset into the compressed data of far.bin to flip
        QTest::newRow("in the first block's header") << 0;
        QTest::newRow("in the codes") << 2000;
        QTest::newRow("in a stored block") << 30000;
    }
    void deflate64Damaged()
    {
        QFETCH(int, at);
        QByteArray bytes = ReadFile(kDir + "deflate64.zip");
        const auto le16 = [&](int i) { return int(uint8_t(bytes[i])) | int(uint8_t(bytes[i + 1])) << 8; };
        const int data = 30 + le16(26) + le16(28); // far.bin comes first
        bytes[data + at] = char(bytes[data + at] ^ 0x5A);
        const QString archive = writeArchive(bytes);
        const QString out = freshDir();
        QCOMPARE(api.run("-x " + Q(archive) + " " + Q(out) + " far.bin"), int(ARC_ERR_CHECKSUM));
        QVERIFY(!QFileInfo::exists(out + "far.bin"));
        QVERIFY(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    void stopAnswerIsNonZero()
    {
        ProgressLog log;
        // RecordProgress is a plain function and reaches this local log through the global
        // pointer, which is cleared again at the end, before the log goes out of scope.
        gLog = &log;
        log.answer = 0; // UnZip: 0 goes on
        const intptr_t hwnd = 5;
        QVERIFY(api.setOwner(hwnd, RecordProgress));
        QByteArray buf(256, '\0');
        const QString out = freshDir();
        QCOMPARE(api.command(hwnd, ("-x " + kDir + "stored.zip " + out).toUtf8().constData(), buf.data(), 256), 0);
        QCOMPARE(log.names, (QStringList{"hello.txt", "sub/numbers.txt"}));
        // Assigned in place, so gLog still points at the same object for the second run.
        log = ProgressLog{};
        log.stopAfterWriting = 1;
        log.stopAnswer = 1;
        const QString out2 = freshDir();
        QCOMPARE(api.command(hwnd, ("-x " + kDir + "stored.zip " + out2).toUtf8().constData(), buf.data(), 256),
                 int(ARC_ERR_STOPPED));
        QVERIFY(!QFile::exists(out2 + "sub/numbers.txt"));
        QCOMPARE(Leftovers(out2), QStringList());
        api.killOwner(hwnd);
        gLog = nullptr;
    }

    void hostileArchives_data()
    {
        QTest::addColumn<QList<Member>>("members");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("dot-dot") << QList<Member>{{"../evil.txt", "x"}, {"ok.txt", "y"}} << int(ARC_ERR_UNSAFE_PATH) << QStringList{"ok.txt"};
        QTest::newRow("backslash dot-dot") << QList<Member>{{"a\\..\\..\\evil.txt", "x"}} << int(ARC_ERR_UNSAFE_PATH) << QStringList{};
        QTest::newRow("absolute") << QList<Member>{{"/tmp/evil.txt", "x"}} << 0 << QStringList{"tmp/", "tmp/evil.txt"};
        QTest::newRow("link out, then a file through it") << QList<Member>{{"l", "../../", 0120777}, {"l/evil.txt", "x"}} << int(ARC_ERR_UNSAFE_PATH) << QStringList{"l/", "l/evil.txt"};
        QTest::newRow("link inside, then a file through it") << QList<Member>{{"d/", "", 040755}, {"l", "d", 0120777}, {"l/evil.txt", "x"}} << int(ARC_ERR_UNSAFE_PATH) << QStringList{"d/", "l@"};
        QTest::newRow("absolute link") << QList<Member>{{"l", "/etc", 0120777}} << int(ARC_ERR_UNSAFE_PATH) << QStringList{};
        // a/l leads to the output folder itself; through it, ".." leaves it. The entries after keep their answers.
        QTest::newRow("link chain") << QList<Member>{{"a/", "", 040755}, {"a/l", "..", 0120777}, {"b", "a/l/..", 0120777}, {"c", "a/l/../outside", 0120777}, {"after.txt", "y"}} << int(ARC_ERR_UNSAFE_PATH) << QStringList{"a/", "a/l@", "after.txt"};
        QTest::newRow("device skipped") << QList<Member>{{"dev", "", 020644}, {"ok.txt", "y"}} << 0 << QStringList{"ok.txt"};
        // zip reading a pipe ("zip out.zip -") marks the entry as a FIFO; its data is an ordinary file's.
        QTest::newRow("piped data marked FIFO") << QList<Member>{{"-", "piped\n", 010600}, {"fifo", "", 010644}} << 0 << QStringList{"-"};
        QTest::newRow("claims a huge size") << QList<Member>{{"big", "tiny", -1, 0x7FFFFFFF}, {"ok.txt", "y"}} << int(ARC_ERR_CHECKSUM) << QStringList{"ok.txt"};
        QTest::newRow("bad CRC") << QList<Member>{{"crc.txt", "data", -1, 0xFFFFFFFF, true}, {"ok.txt", "y"}} << int(ARC_ERR_CHECKSUM) << QStringList{"ok.txt"};
        // A deflate stream that cannot be decoded is the damage of one entry: the entries after it are still read.
        QTest::newRow("undecodable deflate data") << QList<Member>{{"ok1.txt", "x"}, {"bad.txt", "\xFF\xFF\xFF\xFF", -1, 0xFFFFFFFF, false, false, 8}, {"ok2.txt", "y"}} << int(ARC_ERR_CHECKSUM) << QStringList{"ok1.txt", "ok2.txt"};
        QTest::newRow("Shift-JIS trail byte 0x5C") << QList<Member>{{"\x95\x5C.txt", "x"}} << 0 << QStringList{"表.txt"};
        // Windows tools write "\\" between folders, also after a Shift-JIS trail byte 0x5C.
        QTest::newRow("backslash folders") << QList<Member>{{"dir\\sub\\file.txt", "x"}, {"\x95\x5C\\\x83\x5C.txt", "y"}} << 0 << QStringList{"dir/", "dir/sub/", "dir/sub/file.txt", "表/", "表/ソ.txt"};
    }
    void hostileArchives()
    {
        QFETCH(QList<Member>, members);
        QFETCH(int, error);
        QFETCH(QStringList, written);
        const QString a = writeArchive(Zip(members));
        const QString base = freshDir();
        const QString out = base + "out/";
        QDir().mkpath(out);
        QString report;
        const int r = api.run("-x " + Q(a) + " " + Q(out), &report);
        QVERIFY2(r == error, qPrintable(QString::number(r, 16) + "\n" + report));
        QCOMPARE(Tree(out).keys(), written);
        QCOMPARE(Tree(base).keys().filter(QRegularExpression("^(?!out/)")), QStringList());
        QCOMPARE(Leftovers(base), QStringList());
        QCOMPARE(QDir(tmp.path()).entryList({"evil*"}), QStringList());
    }

    // A positive `keep` takes that many bytes from the start, a negative one from the end.
    void truncatedAndBroken_data()
    {
        QTest::addColumn<int>("keep");
        // Cuts something off only while deflate.zip is longer than 60000 bytes.
        QTest::newRow("directory cut off") << 60000;
        QTest::newRow("only a few bytes") << 30;
        // 22 bytes is the end record without a comment; it refers to a directory that is no longer
        // there.
        QTest::newRow("end record only") << -22;
    }
    void truncatedAndBroken()
    {
        QFETCH(int, keep);
        const QByteArray whole = ReadFile(kDir + "deflate.zip");
        const QByteArray bytes = keep > 0 ? whole.left(keep) : whole.right(-keep);
        const QString a = writeArchive(bytes);
        const QString out = freshDir();
        const int r = api.run("-x " + Q(a) + " " + Q(out));
        // Which code appears depends on how far reading gets, so several are accepted.
        QVERIFY2(r == ARC_ERR_NOT_ARCHIVE || r == ARC_ERR_BROKEN_HEADER || r == ARC_ERR_READ, qPrintable(QString::number(r, 16)));
        QCOMPARE(Leftovers(out), QStringList());
        QVERIFY(api.count(a.toUtf8().constData()) <= 0);
    }

    void damagedDataInTheMiddle()
    {
        QByteArray bytes = ReadFile(kDir + "deflate.zip");
        const int at = bytes.indexOf("numbers.txt") + 2000;
        for (int i = 0; i < 64; ++i)
            bytes[at + i] = char(0xA5);
        const QString a = writeArchive(bytes);
        const QString out = freshDir();
        const int r = api.run("-x " + Q(a) + " " + Q(out));
        QCOMPARE(r, int(ARC_ERR_CHECKSUM));
        QVERIFY(!QFile::exists(out + "sub/numbers.txt"));
        QCOMPARE(ReadFile(out + "hello.txt"), QByteArray("hello\n"));
        // The damage is that entry's alone: the ones after it are written.
        QCOMPARE(ReadFile(out + "日本語/ファイル.txt"), ReadFile(kDir + "src/日本語/ファイル.txt"));
        QCOMPARE(Leftovers(out), QStringList());
    }

    // Entries whose central and local facts differ, or that other tools wrote in their own ways: each is written
    // whole, and the ones after it too.
    void entriesOtherToolsWrite_data()
    {
        QTest::addColumn<QList<Member>>("members");
        QTest::addColumn<int>("error");
        QTest::addColumn<Tree_t>("tree");
        Member dosFolder{"folder"};
        dosFolder.dosAttributes = 0x10;
        QTest::newRow("MS-DOS folder without a slash")
            << QList<Member>{dosFolder, {"folder\\in.txt", "x"}, {"after.txt", "y"}} << 0
            << Tree_t{{"folder/", ""}, {"folder/in.txt", "x"}, {"after.txt", "y"}};
        Member renamed{"central.txt", "x"};
        renamed.localName = "local.txt";
        QTest::newRow("local name other than the central one")
            << QList<Member>{renamed, {"after.txt", "y"}} << 0
            << Tree_t{{"central.txt", "x"}, {"after.txt", "y"}};
        Member fourGiB{"five.txt", "12345"};
        fourGiB.deflate = true;
        fourGiB.zip64Size = 5 + (uint64_t(1) << 32);
        QTest::newRow("size stated 4 GiB too large") << QList<Member>{fourGiB, {"after.txt", "y"}} << 0
            << Tree_t{{"five.txt", "12345"}, {"after.txt", "y"}};
        Member wrongSize = fourGiB;
        wrongSize.zip64Size = 5 + (uint64_t(1) << 32) + 3;
        QTest::newRow("size stated otherwise too large") << QList<Member>{wrongSize, {"after.txt", "y"}}
            << int(ARC_ERR_CHECKSUM) << Tree_t{{"after.txt", "y"}};
        Member link{"l", "after.txt", 0120777};
        link.method = 77;
        QTest::newRow("link of an unknown method") << QList<Member>{link, {"after.txt", "y"}}
            << int(ARC_ERR_UNSUPPORTED_METHOD) << Tree_t{{"after.txt", "y"}};
    }
    void entriesOtherToolsWrite()
    {
        QFETCH(QList<Member>, members);
        QFETCH(int, error);
        QFETCH(Tree_t, tree);
        const QString a = writeArchive(Zip(members));
        const QString out = freshDir();
        QString report;
        const int r = api.run("-x " + Q(a) + " " + Q(out), &report);
        QVERIFY2(r == error, qPrintable(QString::number(r, 16) + "\n" + report));
        QCOMPARE(Tree(out), tree);
        QCOMPARE(Leftovers(out), QStringList());
        QCOMPARE(api.run("-t " + Q(a), &report), error);
    }

    void unixTimeFields_data()
    {
        QTest::addColumn<Member>("member");
        constexpr uint32_t kTime = 1700000000; // far from the DOS stamp of 2021 the records carry
        Member ut{"ut.txt", "x", 0100644};
        ut.localExtra = ExtraField(0x5455, QByteArray(1, '\x03') + Le32Bytes(kTime) + Le32Bytes(kTime));
        ut.centralExtra = ExtraField(0x5455, QByteArray(1, '\x03'));
        QTest::newRow("extended stamp only in the local header") << ut;
        Member ux{"ux.txt", "x"};
        ux.centralExtra = ExtraField(0x5855, Le32Bytes(kTime - 50) + Le32Bytes(kTime));
        QTest::newRow("old Unix field") << ux;
        Member both{"both.txt", "x", 0100644};
        both.centralExtra = ExtraField(0x5855, Le32Bytes(0) + Le32Bytes(kTime - 3600)) + ExtraField(0x5455, QByteArray(1, '\x01') + Le32Bytes(kTime));
        QTest::newRow("extended stamp before the old field") << both;
    }
    void unixTimeFields()
    {
        QFETCH(Member, member);
        const QString a = writeArchive(Zip({member}));
        const QString out = freshDir();
        QCOMPARE(api.run("-x " + Q(a) + " " + Q(out)), 0);
        QCOMPARE(QFileInfo(out + QString::fromUtf8(member.name)).lastModified().toSecsSinceEpoch(), qint64(1700000000));
    }
};

QTEST_GUILESS_MAIN(TestUnzip)
#include "tst_unzip.moc"
