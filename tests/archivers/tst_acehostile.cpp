// Hostile ACE archives: names that climb out of the output folder, absolute names, a symbolic link planted in the
// output folder, a corrupt header, and cut or damaged copies of real archives. Nothing may be written outside the
// folder, nor a half file inside, and nothing may crash or hang.
#include "AceApi.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestAceHostile : public QObject {
    Q_OBJECT
    AceApi api_;

private slots:
    void initTestCase() { QVERIFY(api_.complete()); }

    void namesStayInside_data()
    {
        QTest::addColumn<QByteArray>("archive");  // a fixture, or "" for the archive made of `name`
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("writtenAs");  // below the output folder; empty: nothing written
        QTest::newRow("fixture ../ chain") << QByteArray("dirtraversal1.ace") << QByteArray() << int(ARC_ERR_UNSAFE_PATH)
                                           << QString();
        QTest::newRow("fixture absolute") << QByteArray("dirtraversal2.ace") << QByteArray() << 0
                                          << QStringLiteral("tmp/unace-dir-traversal");
        QTest::newRow("backslash climb") << QByteArray() << QByteArray("a\\..\\..\\evil.txt") << int(ARC_ERR_UNSAFE_PATH)
                                         << QString();
        QTest::newRow("drive letter") << QByteArray() << QByteArray("C:\\evil.txt") << 0 << QStringLiteral("evil.txt");
        QTest::newRow("root") << QByteArray() << QByteArray("\\etc\\evil.txt") << 0 << QStringLiteral("etc/evil.txt");
    }
    void namesStayInside()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QByteArray, name);
        QFETCH(int, result);
        QFETCH(QString, writtenAs);
        QTemporaryDir root;
        const QString out = root.filePath("out/deeper");
        QDir().mkpath(out);
        const QByteArray path = archive.isEmpty()
                                    ? QFile::encodeName(WriteFile(root.filePath("h.ace"), AceStoredArchive({{name, "evil\n"}})))
                                    : AceFixture(QString::fromLatin1(archive));
        const AceApi::Walk w = api_.walk(path, ACE_EXTRACT, QFile::encodeName(out));
        QCOMPARE(w.results.size(), 1);
        QCOMPARE(w.results.first(), result);
        QStringList expected{"out", "out/deeper"};
        if (!writtenAs.isEmpty()) {
            QString p = QStringLiteral("out/deeper");
            for (const QString& part : writtenAs.split(u'/'))
                expected << (p += u'/' + part);
        }
        if (archive.isEmpty())
            expected.prepend("h.ace");
        expected.sort();
        QCOMPARE(FileTree(root.path()), expected);
    }

    void noWriteThroughALink()
    {
        QTemporaryDir root;
        const QString out = root.filePath("out");
        QDir().mkpath(out);
        QDir().mkpath(root.filePath("elsewhere"));
        QVERIFY(QFile::link(root.filePath("elsewhere"), out + "/sub"));
        const QString path = WriteFile(root.filePath("l.ace"), AceStoredArchive({{"sub\\x.txt", "through the link\n"}}));
        const AceApi::Walk w = api_.walk(QFile::encodeName(path), ACE_EXTRACT, QFile::encodeName(out));
        QCOMPARE(w.results.value("sub/x.txt"), int(ARC_ERR_UNSAFE_PATH));
        QCOMPARE(FileTree(root.filePath("elsewhere")), QStringList());
    }

    void corruptHeader()
    {
        uint32_t result = 0;
        const intptr_t h = api_.openArchive(AceFixture("out_of_bounds.ace"), ACE_OPEN_EXTRACT, &result);
        if (h) {
            AceEntryHeader hdr;
            while (api_.readHeader(h, &hdr) == ACE_OK)
                api_.processFile(h, ACE_TEST, "");
            api_.close(h);
        } else {
            QVERIFY(result != 0);
        }
    }

    // Every cut of a small archive, a range of cuts of a compressed one, and damaged bytes all through a 2.0
    // archive with its modes: each ends in an answer.
    void cutAndDamaged()
    {
        QTemporaryDir dir;
        const auto run = [&](const QByteArray& bytes) {
            const QString p = WriteFile(dir.filePath("x.ace"), bytes);
            QTemporaryDir out;
            const AceApi::Walk w = api_.walk(QFile::encodeName(p), ACE_EXTRACT, QFile::encodeName(out.path()));
            for (auto it = w.results.begin(); it != w.results.end(); ++it)
                if (it.value() != 0)
                    QVERIFY2(!QFile::exists(out.filePath(QString::fromUtf8(it.key()))) ||
                                 QFileInfo(out.filePath(QString::fromUtf8(it.key()))).isDir(),
                             it.key());
        };
        const QByteArray small = ReadFile(LegacyDir("ace") + "t.ace");
        for (int n = 0; n < small.size(); ++n)
            run(small.left(n));
        const QByteArray one = ReadFile(LegacyDir("ace") + "onefile.ace");
        for (int n = 0; n < one.size(); n += 97)
            run(one.left(n));
        const QByteArray modes = ReadFile(LegacyDir("ace") + "dir2.ace");
        for (int at = 200; at < modes.size(); at += 1499) {
            QByteArray b = modes;
            b[at] = char(b[at] ^ 0xA5);
            run(b);
        }
    }
};

QTEST_GUILESS_MAIN(TestAceHostile)
#include "tst_acehostile.moc"
