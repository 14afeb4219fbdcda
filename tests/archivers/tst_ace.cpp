// The ACE interface over the sample archives: ACE 1.0 and 2.0 with their modes, solid archives, volumes, CP932
// names and encrypted members, extracted and tested and compared with their expected contents; damaged copies.
#include "AceApi.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(LegacyFixture)

namespace {

QString Copy(const QString& from, const QString& to, qint64 flipAt = -1)
{
    QByteArray b = ReadFile(from);
    if (flipAt >= 0)
        b[flipAt] = char(b[flipAt] ^ 0x5A);
    return WriteFile(to, b);
}

}

class TestAce : public QObject {
    Q_OBJECT
    AceApi api_;

private slots:
    void initTestCase() { QVERIFY(api_.complete()); }

    void fixtures_data()
    {
        QTest::addColumn<LegacyFixture>("fixture");
        for (const LegacyFixture& f : LegacyFixtures("ace"))
            if (!f.hostile && !f.file.startsWith(u"passwd"))
                QTest::newRow(qPrintable(f.file)) << f;
    }

    // Every member extracted and tested; the headers name every entry with its size.
    void fixtures()
    {
        QFETCH(LegacyFixture, fixture);
        QTemporaryDir out;
        const AceApi::Walk w = api_.walk(AceFixture(fixture.file), ACE_EXTRACT, QFile::encodeName(out.path()));
        QCOMPARE(w.lastRead, int(ACE_END_OF_ARCHIVE));
        for (auto it = w.results.begin(); it != w.results.end(); ++it)
            QVERIFY2(it.value() == 0, it.key() + " -> " + QByteArray::number(it.value(), 16));
        QCOMPARE(CompareWithEntries(out.path(), fixture.entries), QString());

        QMap<QString, qint64> sizes;
        for (const AceEntryHeader& h : w.headers) {
            QCOMPARE(bool(h.Attributes & ACE_ATTR_DIRECTORY), QByteArray(h.EntryName).endsWith('/') ||
                                                                   QFileInfo(out.filePath(h.EntryName)).isDir());
            sizes[QString::fromUtf8(h.EntryName)] = qint64(h.UnpackedSize);
            if (!(h.Attributes & ACE_ATTR_DIRECTORY)) {
                const QByteArray data = ReadFile(out.filePath(QString::fromUtf8(h.EntryName)));
                QCOMPARE(h.FileCrc, uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(data.constData()),
                                                     uInt(data.size()))));
            }
        }
        QCOMPARE(sizes.size(), fixture.entries.size());
        for (const LegacyEntry& e : fixture.entries)
            QCOMPARE(sizes.value(e.name, -1), e.folder ? 0 : e.size);

        const AceApi::Walk t = api_.walk(AceFixture(fixture.file), ACE_TEST);
        QCOMPARE(t.results.size(), w.results.size());
        for (int r : t.results)
            QCOMPARE(r, 0);
    }

    void fieldsAsStored()
    {
        const AceApi::Walk w = api_.walk(AceFixture("ALCHT.ACE"), ACE_SKIP);
        QCOMPARE(w.headers.size(), 1);
        QCOMPARE(w.headers[0].UnpackedSize, uint64_t(103688));
        QCOMPARE(w.headers[0].PackedSize, uint64_t(180));
        // A member across three volumes: its packed size is that of all its parts.
        const AceApi::Walk v = api_.walk(AceFixture("multivolume.ace"), ACE_SKIP);
        uint64_t packed = 0;
        for (const AceEntryHeader& h : v.headers)
            packed += h.PackedSize;
        QVERIFY(packed > 65600 * 2 && packed < 65600 * 2 + 38243);
        // Shift-JIS names whose second bytes are 0x5C are one character, not a separator.
        const AceApi::Walk s = api_.walk(AceFixture("sjis_nested.ace"), ACE_SKIP);
        QCOMPARE(s.headers.size(), 3);
        QCOMPARE(QString::fromUtf8(s.headers[2].EntryName), QStringLiteral("文書/能力/予定表.txt"));
    }

    // A member of a solid archive needs the members before it, also when they were skipped.
    void solidMemberAfterSkips_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("member");
        QTest::newRow("1.0, 229 members") << "ZGFX2.ace" << "ZGFX2/extra/sub/InGame.pal";
        QTest::newRow("2.0 over two volumes") << "multivol2.ace" << "multivol2/yad.m4";
        QTest::newRow("2.0 sound") << "dir2.ace" << "dir2/notification.wav";
    }
    void solidMemberAfterSkips()
    {
        QFETCH(QString, archive);
        QFETCH(QString, member);
        QTemporaryDir out;
        const intptr_t h = api_.openArchive(AceFixture(archive), ACE_OPEN_EXTRACT);
        QVERIFY(h);
        AceEntryHeader hdr;
        int result = -1;
        while (api_.readHeader(h, &hdr) == ACE_OK) {
            if (QString::fromUtf8(hdr.EntryName) != member) {
                QCOMPARE(api_.processFile(h, ACE_SKIP, ""), 0);
                continue;
            }
            result = api_.processFile(h, ACE_EXTRACT, QFile::encodeName(out.filePath(member)).constData());
        }
        api_.close(h);
        QCOMPARE(result, 0);
        QList<LegacyEntry> expected;
        for (const LegacyFixture& f : LegacyFixtures("ace"))
            if (f.file == archive)
                for (const LegacyEntry& e : f.entries)
                    if (e.name == member)
                        expected << e;
        QCOMPARE(expected.size(), 1);
        QCOMPARE(Sha256Hex(ReadFile(out.filePath(member))), expected[0].sha256);
    }

    void passwords_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QByteArray>("password");  // null: none set
        QTest::addColumn<int>("result");
        QTest::newRow("2.0, none") << "passwd2.ace" << QByteArray() << int(ACE_PASSWORD_NEEDED);
        QTest::newRow("2.0, right") << "passwd2.ace" << QByteArray("1234") << 0;
        QTest::newRow("2.0, wrong") << "passwd2.ace" << QByteArray("1235") << int(ARC_ERR_PASSWORD);
        QTest::newRow("1.0, none") << "passwd.ace" << QByteArray() << int(ACE_PASSWORD_NEEDED);
        // The 1.0 member does not decrypt with its upstream password under ACE 2.0's scheme.
        QTest::newRow("1.0, 1234") << "passwd.ace" << QByteArray("1234") << int(ARC_ERR_PASSWORD);
    }
    void passwords()
    {
        QFETCH(QString, archive);
        QFETCH(QByteArray, password);
        QFETCH(int, result);
        const char* pw = password.isNull() ? nullptr : password.constData();
        QCOMPARE(api_.walk(AceFixture(archive), ACE_TEST, {}, pw).results.first(), result);
        QTemporaryDir out;
        const AceApi::Walk w = api_.walk(AceFixture(archive), ACE_EXTRACT, QFile::encodeName(out.path()), pw);
        QCOMPARE(w.results.first(), result);
        if (result == 0)
            QCOMPARE(Sha256Hex(ReadFile(out.filePath(QString::fromUtf8(w.headers[0].EntryName)))),
                     QByteArray("f91b625e13cafdeb1d854c9422c2912f9fa804cc94e77f78e081513fdc7eaa7b"));
        else
            QCOMPARE(FileTree(out.path()), QStringList());
        // Without a password even the skip says so: the probes learn of it that way.
        if (password.isNull())
            QCOMPARE(api_.walk(AceFixture(archive), ACE_SKIP).results.first(), int(ACE_PASSWORD_NEEDED));
    }

    void wideSizes()
    {
        QTemporaryDir dir;
        const QString path = WriteFile(dir.filePath("wide.ace"),
                                       AceStoredArchive({{"sub", {}, true, true}, {"sub\\w.txt", "wide sizes\n", false, true},
                                                         {"n.txt", "narrow\n", false, false}}));
        QTemporaryDir out;
        const AceApi::Walk w = api_.walk(QFile::encodeName(path), ACE_EXTRACT, QFile::encodeName(out.path()));
        QCOMPARE(w.headers.size(), 3);
        QCOMPARE(w.headers[1].UnpackedSize, uint64_t(11));
        QCOMPARE(ReadFile(out.filePath("sub/w.txt")), QByteArray("wide sizes\n"));
        QCOMPARE(ReadFile(out.filePath("n.txt")), QByteArray("narrow\n"));
        QCOMPARE(w.lastRead, int(ACE_END_OF_ARCHIVE));
    }

    // Damage shows as an error of the member it hits; nothing half-written stays behind.
    void damagedCopies()
    {
        QTemporaryDir dir;
        // A byte of the packed data of onefile.ace's one member.
        const QString flipped = Copy(LegacyDir("ace") + "onefile.ace", dir.filePath("flipped.ace"), 6000);
        QVERIFY(api_.walk(QFile::encodeName(flipped), ACE_TEST).results.first() != 0);
        QTemporaryDir out;
        QVERIFY(api_.walk(QFile::encodeName(flipped), ACE_EXTRACT, QFile::encodeName(out.path())).results.first() != 0);
        QCOMPARE(FileTree(out.path()), QStringList());

        // The last volume missing: the member that goes on into it fails, the ones before are whole, the ones
        // after are not there.
        Copy(LegacyDir("ace") + "multivolume.ace", dir.filePath("set.ace"));
        Copy(LegacyDir("ace") + "multivolume.c00", dir.filePath("set.c00"));
        QTemporaryDir part;
        const AceApi::Walk w = api_.walk(QFile::encodeName(dir.filePath("set.ace")), ACE_EXTRACT,
                                         QFile::encodeName(part.path()));
        QCOMPARE(w.results.value("aclocal/alsa.m4"), 0);
        QCOMPARE(w.results.value("aclocal/ltargz.m4", -1), int(ARC_ERR_READ));
        QVERIFY(!w.results.contains("aclocal/yad.m4"));
        QVERIFY(!QFile::exists(part.filePath("aclocal/ltargz.m4")));
        QVERIFY(Leftovers(part.path()).isEmpty());

        // A damaged header ends the walk after the members before it.
        QByteArray bytes = AceStoredArchive({{"a.txt", "alpha\n"}, {"b.txt", "bravo\n"}});
        bytes[bytes.size() - 8] = 'X';  // inside b.txt's header
        const QString cut = WriteFile(dir.filePath("cut.ace"), bytes);
        const AceApi::Walk c = api_.walk(QFile::encodeName(cut), ACE_TEST);
        QCOMPARE(c.results.keys(), QList<QByteArray>{"a.txt"});
        QCOMPARE(c.lastRead, int(ARC_ERR_BROKEN_HEADER));
    }

private:
    static QStringList Leftovers(const QString& dir)
    {
        QStringList found;
        for (const QString& p : FileTree(dir))
            if (QFileInfo(p).fileName().startsWith(u".brsk-"))
                found << p;
        return found;
    }
};

QTEST_GUILESS_MAIN(TestAce)
#include "tst_ace.moc"
