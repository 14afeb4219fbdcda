// Encrypted RAR archives: the key derivations against known answers, then RAR 3 and RAR 5 entries and encrypted
// headers from the generator, with the right password, a wrong one, none, and hostile encryption fields.
#include "RarApi.h"
#include "RarCrypto.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const char* const kPassword = "pässwörd";

QByteArray Hex(const uint8_t* p, size_t n) { return QByteArray(reinterpret_cast<const char*>(p), qsizetype(n)).toHex(); }

QByteArray BigText()
{
    QByteArray b;
    for (int i = 0; i < 6000; ++i)
        b += "line " + QByteArray::number(i).rightJustified(5, '0') + " of the large entry\n";
    return b;
}

// What rargen.py stores: the encrypted set and the plain set (every entry encrypted in the -hp archives).
QMap<QString, QByteArray> SecretFiles()
{
    return {{"docs/a.txt", "hello from a stored entry\n"}, {"big.txt", BigText()}, {"plain.txt", "not encrypted\n"}};
}
int g_decoded = 0;   // calls of the data callback
int CountDecoded(unsigned char*, int32_t)
{
    ++g_decoded;
    return 1;
}

QMap<QString, QByteArray> PlainFiles()
{
    return {{"docs/readme.txt", "read me\n"}, {"hello.txt", "hello from a stored entry\n"}, {"empty.txt", ""},
            {"big.txt", BigText()}};
}

}  // namespace

class TestRarCrypto : public QObject {
    Q_OBJECT
    RarApi api_;

    // Extracts every entry with `password` (nullptr: none set): the results of the processing and of the last
    // header read, or the negated open result.
    QList<int> extractAll(const QByteArray& fixture, const char* password, const QString& out)
    {
        QList<int> results;
        uint32_t openResult = 0;
        const intptr_t h = api_.openArchive(RarFixture(fixture.constData()), RAR_OPEN_EXTRACT, &openResult);
        if (!h)
            return {-int(openResult)};
        if (password)
            api_.setPassword(h, password);
        RarEntryHeader hdr;
        int rc;
        while ((rc = api_.readHeader(h, &hdr)) == 0)
            results << api_.processFile(h, RAR_EXTRACT, "", QFile::encodeName(out) + "/" + hdr.EntryName);
        results << rc;
        api_.close(h);
        return results;
    }

    // Relative path -> contents of every file below dir (folders left out).
    static QMap<QString, QByteArray> Files(const QString& dir)
    {
        QMap<QString, QByteArray> got;
        for (const QString& rel : FileTree(dir))
            if (!QFileInfo(QDir(dir).filePath(rel)).isDir())
                got[rel] = ReadFile(QDir(dir).filePath(rel));
        return got;
    }

private slots:
    void initTestCase() { QVERIFY(api_.complete()); }

