#include "services/FileSystem.h"

#include "AsNobody.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace FuncMdl;

namespace {

QStringList Listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}

class TestFileSystem : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QString Root() const { return tmp.path() + u'/'; }

private slots:
    void pathExists_data()
    {
        QTest::addColumn<QString>("relative");   // made under the test folder; "@" = the root volume "/"
        QTest::addColumn<bool>("pathExists");
        QTest::addColumn<bool>("findFileExists");
        QTest::newRow("file") << "f.txt" << true << true;
        QTest::newRow("folder") << "d" << true << true;
        QTest::newRow("folder with slash") << "d/" << false << false;
        QTest::newRow("missing") << "nothing" << false << false;
        QTest::newRow("wildcard hit") << "f*.t?t" << true << true;
        QTest::newRow("wildcard miss") << "g*" << false << false;
        QTest::newRow("bracket is literal") << "[f].txt" << false << false;
        QTest::newRow("dangling link") << "dangling" << true << true;
        QTest::newRow("case differs") << "F.TXT" << false << false;
        QTest::newRow("root volume") << "@" << true << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void pathExists()
    {
        QFETCH(QString, relative);
        WriteFile(Root() + "f.txt", "x");
        QDir().mkpath(Root() + "d");
        QFile::link(Root() + "no-such-target", Root() + "dangling");
        const QString path = relative == u"@" ? QStringLiteral("/") : relative.isEmpty() ? QString() : Root() + relative;
        QTEST(PathExists(path), "pathExists");
        QTEST(FindFileExists(path), "findFileExists");
    }

    void makeDirectories_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("notMade");
        QTest::newRow("slash ends") << "a/b/c/" << QStringList{"a", "a/b", "a/b/c"} << QStringList{};
        QTest::newRow("file name ends") << "p/q/r" << QStringList{"p", "p/q"} << QStringList{"p/q/r"};
        QTest::newRow("existing prefix") << "a/b/n/" << QStringList{"a/b/n"} << QStringList{};
    }
    void makeDirectories()
    {
        QFETCH(QString, relative);
        QFETCH(QStringList, made);
        QFETCH(QStringList, notMade);
        MakeDirectories(Root() + relative);
        for (const QString& m : made)
            QVERIFY2(QFileInfo(Root() + m).isDir(), qPrintable(m));
        for (const QString& m : notMade)
            QVERIFY2(!QFileInfo::exists(Root() + m), qPrintable(m));
    }

    // Read-only, hidden and linked entries at several levels; the links lead out of the tree and must be removed
    // as entries, leaving their targets whole.
    void deleteFolderContents_tree()
    {
        QTemporaryDir outside;
        WriteFile(outside.path() + "/precious.txt", "keep");
        QDir().mkpath(outside.path() + "/folder/inner");
        WriteFile(outside.path() + "/folder/inner/keep.txt", "keep");

        const QString top = Root() + "top/";
        QDir().mkpath(top + "sub/deep/.hiddendir");
        WriteFile(top + "plain.txt", "x");
        WriteFile(top + ".hidden", "x");
        WriteFile(top + "readonly.txt", "x");
        QFile::setPermissions(top + "readonly.txt", QFile::ReadOwner);
        WriteFile(top + "sub/deep/.hiddendir/x", "x");
        WriteFile(top + "sub/deep/ro.bin", "x");
        QFile::setPermissions(top + "sub/deep/ro.bin", QFile::ReadOwner);
        QFile::link(outside.path() + "/precious.txt", top + "link-to-file");
        QFile::link(outside.path() + "/folder", top + "sub/link-to-folder");
        QFile::link(outside.path() + "/gone", top + "sub/deep/dangling");
        ::chmod(QFile::encodeName(top + "sub/deep").constData(), 0555);   // a read-only folder is emptied too

        DeleteFolderContents(top + "*.*");

        QVERIFY(QFileInfo(top).isDir());
        QCOMPARE(Listing(top), QStringList());
        QCOMPARE(QFileInfo(outside.path() + "/precious.txt").size(), 4);
        QVERIFY(QFileInfo(outside.path() + "/folder/inner/keep.txt").isFile());
        QVERIFY(QFileInfo(outside.path() + "/precious.txt").isWritable() || ::geteuid() == 0);
    }

    void deleteFolderContents_folderIsLinkOrMissing()
    {
        QTemporaryDir outside;
        WriteFile(outside.path() + "/precious.txt", "x");
        QFile::link(outside.path(), Root() + "linked");
        DeleteFolderContents(Root() + "linked/*.*");
        QVERIFY(QFileInfo(outside.path() + "/precious.txt").isFile());
        DeleteFolderContents(Root() + "missing/*.*");   // nothing to do, nothing reported
    }

    void deleteFileIfExists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("remains");
        QTest::newRow("ordinary") << "del.txt" << true << false;
        QTest::newRow("hidden") << ".del" << true << true;
        QTest::newRow("missing") << "none.txt" << true << false;
        QTest::newRow("folder") << "dir" << true << true;
        QTest::newRow("link goes, not its target") << "link" << true << false;
    }
    void deleteFileIfExists()
    {
        QFETCH(QString, name);
        WriteFile(Root() + "del.txt", "x");
        WriteFile(Root() + ".del", "x");
        WriteFile(Root() + "target.txt", "x");
        QDir().mkpath(Root() + "dir");
        QFile::link(Root() + "target.txt", Root() + "link");
        QTEST(DeleteFileIfExists(Root() + name), "answer");
        QTEST(QFileInfo(Root() + name).exists() || QFileInfo(Root() + name).isSymLink(), "remains");
        QVERIFY(QFileInfo(Root() + "target.txt").isFile());
    }

    void deleteFileIfExists_failureAnswersFalse()
    {
        BRSK_RUN_AS_NOBODY();
        QDir().mkpath(Root() + "locked");
        WriteFile(Root() + "locked/f", "x");
        ::chmod(QFile::encodeName(Root() + "locked").constData(), 0555);
        QVERIFY(!DeleteFileIfExists(Root() + "locked/f"));
        ::chmod(QFile::encodeName(Root() + "locked").constData(), 0755);
    }

    void removeFolder()
    {
        QDir().mkpath(Root() + "empty");
        QDir().mkpath(Root() + "full");
        WriteFile(Root() + "full/f", "x");
        QVERIFY(RemoveFolder(Root() + "empty/"));
        QVERIFY(!QFileInfo::exists(Root() + "empty"));
        QVERIFY(!RemoveFolder(Root() + "full/"));
        QVERIFY(!RemoveFolder(Root() + "missing/"));
    }

    void isGifFile_data()
    {
        QTest::addColumn<QByteArray>("content");   // "<missing>" = no file
        QTest::addColumn<bool>("gif");
        QTest::newRow("GIF89a") << QByteArray("GIF89a\x01\x00\x01\x00\x80\x00", 12) << true;
        QTest::newRow("three bytes") << QByteArray("GIF") << true;
        QTest::newRow("two bytes") << QByteArray("GI") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("png") << QByteArray("\x89PNG\r\n") << false;
        QTest::newRow("lower case") << QByteArray("gif89a") << false;
        QTest::newRow("missing") << QByteArray("<missing>") << false;
    }
    void isGifFile()
    {
        QFETCH(QByteArray, content);
        const QString path = Root() + "pic";
        QFile::remove(path);
        if (content != "<missing>")
            WriteFile(path, content);
        QTEST(IsGifFile(path), "gif");
    }

    void driveTypes()
    {
        QCOMPARE(GetDriveTypeName(Root() + "not-a-mount/"), QStringLiteral("不明のドライブ(1)"));
        QCOMPARE(GetDriveTypeNo(QStringLiteral("/no/such/root/")), int16_t(1));
        const int16_t rootType = GetDriveTypeNo(QStringLiteral("/"));
        QVERIFY(rootType >= 0 && rootType <= 6 && rootType != 1);
        QVERIFY(!GetDriveTypeName(QStringLiteral("/")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
