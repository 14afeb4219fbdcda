// Hostile ISH texts: names that would leave the output folder, headers that claim more than the text holds (a
// size, a volume count), a text whose first header lies far in, and cut or damaged copies of the samples.
// Nothing is written outside the folder, nothing but whole files is written, and nothing crashes.
#include "IshApi.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

int gCalls = 0;
int gStopAt = 0;
// Zero answers stop, as for every library but UnZip and Tar.
int16_t StopAt(intptr_t, uint32_t, uint32_t, ArcExtractInfo*) { return ++gCalls >= gStopAt ? 0 : 1; }

}

class TestIshHostile : public QObject {
    Q_OBJECT
    IshApi api_;

private slots:
    void initTestCase() { QVERIFY(api_.complete()); }

    void names_data()
    {
        QTest::addColumn<QByteArray>("name11");  // the 8.3 fields as stored
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("plain") << QByteArray("PLAIN   TXT") << 0 << QStringList{"PLAIN.TXT"};
        QTest::newRow("dot dot") << QByteArray("..         ") << int(ARC_ERR_UNSAFE_PATH) << QStringList();
        QTest::newRow("separators") << QByteArray("../a/b  TXT") << 0 << QStringList{".._a_b.TXT"};
        QTest::newRow("backslash") << QByteArray("..\\EVIL TXT") << 0 << QStringList{".._EVIL.TXT"};
    }
    void names()
    {
        QFETCH(QByteArray, name11);
        QFETCH(int, result);
        QFETCH(QStringList, written);
        QTemporaryDir root;
        const QString text = WriteFile(root.filePath("h.ish"), ishmake::Jis7Text(name11, "hostile name\n"));
        const QString out = root.filePath("out");
        QDir().mkpath(out);
        QCOMPARE(api_.decode(text, out), result);
        QCOMPARE(FileTree(out), written);
        QCOMPARE(FileTree(root.path()).size(), 2 + written.size());
    }

    // A header that claims 4 GiB over one block of lines: an error, no allocation of that size, nothing written.
    void claimedSize()
    {
        QTemporaryDir root;
        const QString text =
            WriteFile(root.filePath("big.ish"), ishmake::Jis7Text("BIG     BIN", "small\n", 0xFFFFFFF0u));
        QTemporaryDir out;
        QCOMPARE(api_.decode(text, out.path()), int(ARC_ERR_CHECKSUM));
        QCOMPARE(FileTree(out.path()), QStringList());
    }

    // Volume counts beyond what a one-byte volume number can reach are no header: refused before anything is
    // sized (4 billion volumes once asked for 32 GiB and aborted the caller, 2^24 took 600 MB). 255 is a set.
    void volumeCounts_data()
    {
        QTest::addColumn<uint>("size");
        QTest::addColumn<uint>("perVolume");
        QTest::addColumn<int>("result");
        QTest::newRow("2^32 volumes") << 0xFFFFFFFEu << 1u << int(ARC_ERR_NOT_ARCHIVE);
        QTest::newRow("2^24 volumes") << (1u << 24) << 1u << int(ARC_ERR_NOT_ARCHIVE);
        QTest::newRow("256 volumes") << 25600u << 100u << int(ARC_ERR_NOT_ARCHIVE);
        QTest::newRow("255 volumes") << 25500u << 100u << int(ARC_ERR_CHECKSUM);
    }
    void volumeCounts()
    {
        QFETCH(uint, size);
        QFETCH(uint, perVolume);
        QFETCH(int, result);
        QTemporaryDir root;
        const QByteArray slice(int(std::min(perVolume, 3000u)), 'v');
        const QString text = WriteFile(root.filePath("VOL.i01"), ishmake::Jis7Text("VOL     BIN", slice, size, 1, perVolume));
        int listed = -1;
        const QString list = api_.list(text, &listed);
        QCOMPARE(listed, result == int(ARC_ERR_NOT_ARCHIVE) ? result : 0);
        if (listed == 0)
            QVERIFY2(list.contains(QStringLiteral("分割 1/255 破損")), qPrintable(list));
        const QString out = root.filePath("out");
        QCOMPARE(api_.decode(text, out), result);
        QCOMPARE(FileTree(out), QStringList());
    }

