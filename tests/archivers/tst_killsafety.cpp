// Processes killed in the middle of an extraction, a join or a change of an archive. Afterwards no file stands
// under its final name unless it is whole, an archive is its old or its new self, whole, and nothing visible is
// left behind; the next run into the folder clears any hidden work file.
#include "ArcTestUtil.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <zip.h>

#include <unistd.h>

using namespace arctest;

namespace {

const QString kChild = QStringLiteral(BRSK_BUILD_DIR "/tests/brsk_killchild");

QByteArray Noise(int size, quint32 seed)
{
    QByteArray b(size, '\0');
    QRandomGenerator gen(seed);
    for (char& c : b)
        c = char(gen.generate() & 0xFF);
    return b;
}

// What a folder holds besides `expected`: names that are not ours to leave.
QStringList Visible(const QString& dir, const QStringList& expected)
{
    QStringList extra;
    for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!expected.contains(name) && !name.startsWith(QStringLiteral(".brsk-")))
            extra << name;
    return extra;
}

// A level-0 LZH member, stored.
QByteArray LzhStored(const QByteArray& name, const QByteArray& data)
{
    quint16 crc = 0;
    for (const char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    QByteArray body = "-lh0-";
    const auto le = [&](quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            body += char((v >> (8 * i)) & 0xFF);
    };
    le(quint32(data.size()), 4);
    le(quint32(data.size()), 4);
    le(0x5000, 2); // 10:00
    le(0x5A21, 2); // 2025-01-01
    body += char(0x20);
    body += char(0);
    body += char(name.size());
    body += name;
    le(crc, 2);
    quint8 sum = 0;
    for (const char ch : body)
        sum = quint8(sum + quint8(ch));
    return QByteArray(1, char(body.size())) + char(sum) + body + data;
}

}

class TestKillSafety : public QObject {
    Q_OBJECT
    QTemporaryDir tmp_;
    int serial_ = 0;
    int killed_ = 0;
    int ended_ = 0;
    int checked_ = 0;
    int partial_ = 0;   // states that failed their check (each also fails its test)

    QString Fresh()
    {
        const QString d = tmp_.filePath(QStringLiteral("k%1/").arg(++serial_));
        QDir().mkpath(d);
        return d;
    }

    // Runs the child and kills it when it signals, or after delayMs (>= 0). True when it was killed before it
    // ended on its own.
    bool RunAndKill(const QStringList& args, int delayMs = -1, const QProcessEnvironment& env = {})
    {
        QProcess child;
        if (!env.isEmpty())
            child.setProcessEnvironment(env);
        child.setProgram(kChild);
        child.setArguments(args);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        if (!child.waitForStarted())
            return false;
        bool kill = true;
        if (delayMs < 0)
            kill = child.waitForReadyRead(60000); // false: it ended without reaching the moment
        else
            ::usleep(useconds_t(delayMs) * 1000);
        if (kill && child.state() == QProcess::Running) {
            child.kill();
            child.waitForFinished();
            ++killed_;
            return true;
        }
        child.waitForFinished(60000);
        ++ended_;
        return false;
    }

    // Every file a run left under its final name is whole.
    void CheckWhole(const QString& out, const QMap<QString, QByteArray>& source)
    {
        const QMap<QString, QByteArray> now = FileContents(out);
        for (auto it = now.begin(); it != now.end(); ++it) {
            if (it.key().section(u'/', -1).startsWith(QStringLiteral(".brsk-")))
                continue;
            const bool whole = source.contains(it.key()) && it.value() == source.value(it.key());
            partial_ += whole ? 0 : 1;
            QVERIFY2(whole, qPrintable(it.key() + QStringLiteral(" is partial or not ours")));
        }
        ++checked_;
    }

