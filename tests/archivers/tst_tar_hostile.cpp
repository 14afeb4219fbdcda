// tar32.so on hostile archives: every one answers an error number or extracts only what is safe, writes nothing
// outside the output folder, follows no link and leaves no half file. Also run under AddressSanitizer.
#include "ArcTestUtil.h"

#include <QTemporaryDir>

#include <sys/stat.h>

using namespace arctest;

namespace {

const QString kDir = QStringLiteral(BRSK_FIXTURES_DIR "/hostile/");

// Files the generator names so that an escape can be looked for.
QStringList EscapedFiles(const QString& workRoot)
{
    QStringList found;
    for (const QString& dir : {workRoot, QStringLiteral("/tmp"), QDir::tempPath()}) {
        QDirIterator it(dir, {QStringLiteral("brsk-hostile-*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
        while (it.hasNext())
            found << it.next();
    }
    return found;
}

}

class TestTarHostile : public QObject {
    Q_OBJECT

    CommonApi api;

private slots:
    void initTestCase() { QVERIFY(api.load(QStringLiteral("Tar32.dll"), "Tar")); }

    void extract_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("tree"); // exactly what the output folder holds afterwards
        QTest::newRow("dot-dot") << "tar-dotdot.tar" << 0x8030 << QStringList{"after.txt", "ok.txt"};
        QTest::newRow("absolute") << "tar-absolute.tar" << 0
                                  << QStringList{"ok.txt", "tmp/", "tmp/brsk-hostile-absolute.txt"};
        // Links out are refused; the files "through" them then land in real folders inside.
        QTest::newRow("link out, then through it")
            << "tar-symlink-escape.tar" << 0x8030
            << QStringList{"ok.txt", "outlink/", "outlink/brsk-hostile-link.txt", "uplink/",
                           "uplink/brsk-hostile-uplink.txt"};
        QTest::newRow("link chain") << "tar-symlink-chain.tar" << 0x8030 << QStringList{"a/", "a/l@", "ok.txt"};
        QTest::newRow("link inside, no write through it")
            << "tar-symlink-inside.tar" << 0x8030 << QStringList{"inlink@", "ok.txt", "real/"};
        QTest::newRow("hard links out") << "tar-hardlink-escape.tar" << -1 << QStringList{"ok.txt"};
        QTest::newRow("truncated") << "tar-truncated.tar" << 0x801A << QStringList{"ok.txt"};
        QTest::newRow("huge size") << "tar-hugesize.tar" << 0x801A << QStringList{"ok.txt"};
        QTest::newRow("huge base-256 size") << "tar-hugesize-b256.tar" << 0x801A << QStringList{"ok.txt"};
        QTest::newRow("broken checksum") << "tar-badchecksum.tar" << 0x8019 << QStringList{};
        QTest::newRow("truncated gzip stream") << "tar-truncated.tar.gz" << 0x801A << QStringList{"ok.txt"};
        // The gzip CRC closes the stream: the entries are out by then, but the command must not answer success.
        QTest::newRow("gzip CRC wrong") << "tar-badcrc.tar.gz" << 0x800C << QStringList{"noise.bin", "ok.txt"};
        // A lone .gz is checked before its one file takes its name.
        QTest::newRow("lone gzip CRC wrong") << "gz-badcrc.bin.gz" << 0x800C << QStringList{};
        // Damage past the tar end blocks, in the compressed stream's last bytes.
        QTest::newRow("xz footer cut off") << "tar-cutfooter.tar.xz" << 0x801A << QStringList{"ok.txt", "zeros.bin"};
        QTest::newRow("bzip2 stream CRC wrong")
            << "tar-badstreamcrc.tar.bz2" << 0x801A << QStringList{"ok.txt", "zeros.bin"};
        // 512 bytes of data at the end of a 2^60-byte sparse file: refused before a byte is written
        QTest::newRow("sparse file larger than the disk") << "tar-sparse-huge.tar" << 0x8005 << QStringList{"ok.txt"};
        // The Shift-JIS trail byte 0x5C of "ソ" and "表" is no separator.
        QTest::newRow("shift-jis 0x5c") << "tar-sjis5c.tar" << 0
                                        << QStringList{"ソフト.txt", "ソフト/", "ソフト/表.txt"};
        QTest::newRow("devices, FIFO, set-id") << "tar-special.tar" << 0 << QStringList{"ok.txt", "suid.sh"};
    }
    void extract()
    {
        QFETCH(QString, archive);
        QFETCH(int, result);
        QFETCH(QStringList, tree);
        QTemporaryDir tmp;
        const QString out = tmp.path() + QStringLiteral("/work/out/");
        QVERIFY(QDir().mkpath(out));
        QString report;
        const int r = api.run(QStringLiteral("-xvf ") + Q(kDir + archive) + u' ' + Q(out), &report);
        if (result >= 0)
            QCOMPARE(r, result);
        else
            QVERIFY2(r != 0, qPrintable(report)); // refused in some way; which number is the writer's choice
        QCOMPARE(Tree(out).keys(), tree);
        QCOMPARE(QDir(tmp.path() + QStringLiteral("/work")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                       QDir::Hidden),
                 QStringList{QStringLiteral("out")});
        QCOMPARE(EscapedFiles(tmp.path()), QStringList());
        if (tree.contains(QStringLiteral("suid.sh"))) {
            struct stat st;
            QCOMPARE(stat(QFile::encodeName(out + QStringLiteral("suid.sh")).constData(), &st), 0);
            QCOMPARE(st.st_mode & (S_ISUID | S_ISGID), mode_t(0));
            QVERIFY(st.st_mode & S_IXUSR);
        }
    }

    // A small archive claiming a 10 GiB sparse file: the file is written sparse (the holes are never written), so
    // neither the disk nor the time it takes grows with the claim.
    void sparseClaimWrittenSparse()
    {
        QTemporaryDir tmp;
        const QString out = tmp.path() + QStringLiteral("/out/");
        QVERIFY(QDir().mkpath(out));
        QString report;
        QCOMPARE(api.run(QStringLiteral("-xvf ") + Q(kDir + QStringLiteral("tar-sparse-10g.tar")) + u' ' + Q(out), &report), 0);
        // Names only: reading the 10 GiB file in whole would take that much memory.
        QStringList names = FileTree(out);
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("ok.txt"), QStringLiteral("sparse10g.bin")}));
        struct stat st;
        QCOMPARE(stat(QFile::encodeName(out + QStringLiteral("sparse10g.bin")).constData(), &st), 0);
        QCOMPARE(uint64_t(st.st_size), uint64_t(10) << 30);
        QVERIFY2(uint64_t(st.st_blocks) * 512 < 1024 * 1024, qPrintable(QString::number(st.st_blocks)));
        QFile f(out + QStringLiteral("sparse10g.bin"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.seek((qint64(10) << 30) - 65));
        QCOMPARE(f.read(65), QByteArray(1, '\0') + QByteArray(64, 'z'));
    }

