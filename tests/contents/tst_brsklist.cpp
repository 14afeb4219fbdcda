#include "TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The developer tool identifies a file and prints its listing: headers, then one tab-separated line per row.
class TstBrskList : public QObject {
    Q_OBJECT

    static QByteArray Run(const QString& path, int expectedExit, QByteArray* err = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(BRSK_LIST_TOOL), {path});
        if (!p.waitForFinished(60000))
            return "timed out";
        if (err)
            *err = p.readAllStandardError();
        if (p.exitCode() != expectedExit)
            return "exit " + QByteArray::number(p.exitCode()) + ": " + p.readAllStandardError();
        return p.readAllStandardOutput();
    }

private slots:
    void virtualCdImage()
    {
        QTemporaryDir dir;
        QByteArray image(65536, '\0');
        image.replace(140, 8, "FCD V1.0");
        auto track = [&](int k, char type, const QByteArray& name, char start) {
            const int r = 512 + 137 * k;
            image[r] = start;
            image[r + 4] = char(start + 1);
            image[r + 8] = type;
            image.replace(r + 9, name.size(), name);
        };
        track(0, 3, "DATA", 0);
        track(1, 2, "AUDIO", 9);
        QCOMPARE(QString::fromUtf8(Run(WriteFile(dir.filePath("disc.fcd"), image), 0)),
                 QStringLiteral("トラック名\tトラックの種類\t開始セクタ\t終了セクタ\t\n"
                                "DATA\tデータトラック\t0\t1\t\n"
                                "AUDIO\tオーディオトラック\t9\t10\t\n"));
    }

    void splitSet()
    {
        QTemporaryDir dir;
        for (const char* name : {"movie.avi.001", "movie.avi.002"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(2097152));
        }
        const QString first = dir.filePath("movie.avi.001");
        QCOMPARE(QString::fromUtf8(Run(first, 0)),
                 QStringLiteral("結合ファイル名\t総結合ファイル数\t総結合サイズ\t最初のファイル\t最後のファイル\n"
                                "movie.avi\t2個\t4MB\t%1\t%2\n")
                     .arg(first, dir.filePath("movie.avi.002")));
    }

    void fileWithoutListing()
    {
        QTemporaryDir dir;
        QByteArray err;
        QCOMPARE(Run(WriteFile(dir.filePath("plain.txt"), "just text\n"), 2, &err), QByteArray());
        QVERIFY2(err.contains("type: 0"), err.constData());
    }
};

QTEST_GUILESS_MAIN(TstBrskList)
#include "tst_brsklist.moc"
