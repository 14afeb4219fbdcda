// Hostile ISH texts: names that would leave the output folder, a header that claims more than the text holds, and
// cut or damaged copies of the samples. Nothing is written outside the folder and nothing crashes.
#include "IshApi.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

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

    void cutAndDamaged()
    {
        QTemporaryDir dir;
        const auto run = [&](const QByteArray& bytes) {
            const QString p = WriteFile(dir.filePath("x.ish"), bytes);
            QTemporaryDir out;
            api_.decode(p, out.path());
            api_.list(p);
        };
        const QByteArray text = ReadFile(LegacyDir("ish") + "sample_sjis.ish");
        for (int n = 0; n < text.size(); n += 331)
            run(text.left(n));
        for (int at = 0; at < text.size(); at += 257) {
            QByteArray b = text;
            b[at] = char(b[at] ^ 0x21);
            run(b);
        }
    }
};

QTEST_GUILESS_MAIN(TestIshHostile)
#include "tst_ishhostile.moc"
