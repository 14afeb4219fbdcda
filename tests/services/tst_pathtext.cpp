#include "services/PathText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <system_error>

using namespace FuncMdl;

class TestPathText : public QObject {
    Q_OBJECT

private slots:
    void textHelpers_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* routine, const char* input, const char* expected) {
            QTest::addRow("%s(%s)", routine, input) << QString(routine) << QString(input) << QString(expected);
        };
        row("GetFileNameOnly", "/home/u/a.lzh", "a.lzh");
        row("GetFileNameOnly", "a.lzh", "a.lzh");
        row("GetFileNameOnly", "/home/u/", "");
        row("GetParentPath", "/home/u/a.lzh", "/home/u/");
        row("GetParentPath", "a.lzh", "");
        row("GetParentPath", "/", "/");
        row("GetParentPath", "/mnt/usb/", "/mnt/usb/");
        row("GetExtText", "a.tar.gz", "gz");
        row("GetExtText", "README", "README");
        row("GetExtText", "name.", "");
        row("GetExtText", "/x/dir.d/file", "d/file");
        row("GetBaseName", "/x/a.tar.gz", "a.tar");
        row("GetBaseName", "/x/README", "README");
        row("GetBaseName", "/x/.bashrc", "");
        row("GetBaseName", "/x/dir/", "");
        row("RemoveExt", "/x/a.lzh", "/x/a");
        row("RemoveExt", "/x.d/file", "/x");
        row("RemoveExt", "/x/README", "/x/README");
        row("GetLastFolderName", "/home/u/work", "work");
        row("GetLastFolderName", "dir\\sub", "sub");
        row("GetLastFolderName", "/home/u/", "");
        row("GetLastFolderName", "plain", "plain");
        row("QuotePath", "", "");
        row("QuotePath", "/a/b.lzh", "/a/b.lzh");
        row("QuotePath", "/a b/c.lzh", "\"/a b/c.lzh\"");
        row("QuotePath", "/a,b.zip", "\"/a,b.zip\"");
        row("QuotePath", "/a\"b.zip", "\"/a\"\"b.zip\"");
        // A name that tries to close the quotes and add a switch stays one quoted token.
        row("QuotePath", "x\" -o/etc \"y", "\"x\"\" -o/etc \"\"y\"");
        row("QuotePath", "\"a b\"", "\"\"\"a b\"\"\"");
        row("QuotePath", "tab\there", "tab\there");
        // Names that would read as a switch or a response file stay names.
        row("QuotePath", "-x0", "\"-x0\"");
        row("QuotePath", "@list.txt", "\"@list.txt\"");
        row("QuotePath", "a-b@c", "a-b@c");
    }

    void textHelpers()
    {
        QFETCH(QString, routine);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString got;
        if (routine == "GetFileNameOnly") got = GetFileNameOnly(input);
        else if (routine == "GetParentPath") got = GetParentPath(input);
        else if (routine == "GetExtText") got = GetExtText(input);
        else if (routine == "GetBaseName") got = GetBaseName(input);
        else if (routine == "RemoveExt") got = RemoveExt(input);
        else if (routine == "GetLastFolderName") got = GetLastFolderName(input);
        else if (routine == "QuotePath") got = QuotePath(input);
        else QFAIL("unknown routine");
        QCOMPARE(got, expected);
    }

    void replaceCharAndCutAtNull()
    {
        QCOMPARE(ReplaceChar(QStringLiteral("a\nb\n"), u'\n', QStringLiteral("\r\n")), QStringLiteral("a\r\nb\r\n"));
        QCOMPARE(ReplaceChar(QStringLiteral("a/b"), u'/', QStringLiteral("//")), QStringLiteral("a//b"));
        QCOMPARE(ReplaceChar(QString(), u'/', QStringLiteral("x")), QString());
        QCOMPARE(CutAtNull(QString::fromLatin1("ab\0cd", 5)), QStringLiteral("ab"));
        QCOMPARE(CutAtNull(QStringLiteral("abc")), QStringLiteral("abc"));
        QCOMPARE(CutAtNull(QString::fromLatin1("\0", 1)), QString());
    }

    void splitCommandLine_data()
    {
        QTest::addColumn<QString>("cmdLine");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("two paths") << "/a/x.lzh /b/y.zip" << QStringList{"/a/x.lzh", "/b/y.zip"};
        QTest::newRow("quoted with two blanks") << "/a/x.lzh \"/b/my  file.zip\""
                                                << QStringList{"/a/x.lzh", "/b/my  file.zip"};
        QTest::newRow("quoted without blank") << "\"/a/x.lzh\"" << QStringList{"/a/x.lzh"};
        QTest::newRow("two quotes alone") << "\"\" /a" << QStringList{"", "/a"};
        QTest::newRow("one quote alone") << "\" /a" << QStringList{"", "/a"};
        QTest::newRow("double blank") << "/a  /b" << QStringList{"/a", "", "/b"};
        QTest::newRow("trailing blank") << "/a " << QStringList{"/a", ""};
        QTest::newRow("leading blank") << " /a" << QStringList{"", "/a"};
        QTest::newRow("unclosed run") << "/a \"/b c /d" << QStringList{"/a", ""};
        QTest::newRow("inner quote kept") << "/a\"b" << QStringList{"/a\"b"};
        QTest::newRow("closing quote without opening") << "/a\" /b" << QStringList{"/a\"", "/b"};
        QTest::newRow("tab is no separator") << "/a\t/b" << QStringList{"/a\t/b"};
        QTest::newRow("run ending in a blank") << "\"/a \" /b" << QStringList{"/a ", "/b"};
    }

    void splitCommandLine()
    {
        QFETCH(QString, cmdLine);
        QFETCH(QStringList, args);
        QStringList got;
        SplitCommandLine(cmdLine, got);
        QCOMPARE(got, args);
    }

    void fileSizeText_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0.00KB";
        QTest::newRow("128 rounds half up") << qint64(128) << "0.13KB";
        QTest::newRow("512") << qint64(512) << "0.50KB";
        QTest::newRow("1023") << qint64(1023) << "1.00KB";
        QTest::newRow("1024") << qint64(1024) << "1.0KB";
        QTest::newRow("1048575") << qint64(1048575) << "1024.0KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0MB";
        QTest::newRow("500 MiB - 1") << qint64(524287999) << "500.0MB";
        QTest::newRow("500 MiB") << qint64(524288000) << "500.00MB";
        QTest::newRow("1 GiB - 1") << qint64(1073741823) << "1024.00MB";
        QTest::newRow("1 GiB") << qint64(1073741824) << "1.00GB";
        QTest::newRow("2 GiB") << qint64(2147483648) << "2.00GB";
        QTest::newRow("4 GiB + 1 MiB") << qint64(4294967296 + 1048576) << "4.00GB";
        QTest::newRow("5.5 GiB") << qint64(5905580032) << "5.50GB";
    }

    void fileSizeText()
    {
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(size));   // sparse: no disk is used
        f.close();
        QCOMPARE(GetFileSizeText(path), text);
    }

    void fileSizeTextOfMissingFileThrows()
    {
        QVERIFY_THROWS_EXCEPTION(std::system_error, GetFileSizeText(QStringLiteral("/no/such/file")));
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(std::system_error, GetFileSizeText(dir.path()));
    }

    void fileDateText()
    {
        QCOMPARE(GetFileDateText(QStringLiteral("/no/such/file")), QStringLiteral("Unknown Date"));
        QCOMPARE(GetFileDateText(QString()), QStringLiteral("Unknown Date"));

        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("f")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QDate day(2024, 3, 5);
        const QString dayText = QLocale().toString(day, QLocale::ShortFormat);
        QVERIFY(f.setFileTime(QDateTime(day, QTime(13, 4, 5)), QFileDevice::FileModificationTime));
        f.close();
        const QString withTime = GetFileDateText(f.fileName());
        QVERIFY2(withTime.startsWith(dayText + u' ') && withTime.contains(QStringLiteral("04:05")),
                 qPrintable(withTime));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(day, QTime(0, 0)), QFileDevice::FileModificationTime));
        f.close();
        QCOMPARE(GetFileDateText(f.fileName()), dayText);
    }

    void shortPathAppPathAndDriveRoot()
    {
        QTemporaryDir dir;
        QCOMPARE(GetShortPathText(dir.path()), dir.path());
        QCOMPARE(GetShortPathText(dir.filePath(QStringLiteral("missing"))), QString());
        QCOMPARE(GetShortPathText(QString()), QString());

        QCOMPARE(GetAppPath(), QCoreApplication::applicationDirPath() + u'/');

        QCOMPARE(GetDriveRoot(QStringLiteral("/")), QStringLiteral("/"));
        QCOMPARE(GetDriveRoot(QString()), QString());
        const QString root = GetDriveRoot(dir.path());
        QVERIFY2(root.endsWith(u'/') && (dir.path() + u'/').startsWith(root),
                 qPrintable(root));
        // A path that does not exist yet lies on the volume of the folders it names.
        QCOMPARE(GetDriveRoot(dir.filePath(QStringLiteral("new/sub/file.lzh"))), root);
        QCOMPARE(GetDriveRoot(QStringLiteral("/proc/self")), QStringLiteral("/proc/"));
        QCOMPARE(GetDriveRoot(QStringLiteral("/proc")), QStringLiteral("/proc/"));
        QCOMPARE(GetDriveRoot(QStringLiteral("/proc/../etc/passwd")), GetDriveRoot(QStringLiteral("/etc/passwd")));
    }
};

QTEST_GUILESS_MAIN(TestPathText)
#include "tst_pathtext.moc"