    // The type probe lists every file it does not otherwise know: a text whose first header lies beyond its
    // first 16 MiB is not read to the end and counts as no ISH text; chatter after the files is read through.
    void headerFarIn_data()
    {
        QTest::addColumn<bool>("chatterFirst");
        QTest::addColumn<int>("result");
        QTest::newRow("chatter, then a file") << true << int(ARC_ERR_NOT_ARCHIVE);
        QTest::newRow("a file, then chatter") << false << 0;
    }
    void headerFarIn()
    {
        QFETCH(bool, chatterFirst);
        QFETCH(int, result);
        QTemporaryDir root;
        QFile f(root.filePath("log.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray ish = ishmake::Jis7Text("FAR     TXT", "far in\n");
        const QByteArray chatter = QByteArray(99, 'x') + '\n';
        if (!chatterFirst)
            f.write(ish);
        for (int i = 0; i < (17 << 20) / chatter.size(); ++i)
            f.write(chatter);
        if (chatterFirst)
            f.write(ish);
        f.close();
        int listed = -1;
        api_.list(f.fileName(), &listed, 512);
        QCOMPARE(listed, result);
    }

    // The progress callback of the decoding window is asked while a long text is read (every MiB) and while a
    // file is written; its stop answer ends the run with 0x8020 and leaves no file.
    void stopAnswer_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<bool>("chatter");  // 17 MiB of it behind the file
        QTest::newRow("while the text is read") << 2 << true;
        QTest::newRow("at the file's end") << 2 << false;
    }
    void stopAnswer()
    {
        QFETCH(int, stopAt);
        QFETCH(bool, chatter);
        const auto setOwner = api_.lib.resolve<ArcSetOwnerWindowExFn>("IshSetOwnerWindowEx");
        const auto killOwner = api_.lib.resolve<ArcKillOwnerWindowExFn>("IshKillOwnerWindowEx");
        QVERIFY(setOwner && killOwner);
        QTemporaryDir root;
        QFile f(root.filePath("long.ish"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ishmake::Jis7Text("LONG    TXT", QByteArray(3000, 'l')));
        const QByteArray line = QByteArray(99, 'x') + '\n';
        for (int i = 0; chatter && i < (17 << 20) / line.size(); ++i)
            f.write(line);
        f.close();
        const intptr_t hwnd = 41;
        QVERIFY(setOwner(hwnd, &StopAt));
        gCalls = 0;
        gStopAt = stopAt;
        const QString out = root.filePath("out");
        QString cmd = IshApi::Quote(f.fileName()) + QStringLiteral(" /f=") + IshApi::Quote(out + u'/');
        QCOMPARE(api_.ish(hwnd, cmd.toUtf8().constData()), int(ARC_ERR_STOPPED));
        QCOMPARE(gCalls, stopAt);
        QCOMPARE(FileTree(out), QStringList());
        QVERIFY(killOwner(hwnd));
    }

    // Cut and damaged copies of a sample: a file is written whole and right, or not at all, and the answer says
    // whether every file the text holds was written.
    void cutAndDamaged()
    {
        QMap<QString, QByteArray> expected;  // name -> SHA-256
        for (const LegacyFixture& f : LegacyFixtures("ish"))
            if (f.file == "sample_sjis.ish")
                for (const LegacyEntry& e : f.entries)
                    expected[e.name] = e.sha256;
        QVERIFY(!expected.isEmpty());
        QTemporaryDir dir;
        const auto run = [&](const QByteArray& bytes, const QString& what, bool oneByteChanged) {
            const QString p = WriteFile(dir.filePath("x.ish"), bytes);
            QTemporaryDir out;
            const int r = api_.decode(p, out.path());
            const QMap<QString, QByteArray> written = FileContents(out.path());
            for (auto it = written.begin(); it != written.end(); ++it)
                QVERIFY2(expected.value(it.key()) == Sha256Hex(it.value()), qPrintable(what + ": " + it.key()));
            QVERIFY2(FileTree(out.path()) == written.keys(), qPrintable(what + ": something else was left"));
            int listed = -1;
            const QString list = api_.list(p, &listed);
            QVERIFY2(listed == 0 || listed == int(ARC_ERR_NOT_ARCHIVE), qPrintable(what));
            // One changed byte spoils one line, which the block's check lines rebuild.
            if (oneByteChanged) {
                QVERIFY2(r == 0 && written.size() == expected.size(), qPrintable(what + QStringLiteral(": %1").arg(r, 0, 16)));
                return;
            }
            if (r == int(ARC_ERR_NOT_ARCHIVE)) {
                QVERIFY2(written.isEmpty() && listed == int(ARC_ERR_NOT_ARCHIVE), qPrintable(what));
                return;
            }
            QVERIFY2(r == 0 || r == int(ARC_ERR_CHECKSUM), qPrintable(what + QStringLiteral(": %1").arg(r, 0, 16)));
            // Success exactly when every file the text holds (as far as it goes) was written.
            QVERIFY2((r == 0) == list.contains(QStringLiteral("ファイル数: %1\n").arg(written.size())), qPrintable(what));
        };
        const QByteArray text = ReadFile(LegacyDir("ish") + "sample_sjis.ish");
        for (int n = 0; n < text.size(); n += 331)
            run(text.left(n), QStringLiteral("cut at %1").arg(n), false);
        run(text, QStringLiteral("whole"), true);
        for (int at = 0; at < text.size(); at += 257) {
            QByteArray b = text;
            b[at] = char(b[at] ^ 0x21);
            run(b, QStringLiteral("byte %1 changed").arg(at), true);
        }
    }
};

QTEST_GUILESS_MAIN(TestIshHostile)
#include "tst_ishhostile.moc"
