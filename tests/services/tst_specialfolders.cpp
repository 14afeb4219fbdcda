/*
 * Checks the lookups for the user's temporary folder, its work subfolder and standard places such
 * as documents and desktop. The temp tests compare the returned path and also the folder's state
 * on disk, since the lookup creates or narrows the folder as it goes. They work on one folder
 * under a fixed name, so the test that puts something else there frees the name again at its end.
 */
#include "services/SpecialFolders.h"

#include "platform/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace ClassMdl;

namespace {

// Returns the whole st_mode, so callers mask with 0777 for the permissions. If lstat fails the
// result is 0, which passes neither S_ISDIR nor the comparison with 0700.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Spells out the expected name, for example brosskandelar-1000 for effective user id 1000, so it
// has to change together with the name GetTempFolder() uses.
QString FixedName()
{
    return platform::SystemTempPath() + QStringLiteral("/brosskandelar-%1").arg(::geteuid());
}

}

class TestSpecialFolders : public QObject {
    Q_OBJECT

private slots:
    void tempFolderForms_data()
    {
        QTest::addColumn<bool>("withSlash");
        QTest::addColumn<bool>("workSub");
        QTest::addColumn<QString>("suffix");   // after <system temp>/brosskandelar-<uid>
        QTest::newRow("temp with slash") << true << false << "/";
        QTest::newRow("work with slash") << true << true << "/brsktmp/";
        QTest::newRow("temp bare") << false << false << "";
        QTest::newRow("work bare") << false << true << "/brsktmp";
    }
    void tempFolderForms()
    {
        QFETCH(bool, withSlash);
        QFETCH(bool, workSub);
        QFETCH(QString, suffix);
        QCOMPARE(GetTempFolder(withSlash, workSub), FixedName() + suffix);
        QVERIFY(QDir::tempPath().startsWith(qEnvironmentVariable("TMPDIR")));   // the test's private TMPDIR
    }

    void tempFolderIsPrivate()
    {
        const QString t = GetTempFolder(true, false);
        const mode_t mode = ModeOf(t);
        QVERIFY(S_ISDIR(mode));
        QCOMPARE(mode & 0777, mode_t(0700));
        // A folder of ours left open to others is narrowed again before use.
        ::chmod(QFile::encodeName(t).constData(), 0777);
        // The same path must come back: the folder is repaired in place, not swapped for a new
        // one.
        QCOMPARE(GetTempFolder(true, false), t);
        QCOMPARE(ModeOf(t) & 0777, mode_t(0700));
    }

    // Someone else's folder, or a link planted under the fixed name, is never used: a fresh private folder is.
    void plantedNameIsRefused_data()
    {
        QTest::addColumn<bool>("asLink");
        QTest::newRow("link") << true;
        QTest::newRow("foreign owner") << false;
    }
    void plantedNameIsRefused()
    {
        QFETCH(bool, asLink);
        const QString fixed = FixedName();
        // An earlier row or test may have left a folder here, and neither the link nor the new
        // folder could then take the name.
        QDir(fixed).removeRecursively();
        const QString elsewhere = platform::SystemTempPath() + "/attacker-" + QTest::currentDataTag();
        QDir().mkpath(elsewhere);
        if (asLink) {
            QVERIFY(QFile::link(elsewhere, fixed));
        } else {
            if (::geteuid() != 0)
                QSKIP("needs root to hand a folder to another owner");
            QDir().mkpath(fixed);
            QVERIFY(::chown(QFile::encodeName(fixed).constData(), 65534, 65534) == 0);
        }
        const QString t = GetTempFolder(true, false);
        QVERIFY(!t.isEmpty());
        // The returned path ends in a slash, so fixed needs one as well for the comparison to mean
        // anything.
        QVERIFY(t != fixed + u'/');
        QVERIFY(!t.startsWith(elsewhere));
        QCOMPARE(ModeOf(t) & 0777, mode_t(0700));
        QVERIFY(!QFileInfo(t).isSymLink());
        // A second call has to stay with the replacement folder instead of making another, or the
        // work folder would lie outside the folder handed out first.
        QCOMPARE(GetTempFolder(true, true), t + "brsktmp/");
        // remove() deletes the link and rmdir() the empty folder; whichever does not fit the row
        // fails without effect.
        QFile::remove(fixed);
        ::rmdir(QFile::encodeName(fixed).constData());
    }

    void otherFolders_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("bare");
        QTest::newRow("documents") << 0 << QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QTest::newRow("desktop") << 1 << QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        QTest::newRow("windows") << 2 << "/usr";
        QTest::newRow("system") << 3 << "/usr/lib";
        QTest::newRow("program files") << 4 << "/usr/bin";
    }
    void otherFolders()
    {
        QFETCH(int, which);
        QFETCH(QString, bare);
        using Fn = QString (*)(bool);
        // The order must match the numbers in the table, from 0 for documents to 4 for program
        // files.
        const Fn fns[] = {GetMyDocumentsFolder, GetDesktopFolder, GetWindowsFolder, GetSystemFolder,
                          GetProgramFilesFolder};
        // A path that already ended in a slash would make the check for one added slash
        // meaningless.
        QVERIFY(!bare.endsWith(u'/'));
        QVERIFY(bare.startsWith(u'/'));
        QCOMPARE(fns[which](false), bare);
        QCOMPARE(fns[which](true), bare + u'/');   // exactly one slash added
    }
};

QTEST_GUILESS_MAIN(TestSpecialFolders)
#include "tst_specialfolders.moc"
