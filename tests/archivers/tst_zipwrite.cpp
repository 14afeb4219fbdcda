// Deleting ZIP entries through zip32j.so: the survivors' compressed bytes stay as they were, names are whole
// paths, and a call that deletes nothing leaves the archive byte for byte.
#include "CommonApi.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {

struct Raw {
    QByteArray name;
    QByteArray compressed;
    uint32_t crc = 0;
    int method = 0;
};

// Every entry's stored bytes, read without decompressing.
QList<Raw> RawEntries(const QString& path)
{
    QList<Raw> out;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        Raw r;
        r.name = st.name;
        r.crc = st.crc;
        r.method = st.comp_method;
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), ZIP_FL_COMPRESSED);
        r.compressed.resize(qsizetype(st.comp_size));
        zip_fread(f, r.compressed.data(), st.comp_size);
        zip_fclose(f);
        out << r;
    }
    zip_close(za);
    return out;
}


}  // namespace

class TestZipWrite : public QObject {
    Q_OBJECT
    arctest::CommonApi zip_;
    QTemporaryDir tmp_;

    QString Copy()
    {
        const QString to = tmp_.filePath("three.zip");
        QFile::remove(to);
        QFile::copy(BRSK_FIXTURES_DIR "/zipwrite/three.zip", to);
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }

    QString Response(const QByteArray& text)
    {
        const QString path = tmp_.filePath("TmpRes.lst");
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(zip_.loadCommand("Zip32j.dll", "Zip")); }

    void deleteKeepsSurvivors_data()
    {
        QTest::addColumn<QByteArray>("names");  // what follows the archive on the command line
        QTest::addColumn<QList<QByteArray>>("survivors");
        QTest::newRow("top-level-name-only") << QByteArray("a.txt") << QList<QByteArray>{"d/a.txt", "c.txt"};
        QTest::newRow("in-folder") << QByteArray("d/a.txt") << QList<QByteArray>{"a.txt", "c.txt"};
        QTest::newRow("deflated") << QByteArray("C.TXT") << QList<QByteArray>{"a.txt", "d/a.txt"};
        QTest::newRow("response-crlf") << QByteArray("@RESPONSE:a.txt\r\n\r\nc.txt\r\n")
                                       << QList<QByteArray>{"d/a.txt"};
        QTest::newRow("wildcard-path") << QByteArray("d/*") << QList<QByteArray>{"a.txt", "c.txt"};
    }

    void deleteKeepsSurvivors()
    {
        QFETCH(QByteArray, names);
        QFETCH(QList<QByteArray>, survivors);
        const QString path = Copy();
        const QList<Raw> before = RawEntries(path);
        if (names.startsWith("@RESPONSE:"))
            names = "@" + Quoted(Response(names.mid(10)));
        QString report;
        QCOMPARE(zip_.run("-d " + Quoted(path) + " " + names, &report), 0);
        const QList<Raw> after = RawEntries(path);
        QCOMPARE(after.size(), survivors.size());
        for (int i = 0; i < after.size(); ++i) {
            QCOMPARE(after[i].name, survivors[i]);
            for (const Raw& b : before)
                if (b.name == after[i].name) {
                    QCOMPARE(after[i].compressed, b.compressed);
                    QCOMPARE(after[i].method, b.method);
                    QCOMPARE(after[i].crc, b.crc);
                }
        }
        QCOMPARE(QDir(tmp_.path()).entryList({"*three*"}, QDir::Files | QDir::Hidden), QStringList{"three.zip"});
    }

    void nothingDeletedLeavesArchive_data()
    {
        QTest::addColumn<QByteArray>("names");
        QTest::addColumn<int>("expected");
        QTest::newRow("no-match") << QByteArray("b.txt") << int(ARC_ERR_FILE_NOT_FOUND);
        QTest::newRow("no-names") << QByteArray("") << int(ARC_ERR_FILE_NOT_FOUND);
        QTest::newRow("empty-response") << QByteArray("@RESPONSE:") << int(ARC_ERR_FILE_NOT_FOUND);
        QTest::newRow("missing-response") << QByteArray("@/nonexistent/TmpRes.lst") << int(ARC_ERR_RESPONSE_FILE);
        QTest::newRow("unknown-switch") << QByteArray("-q a.txt") << int(ARC_ERR_COMMAND);
    }

    void nothingDeletedLeavesArchive()
    {
        QFETCH(QByteArray, names);
        QFETCH(int, expected);
        const QString path = Copy();
        const QByteArray before = ReadFile(path);
        if (names.startsWith("@RESPONSE:"))
            names = "@" + Quoted(Response(names.mid(10)));
        QCOMPARE(zip_.run("-d " + Quoted(path) + " " + names), expected);
        QCOMPARE(ReadFile(path), before);
    }

