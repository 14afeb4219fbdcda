// Delete and rename inside LZH archives: survivors keep their bytes, renamed headers read back with liblhasa, and
// every failure leaves the archive as it was.
#include "CommonApi.h"
#include "LzhEdit.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <lhasa.h>
}

namespace {

struct Entry {
    QByteArray path;  // liblhasa's path + file name
    QByteArray data;
    bool crcOk = false;
};

// Reads every member with liblhasa, checking each one's CRC.
QList<Entry> ReadWithLhasa(const QString& archive)
{
    QList<Entry> out;
    QByteArray name = QFile::encodeName(archive);
    LHAInputStream* stream = lha_input_stream_from(name.data());
    if (!stream)
        return out;
    LHAReader* reader = lha_reader_new(stream);
    while (LHAFileHeader* h = lha_reader_next_file(reader)) {
        Entry e;
        e.path = QByteArray(h->path ? h->path : "") + QByteArray(h->filename ? h->filename : "");
        char buf[4096];
        size_t n;
        while ((n = lha_reader_read(reader, buf, sizeof buf)) > 0)
            e.data.append(buf, qsizetype(n));
        out.append(e);
    }
    lha_reader_free(reader);
    lha_input_stream_free(stream);
    // A second pass checks the CRCs (lha_reader_check consumes the member).
    stream = lha_input_stream_from(name.data());
    reader = lha_reader_new(stream);
    for (Entry& e : out) {
        if (!lha_reader_next_file(reader))
            break;
        e.crcOk = lha_reader_check(reader, nullptr, nullptr) != 0;
    }
    lha_reader_free(reader);
    lha_input_stream_free(stream);
    return out;
}

QByteArray Cp932(const char* utf8)
{
    // Bytes as jlha wrote them for the CP932 fixtures.
    QByteArray s(utf8);
    s.replace("表示", QByteArray("\x95\x5c\x8e\xa6"));
    s.replace("新", QByteArray("\x90\x56"));
    return s;
}

// The stored name as the walk gives it, with level 0 and 1 "\" shown as "/" for comparison.
QByteArray Slashed(const std::string& raw)
{
    QByteArray s = QByteArray::fromStdString(raw);
    return s.replace('\\', '/');
}

}  // namespace

class TestLzhEdit : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;

    QString Copy(const QString& fixture)
    {
        QString to = tmp_.filePath(fixture);
        QFile::remove(to);
        QFile::copy(QStringLiteral(BRSK_FIXTURES_DIR "/lzhedit/") + fixture, to);
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }

    // Nothing but the archives themselves may remain in the folder.
    void CheckNoWorkFiles()
    {
        const QStringList left = QDir(tmp_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& f : left)
            QVERIFY2(!f.startsWith('.'), qPrintable(f));
    }

    arctest::CommonApi unlha_;

