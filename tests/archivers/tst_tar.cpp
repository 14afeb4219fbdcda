// tar32.so: every TAR form extracted and compared byte for byte, the archive type table, the command forms the
// program sends, the find walk, create round trips and the progress callback with its stop answer.
#include "ArcTestUtil.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace arctest;

namespace {

const QString kDir = QStringLiteral(BRSK_FIXTURES_DIR "/tar/");

// Tree() with each link's target as stored in the link, so that trees in different folders compare equal.
QMap<QString, QByteArray> LinkTree(const QString& dir)
{
    QMap<QString, QByteArray> tree = Tree(dir);
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        if (!it.key().endsWith(u'@'))
            continue;
        char target[4096];
        const QByteArray link = QFile::encodeName(dir + u'/' + it.key().chopped(1));
        const ssize_t n = readlink(link.constData(), target, sizeof target);
        it.value() = n < 0 ? QByteArray("?") : QByteArray(target, int(n));
    }
    return tree;
}

QMap<QString, QByteArray> SourceTree() { return LinkTree(kDir + QStringLiteral("src")); }

// Deterministic bytes that do not compress to nothing.
QByteArray Noise(int size, uint32_t seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        b[i] = char(seed >> 23);
    }
    return b;
}

// A 512-byte header of a GNU tar: name, type flag, size, the checksum made.
QByteArray TarHeader(const QByteArray& name, char type, int size = 0)
{
    QByteArray h(512, '\0');
    h.replace(0, name.size(), name);
    const auto octal = [&](int at, int width, qint64 v) {
        const QByteArray digits = QByteArray::number(v, 8).rightJustified(width - 1, '0');
        h.replace(at, digits.size(), digits);
    };
    octal(100, 8, 0644);
    octal(108, 8, 0);
    octal(116, 8, 0);
    octal(124, 12, size);
    octal(136, 12, 1582979696);
    h[156] = type;
    h.replace(257, 8, QByteArray("ustar  \0", 8));
    h.replace(148, 8, QByteArray(8, ' '));
    int sum = 0;
    for (const char c : h)
        sum += uint8_t(c);
    octal(148, 7, sum);
    return h;
}

}

class TestTar : public QObject {
    Q_OBJECT