    // The file is the old or the new one, byte for byte, and only hidden work files may stand beside it and the
    // files named in `beside`.
    void CheckOldOrNew(const QString& path, const QByteArray& before, const QByteArray& after,
                       QStringList beside = {})
    {
        const QByteArray now = ReadFile(path);
        partial_ += now == before || now == after ? 0 : 1;
        QVERIFY2(now == before || now == after, "neither the old nor the new file");
        QCOMPARE(Visible(QFileInfo(path).path(), beside << QFileInfo(path).fileName()), QStringList());
        ++checked_;
    }

private slots:
    void initTestCase() { QVERIFY(QFileInfo(kChild).isExecutable()); }

    void cleanupTestCase()
    {
        qInfo("kills: %d in the middle of the work, %d runs ended before the moment; %d states checked, %d partial",
              killed_, ended_, checked_, partial_);
    }

    void extraction()
    {
        CommonApi tar;
        QVERIFY(tar.load(QStringLiteral("Tar32.dll"), "Tar"));
        const QString src = Fresh();
        const QMap<QString, QByteArray> source{{"a.bin", Noise(300000, 1)},
                                               {"sub/b.bin", Noise(200000, 2)},
                                               {"c.txt", "small\n"}};
        for (auto it = source.begin(); it != source.end(); ++it)
            WriteFile(src + it.key(), it.value());
        const QString archive = tmp_.filePath(QStringLiteral("set.tar"));
        QCOMPARE(tar.run(QStringLiteral("-c ") + Q(archive) + u' ' + Q(src) + QStringLiteral(" *.*")), 0);
        // The progress calls: begin, every 64 KiB, end, for each file in turn.
        for (const int at : {1, 2, 4, 6, 8, 9, 11, 13}) {
            const QString out = Fresh();
            const QString line = QStringLiteral("-x ") + Q(archive) + u' ' + Q(out);
            QVERIFY(RunAndKill({"run", "Tar32.dll", "Tar", "0", QString::number(at), line}));
            CheckWhole(out, source);
            QCOMPARE(Visible(out, {"a.bin", "sub", "c.txt"}), QStringList());
            // The next run into the folder completes it and leaves no work file.
            QCOMPARE(tar.run(line), 0);
            QCOMPARE(FileContents(out), source);
            QCOMPARE(Leftovers(out), QStringList());
        }
    }

