#include <QLocale>
#include <QMimeDatabase>
#include <QTest>

#include "TestIconTheme.h"
#include "contents/ClsArcOp.h"
#include "contents/FileTypeText.h"

namespace {

QString CommentOf(const char* mime)
{
    return QMimeDatabase().mimeTypeForName(QString::fromLatin1(mime)).comment();
}

}

class TstTypeNames : public QObject {
    Q_OBJECT
    TestIconTheme theme_{{"text-plain", "package-x-generic", "application-x-executable", "image-x-generic",
                          "font-x-generic"}};

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("no full stop") << "readme" << "ファイル";
        QTest::newRow("no full stop in folder") << "docs.old/readme" << "ファイル";
        QTest::newRow("empty extension") << "file." << "ファイル";
        QTest::newRow("folder slash") << "docs/" << "ファイル フォルダ";
        QTest::newRow("folder backslash") << "docs\\" << "ファイル フォルダ";
        QTest::newRow("unknown extension") << "a.xyz" << "XYZ ファイル";
        QTest::newRow("unknown, case kept") << "a.QqZ" << "QQZ ファイル";
        // Only "/" separates the file-name part; the extension then runs across the backslash and names no type.
        QTest::newRow("backslash in name") << "a.b\\c" << "B/C ファイル";
        QTest::newRow("last extension") << "archive.tar.gz" << CommentOf("application/gzip");
        QTest::newRow("known") << "dir/a.txt" << CommentOf("text/plain");
        QTest::newRow("letter case") << "A.TXT" << CommentOf("text/plain");
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        ClsArcOp op;
        QCOMPARE(op.GetFileTypeEx(name), type);
        QCOMPARE(op.GetFileTypeEx(name), type);   // and again from the listing's own memory
        QCOMPARE(ClassMdl::GetFileTypeText(name), type);
    }

    void namesInJapanese()
    {
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        ClsArcOp op;
        QCOMPARE(op.GetFileTypeEx("a.zip"), QStringLiteral("Zip アーカイブ"));
        QCOMPARE(op.GetFileTypeEx("a.txt"), QStringLiteral("平文テキストドキュメント"));
        QLocale::setDefault(QLocale::c());
    }

    void iconSources_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("index");
        QTest::newRow("empty") << "" << "" << 0;
        QTest::newRow("folder") << "docs/" << "Shell32" << 0;
        QTest::newRow("folder backslash") << "docs\\" << "Shell32" << 0;
        QTest::newRow("no extension") << "readme" << "FILE" << 0;
        QTest::newRow("unknown type") << "a.xyz" << "FILE" << 0;
        QTest::newRow("own icon") << "a.txt" << "text-plain" << 0;
        QTest::newRow("generic icon") << "a.zip" << "package-x-generic" << 0;
        QTest::newRow("program") << "setup.exe" << "EXE" << 0;
        QTest::newRow("icon file") << "app.ico" << "FILE" << 0;
        QTest::newRow("font collection") << "f.ttc" << "font-x-generic" << 3;
    }
    void iconSources()
    {
        QFETCH(QString, name);
        QFETCH(QString, source);
        QFETCH(int, index);
        QCOMPARE(ClsArcOp::GetTypeIconSource(name), source);
        QCOMPARE(ClsArcOp::GetTypeIconIndex(name), index);
    }
};

QTEST_MAIN(TstTypeNames)
#include "tst_typenames.moc"