    CommonApi api;
    TarGetArchiveTypeFn typeOf = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(api.load(QStringLiteral("Tar32.dll"), "Tar"));
        typeOf = api.lib->resolve<TarGetArchiveTypeFn>("TarGetArchiveType");
        QVERIFY(typeOf);
        QVERIFY(api.version() > 56); // the program then asks TarGetArchiveType instead of "tnf"
    }

    void extractEveryForm_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("command");
        // The three extraction commands the program sends: dropped files, settings, selected entries.
        const char* commands[] = {"-x -v -f", "-xvf", "-x"};
        const char* forms[] = {"sample.tar", "sample.tar.gz", "sample.tar.bz2", "sample.tar.xz", "sample.tar.zst",
                               "sample.tar.Z"};
        for (const char* form : forms)
            for (const char* command : commands)
                QTest::addRow("%s %s", form, command) << QString::fromLatin1(form) << QString::fromLatin1(command);
    }
    void extractEveryForm()
    {
        QFETCH(QString, archive);
        QFETCH(QString, command);
        QTemporaryDir tmp;
        const QString out = tmp.path() + QStringLiteral("/出力 先/");
        QString report;
        QCOMPARE(api.run(command + u' ' + Q(kDir + archive) + u' ' + Q(out) + u' ', &report), 0);
        QCOMPARE(LinkTree(out), SourceTree());
        QVERIFY(Leftovers(tmp.path()).isEmpty());
        // -v names every entry in the report; without it only trouble is reported.
        QCOMPARE(report.contains(QStringLiteral("日本語フォルダ/説明.txt")), command.contains(u'v'));
        // Time stamps come back as stored.
        QCOMPARE(QFileInfo(out + QStringLiteral("hello.txt")).lastModified().toSecsSinceEpoch(), 1582979696);
    }

    // A hard link entry becomes a hard link to the file written before it.
    void hardLink()
    {
        QTemporaryDir tmp;
        const QString out = tmp.path() + u'/';
        QCOMPARE(api.run(QStringLiteral("-x ") + Q(kDir + QStringLiteral("hardlink.tar")) + u' ' + Q(out)), 0);
        struct stat a, b;
        QCOMPARE(stat(QFile::encodeName(out + QStringLiteral("first.txt")).constData(), &a), 0);
        QCOMPARE(stat(QFile::encodeName(out + QStringLiteral("second.txt")).constData(), &b), 0);
        QCOMPARE(a.st_ino, b.st_ino);
        QCOMPARE(ReadFile(out + QStringLiteral("second.txt")), QByteArray("linked twice\n"));
    }

    // The holes of a sparse file come back as zeros.
    void sparseFile()
    {
        QTemporaryDir tmp;
        const QString out = tmp.path() + u'/';
        QCOMPARE(api.run(QStringLiteral("-x ") + Q(kDir + QStringLiteral("sparse.tar")) + u' ' + Q(out)), 0);
        QByteArray expected(409600, '\0');
        expected.replace(0, 4, "head");
        expected.replace(204800, 6, "middle");
        QCOMPARE(ReadFile(out + QStringLiteral("sparse.bin")), expected);
    }

    void loneCompressedFile_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("source");
        QTest::addColumn<qint64>("listedSize"); // gzip keeps its length; bzip2 and xz do not
        QTest::newRow("gz") << "hello.txt.gz" << "hello.txt" << "hello.txt" << qint64(12);
        QTest::newRow("bz2") << "data.bin.bz2" << "data.bin" << "sub/data.bin" << qint64(0);
        QTest::newRow("xz") << "説明.txt.xz" << "説明.txt" << "日本語フォルダ/説明.txt" << qint64(0);
    }
    void loneCompressedFile()
    {
        QFETCH(QString, archive);
        QFETCH(QString, entry);
        QFETCH(QString, source);
        QFETCH(qint64, listedSize);
        const QList<ArcFindInfo> all = api.walk(kDir + archive);
        QCOMPARE(all.size(), 1);
        QCOMPARE(QString::fromUtf8(all[0].EntryPath), entry);
        QCOMPARE(qint64(all[0].UnpackedSize), listedSize);
        QCOMPARE(api.count(QString(kDir + archive).toUtf8().constData()), 1);

        QTemporaryDir tmp;
        const QString out = tmp.path() + u'/';
        QCOMPARE(api.run(QStringLiteral("-xvf ") + Q(kDir + archive) + u' ' + Q(out)), 0);
        QCOMPARE(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{entry});
        QCOMPARE(ReadFile(out + entry), ReadFile(kDir + QStringLiteral("src/") + source));
        QCOMPARE(api.run(QStringLiteral("-t -i -f ") + Q(kDir + archive) + u' '), 0);
    }

    void archiveType_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::newRow("tar") << kDir + "sample.tar" << 1 << 10;
        QTest::newRow("tar.gz") << kDir + "sample.tar.gz" << 2 << 10;
        QTest::newRow("gz") << kDir + "hello.txt.gz" << 3 << 1;
        QTest::newRow("tar.Z") << kDir + "sample.tar.Z" << 4 << 10;
        QTest::newRow("tar.bz2") << kDir + "sample.tar.bz2" << 5 << 10;
        QTest::newRow("bz2") << kDir + "data.bin.bz2" << 6 << 1;
        QTest::newRow("tar.xz") << kDir + "sample.tar.xz" << 7 << 10;
        QTest::newRow("xz") << kDir + "説明.txt.xz" << 8 << 1;
        QTest::newRow("tar.zst") << kDir + "sample.tar.zst" << 9 << 10;
        QTest::newRow("text file") << kDir + "plain.txt" << 0 << -1;
        QTest::newRow("folder") << kDir + "src" << 0 << -1;
        QTest::newRow("missing") << kDir + "no-such.tar" << 0 << -1;
        QTest::newRow("broken header") << QStringLiteral(BRSK_FIXTURES_DIR "/hostile/tar-badchecksum.tar") << 0 << -1;
        QTest::newRow("zip") << QStringLiteral(BRSK_FIXTURES_DIR "/hostile/zip-dotdot.zip") << 0 << -1;
    }
    void archiveType()
    {
        QFETCH(QString, path);
        QFETCH(int, type);
        QFETCH(int, count);
        const QByteArray p = path.toUtf8();
        QCOMPARE(typeOf(p.constData()), type);
        QCOMPARE(api.check(p.constData(), 0) != 0, type != 0);
        QCOMPARE(api.count(p.constData()), count);
        QCOMPARE(api.open(0, p.constData(), 0) != 0, type != 0);
    }

    // The type follows the content, not the name. Zeros only (a blank disk image, a split part, also the empty
    // archive of a tar tool) say nothing: no tar.
    void archiveTypeByContent()
    {
        QTemporaryDir tmp;
        const QString renamed = tmp.path() + QStringLiteral("/archive.dat");
        QVERIFY(QFile::copy(kDir + QStringLiteral("sample.tar.xz"), renamed));
        QCOMPARE(typeOf(renamed.toUtf8().constData()), 7);
        for (const int size : {1024, 10240, 1 << 20}) {
            const QString zeros = tmp.path() + QStringLiteral("/zeros.tar");
            WriteFile(zeros, QByteArray(size, '\0'));
            QCOMPARE(typeOf(zeros.toUtf8().constData()), 0);
            QCOMPARE(api.check(zeros.toUtf8().constData(), 0), 0);
            QCOMPARE(api.count(zeros.toUtf8().constData()), -1);
        }
        const QString nothing = tmp.path() + QStringLiteral("/nothing.tar");
        WriteFile(nothing, QByteArray());
        QCOMPARE(typeOf(nothing.toUtf8().constData()), 0);
    }

    // Headers without entries, then the end blocks: an empty tar, which opens, lists nothing and tests well.
    // Only a first block of zeros says "no tar".
    void headersOnlyIsAnEmptyTar_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray end(1024, '\0');
        QTest::newRow("GNU volume label") << TarHeader("BACKUP 2020", 'V') + end;
        const QByteArray pax = "30 comment=global attributes\n";
        QTest::newRow("pax global header")
            << TarHeader("pax_global_header", 'g', int(pax.size())) + pax + QByteArray(512 - pax.size(), '\0') + end;
    }
    void headersOnlyIsAnEmptyTar()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir tmp;
        const QString path = tmp.path() + QStringLiteral("/label.tar");
        WriteFile(path, bytes + QByteArray(10240 - bytes.size() % 10240, '\0'));
        const QByteArray p = path.toUtf8();
        QCOMPARE(typeOf(p.constData()), 1);
        QVERIFY(api.check(p.constData(), 0) != 0);
        QCOMPARE(api.count(p.constData()), 0);
        QCOMPARE(api.walk(path).size(), 0);
        QCOMPARE(api.run(QStringLiteral("-t ") + Q(path)), 0);
        const QString out = tmp.path() + QStringLiteral("/out/");
        QCOMPARE(api.run(QStringLiteral("-x ") + Q(path) + u' ' + Q(out)), 0);
    }

    void findWalk()
    {
        const QList<ArcFindInfo> all = api.walk(kDir + QStringLiteral("sample.tar.gz"));
        QStringList names;
        for (const ArcFindInfo& i : all)
            names << QString::fromUtf8(i.EntryPath);
        QCOMPARE(names.size(), 10);
        QCOMPARE(names[0], QStringLiteral("deep/"));
        QVERIFY(names.contains(QStringLiteral("日本語フォルダ/説明.txt")));
        const ArcFindInfo& data = all[names.indexOf(QStringLiteral("sub/data.bin"))];
        QCOMPARE(data.UnpackedSize, uint64_t(2048));
        QCOMPARE(QString::fromLatin1(data.AttributeText), QStringLiteral("-rw-r--r--"));
        QCOMPARE(QString::fromLatin1(all[names.indexOf(QStringLiteral("link-to-hello"))].AttributeText).left(1),
                 QStringLiteral("l"));
        // DOS stamps are local time.
        const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1582979696);
        const QDate d = stamp.date();
        const QTime t = stamp.time();
        QCOMPARE(data.DosDate, uint16_t(((d.year() - 1980) << 9) | (d.month() << 5) | d.day()));
        QCOMPARE(data.DosTime, uint16_t((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2)));

        // A pattern without "/" matches the file name in any folder.
        QStringList txt;
        for (const ArcFindInfo& i : api.walk(kDir + QStringLiteral("sample.tar"), "*.txt"))
            txt << QString::fromUtf8(i.EntryPath);
        QCOMPARE(txt.size(), 4);
        QVERIFY(txt.contains(QStringLiteral("日本語フォルダ/説明.txt")));
    }

    void commandLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("written");
        const QString a = Q(kDir + QStringLiteral("sample.tar.gz"));
        const QStringList none;
        QTest::newRow("old probe form") << "tnf " + a << 0 << none;
        QTest::newRow("one entry") << "-x " + a + " OUT hello.txt" << 0 << QStringList{"hello.txt"};
        QTest::newRow("name in a folder") << "-x " + a + " OUT 説明.txt" << 0
                                          << QStringList{"日本語フォルダ/", "日本語フォルダ/説明.txt"};
        QTest::newRow("response file") << "-x " + a + " OUT @RESP" << 0
                                       << QStringList{"empty.txt", "sub/", "sub/data.bin"};
        QTest::newRow("missing entry") << "-x " + a + " OUT nothing.txt" << 0x8031 << none;
        QTest::newRow("unknown switch") << "-x -q " + a + " OUT" << 0x801C << none;
        QTest::newRow("unknown bundle") << "-xq " + a + " OUT" << 0x801C << none;
        QTest::newRow("no command") << a + " OUT *.*" << 0x801C << none;
        QTest::newRow("no archive") << QStringLiteral("-xvf") << 0x801C << none;
        QTest::newRow("missing archive") << "-x " + Q(kDir + "none.tar") + " OUT" << 0x8018 << none;
        QTest::newRow("not an archive") << "-t " + Q(kDir + "plain.txt") + " " << 0x8019 << none;
        QTest::newRow("unreadable response file") << "-x " + a + " OUT @" + Q(kDir + "none.lst") << 0x802A << none;
    }
    void commandLines()
    {
        QFETCH(QString, line);
        QFETCH(int, result);
        QFETCH(QStringList, written);
        QTemporaryDir tmp;
        const QString out = tmp.path() + QStringLiteral("/out/");
        const QString resp = tmp.path() + QStringLiteral("/TmpRes.lst");
        WriteFile(resp, "empty.txt\r\n\r\nsub/data.bin\r\n");
        line.replace(QStringLiteral("OUT"), Q(out)).replace(QStringLiteral("RESP"), Q(resp));
        QString report;
        QCOMPARE(api.run(line, &report), result);
        QStringList got = Tree(out).keys();
        QCOMPARE(got, written);
    }

    // The program re-packs a TAR archive with one of these after deleting entries from its extracted copy.
    void createRoundTrip_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("type");
        QTest::newRow("tar") << "-c " << 1;
        QTest::newRow("gzip") << "-c -z9 " << 2;
        QTest::newRow("compress") << "-c -G " << 4;
        QTest::newRow("bzip2") << "-c -B9 " << 5;
        QTest::newRow("xz") << "-c -J9 " << 7;
        QTest::newRow("zstd") << "-c --zstd " << 9;
        QTest::newRow("lz4") << "-c --lz4 " << 10;
        QTest::newRow("lzip") << "-c --lzip " << 11;
        QTest::newRow("bundled") << "-cz9f " << 2;
    }
    void createRoundTrip()
    {
        QFETCH(QString, command);
        QFETCH(int, type);
        QTemporaryDir tmp;
        const QString work = tmp.path() + QStringLiteral("/brsktmp/");
        QVERIFY(QDir().mkpath(work));
        QVERIFY(QDir().mkpath(work + QStringLiteral("空のフォルダ")));
        WriteFile(work + QStringLiteral("a/noise.bin"), Noise(300000, 7));
        WriteFile(work + QStringLiteral("名前 with blank.txt"), "text\n");
        WriteFile(work + QStringLiteral(".hidden"), "dot file\n");
        QVERIFY(QFile::link(QStringLiteral("a/noise.bin"), work + QStringLiteral("link")));
        const QString archive = tmp.path() + QStringLiteral("/re packed.tar");
        WriteFile(archive, "the old archive");
        QString report;
        QCOMPARE(api.run(command + Q(archive) + u' ' + work + QStringLiteral(" *.*"), &report), 0);
        QCOMPARE(typeOf(archive.toUtf8().constData()), type);
        QVERIFY(Leftovers(tmp.path()).isEmpty());

        const QString back = tmp.path() + QStringLiteral("/back/");
        QCOMPARE(api.run(QStringLiteral("-x ") + Q(archive) + u' ' + Q(back)), 0);
        QCOMPARE(LinkTree(back), LinkTree(work));
        QStringList names;
        for (const ArcFindInfo& i : api.walk(archive))
            names << QString::fromUtf8(i.EntryPath);
        QVERIFY(!names.contains(QStringLiteral("./")));
        QVERIFY(names.contains(QStringLiteral("空のフォルダ/")));
    }

    // The archive may lie inside the folder it is made from: it must not swallow itself.
    void createInsideItsFolder()
    {
        QTemporaryDir tmp;
        const QString work = tmp.path() + u'/';
        WriteFile(work + QStringLiteral("one.txt"), "1\n");
        const QString archive = work + QStringLiteral("self.tar.gz");
        const QString line = QStringLiteral("-c -z9 ") + Q(archive) + u' ' + Q(work) + QStringLiteral(" *.*");
        QCOMPARE(api.run(line), 0);
        QCOMPARE(api.run(line), 0); // once more, over the first one
        QStringList names;
        for (const ArcFindInfo& i : api.walk(archive))
            names << QString::fromUtf8(i.EntryPath);
        QCOMPARE(names, QStringList{QStringLiteral("one.txt")});
        QVERIFY(Leftovers(tmp.path()).isEmpty());
    }

    void createFailure_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("diskFull"); // the work files' test seam: every new file is /dev/full
        QTest::newRow("no such folder to pack") << "missing/" << "old.tar" << 0x8031 << false;
        QTest::newRow("no folder for the archive") << "src/" << "missing/new.tar" << 0x8040 << false;
        QTest::newRow("disk full") << "src/" << "old.tar" << 0x8005 << true;
    }
    // A failed create answers its number and leaves an existing archive as it was, with nothing beside it.
    void createFailure()
    {
        QFETCH(QString, folder);
        QFETCH(QString, archive);
        QFETCH(int, result);
        QFETCH(bool, diskFull);
        QTemporaryDir tmp;
        WriteFile(tmp.path() + QStringLiteral("/src/file.txt"), "1\n");
        WriteFile(tmp.path() + QStringLiteral("/old.tar"), "old");
        const QString path = tmp.path() + u'/' + archive;
        if (diskFull)
            qputenv("BRSK_TEST_DISK_FULL_AFTER", "0");
        const int r = api.run(QStringLiteral("-c ") + Q(path) + u' ' + Q(tmp.path() + u'/' + folder) +
                              QStringLiteral(" *.*"));
        qunsetenv("BRSK_TEST_DISK_FULL_AFTER");
        QCOMPARE(r, result);
        QCOMPARE(ReadFile(tmp.path() + QStringLiteral("/old.tar")), QByteArray("old"));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{QStringLiteral("old.tar"), QStringLiteral("src")}));
    }

    void progressAndStop()
    {
        QTemporaryDir tmp;
        const QString work = tmp.path() + QStringLiteral("/src/");
        WriteFile(work + QStringLiteral("big.bin"), Noise(700000, 3));
        const QString archive = tmp.path() + QStringLiteral("/big.tar.gz");
        QCOMPARE(api.run(QStringLiteral("-c -z9 ") + Q(archive) + u' ' + Q(work) + QStringLiteral(" *.*")), 0);

        ProgressLog log;
        gLog = &log;
        const intptr_t hwnd = 4711;
        QVERIFY(api.setOwner(hwnd, RecordProgress));
        const QString out = tmp.path() + QStringLiteral("/out/");
        const QByteArray line = (QStringLiteral("-x ") + Q(archive) + u' ' + Q(out)).toUtf8();
        QByteArray report(4096, '\0');
        QCOMPARE(api.command(hwnd, line.constData(), report.data(), 4096), 0);
        QCOMPARE(log.states.first(), uint32_t(ARC_STATE_BEGIN));
        QCOMPARE(log.states.last(), uint32_t(ARC_STATE_END));
        QVERIFY(log.states.count(ARC_STATE_WRITING) >= 700000 / 65536);
        QCOMPARE(log.bytes[log.bytes.size() - 2], uint64_t(700000));
        QCOMPARE(log.names, QStringList{QStringLiteral("big.bin")});

        // For Tar a non-zero answer means stop: the command ends at once and leaves no half file.
        log = ProgressLog();
        log.stopAfterWriting = 2;
        log.stopAnswer = 1;
        const QString out2 = tmp.path() + QStringLiteral("/out2/");
        const QByteArray line2 = (QStringLiteral("-x ") + Q(archive) + u' ' + Q(out2)).toUtf8();
        QCOMPARE(api.command(hwnd, line2.constData(), report.data(), 4096), ARC_ERR_STOPPED);
        QVERIFY(!QFileInfo::exists(out2 + QStringLiteral("big.bin")));
        QVERIFY(Leftovers(tmp.path()).isEmpty());
        QVERIFY(api.killOwner(hwnd));
        gLog = nullptr;
    }

    // The report is cut to the buffer and always ends in a NUL.
    void reportCutToBuffer()
    {
        QByteArray out(32, 'x');
        QTemporaryDir tmp;
        const QByteArray line = (QStringLiteral("-xvf ") + Q(kDir + QStringLiteral("sample.tar")) + u' ' +
                                 Q(tmp.path() + u'/')).toUtf8();
        QCOMPARE(api.command(0, line.constData(), out.data(), 16), 0);
        QVERIFY(qstrlen(out.constData()) <= 15);
        QCOMPARE(out[16], 'x');
    }
};

QTEST_GUILESS_MAIN(TestTar)
#include "tst_tar.moc"
