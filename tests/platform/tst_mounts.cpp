/*
 * Checks the parsing of a Linux mount table, the drive type of a mount point and the choice of
 * volumes offered to the user. Table() builds a fixed table over real folders, so those results
 * don't hang on the machine's own mounts; freeSpaceIs64Bit asks the running system instead.
 * Table() can be called repeatedly, because mkpath accepts folders that exist.
 */
#include "platform/Mounts.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

class TestMounts : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;

    // A mount table of our own whose mount points are real folders under the test folder.
    QList<MountEntry> Table()
    {
        const QByteArray t = QFile::encodeName(tmp.path());
        for (const char* d : {"/disk", "/nfs", "/cd", "/ram", "/my disk", "/ro", "/proc", "/media/stick", "/chroot/dev/shm"})
            QDir().mkpath(tmp.path() + d);
        // The disk line carries the optional field shared:1 and the others have none, so the
        // parser can't count fields up to the dash. The blank in "my disk" is written as the octal
        // escape \040, which must be decoded to match the folder.
        const QByteArray text =
            "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
            "22 28 0:21 / " + t + "/proc rw,relatime - proc proc rw\n"
            "40 28 254:0 / " + t + "/disk rw,relatime shared:1 - ext4 /dev/vda rw\n"
            "41 28 0:50 / " + t + "/nfs rw - nfs4 server:/export rw\n"
            "42 28 11:0 / " + t + "/cd ro - iso9660 /dev/sr0 ro\n"
            "43 28 0:51 / " + t + "/ram rw - tmpfs tmpfs rw\n"
            "44 28 254:0 / " + t + "/my\\040disk rw - ext4 /dev/vda rw\n"
            "45 28 254:0 /srv/data " + t + "/ro ro - ext4 /dev/vda ro\n"
            "46 28 0:52 / " + t + "/media/stick rw - vfat /dev/sdz1 rw\n"
            "47 28 0:53 / /run/user/0 rw - tmpfs tmpfs rw\n"
            "48 28 0:54 / " + t + "/chroot/dev/shm rw - tmpfs tmpfs rw\n"
            "garbage line\n";
        return ParseMountInfo(text);
    }

private slots:
    void parseAndTypes_data()
    {
        QTest::addColumn<QString>("point");   // under the test folder; "/" = the root volume
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("userVolume");
        QTest::newRow("root") << "/" << int(DriveFixed) << true;
        QTest::newRow("disk") << "/disk/" << int(DriveFixed) << true;
        QTest::newRow("network") << "/nfs/" << int(DriveRemote) << true;
        QTest::newRow("cd") << "/cd/" << int(DriveCdRom) << true;
        QTest::newRow("ram") << "/ram/" << int(DriveRamDisk) << true;
        QTest::newRow("escaped blank") << "/my disk/" << int(DriveFixed) << true;
        // This entry shows the subfolder /srv/data of its file system and is not listed. The CD is
        // read-only too but stays listed, so read-only alone does not hide a volume.
        QTest::newRow("read-only bind") << "/ro/" << int(DriveFixed) << false;
        QTest::newRow("pseudo") << "/proc/" << int(DriveUnknown) << false;
        // Same tmpfs type as /ram, yet hidden, so the type alone does not decide the listing.
        QTest::newRow("a chroot's RAM disk") << "/chroot/dev/shm/" << int(DriveRamDisk) << false;
        // The enclosing root volume must not answer for a folder that is no mount point itself.
        QTest::newRow("not mounted") << "/nothing/" << int(DriveNoRoot) << false;
    }
    void parseAndTypes()
    {
        QFETCH(QString, point);
        QFETCH(int, type);
        QFETCH(bool, userVolume);
        const QList<MountEntry> table = Table();
        // Twelve lines go in and eleven entries come out, as the garbage line is dropped.
        QCOMPARE(table.size(), 11);
        // Parsed mount points end in a slash, as the exact comparison below needs, so the rows
        // carry one too.
        const QString root = point == u"/" ? point : tmp.path() + point;
        QCOMPARE(int(DriveTypeOf(root, table)), type);
        bool listed = false;
        for (const MountEntry& e : UserVolumes(table))
            listed = listed || e.mountPoint == root;
        QCOMPARE(listed, userVolume);
    }

    void mediaFolderIsRemovableAndRunIsHidden()
    {
        const QList<MountEntry> table = Table();
        // /media/... only counts when it is really under /media; our fake lies under the test folder.
        QCOMPARE(int(DriveTypeOf(tmp.path() + "/media/stick/", table)), int(DriveUnknown));
        // The table holds a tmpfs at /run/user/0, which is parsed but must not be listed.
        for (const MountEntry& e : UserVolumes(table))
            QVERIFY(!e.mountPoint.startsWith("/run/"));
    }

    void freeSpaceIs64Bit()
    {
        const int64_t free = FreeBytes(tmp.path());
        // Zero is a valid answer for a full disk, so failure needs its own value, -1.
        QVERIFY(free >= 0);
        QCOMPARE(FreeBytes(tmp.path() + "/no/such"), int64_t(-1));
        // Checked before first(), which must not be called on an empty list.
        QVERIFY(UserVolumes().size() >= 1);   // the root volume at least
        QCOMPARE(UserVolumes().first().mountPoint, QStringLiteral("/"));
    }
};

QTEST_GUILESS_MAIN(TestMounts)
#include "tst_mounts.moc"