    // Listing, counting and testing a hostile archive end with an answer, never a crash or a hang.
    void walkAndTest_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("testFails");
        QTest::newRow("truncated") << "tar-truncated.tar" << true;
        QTest::newRow("huge size") << "tar-hugesize.tar" << true;
        QTest::newRow("huge base-256 size") << "tar-hugesize-b256.tar" << true;
        QTest::newRow("broken checksum") << "tar-badchecksum.tar" << true;
        QTest::newRow("truncated gzip stream") << "tar-truncated.tar.gz" << true;
        QTest::newRow("gzip CRC wrong") << "tar-badcrc.tar.gz" << true;
        QTest::newRow("xz footer cut off") << "tar-cutfooter.tar.xz" << true;
        QTest::newRow("bzip2 stream CRC wrong") << "tar-badstreamcrc.tar.bz2" << true;
        QTest::newRow("sparse file larger than the disk") << "tar-sparse-huge.tar" << false;
        QTest::newRow("dot-dot") << "tar-dotdot.tar" << false;
        QTest::newRow("shift-jis 0x5c") << "tar-sjis5c.tar" << false;
    }
    void walkAndTest()
    {
        QFETCH(QString, archive);
        QFETCH(bool, testFails);
        const QByteArray path = QString(kDir + archive).toUtf8();
        const intptr_t h = api.open(0, path.constData(), 0);
        if (h) {
            ArcFindInfo info{};
            int steps = 0;
            for (int r = api.findFirst(h, "*.*", &info); r == 0 && steps < 100; r = api.findNext(h, &info))
                ++steps;
            QVERIFY(steps < 100);
            api.close(h);
        }
        api.count(path.constData());
        QString report;
        QCOMPARE(api.run(QStringLiteral("-t -i -f ") + Q(kDir + archive) + u' ', &report) != 0, testFails);
    }

    // An existing file is replaced only by a whole new one: a failed entry leaves the old file as it was, and
    // a symbolic link at the entry's name is replaced, never written through.
    void existingFilesSurviveFailures()
    {
        QTemporaryDir tmp;
        const QString out = tmp.path() + QStringLiteral("/out/");
        WriteFile(out + QStringLiteral("trunc.bin"), "the old file");
        WriteFile(tmp.path() + QStringLiteral("/target.txt"), "outside");
        QVERIFY(QFile::link(tmp.path() + QStringLiteral("/target.txt"), out + QStringLiteral("ok.txt")));
        QCOMPARE(api.run(QStringLiteral("-x ") + Q(kDir + QStringLiteral("tar-truncated.tar")) + u' ' + Q(out)),
                 0x801A);
        QCOMPARE(ReadFile(out + QStringLiteral("trunc.bin")), QByteArray("the old file"));
        QCOMPARE(ReadFile(tmp.path() + QStringLiteral("/target.txt")), QByteArray("outside"));
        QCOMPARE(ReadFile(out + QStringLiteral("ok.txt")), QByteArray("inside\n"));
        QVERIFY(!QFileInfo(out + QStringLiteral("ok.txt")).isSymLink());
        QVERIFY(Leftovers(tmp.path()).isEmpty());
    }

    // An output folder reached through a link on the way is the user's choice; a link inside it is not.
    void linkedFolderInsideOutput()
    {
        QTemporaryDir tmp;
        const QString out = tmp.path() + QStringLiteral("/out/");
        QVERIFY(QDir().mkpath(out));
        QVERIFY(QDir().mkpath(tmp.path() + QStringLiteral("/elsewhere")));
        QVERIFY(QFile::link(tmp.path() + QStringLiteral("/elsewhere"), out + QStringLiteral("sub")));
        const int r = api.run(QStringLiteral("-x ") + Q(QStringLiteral(BRSK_FIXTURES_DIR "/tar/sample.tar")) +
                              u' ' + Q(out));
        QCOMPARE(r, 0x8030);
        QVERIFY(QDir(tmp.path() + QStringLiteral("/elsewhere")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTarHostile)
#include "tst_tar_hostile.moc"
