// Hostile and random input: every listing ends, with rows or with an error, and never crashes or hangs.
#include <QDir>
#include <QRandomGenerator>
#include <QTest>

#include <exception>

#include "ListingTestSupport.h"
#include "engine/detect/FileFacts.h"
#include "platform/MessageBox.h"

using Method = void (ClsArcOp::*)();
Q_DECLARE_METATYPE(Method)

class TstHostileListing : public QObject {
    Q_OBJECT
private slots:
    // The hostile fixtures of the archiver libraries, each listed as the main window would list it.
    void hostileFixtures_data()
    {
        QTest::addColumn<QString>("path");
        const QDir dir(QStringLiteral(BRSK_FIXTURES_DIR "/hostile"));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
        QVERIFY(!dir.isEmpty());
    }
    void hostileFixtures()
    {
        QFETCH(QString, path);
        platform::MessageBoxRecorder boxes;
        int32_t type = ClassMdl::GetSplitType(path);
        if (type == 0)
            type = ClassMdl::GetArcType(path, 0, 1048576);
        if (!ClsArcOp::HasListing(type))
            return;
        Listing l;
        ClsArcOp op;
        op.TargetLv(&l.lv);
        op.TargetImglv(&l.small);
        op.TargetImglvBig(&l.large);
        op.IconVisible(true);
        op.LargeIconVisible(true);
        op.strFileName(path);
        QVERIFY(op.ListByType(type));
        QVERIFY(l.lv.ColumnHeadersCount() > 0);
        QVERIFY(l.lv.ListItemsCount() < 100);
        // The only word is that a walk cut short lists the entries before the damage.
        for (const platform::MessageBoxCall& call : boxes.calls)
            QVERIFY2(call.text.startsWith(QStringLiteral("書庫が壊れているため、一覧は途中までです。")), qPrintable(call.text));
    }

    // Random bytes of many lengths through the listers that read a file themselves.
    void randomBytes_data()
    {
        QTest::addColumn<Method>("method");
        QTest::newRow("image") << &ClsArcOp::OpenFileFCD;
        QTest::newRow("ish listing") << &ClsArcOp::OpenArcIsh;
        QTest::newRow("SZDD") << &ClsArcOp::OpenArcLz;
    }
    void randomBytes()
    {
        QFETCH(Method, method);
        FakeLibraries libs;
        platform::MessageBoxRecorder boxes;
        QRandomGenerator rng(20261221);
        for (int round = 0; round < 60; ++round) {
            const int size = round < 20 ? round : int(rng.bounded(70000));
            QByteArray bytes(size, '\0');
            for (char& c : bytes)
                c = char(rng.bounded(256));
            if (round % 3 == 0)   // a text of lines, as a listing has them
                for (char& c : bytes)
                    c = "0123456789- abc\n"[uint8_t(c) % 16];
            Listing l;
            try {
                l.Run(libs.File(QStringLiteral("r%1.tx_").arg(round), bytes), method, true, true);
            } catch (const std::exception&) {
                // A malformed listing line ends the listing with an error; the rows before it stay.
            }
            QVERIFY(l.lv.ColumnHeadersCount() > 0);
            QVERIFY(l.lv.ListItemsCount() <= 16384);
        }
        QVERIFY(boxes.calls.empty());
    }
};

QTEST_MAIN(TstHostileListing)
#include "tst_hostilelisting.moc"