    void deleteEveryEntryKeepsAnEmptyArchive()
    {
        const QString path = Copy();
        QCOMPARE(zip_.run("-d " + Quoted(path) + " *"), 0);
        QVERIFY(QFile::exists(path));
        QVERIFY(RawEntries(path).isEmpty());
        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
        QVERIFY(za);
        zip_close(za);
    }

    // A progress callback that asks to stop (0 for this library) ends the deletion and leaves the archive as it
    // was: at the start, or while the new archive is being written.
    void stopLeavesArchive_data()
    {
        QTest::addColumn<bool>("whileWriting");
        QTest::newRow("at-start") << false;
        QTest::newRow("while-writing") << true;
    }

    void stopLeavesArchive()
    {
        QFETCH(bool, whileWriting);
        QString path = Copy();
        if (whileWriting) {
            // Large stored entries, so that the writing reports progress several times.
            int err = 0;
            QFile::remove(path);
            zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, &err);
            QVERIFY(za);
            static QByteArray payload[3];
            for (int i = 0; i < 3; ++i) {
                payload[i] = QByteArray(400000, char('a' + i));
                for (int k = 0; k < payload[i].size(); k += 7)
                    payload[i][k] = char(k * 31 + i);
                zip_source_t* src = zip_source_buffer(za, payload[i].constData(), zip_uint64_t(payload[i].size()), 0);
                const zip_int64_t idx = zip_file_add(za, (i == 0 ? "a.txt" : i == 1 ? "b.bin" : "c.bin"), src, 0);
                zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0);
            }
            QCOMPARE(zip_close(za), 0);
        }
        const QByteArray before = ReadFile(path);
        const intptr_t window = whileWriting ? 0x5151 : 0x5150;
        auto stopAll = [](intptr_t, uint32_t, uint32_t, ArcExtractInfo*) -> int16_t { return 0; };
        auto stopWriting = [](intptr_t, uint32_t, uint32_t state, ArcExtractInfo*) -> int16_t {
            return state == ARC_STATE_BEGIN ? -1 : 0;
        };
        QVERIFY(zip_.setOwner(window, whileWriting ? +stopWriting : +stopAll));
        const int rc = zip_.run("-d " + Quoted(path) + " a.txt", nullptr, window);
        zip_.killOwner(window);
        QCOMPARE(rc, int(ARC_ERR_STOPPED));
        QCOMPARE(ReadFile(path), before);
        QCOMPARE(QDir(tmp_.path()).entryList({"*three*"}, QDir::Files | QDir::Hidden), QStringList{"three.zip"});
    }

    // A full disk (the work files' test seam: every new file is /dev/full) is 0x8005 and leaves the archive as it
    // was, with nothing beside it.
    void fullDiskLeavesArchive_data()
    {
        QTest::addColumn<QByteArray>("names");
        QTest::newRow("some entries") << QByteArray("a.txt");
        QTest::newRow("every entry") << QByteArray("*");
    }

    void fullDiskLeavesArchive()
    {
        QFETCH(QByteArray, names);
        const QString path = Copy();
        const QByteArray before = ReadFile(path);
        qputenv("BRSK_TEST_DISK_FULL_AFTER", "0");
        const int rc = zip_.run("-d " + Quoted(path) + " " + names);
        qunsetenv("BRSK_TEST_DISK_FULL_AFTER");
        QCOMPARE(rc, int(ARC_ERR_DISK_FULL));
        QCOMPARE(ReadFile(path), before);
        QCOMPARE(QDir(tmp_.path()).entryList({"*three*", ".brsk-*"}, QDir::Files | QDir::Hidden),
                 QStringList{"three.zip"});
    }

    void refusesWithoutCompanion()
    {
        // zip32j.so alone in a folder: the work needs zip32.so beside it.
        QTemporaryDir lonely;
        const QString copy = lonely.filePath("zip32j.so");
        QVERIFY(QFile::copy(BRSK_ARCHIVERS_DIR "/zip32j.so", copy));
        // The library is looked for in that folder only while it loads.
        const QByteArray searched = qgetenv("BRSK_ARCHIVER_PATH");
        qputenv("BRSK_ARCHIVER_PATH", QFile::encodeName(lonely.path()));
        arctest::CommonApi alone;
        const bool loaded = alone.loadCommand("Zip32j.dll", "Zip");
        qputenv("BRSK_ARCHIVER_PATH", searched);
        QVERIFY(loaded);
        const QString path = Copy();
        const QByteArray before = ReadFile(path);
        QCOMPARE(alone.run("-d " + Quoted(path) + " a.txt"), int(ARC_ERR_CANNOT_OPEN));
        QCOMPARE(ReadFile(path), before);
    }
};

QTEST_GUILESS_MAIN(TestZipWrite)
#include "tst_zipwrite.moc"
