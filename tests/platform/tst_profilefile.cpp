#include "platform/ProfileFile.h"
#include "platform/SettingsLocation.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <stdexcept>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::ReadProfileString;
using platform::WriteProfileString;
using platform::ProfileWrite;
using platform::WriteProfileStrings;

namespace {

struct Write {
    QString section, key, value;
};

}  // namespace

Q_DECLARE_METATYPE(QList<Write>)

class TestProfileFile : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(dir_.isValid()); path_ = dir_.filePath(QStringLiteral("p.ini")); QFile::remove(path_); }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");   // "<default>" when the default comes back

        const QByteArray basic = "[Gene_01]\nFormMax=1\nUserLogoPath=/a/b.png\n[Main]\nTop=120\n";
        QTest::newRow("plain") << basic << "Main" << "Top" << "120";
        QTest::newRow("section case") << basic << "MAIN" << "Top" << "120";
        QTest::newRow("key case") << basic << "gene_01" << "formmax" << "1";
        QTest::newRow("key only in another section") << basic << "Main" << "FormMax" << "<default>";
        QTest::newRow("missing section") << basic << "Nope" << "Top" << "<default>";
        QTest::newRow("missing key") << basic << "Main" << "Left" << "<default>";
        QTest::newRow("blanks and tabs around") << QByteArray("  [ S ]  \n \t k \t=  v w \t\n") << "S" << "k"
                                                << "v w";
        QTest::newRow("single blank reads empty") << QByteArray("[S]\nk= \n") << "S" << "k" << "";
        QTest::newRow("double quotes removed") << QByteArray("[S]\nk=\" a \"\n") << "S" << "k" << " a ";
        QTest::newRow("single quotes removed") << QByteArray("[S]\nk='x'\n") << "S" << "k" << "x";
        QTest::newRow("only one pair removed") << QByteArray("[S]\nk=\"\"x\"\"\n") << "S" << "k" << "\"x\"";
        QTest::newRow("unmatched quotes kept") << QByteArray("[S]\nk=\"x'\n") << "S" << "k" << "\"x'";
        QTest::newRow("lone quote kept") << QByteArray("[S]\nk=\"\n") << "S" << "k" << "\"";
        QTest::newRow("equals in value") << QByteArray("[S]\nk=a=b\n") << "S" << "k" << "a=b";
        QTest::newRow("first of two keys") << QByteArray("[S]\nk=1\nK=2\n") << "S" << "k" << "1";
        QTest::newRow("first of two sections") << QByteArray("[S]\nk=1\n[s]\nk=2\n") << "s" << "k" << "1";
        QTest::newRow("key before any section") << QByteArray("k=1\n[S]\n") << "S" << "k" << "<default>";
        QTest::newRow("crlf") << QByteArray("[S]\r\nk=v\r\n") << "S" << "k" << "v";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[S]\nk=v\n") << "S" << "k" << "v";
        QTest::newRow("no final line end") << QByteArray("[S]\nk=v") << "S" << "k" << "v";
        QTest::newRow("japanese") << QString("[S]\nk=解凍先\n").toUtf8() << "S" << "k" << "解凍先";
        QTest::newRow("4096 bytes whole") << "[S]\nk=" + QByteArray(4096, 'y') + "\n" << "S" << "k"
                                          << QString(4096, u'y');
        QTest::newRow("longer cut to 4096") << "[S]\nk=" + QByteArray(5000, 'x') + "\n" << "S" << "k"
                                            << QString(4096, u'x');
        // 1366 three-byte characters are 4098 bytes: the cut keeps whole characters only (1365 = 4095 bytes).
        QTest::newRow("cut never splits a character") << "[S]\nk=" + QString(1366, u'あ').toUtf8() + "\n" << "S"
                                                      << "k" << QString(1365, u'あ');
    }

    void reads()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        WriteFile(path_, content);
        QCOMPARE(ReadProfileString(path_, section, key, QStringLiteral("<default>")), expected);
    }

    void missingFileGivesDefault()
    {
        QCOMPARE(ReadProfileString(path_, "S", "k", "dflt"), QStringLiteral("dflt"));
        QCOMPARE(ReadProfileString(dir_.path(), "S", "k", "dflt"), QStringLiteral("dflt"));   // a folder
    }

    // Long paths with Japanese names come back byte for byte; one that would not fit is refused, not cut.
    void longValuesRoundTrip_data()
    {
        QTest::addColumn<int>("bytes");
        for (int n : {100, 300, 4000, 4096})
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(n))) << n;
    }
    void longValuesRoundTrip()
    {
        QFETCH(int, bytes);
        QByteArray value = "/home/u/";
        while (value.size() + 22 <= bytes)
            value += QStringLiteral("日本語のとても/").toUtf8();   // 22 bytes, a character cut would show
        value += QByteArray(bytes - value.size(), 'p');
        QCOMPARE(value.size(), bytes);
        QVERIFY(WriteProfileString(path_, "ExtractPath", "ExtDir0", QString::fromUtf8(value)));
        QVERIFY(WriteProfileString(path_, "ExtractPath", "ExtDir1", "/b/"));
        QCOMPARE(ReadProfileString(path_, "ExtractPath", "ExtDir0", "?").toUtf8(), value);
        QCOMPARE(ReadFile(path_), "[ExtractPath]\nExtDir0=" + value + "\nExtDir1=/b/\n");
    }
    void tooLongValueIsRefused()
    {
        WriteFile(path_, "[S]\nk=old\n");
        const QString tooLong = QString(1365, u'あ') + QStringLiteral("ab");   // 4097 bytes
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, WriteProfileString(path_, "S", "k", tooLong));
        const ProfileWrite batch[] = {{"S", "j", "1"}, {"S", "k", tooLong}};
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, WriteProfileStrings(path_, batch));
        QCOMPARE(ReadFile(path_), QByteArray("[S]\nk=old\n"));
    }

    void writes_data()
    {
        QTest::addColumn<QByteArray>("before");   // "<none>": no file
        QTest::addColumn<QList<Write>>("writes");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("creates the file") << QByteArray("<none>")
                                          << QList<Write>{{"Main", "Top", "1"}, {"Main", "Left", "2"}}
                                          << QByteArray("[Main]\nTop=1\nLeft=2\n");
        QTest::newRow("keys in order of first write, sections at the end")
            << QByteArray("<none>")
            << QList<Write>{{"A", "x", "1"}, {"B", "y", "2"}, {"A", "z", "3"}, {"A", "x", "4"}}
            << QByteArray("[A]\nx=4\nz=3\n[B]\ny=2\n");
        QTest::newRow("replaced in place, other lines untouched")
            << QByteArray("; note\n[S]\n  k = old  \nother=1\n\n[T]\nq=2\n")
            << QList<Write>{{"s", "K", "new"}}
            << QByteArray("; note\n[S]\n  k =new\nother=1\n\n[T]\nq=2\n");
        QTest::newRow("new key after the section's last key, before blank lines")
            << QByteArray("[S]\na=1\n\n[T]\nb=2\n") << QList<Write>{{"S", "c", "3"}}
            << QByteArray("[S]\na=1\nc=3\n\n[T]\nb=2\n");
        QTest::newRow("new key in an empty section") << QByteArray("[S]\n[T]\n") << QList<Write>{{"S", "c", "3"}}
                                                     << QByteArray("[S]\nc=3\n[T]\n");
        QTest::newRow("new section after a file without final line end")
            << QByteArray("[S]\na=1") << QList<Write>{{"T", "b", "2"}} << QByteArray("[S]\na=1\n[T]\nb=2\n");
        QTest::newRow("new key at the end of the last section without final line end")
            << QByteArray("[S]\na=1") << QList<Write>{{"S", "b", "2"}} << QByteArray("[S]\na=1\nb=2\n");
        QTest::newRow("crlf kept") << QByteArray("[S]\r\na=1\r\n") << QList<Write>{{"S", "b", "2"}, {"S", "a", "9"}}
                                   << QByteArray("[S]\r\na=9\r\nb=2\r\n");
        QTest::newRow("blank and empty values") << QByteArray("<none>")
                                                << QList<Write>{{"S", "a", " "}, {"S", "b", ""}}
                                                << QByteArray("[S]\na= \nb=\n");
        QTest::newRow("invalid utf-8 elsewhere survives") << QByteArray("[S]\nj=\x83\x65\x83\x58\nk=1\n")
                                                          << QList<Write>{{"S", "k", "2"}}
                                                          << QByteArray("[S]\nj=\x83\x65\x83\x58\nk=2\n");
    }

    void writes()
    {
        QFETCH(QByteArray, before);
        QFETCH(QList<Write>, writes);
        QFETCH(QByteArray, after);
        if (before != "<none>") WriteFile(path_, before);
        for (const Write& w : writes) QVERIFY(WriteProfileString(path_, w.section, w.key, w.value));
        QCOMPARE(ReadFile(path_), after);
        for (const Write& w : writes)
            if (!w.value.trimmed().isEmpty())
                QCOMPARE(ReadProfileString(path_, w.section, w.key, "?").isEmpty(), false);
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.ini"});   // no temp left

        // The same writes as one change of the file give the same bytes.
        QFile::remove(path_);
        if (before != "<none>") WriteFile(path_, before);
        std::vector<ProfileWrite> batch;
        for (const Write& w : writes) batch.push_back({w.section, w.key, w.value});
        QVERIFY(WriteProfileStrings(path_, batch));
        QCOMPARE(ReadFile(path_), after);
    }

    void writeCreatesFolders()
    {
        const QString nested = dir_.filePath(QStringLiteral("cfg/Brosskandelar/Brosskandelar.ini"));
        QVERIFY(WriteProfileString(nested, "S", "k", "v"));
        QCOMPARE(ReadProfileString(nested, "S", "k", ""), QStringLiteral("v"));
    }

    void refusedWriteAnswersFalse()
    {
        WriteFile(dir_.filePath("plainfile"), "x");
        QCOMPARE(WriteProfileString(dir_.filePath("plainfile/p.ini"), "S", "k", "v"), false);
    }

    void keepsModeAndLink()
    {
        WriteFile(path_, "[S]\nk=1\n");
        QVERIFY(::chmod(QFile::encodeName(path_).constData(), 0640) == 0);
        const QString link = dir_.filePath(QStringLiteral("link.ini"));
        QVERIFY(QFile::link(path_, link));
        QVERIFY(WriteProfileString(link, "S", "k", "2"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ReadFile(path_), QByteArray("[S]\nk=2\n"));
        QCOMPARE(QFileInfo(path_).permissions() & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
        QFile::remove(link);
    }

    void unstorableTextThrows_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("line feed in value") << "S" << "k" << "a\n[Gene_02]\nDropMode=1";
        QTest::newRow("carriage return in value") << "S" << "k" << "a\rb";
        QTest::newRow("line break in key") << "S" << "k\nx" << "v";
        QTest::newRow("bracket in section") << "S]x" << "k" << "v";
        QTest::newRow("equals in key") << "S" << "k=x" << "v";
        QTest::newRow("key that reads as a section") << "S" << "[T]" << "v";
        QTest::newRow("empty key") << "S" << " " << "v";
    }

    void unstorableTextThrows()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        WriteFile(path_, "[S]\nk=1\n");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, WriteProfileString(path_, section, key, value));
        QCOMPARE(ReadFile(path_), QByteArray("[S]\nk=1\n"));
        // In a batch, nothing of it is written, not even the good writes before it.
        const std::vector<ProfileWrite> batch{{"S", "k", "2"}, {section, key, value}};
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, WriteProfileStrings(path_, batch));
        QCOMPARE(ReadFile(path_), QByteArray("[S]\nk=1\n"));
    }

    // A writer killed at any moment leaves the old or the new file whole.
    void killedWriterLeavesWholeFile()
    {
        const QByteArray big(4000, 'z');
        for (int round = 0; round < 20; ++round) {
            WriteFile(path_, "[S]\nk=" + big + "\n");
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                for (int i = 0;; ++i) WriteProfileString(path_, "S", "k", QString(4000, i % 2 ? u'a' : u'b'));
            }
            ::usleep(1000 + 500 * round);
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            const QByteArray now = ReadFile(path_);
            const bool whole = now == "[S]\nk=" + big + "\n" || now == "[S]\nk=" + QByteArray(4000, 'a') + "\n"
                               || now == "[S]\nk=" + QByteArray(4000, 'b') + "\n";
            QVERIFY2(whole, now.left(40).constData());
        }
    }

    void settingsLocation()
    {
        const QString program = dir_.filePath(QStringLiteral("bin"));
        const QString config = dir_.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(program));
        const QString inConfig = config + QStringLiteral("/Brosskandelar/Brosskandelar.ini");
        QCOMPARE(platform::SettingsFilePathFor(program, config), inConfig);
        QVERIFY(QDir().mkpath(program + QStringLiteral("/Brosskandelar.ini")));   // a folder of that name
        QCOMPARE(platform::SettingsFilePathFor(program + u'/', config + u'/'), inConfig);
        QVERIFY(QDir(program).rmdir(QStringLiteral("Brosskandelar.ini")));
        WriteFile(program + QStringLiteral("/Brosskandelar.ini"), "");
        QCOMPARE(platform::SettingsFilePathFor(program, config), program + QStringLiteral("/Brosskandelar.ini"));

        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", "relative/path");
        QCOMPARE(platform::ConfigHome(), QDir::homePath() + QStringLiteral("/.config"));
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        QCOMPARE(platform::ConfigHome(), config);
        qputenv("XDG_CONFIG_HOME", saved);
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
