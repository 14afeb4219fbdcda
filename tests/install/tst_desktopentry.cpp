// The desktop entry: valid for the desktop's tools, and "open with" offers the program for every family it reads.
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kEntry = QStringLiteral(BRSK_SOURCE_DIR "/src/resources/brosskandelar.desktop");

QStringList ListedTypes()
{
    QFile file(kEntry);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("MimeType="))
            return QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
    return {};
}

}

class TestDesktopEntry : public QObject {
    Q_OBJECT
private slots:
    void validates();
    void everyListedTypeIsKnown();
    void familiesOpenWithTheProgram_data();
    void familiesOpenWithTheProgram();
};

void TestDesktopEntry::validates()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (tool.isEmpty())
        QSKIP("desktop-file-validate is not installed");
    QProcess p;
    p.start(tool, {kEntry});
    QVERIFY(p.waitForFinished());
    const QByteArray said = p.readAllStandardOutput() + p.readAllStandardError();
    QVERIFY2(p.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());
}

void TestDesktopEntry::everyListedTypeIsKnown()
{
    const QStringList types = ListedTypes();
    QVERIFY(!types.isEmpty());
    const QMimeDatabase db;
    for (const QString& t : types)
        QVERIFY2(db.mimeTypeForName(t).isValid(), qPrintable(t));
}

void TestDesktopEntry::familiesOpenWithTheProgram_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"a.lzh", "a.lha", "a.zip", "a.cab", "a.rar", "a.ace", "a.arj", "a.tar", "a.tar.gz",
                             "a.tgz", "a.tar.bz2", "a.tar.xz", "a.tar.zst", "a.tar.lz4", "a.tar.Z", "a.gz", "a.bz2",
                             "a.Z", "a.rpm", "a.deb", "a.iso", "setup.exe"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDesktopEntry::familiesOpenWithTheProgram()
{
    QFETCH(QString, name);
    const QStringList listed = ListedTypes();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // A file manager offers an entry for the file's own type (or a name it goes by).
    QStringList names = type.aliases();
    names.prepend(type.name());
    bool offered = false;
    for (const QString& n : names)
        offered = offered || listed.contains(n);
    QVERIFY2(offered, qPrintable(type.name()));
}

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