    void keyDerivations()
    {
        // RFC 7914, section 11 (the first 32 bytes of each).
        const uint32_t one = 1, many = 80000;
        uint8_t out[1][32];
        rar::Pbkdf2Sha256("passwd", reinterpret_cast<const uint8_t*>("salt"), 4, &one, 1, out);
        QCOMPARE(Hex(out[0], 32), QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
        rar::Pbkdf2Sha256("Password", reinterpret_cast<const uint8_t*>("NaCl"), 4, &many, 1, out);
        QCOMPARE(Hex(out[0], 32), QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"));

        // The generator's derivations (tests/fixtures/rargen.py, checked there against FIPS and RFC vectors).
        uint8_t salt[16];
        for (int i = 0; i < 16; ++i)
            salt[i] = uint8_t(i);
        rar::Rar3Key k3;
        rar::DeriveRar3(kPassword, salt, 8, k3);
        QCOMPARE(Hex(k3.key, 16), QByteArray("742187f4830c950b8b197fd30c2700b7"));
        QCOMPARE(Hex(k3.iv, 16), QByteArray("e8e2fcf6ca3788751d4d3e47d9a5c0c3"));
        rar::Rar5Key k5;
        rar::DeriveRar5(kPassword, salt, 4, k5);
        QCOMPARE(Hex(k5.key, 32), QByteArray("2abae4312192d19223eb226c4cf3eda6c0d660cdf7a8de64e0d43d9a23ad92fa"));
        QCOMPARE(Hex(k5.hashKey, 32), QByteArray("2a993d98cbc2b465bc0acb30ddb1e6d212745702dc098f0ef6a6bce19ef7c58e"));
        QCOMPARE(Hex(k5.check, 8), QByteArray("c288619b95c481bf"));
        QCOMPARE(rar::Rar5TweakCrc(k5.hashKey, 0x12345678), 0xcf8866b6u);
    }

    // One derivation per password, salt and count in a run: the entries of an archive share a salt, and each
    // derivation may take a second. A cached key is the key that would be derived.
    void keysDerivedOncePerRun()
    {
        uint8_t salt[16], other[16];
        for (int i = 0; i < 16; ++i) {
            salt[i] = uint8_t(i);
            other[i] = uint8_t(i + 1);
        }
        rar::KeyCache cache;
        rar::Rar5Key k5, direct5;
        for (int entry = 0; entry < 5; ++entry)
            cache.rar5(kPassword, salt, 4, k5);
        QCOMPARE(cache.derivations(), size_t(1));
        rar::DeriveRar5(kPassword, salt, 4, direct5);
        QCOMPARE(Hex(k5.key, 32), Hex(direct5.key, 32));
        QCOMPARE(Hex(k5.check, 8), Hex(direct5.check, 8));
        // Any of the three differing is another key.
        cache.rar5("another", salt, 4, k5);
        cache.rar5(kPassword, other, 4, k5);
        cache.rar5(kPassword, salt, 5, k5);
        QCOMPARE(cache.derivations(), size_t(4));
        rar::DeriveRar5(kPassword, salt, 5, direct5);
        QCOMPARE(Hex(k5.key, 32), Hex(direct5.key, 32));
        rar::Rar3Key k3, direct3;
        cache.rar3(kPassword, salt, 8, k3);
        cache.rar3(kPassword, salt, 8, k3);
        QCOMPARE(cache.derivations(), size_t(5));
        rar::DeriveRar3(kPassword, salt, 8, direct3);
        QCOMPARE(Hex(k3.key, 16), Hex(direct3.key, 16));
        QCOMPARE(Hex(k3.iv, 16), Hex(direct3.iv, 16));
    }

    void rightPassword_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::addColumn<bool>("lockedHeaders");
        QTest::newRow("RAR 3 entries") << QByteArray("secret4.rar") << false;
        QTest::newRow("RAR 5 entries") << QByteArray("secret5.rar") << false;
        QTest::newRow("RAR 5, transformed checksums") << QByteArray("tweaked5.rar") << false;
        QTest::newRow("RAR 3 encrypted headers") << QByteArray("lockedpw4.rar") << true;
        QTest::newRow("RAR 5 encrypted headers") << QByteArray("lockedpw5.rar") << true;
    }
    void rightPassword()
    {
        QFETCH(QByteArray, fixture);
        QFETCH(bool, lockedHeaders);
        QTemporaryDir out;
        const QList<int> results = extractAll(fixture, kPassword, out.path());
        QCOMPARE(results.last(), int(RAR_END_ARCHIVE));
        QCOMPARE(results.count(0), results.size() - 1);
        QCOMPARE(Files(out.path()), lockedHeaders ? PlainFiles() : SecretFiles());
        // Listing shows the encrypted entries as such.
        const intptr_t h = api_.openArchive(RarFixture(fixture.constData()), RAR_OPEN_LIST);
        QVERIFY(h);
        api_.setPassword(h, kPassword);
        RarEntryHeader hdr;
        QStringList encrypted;
        while (api_.readHeader(h, &hdr) == 0) {
            if (hdr.Flags & RAR_ENTRY_ENCRYPTED)
                encrypted << hdr.EntryName;
            api_.processFile(h, RAR_SKIP, "", "");
        }
        api_.close(h);
        QVERIFY(encrypted.contains("big.txt"));
        QCOMPARE(encrypted.contains("plain.txt"), false);
    }

    // Short headers in front of encrypted data: the right password opens every entry, whether it is set before
    // the first header is read (a test run) or after it (the program's extraction asks once it has seen one).
    void shortNames_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::addColumn<bool>("passwordFirst");
        for (const char* v : {"4", "5"}) {
            QTest::addRow("RAR %s, password first", v) << QByteArray("shortnames") + v + ".rar" << true;
            QTest::addRow("RAR %s, password after the first header", v) << QByteArray("shortnames") + v + ".rar" << false;
        }
    }
    void shortNames()
    {
        QFETCH(QByteArray, fixture);
        QFETCH(bool, passwordFirst);
        const QStringList names{"a", "a.text", "ab.text", QString(36, u'n') + ".txt"};
        for (const int op : {RAR_TEST, RAR_EXTRACT}) {
            QTemporaryDir out;
            const intptr_t h = api_.openArchive(RarFixture(fixture.constData()), RAR_OPEN_EXTRACT);
            QVERIFY(h);
            if (passwordFirst)
                api_.setPassword(h, kPassword);
            RarEntryHeader hdr;
            QStringList seen;
            int rc;
            while ((rc = api_.readHeader(h, &hdr)) == 0) {
                if (!passwordFirst)
                    api_.setPassword(h, kPassword);
                seen << hdr.EntryName;
                QCOMPARE(api_.processFile(h, op, "", QFile::encodeName(out.path()) + "/" + hdr.EntryName), 0);
            }
            api_.close(h);
            QCOMPARE(rc, int(RAR_END_ARCHIVE));
            QCOMPARE(seen, names);
            if (op == RAR_EXTRACT)
                for (const QString& name : names)
                    QCOMPARE(ReadFile(out.filePath(name)), QByteArray("hello from a stored entry\n"));
        }
    }

