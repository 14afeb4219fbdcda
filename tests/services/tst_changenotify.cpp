#include "services/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <unistd.h>

using namespace FuncMdl;
using platform::WaitChangeNotification;

using Change = std::function<void(const QString& folder)>;
Q_DECLARE_METATYPE(Change)

namespace {

void Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
    f.write(data);
}

}

class TestChangeNotify : public QObject {
    Q_OBJECT

private slots:
    void folderFires_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("fires");
        QTest::newRow("create") << Change([](const QString& d) { Write(d + "new.txt", "n"); }) << true;
        QTest::newRow("rename") << Change([](const QString& d) { QFile::rename(d + "old.txt", d + "renamed.txt"); })
                                << true;
        QTest::newRow("delete") << Change([](const QString& d) { QFile::remove(d + "old.txt"); }) << true;
        QTest::newRow("write") << Change([](const QString& d) { Write(d + "old.txt", "more"); }) << true;
        QTest::newRow("attributes") << Change([](const QString& d) {
            QFile::setPermissions(d + "old.txt", QFile::ReadOwner);
        }) << true;
        QTest::newRow("subfolder content is not watched")
            << Change([](const QString& d) { Write(d + "sub/inner.txt", "x"); }) << false;
        QTest::newRow("nothing") << Change([](const QString&) {}) << false;
    }
    void folderFires()
    {
        QFETCH(Change, change);
        QFETCH(bool, fires);
        QTemporaryDir tmp;
        const QString d = tmp.path() + u'/';
        Write(d + "old.txt", "o");
        QDir().mkpath(d + "sub");

        const platform::ChangeHandle h = WatchFolder(d);
        QVERIFY(h != -1);
        QVERIFY(!WaitChangeNotification(h, 0));
        change(d);
        QCOMPARE(WaitChangeNotification(h, fires ? 2000 : 100), fires);
        if (fires) {
            QVERIFY(WaitChangeNotification(h, 0));   // stays signalled until re-armed
            QVERIFY(NextChangeNotification(h));
            QVERIFY(!WaitChangeNotification(h, 0));
            Write(d + "again.txt", "a");              // and fires again after re-arming
            QVERIFY(WaitChangeNotification(h, 2000));
        }
        QVERIFY(CloseChangeNotification(h));
        QVERIFY(!CloseChangeNotification(h));
        QVERIFY(!NextChangeNotification(h));
        QVERIFY(!WaitChangeNotification(h, 0));
    }

    void badPathsGiveNoHandle()
    {
        QTemporaryDir tmp;
        Write(tmp.path() + "/file", "f");
        QCOMPARE(WatchFolder(tmp.path() + "/missing/"), platform::ChangeHandle(-1));
        QCOMPARE(WatchFolder(tmp.path() + "/file"), platform::ChangeHandle(-1));
        QCOMPARE(WatchFolderTree(tmp.path() + "/missing/"), platform::ChangeHandle(-1));
        QCOMPARE(WatchFolder(QString()), platform::ChangeHandle(-1));
    }

    // The tree handle follows the volume's free space; other work on the same volume may also change it, so only
    // the firing is checked.
    void treeFiresWhenFreeSpaceChanges()
    {
        QTemporaryDir tmp;
        const platform::ChangeHandle h = WatchFolderTree(tmp.path() + u'/');
        QVERIFY(h != -1);
        QFile f(tmp.path() + "/big.bin");
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'z');
        for (int i = 0; i < 16; ++i)
            f.write(block);
        f.flush();
        ::fsync(f.handle());
        QVERIFY(WaitChangeNotification(h, 3000));
        QVERIFY(NextChangeNotification(h));
        QVERIFY(CloseChangeNotification(h));
    }
};

QTEST_GUILESS_MAIN(TestChangeNotify)
#include "tst_changenotify.moc"
