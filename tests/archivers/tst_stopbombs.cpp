// The stop answer of the progress callback ends any long run: for each decoder a small archive that expands to
// 64 MiB of zeros (tests/fixtures/bombs). A test run counts the callback's calls, which must come at least every
// few MB of work, also of work that writes nothing (the data decoded to reach a later file of a folder, a
// password tried on the data); an extraction stopped at the callback's second call must end with 0x8020 within a
// few MB of that point and leave nothing behind.
#include "CommonApi.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

const QString kDir = QStringLiteral(BRSK_FIXTURES_DIR "/bombs/");
constexpr uint64_t kFewMb = 4 << 20;

// What the callback saw; `stopAt`: the call that answers stop (0: never).
struct Calls {
    int stopAt = 0;
    bool stopOnNonZero = false;
    int count = 0;
    int stalled = 0;          // progress calls that came without new bytes: work that writes nothing
    uint64_t last = 0;        // bytes written as last reported
    uint64_t atStop = 0;
    uint64_t afterStop = 0;   // the most reported by any call after the stop answer
    bool stopped = false;
};
Calls* gCalls = nullptr;

int16_t Callback(intptr_t, uint32_t, uint32_t state, ArcExtractInfo* info)
{
    Calls& c = *gCalls;
    ++c.count;
    if (state == ARC_STATE_BEGIN)
        c.last = 0;
    if (state == ARC_STATE_WRITING) {
        if (info->BytesWritten == c.last)
            ++c.stalled;
        c.last = info->BytesWritten;
    }
    if (c.stopped)
        c.afterStop = std::max(c.afterStop, uint64_t(info->BytesWritten));
    const bool stop = c.stopAt != 0 && c.count >= c.stopAt;
    if (stop && !c.stopped) {
        c.stopped = true;
        c.atStop = info->BytesWritten;
    }
    return stop == c.stopOnNonZero ? 1 : 0;
}

QString Q(const QString& path)
{
    QString q = path;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

int Prompt(intptr_t, const char*, char* buf, uint32_t size)
{
    std::strncpy(buf, "bomb", size);
    return 1;
}

}

class TestStopBombs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QFile::exists(kDir + "bomb.lzh")); }

    void stop_data()
    {
        QTest::addColumn<QString>("logical");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("dashed");    // "-x"/"-t" (UnZip, Cab) or "x"/"t"
        QTest::addColumn<QString>("test");   // the test command letter
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("entry");  // what the runs select ("": everything)
        QTest::addColumn<int>("hiddenMb");   // work that writes nothing before the selected data
        QTest::newRow("LZH -lh5-") << "Unlha32.dll" << "Unlha" << false << "t" << "bomb.lzh" << "" << 0;
        QTest::newRow("ZIP Deflate") << "UnZip32.dll" << "UnZip" << true << "t" << "deflate.zip" << "" << 0;
        QTest::newRow("ZIP Deflate64") << "UnZip32.dll" << "UnZip" << true << "t" << "deflate64.zip" << "" << 0;
        QTest::newRow("ZIP AES-256") << "UnZip32.dll" << "UnZip" << true << "t" << "aes.zip" << "" << 0;
        QTest::newRow("CAB MSZIP") << "Cab32.dll" << "Cab" << true << "c" << "mszip.cab" << "" << 0;
        QTest::newRow("CAB MSZIP, the file behind") << "Cab32.dll" << "Cab" << true << "c" << "mszip.cab"
                                                    << "last.txt" << 64;
        QTest::newRow("ARJ method 1") << "UnArj32j.dll" << "Unarj" << false << "t" << "bomb.arj" << "" << 0;
        QTest::newRow("ARJ garbled") << "UnArj32j.dll" << "Unarj" << false << "t" << "garbled.arj" << "" << 64;
        QTest::newRow("BGA bzip2") << "Bga32.dll" << "Bga" << false << "t" << "bomb.bza" << "" << 0;
        QTest::newRow("BGA gzip") << "Bga32.dll" << "Bga" << false << "t" << "bomb.gza" << "" << 0;
    }
    void stop()
    {
        QFETCH(QString, logical);
        QFETCH(QString, prefix);
        QFETCH(bool, dashed);
        QFETCH(QString, test);
        QFETCH(QString, archive);
        QFETCH(QString, entry);
        QFETCH(int, hiddenMb);
        arctest::CommonApi api;
        QVERIFY(api.load(logical, prefix.toLatin1().constData()));
        const intptr_t hwnd = 31;
        QVERIFY(api.setOwner(hwnd, &Callback));
        QVERIFY(api.setPasswordProc(hwnd, &Prompt));
        const QString dash = dashed ? QStringLiteral("-") : QString();
        const QString tail = entry.isEmpty() ? QString() : u' ' + entry;
        const bool stopOnNonZero = prefix == "UnZip";

        // Every few MB of the work a call, also where nothing is written.
        Calls all;
        all.stopOnNonZero = stopOnNonZero;
        gCalls = &all;
        QString report;
        QCOMPARE(api.run(dash + test + u' ' + Q(kDir + archive) + tail, &report, hwnd), 0);
        const uint64_t work = (entry.isEmpty() ? 64ull << 20 : 0) + (uint64_t(hiddenMb) << 20);
        QVERIFY2(uint64_t(all.count) >= work / kFewMb, qPrintable(QString::number(all.count)));
        QVERIFY2(uint64_t(all.stalled) >= (uint64_t(hiddenMb) << 20) / kFewMb, qPrintable(QString::number(all.stalled)));

        // Stopped at the second call: 0x8020 soon after, and no file under an entry's name.
        Calls stopped;
        stopped.stopOnNonZero = stopOnNonZero;
        stopped.stopAt = 2;
        gCalls = &stopped;
        QTemporaryDir out;
        QCOMPARE(api.run(dash + "x " + Q(kDir + archive) + u' ' + Q(out.path() + u'/') + tail,
                         &report, hwnd),
                 int(ARC_ERR_STOPPED));
        QVERIFY(stopped.stopped);
        QVERIFY2(stopped.atStop < kFewMb && stopped.afterStop < stopped.atStop + kFewMb,
                 qPrintable(QString::number(stopped.atStop)));
        QCOMPARE(FileTree(out.path()), QStringList());
        QVERIFY(api.killOwner(hwnd));
        gCalls = nullptr;
    }
};

QTEST_GUILESS_MAIN(TestStopBombs)
#include "tst_stopbombs.moc"