    void wrongOrNoPassword_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::addColumn<bool>("withPassword");
        QTest::addColumn<QList<int>>("results");
        QTest::addColumn<QStringList>("written");
        const QList<int> entries{0, RAR_BAD_PASSWORD, RAR_BAD_PASSWORD, 0, RAR_END_ARCHIVE};
        for (const char* f : {"secret4.rar", "secret5.rar", "tweaked5.rar"}) {
            QTest::addRow("%s, wrong", f) << QByteArray(f) << true << entries << QStringList{"plain.txt"};
            QTest::addRow("%s, none", f) << QByteArray(f) << false << entries << QStringList{"plain.txt"};
        }
        for (const char* f : {"lockedpw4.rar", "lockedpw5.rar", "locked4.rar", "locked5.rar"}) {
            QTest::addRow("%s, wrong", f) << QByteArray(f) << true << QList<int>{RAR_BAD_PASSWORD} << QStringList{};
            QTest::addRow("%s, none", f) << QByteArray(f) << false << QList<int>{RAR_BAD_PASSWORD} << QStringList{};
        }
    }
    void wrongOrNoPassword()
    {
        QFETCH(QByteArray, fixture);
        QFETCH(bool, withPassword);
        QFETCH(QList<int>, results);
        QFETCH(QStringList, written);
        QTemporaryDir out;
        QCOMPARE(extractAll(fixture, withPassword ? "wrong" : nullptr, out.path()), results);
        QCOMPARE(Files(out.path()).keys(), written);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), written);  // no temporary files either
    }

    // RAR 5 stores a check value of the password: a wrong one is refused before any data is decoded (without the
    // check it would fail only later, by the checksum of data decoded with the wrong key).
    void wrongPasswordDecodesNothing_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("extract") << int(RAR_EXTRACT);
        QTest::newRow("test") << int(RAR_TEST);
    }
    void wrongPasswordDecodesNothing()
    {
        QFETCH(int, operation);
        QTemporaryDir out;
        const intptr_t h = api_.openArchive(RarFixture("secret5.rar"), RAR_OPEN_EXTRACT);
        QVERIFY(h);
        api_.setPassword(h, "wrong");
        api_.setDataProc(h, CountDecoded);
        RarEntryHeader hdr;
        int refused = 0;
        while (api_.readHeader(h, &hdr) == 0) {
            g_decoded = 0;
            const int rc = api_.processFile(h, operation, "", QFile::encodeName(out.path()) + "/" + hdr.EntryName);
            const QByteArray name(hdr.EntryName);
            if (name != "docs/a.txt" && name != "big.txt")
                continue;   // the folder and the entry that is not encrypted
            QCOMPARE(rc, int(RAR_BAD_PASSWORD));
            QVERIFY2(g_decoded == 0, hdr.EntryName);
            ++refused;
        }
        api_.close(h);
        QCOMPARE(refused, 2);
    }

    void headersOpenOnceThePasswordIsSet()
    {
        // The program reads the first header before it sets the password: the read can be made again.
        const intptr_t h = api_.openArchive(RarFixture("lockedpw5.rar"), RAR_OPEN_EXTRACT);
        QVERIFY(h);
        RarEntryHeader hdr;
        QCOMPARE(api_.readHeader(h, &hdr), int(RAR_BAD_PASSWORD));
        api_.setPassword(h, "wrong");
        QCOMPARE(api_.readHeader(h, &hdr), int(RAR_BAD_PASSWORD));
        api_.setPassword(h, kPassword);
        QCOMPARE(api_.readHeader(h, &hdr), 0);
        QCOMPARE(QByteArray(hdr.EntryName), QByteArray("docs"));
        api_.close(h);
    }

    void hostileFields_data()
    {
        QTest::addColumn<QByteArray>("fixture");
        QTest::addColumn<QList<int>>("results");
        // An iteration count of 2^31 is refused before any work; so is a header claiming one.
        QTest::newRow("entry count 2^31") << QByteArray("hugecount5.rar") << QList<int>{RAR_BAD_DATA, RAR_END_ARCHIVE};
        QTest::newRow("header count 2^31") << QByteArray("hugecountlocked5.rar") << QList<int>{-RAR_BAD_ARCHIVE};
        QTest::newRow("record cut in its check value") << QByteArray("cutrecord5.rar") << QList<int>{-RAR_BAD_ARCHIVE};
        QTest::newRow("header salt cut") << QByteArray("cutsalt4.rar") << QList<int>{RAR_BAD_ARCHIVE};
    }
    void hostileFields()
    {
        QFETCH(QByteArray, fixture);
        QFETCH(QList<int>, results);
        QTemporaryDir out;
        QCOMPARE(extractAll(fixture, kPassword, out.path()), results);
        QVERIFY(QDir(out.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRarCrypto)
#include "tst_rarcrypto.moc"