private slots:
    void initTestCase() { QVERIFY(unlha_.load("Unlha32.dll", "Unlha")); }

    // The command lines the program sends: "d -p1 archive @response" and "n archive old -grnew".
    void commands_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("command");  // %A the archive, %R a response file of `response`
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QList<QByteArray>>("after");
        const QList<QByteArray> all{"a.txt", "d/b.txt", "c.txt"};
        QTest::newRow("delete-response") << "level1.lzh" << QByteArray("d -p1 %A @%R")
                                         << QByteArray("c.txt\r\nD/B.TXT\r\n") << 0 << QList<QByteArray>{"a.txt"};
        QTest::newRow("delete-full-path-only") << "level2.lzh" << QByteArray("d -p1 %A b.txt") << QByteArray()
                                               << int(ARC_ERR_FILE_NOT_FOUND) << all;
        QTest::newRow("delete-empty-selection") << "level2.lzh" << QByteArray("d -p1 %A @%R") << QByteArray("")
                                                << int(ARC_ERR_FILE_NOT_FOUND) << all;
        QTest::newRow("rename") << "level0.lzh" << QByteArray("n %A a.txt -grb.txt") << QByteArray() << 0
                                << QList<QByteArray>{"b.txt", "d/b.txt", "c.txt"};
        QTest::newRow("rename-quoted-blank") << "level2.lzh" << QByteArray("n %A d/b.txt \"-grnew name.txt\"")
                                             << QByteArray() << 0 << QList<QByteArray>{"a.txt", "new name.txt", "c.txt"};
        QTest::newRow("rename-quote-inside") << "level1.lzh" << QByteArray("n %A \"d/b.txt\" -gr\"x y.txt\"")
                                             << QByteArray() << 0 << QList<QByteArray>{"a.txt", "x y.txt", "c.txt"};
        QTest::newRow("rename-no-new-name") << "level1.lzh" << QByteArray("n %A a.txt") << QByteArray()
                                            << int(ARC_ERR_COMMAND) << all;
        QTest::newRow("rename-onto-existing") << "level1.lzh" << QByteArray("n %A a.txt -grC.TXT") << QByteArray()
                                              << 0x8028 << all;
    }

    void commands()
    {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, response);
        QFETCH(int, expected);
        QFETCH(QList<QByteArray>, after);
        const QString path = Copy(fixture);
        const QString list = tmp_.filePath("TmpRes.lst");
        {
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(response);
        }
        command.replace("%A", Quoted(path)).replace("%R", Quoted(list));
        QString report;
        QCOMPARE(unlha_.run(command, &report), expected);
        QList<QByteArray> names;
        for (const Entry& e : ReadWithLhasa(path)) {
            names << e.path;
            QVERIFY(e.crcOk);
        }
        QCOMPARE(names, after);
        QFile::remove(list);
        CheckNoWorkFiles();
    }

    void deleteOne_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("victim");
        QTest::addColumn<QList<QByteArray>>("survivors");
        const QList<QByteArray> all{"a.txt", "d/b.txt", "c.txt"};
        for (const char* level : {"0", "1", "2"})
            for (int v = 0; v < 3; ++v) {
                QList<QByteArray> rest = all;
                rest.removeAt(v);
                QTest::addRow("level%s-%s", level, all[v].constData())
                    << QStringLiteral("level%1.lzh").arg(level) << all[v] << rest;
            }
    }

    void deleteOne()
    {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, victim);
        QFETCH(QList<QByteArray>, survivors);
        const std::string path = Copy(fixture).toStdString();
        const QByteArray before = ReadFile(QString::fromStdString(path));
        const QList<Entry> original = ReadWithLhasa(QString::fromStdString(path));

        int deleted = 0;
        QCOMPARE(LzhEdit::DeleteMembers(path, [&](const LzhEdit::Member& m) { return Slashed(m.rawName) == victim; },
                                        &deleted),
                 0);
        QCOMPARE(deleted, 1);

        // The result is the original with exactly one run of bytes taken out: every survivor byte for byte.
        const QByteArray after = ReadFile(QString::fromStdString(path));
        QVERIFY(after.size() < before.size());
        qsizetype head = 0;
        while (head < after.size() && after[head] == before[head])
            ++head;
        qsizetype tail = 0;
        while (tail < after.size() - head && after[after.size() - 1 - tail] == before[before.size() - 1 - tail])
            ++tail;
        QCOMPARE(head + tail, after.size());

        const QList<Entry> now = ReadWithLhasa(QString::fromStdString(path));
        QCOMPARE(now.size(), survivors.size());
        for (int i = 0; i < now.size(); ++i) {
            QCOMPARE(now[i].path, survivors[i]);
            QVERIFY(now[i].crcOk);
            for (const Entry& o : original)
                if (o.path == now[i].path)
                    QCOMPARE(now[i].data, o.data);
        }
        CheckNoWorkFiles();
    }

    void deleteAll()
    {
        const std::string path = Copy(QStringLiteral("level2.lzh")).toStdString();
        QCOMPARE(LzhEdit::DeleteMembers(path, [](const LzhEdit::Member&) { return true; }), 0);
        LzhEdit::Archive a;
        QCOMPARE(LzhEdit::ReadMembers(path, a), 0);
        QVERIFY(a.members.empty());
        QVERIFY(ReadWithLhasa(QString::fromStdString(path)).isEmpty());
    }

    void rename_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("oldName");
        QTest::addColumn<QByteArray>("newName");
        QTest::addColumn<int>("index");
        for (const char* level : {"0", "1", "2"}) {
            const QString f = QStringLiteral("level%1.lzh").arg(level);
            QTest::addRow("level%s-longer", level) << f << QByteArray("a.txt") << QByteArray("renamed-name.txt") << 0;
            QTest::addRow("level%s-into-folders", level) << f << QByteArray("c.txt") << QByteArray("e/f/c2.txt") << 2;
            QTest::addRow("level%s-out-of-folder", level) << f << QByteArray("d/b.txt") << QByteArray("b.txt") << 1;
            QTest::addRow("level%s-shorter", level) << f << QByteArray("d/b.txt") << QByteArray("z") << 1;
        }
    }

    void rename()
    {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, oldName);
        QFETCH(QByteArray, newName);
        QFETCH(int, index);
        const std::string path = Copy(fixture).toStdString();
        const QList<Entry> original = ReadWithLhasa(QString::fromStdString(path));
        QCOMPARE(original.size(), 3);

        QCOMPARE(LzhEdit::RenameMember(
                     path, [&](const LzhEdit::Member& m) { return Slashed(m.rawName) == oldName; },
                     [&](const LzhEdit::Member& m) { return Slashed(m.rawName) == newName; }, newName.toStdString()),
                 0);
        const QList<Entry> now = ReadWithLhasa(QString::fromStdString(path));
        QCOMPARE(now.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(now[i].path, i == index ? newName : original[i].path);
            QCOMPARE(now[i].data, original[i].data);
            QVERIFY2(now[i].crcOk, now[i].path.constData());
        }
        // Our own walk reads the rewritten header again (its checksum or CRC verified).
        LzhEdit::Archive a;
        QCOMPARE(LzhEdit::ReadMembers(path, a), 0);
        QCOMPARE(Slashed(a.members[size_t(index)].rawName), newName);
        CheckNoWorkFiles();
    }

    void renameKeepsCp932_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("separator");  // how the level stores the folder of the name
        QTest::newRow("level0") << QStringLiteral("sjis0.lzh") << QByteArray("\\");
        QTest::newRow("level2") << QStringLiteral("sjis2.lzh") << QByteArray("/");
    }

    void renameKeepsCp932()
    {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, separator);
        const std::string path = Copy(fixture).toStdString();
        const QByteArray old = Cp932("表示") + separator + "x.txt";
        QCOMPARE(LzhEdit::RenameMember(
                     path, [&](const LzhEdit::Member& m) { return QByteArray::fromStdString(m.rawName) == old; },
                     [](const LzhEdit::Member&) { return false; }, "表示/新.txt"),
                 0);
        LzhEdit::Archive a;
        QCOMPARE(LzhEdit::ReadMembers(path, a), 0);
        QCOMPARE(a.members.size(), size_t(2));
        // The 0x5C trail byte of the first character is stored as it was, not taken for a separator.
        QCOMPARE(QByteArray::fromStdString(a.members[1].rawName), Cp932("表示") + separator + Cp932("新.txt"));
        const QList<Entry> now = ReadWithLhasa(QString::fromStdString(path));
        QCOMPARE(now.size(), 2);
        QVERIFY(now[1].crcOk);
        QCOMPARE(now[1].data, QByteArray("kanji\n"));
    }

    void failuresLeaveArchive_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("damage");  // how the copy is spoilt before the call
        QTest::addColumn<QString>("op");      // delete or rename
        QTest::addColumn<int>("expected");
        QTest::newRow("delete-no-match") << "level1.lzh" << "" << "delete-none" << 0x8031;
        QTest::newRow("rename-no-match") << "level2.lzh" << "" << "rename-none" << 0x8031;
        QTest::newRow("rename-taken") << "level0.lzh" << "" << "rename-taken" << 0x8028;
        QTest::newRow("rename-empty") << "level0.lzh" << "" << "rename-empty" << 0x802B;
        QTest::newRow("rename-too-long-level0") << "level0.lzh" << "" << "rename-long" << 0x8026;
        QTest::newRow("truncated-data") << "level1.lzh" << "truncate-40" << "delete" << 0x8017;
        QTest::newRow("truncated-header") << "level2.lzh" << "truncate-430" << "delete" << 0x8017;
        QTest::newRow("level0-checksum") << "level0.lzh" << "flip-1" << "delete" << 0x8016;
        QTest::newRow("level2-crc") << "level2.lzh" << "flip-27" << "delete" << 0x8016;
        QTest::newRow("level2-huge-size") << "level2.lzh" << "size-ffff" << "delete" << 0x8017;
        QTest::newRow("level2-ext-loop") << "level2.lzh" << "ext-size-2" << "rename" << 0x8017;
        QTest::newRow("not-lzh") << "" << "text" << "delete" << 0x8019;
        // The work files' test seam: every new file is /dev/full.
        QTest::newRow("disk-full") << "level1.lzh" << "" << "delete-disk-full" << 0x8005;
    }

    void failuresLeaveArchive()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, damage);
        QFETCH(QString, op);
        QFETCH(int, expected);
        const QString file = fixture.isEmpty() ? tmp_.filePath(QStringLiteral("plain.lzh")) : Copy(fixture);
        const std::string path = file.toStdString();
        QByteArray bytes = fixture.isEmpty() ? QByteArray(300, 'x') : ReadFile(file);
        if (damage.startsWith(QLatin1String("truncate-")))
            bytes.truncate(damage.mid(9).toInt());
        else if (damage.startsWith(QLatin1String("flip-")))
            bytes[damage.mid(5).toInt()] = char(bytes[damage.mid(5).toInt()] ^ 0x01);
        else if (damage == QLatin1String("size-ffff"))
            bytes[0] = bytes[1] = char(0xFF);
        else if (damage == QLatin1String("ext-size-2"))
            bytes[24] = 2, bytes[25] = 0;  // an extension smaller than its own size field
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        const auto none = [](const LzhEdit::Member&) { return false; };
        const auto isA = [](const LzhEdit::Member& m) { return m.rawName == "a.txt"; };
        const auto isC = [](const LzhEdit::Member& m) { return m.rawName == "c.txt"; };
        int rc = 0;
        if (op == QLatin1String("delete-none"))
            rc = LzhEdit::DeleteMembers(path, none);
        else if (op == QLatin1String("delete"))
            rc = LzhEdit::DeleteMembers(path, isA);
        else if (op == QLatin1String("delete-disk-full")) {
            qputenv("BRSK_TEST_DISK_FULL_AFTER", "0");
            rc = LzhEdit::DeleteMembers(path, isA);
            qunsetenv("BRSK_TEST_DISK_FULL_AFTER");
        }
        else if (op == QLatin1String("rename-none"))
            rc = LzhEdit::RenameMember(path, none, none, "x.txt");
        else if (op == QLatin1String("rename-taken"))
            rc = LzhEdit::RenameMember(path, isA, isC, "c.txt");
        else if (op == QLatin1String("rename-empty"))
            rc = LzhEdit::RenameMember(path, isA, none, "");
        else if (op == QLatin1String("rename-long"))
            rc = LzhEdit::RenameMember(path, isA, none, std::string(260, 'n'));
        else
            rc = LzhEdit::RenameMember(path, isA, none, "b.txt");
        QCOMPARE(rc, expected);
        QCOMPARE(ReadFile(QString::fromStdString(path)), bytes);
        CheckNoWorkFiles();
    }
};

QTEST_GUILESS_MAIN(TestLzhEdit)
#include "tst_lzhedit.moc"