    // A file that replaces an older one, killed as its work name appears (the library says when on standard
    // output): the old file or the new one stands. A work file is left only when the kill wins the few
    // microseconds between the name and the rename: the data is written out before the name, so the rename over
    // the old file has nothing left to write (without that, nearly every such kill lands inside that write).
    void overwriteAtWorkName()
    {
        CommonApi tar;
        QVERIFY(tar.load(QStringLiteral("Tar32.dll"), "Tar"));
        const QString src = Fresh();
        const QByteArray big = Noise(64 << 20, 7);
        WriteFile(src + "big.bin", big);
        const QString archive = tmp_.filePath(QStringLiteral("big.tar"));
        QCOMPARE(tar.run(QStringLiteral("-c ") + Q(archive) + u' ' + Q(src) + QStringLiteral(" big.bin")), 0);
        QFile::remove(src + "big.bin");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BRSK_TEST_SIGNAL_AT_WORK_NAME"), QStringLiteral("1"));
        const QString out = Fresh();
        const QString line = QStringLiteral("-x ") + Q(archive) + u' ' + Q(out);
        constexpr int kTrials = 12;
        int left = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            WriteFile(out + "big.bin", "former contents\n");
            QVERIFY(RunAndKill({"run", "Tar32.dll", "Tar", "0", "0", line}, -1, env));
            CheckOldOrNew(out + "big.bin", "former contents\n", big);
            for (const QString& work : Leftovers(out)) {
                ++left;
                QVERIFY(QFile::remove(work));
            }
        }
        qInfo("work files left by %d of %d kills as the name appeared", left, kTrials);
        // A loaded machine lets the kill win that race now and then (the woken parent may run first), so only
        // a work file at every kill, as when the rename itself writes the data out, is the fault.
        QVERIFY2(left < kTrials, "kills at the work name leave work files: the rename still writes data out");
    }

    void join()
    {
        const QString dir = Fresh();
        QByteArray whole;
        QStringList parts;
        for (int i = 1; i <= 3; ++i) {
            const QByteArray part = Noise(150000, quint32(10 + i));
            whole += part;
            parts << WriteFile(dir + QStringLiteral("x.%1").arg(i, 3, 10, QLatin1Char('0')), part);
        }
        const QString target = WriteFile(dir + "joined.bin", "former contents");
        for (int after = 1; after <= parts.size() + 1; ++after) {
            WriteFile(target, "former contents");
            QVERIFY(RunAndKill(QStringList{"join", target, QString::number(after)} + parts));
            CheckOldOrNew(target, "former contents", whole, {"x.001", "x.002", "x.003"});
            QCOMPARE(ReadFile(target) == whole, after == parts.size() + 1);
        }
    }

    void zipDelete()
    {
        const QString dir = Fresh();
        const QString archive = dir + "big.zip";
        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &err);
        QVERIFY(za);
        static QByteArray payload[3];
        for (int i = 0; i < 3; ++i) {
            payload[i] = Noise(400000, quint32(20 + i));
            zip_source_t* src = zip_source_buffer(za, payload[i].constData(), zip_uint64_t(payload[i].size()), 0);
            const zip_int64_t idx = zip_file_add(za, QByteArray("e%1.bin").replace("%1", QByteArray::number(i)), src, 0);
            zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0);
        }
        QCOMPARE(zip_close(za), 0);
        const QByteArray before = ReadFile(archive);
        CommonApi zip;
        QVERIFY(zip.loadCommand(QStringLiteral("Zip32j.dll"), "Zip"));
        const QString line = QStringLiteral("-d ") + Q(archive) + QStringLiteral(" e0.bin");
        QCOMPARE(zip.run(line), 0);
        const QByteArray after = ReadFile(archive);
        // Zip's progress answer: zero stops, anything else goes on.
        for (const int at : {1, 2, 3, 5, 8, 12}) {
            WriteFile(archive, before);
            QVERIFY(RunAndKill({"run", "Zip32j.dll", "Zip", "1", QString::number(at), line}));
            CheckOldOrNew(archive, before, after);
        }
    }

    // No progress calls here: the library says on standard output when it has copied the n-th block into the new
    // archive and waits there, so that every kill lands in the middle of the write. The old archive stands.
    void lzhDelete()
    {
        const QString dir = Fresh();
        const QString archive = dir + "big.lzh";
        QByteArray bytes;
        for (int i = 0; i < 3; ++i)
            bytes += LzhStored("e" + QByteArray::number(i) + ".bin", Noise(4000000, quint32(30 + i)));
        bytes += '\0';
        WriteFile(archive, bytes);
        CommonApi lha;
        QVERIFY(lha.loadCommand(QStringLiteral("Unlha32.dll"), "Unlha"));
        const QString line = QStringLiteral("d ") + Q(archive) + QStringLiteral(" e0.bin");
        QCOMPARE(lha.run(line), 0);
        const QByteArray after = ReadFile(archive);
        QVERIFY(after != bytes);
        const QStringList args{"run", "Unlha32.dll", "Unlha", "1", "0", line};
        WriteFile(archive, bytes);
        QCOMPARE(QProcess::execute(kChild, args), 0);
        QCOMPARE(ReadFile(archive), after);
        // The new archive is about 8 MB: 123 blocks of 64 KiB.
        int midWrite = 0;
        for (const int block : {1, 40, 80, 122}) {
            WriteFile(archive, bytes);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("BRSK_TEST_SIGNAL_MID_WRITE"), QString::number(block));
            QVERIFY2(RunAndKill(args, -1, env), qPrintable(QStringLiteral("block %1 was never reached").arg(block)));
            ++midWrite;
            CheckOldOrNew(archive, bytes, after);
            QVERIFY2(ReadFile(archive) == bytes, "killed in the middle of the write, yet the archive changed");
        }
        qInfo("LZH delete: %d kills, each in the middle of writing the new archive; the old archive stood each time",
              midWrite);
    }
};

QTEST_GUILESS_MAIN(TestKillSafety)
#include "tst_killsafety.moc"
