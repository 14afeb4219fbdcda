#include "Backend.h"
#include "CommandLine.h"
#include "Match.h"
#include "NameDecode.h"
#include "SafeWriter.h"
#include "WorkFile.h"
#include "FileIo.h"

#include "DosDates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace arc;

namespace {

QStringList Texts(const std::vector<Token>& tokens)
{
    QStringList out;
    for (const Token& t : tokens)
        out << QString::fromStdString((t.response ? "@" : "") + t.text + (t.quoted ? "'" : ""));
    return out;
}

const CommandRule kCommands[] = {{"x", Op::Extract, true, 0}, {"l", Op::List, true, 0}};
const SwitchRule kSwitches[] = {
    {"-o", false, [](Request& r, std::string_view) { r.overwrite = Overwrite::Always; }},
    {"-gr", true, [](Request& r, std::string_view v) { r.value = std::string(v); }},
};

}

class TestBackend : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void tokenize_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("tokens"); // ' marks a token that stood in quotes, @ a response file
        QTest::newRow("blanks and tabs") << "x  -a1\t\"a b.lzh\" out/ " << QStringList{"x", "-a1", "a b.lzh'", "out/"};
        QTest::newRow("doubled quote") << "x \"say \"\"hi\"\".lzh\"" << QStringList{"x", "say \"hi\".lzh'"};
        QTest::newRow("quoted dash is no switch") << "x \"-a1\"" << QStringList{"x", "-a1'"};
        QTest::newRow("quote inside a token") << "n a.lzh old -gr\"new name\"" << QStringList{"n", "a.lzh", "old", "-grnew name'"};
        QTest::newRow("response file") << "x a.lzh @/tmp/TmpRes.lst" << QStringList{"x", "a.lzh", "@/tmp/TmpRes.lst"};
        QTest::newRow("quoted response path") << "x a.lzh @\"/t t/r.lst\"" << QStringList{"x", "a.lzh", "@/t t/r.lst'"};
        QTest::newRow("quoted @ is a name") << "x a.lzh \"@name\"" << QStringList{"x", "a.lzh", "@name'"};
        QTest::newRow("lone @") << "x a.lzh @" << QStringList{"x", "a.lzh", "@"};
        QTest::newRow("unclosed quote runs to the end") << "x \"a b" << QStringList{"x", "a b'"};
        QTest::newRow("empty quotes") << "x \"\" y" << QStringList{"x", "'", "y"};
        QTest::newRow("nothing") << "   " << QStringList{};
    }
    void tokenize()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, tokens);
        auto got = Texts(Tokenize(line.toStdString()));
        // "@name'" (quoted) and "@/path" (response) are told apart by the response flag: compare both forms.
        for (QString& g : got)
            g = QString::fromUtf8(g.toUtf8());
        QCOMPARE(got, tokens);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("outDir");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("extract with folder and names") << "x -o a.lzh out/ b.txt c.txt" << 0 << "a.lzh" << "out/" << QStringList{"b.txt", "c.txt"};
        QTest::newRow("trailing blanks") << "x \"a b.lzh\" \"o u/\"  " << 0 << "a b.lzh" << "o u/" << QStringList{};
        QTest::newRow("list takes no folder") << "l a.lzh dir/" << 0 << "a.lzh" << "" << QStringList{"dir/"};
        QTest::newRow("value switch") << "x a.lzh -grnew.txt" << 0 << "a.lzh" << "" << QStringList{};
        QTest::newRow("unknown switch") << "x -q a.lzh" << int(ARC_ERR_COMMAND) << "" << "" << QStringList{};
        QTest::newRow("unknown command") << "z a.lzh" << int(ARC_ERR_COMMAND) << "" << "" << QStringList{};
        QTest::newRow("no archive") << "x -o" << int(ARC_ERR_COMMAND) << "" << "" << QStringList{};
        QTest::newRow("quoted name like a switch") << "x a.lzh out/ \"-o\"" << 0 << "a.lzh" << "out/" << QStringList{"-o"};
        QTest::newRow("missing response file") << "x a.lzh out/ @/nonexistent/r.lst" << int(ARC_ERR_RESPONSE_FILE) << "a.lzh" << "out/" << QStringList{};
    }
    void parse()
    {
        QFETCH(QString, line);
        QFETCH(int, result);
        QFETCH(QString, archive);
        QFETCH(QString, outDir);
        QFETCH(QStringList, names);
        Request req;
        QCOMPARE(ParseCommandLine(line.toStdString(), kCommands, kSwitches, true, req), result);
        if (result != ARC_OK && result != ARC_ERR_RESPONSE_FILE)
            return;
        QCOMPARE(QString::fromStdString(req.archive), archive);
        QCOMPARE(QString::fromStdString(req.outDir), outDir);
        if (result)
            return;
        QStringList got;
        for (const auto& n : req.names)
            got << QString::fromStdString(n);
        QCOMPARE(got, names);
        if (line.contains("-gr"))
            QCOMPARE(req.value, std::string("new.txt"));
    }

    void responseFileLines()
    {
        const QString p = tmp.filePath("r.lst");
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF" "a.txt\r\n\r\nsub/b c.txt\n\n日本.txt");
        f.close();
        std::vector<std::string> names;
        QVERIFY(ReadResponseFile(p.toStdString(), names));
        QCOMPARE(names, (std::vector<std::string>{"a.txt", "sub/b c.txt", "日本.txt"}));
    }

    void matching_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("fullPath");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("match");
        const QStringList none;
        QTest::newRow("no names: all") << none << false << "a/b.c" << true;
        QTest::newRow("*.* without a dot") << QStringList{"*.*"} << false << "README" << true;
        QTest::newRow("* crosses folders") << QStringList{"a/*"} << false << "a/b/c.txt" << true;
        QTest::newRow("dir/*.* without a dot") << QStringList{"a/*.*"} << false << "a/README" << true;
        QTest::newRow("name in any folder") << QStringList{"b.TXT"} << false << "x/y/B.txt" << true;
        QTest::newRow("name, full path asked") << QStringList{"b.txt"} << true << "x/b.txt" << false;
        QTest::newRow("full path matches") << QStringList{"x/b.txt"} << true << "X/B.TXT" << true;
        QTest::newRow("path does not match elsewhere") << QStringList{"x/b.txt"} << false << "y/x/b.txt" << false;
        QTest::newRow("folder entry by name") << QStringList{"sub"} << false << "a/sub/" << true;
        QTest::newRow("folder entry with slash") << QStringList{"a/sub/"} << false << "a/sub/" << true;
        QTest::newRow("question mark is one character") << QStringList{"?.txt"} << false << "表.txt" << true;
        QTest::newRow("question mark not two") << QStringList{"?.txt"} << false << "表表.txt" << false;
        QTest::newRow("literal star in a name") << QStringList{"a*b.txt"} << false << "a*b.txt" << true;
        QTest::newRow("backslash as separator") << QStringList{"x\\b.txt"} << false << "x/b.txt" << true;
        QTest::newRow("no prefix match") << QStringList{"b.tx"} << false << "b.txt" << false;
        QTest::newRow("non-ASCII case kept") << QStringList{"Ä.txt"} << false << "ä.txt" << false;
    }
    void matching()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, fullPath);
        QFETCH(QString, entry);
        QFETCH(bool, match);
        std::vector<std::string> n;
        for (const QString& s : names)
            n.push_back(s.toStdString());
        EntryMatcher m(n, fullPath, true);
        QCOMPARE(m.matches(entry.toStdString()), match);
    }

    void wildcardIsNotExponential()
    {
        const std::string text(4000, 'a');
        QVERIFY(!WildcardMatch("*a*a*a*a*a*a*a*a*a*a*b", text));
    }

    void decodeNames_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("name");
        QTest::newRow("ASCII") << QByteArray("a/b.txt") << false << "a/b.txt";
        QTest::newRow("UTF-8") << QByteArray("日本語.txt") << false << "日本語.txt";
        QTest::newRow("CP932") << QByteArray("\x93\xfa\x96\x7b\x8c\xea.txt") << false << "日本語.txt";
        QTest::newRow("CP932 trail byte 0x5C") << QByteArray("\x97\x5c\x92\xe8\x95\x5c/x") << false << "予定表/x";
        QTest::newRow("CP932 half-width kana") << QByteArray("\xb1\xb2") << false << "ｱｲ";
        QTest::newRow("CP932 NEC extension") << QByteArray("\x87\x40") << false << "①";
        QTest::newRow("neither: U+FFFD") << QByteArray("a\x80\xff" "b") << false << "a\uFFFD\uFFFDb";
        QTest::newRow("lead byte at the end") << QByteArray("ab\x93") << false << "ab\uFFFD";
        QTest::newRow("marked but broken") << QByteArray("a\xe6\x97") << true << "a\uFFFD\uFFFD";
        QTest::newRow("overlong slash is not UTF-8: CP932") << QByteArray("\xc0\xaf") << false << "\uFF80\uFF6F";
        QTest::newRow("control characters") << QByteArray("a\tb\x7f" "c\n") << false << "a_b_c_";
        QTest::newRow("C1 control") << QByteArray("a\xc2\x85" "b") << false << "a_b";
    }
    void decodeNames()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, marked);
        QFETCH(QString, name);
        const std::string got = DecodeName(std::string_view(raw.constData(), size_t(raw.size())), marked);
        QCOMPARE(QString::fromStdString(got), name);
        QVERIFY(IsValidUtf8(got));
    }

    void encodeCp932_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("encodes");
        QTest::addColumn<QByteArray>("cp932");
        QTest::newRow("ASCII") << "a/b.txt" << true << QByteArray("a/b.txt");
        QTest::newRow("kanji") << "日本語.txt" << true << QByteArray("\x93\xfa\x96\x7b\x8c\xea.txt");
        QTest::newRow("trail byte 0x5C") << "予定表" << true << QByteArray("\x97\x5c\x92\xe8\x95\x5c");
        QTest::newRow("half-width kana") << "ｱｲ" << true << QByteArray("\xb1\xb2");
        QTest::newRow("no CP932 form") << "a\U0001F600" << false << QByteArray();
    }
    void encodeCp932()
    {
        QFETCH(QString, name);
        QFETCH(bool, encodes);
        QFETCH(QByteArray, cp932);
        std::string out;
        QCOMPARE(EncodeCp932(name.toStdString(), out), encodes);
        if (encodes) {
            QCOMPARE(QByteArray::fromStdString(out), cp932);
            QCOMPARE(QString::fromStdString(DecodeName(out)), name);
        }
    }

    void splitEntryPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("parts");
        QTest::newRow("plain") << "a/b/c" << true << "a|b|c";
        QTest::newRow("leading slashes") << "//a/./b" << true << "a|b";
        QTest::newRow("drive letter") << "C:\\x\\y" << true << "x|y";
        QTest::newRow("dot-dot") << "a/../../b" << false << "";
        QTest::newRow("dot-dot backslash") << "a\\..\\b" << false << "";
        QTest::newRow("dots in names") << "a/..b/c.." << true << "a|..b|c..";
        QTest::newRow("only root") << "/" << true << "";
    }
    void splitEntryPaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, ok);
        QFETCH(QString, parts);
        std::vector<std::string> got;
        QCOMPARE(SplitEntryPath(path.toStdString(), true, got), ok);
        if (!ok)
            return;
        QStringList joined;
        for (const auto& p : got)
            joined << QString::fromStdString(p);
        QCOMPARE(joined.join(u'|'), parts);
    }

    void writerLeavesNothingOnFailure()
    {
        const QString out = tmp.filePath("w/");
        SafeWriter w;
        QCOMPARE(w.open(out.toStdString(), WritePolicy{}), 0);
        {
            SafeWriter::File f;
            Skip skip;
            QCOMPARE(w.createFile({"d", "half.txt"}, WriteFacts{}, f, skip), 0);
            QCOMPARE(f.consume("abc", 3), 0);
            // Dropped without commit: as after an error or a stop.
        }
        QVERIFY(!QFile::exists(out + "d/half.txt"));
        QCOMPARE(QDir(out + "d").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // An existing file keeps its content until the new one is whole.
        QFile old(out + "d/keep.txt");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        {
            SafeWriter::File f;
            Skip skip;
            QCOMPARE(w.createFile({"d", "keep.txt"}, WriteFacts{}, f, skip), 0);
            QCOMPARE(f.consume("new!", 4), 0);
            QFile check(out + "d/keep.txt");
            QVERIFY(check.open(QIODevice::ReadOnly));
            QCOMPARE(check.readAll(), QByteArray("old"));
            QCOMPARE(w.commit(f, WriteFacts{1000000000, 0644, true, false}), 0);
        }
        QFile check(out + "d/keep.txt");
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("new!"));
        QCOMPARE(QFileInfo(out + "d/keep.txt").lastModified().toSecsSinceEpoch(), 1000000000);
    }

    void writerRefusesLinksOnTheWay_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("link to a folder outside") << "../../";
        QTest::newRow("link to a folder inside") << ".";
    }
    void writerRefusesLinksOnTheWay()
    {
        QFETCH(QString, target);
        const QString out = tmp.filePath("l%1/").arg(QTest::currentDataTag() ? qHash(QString(QTest::currentDataTag())) : 0);
        SafeWriter w;
        QCOMPARE(w.open(out.toStdString(), WritePolicy{}), 0);
        QCOMPARE(::symlink(target.toUtf8().constData(), (out + "via").toUtf8().constData()), 0);
        SafeWriter::File f;
        Skip skip;
        QCOMPARE(w.createFile({"via", "x.txt"}, WriteFacts{}, f, skip), int(ARC_ERR_UNSAFE_PATH));
        QCOMPARE(w.makeDirectory({"via", "sub"}), int(ARC_ERR_UNSAFE_PATH));
        QCOMPARE(w.makeSymlink({"via", "l"}, "x", skip), int(ARC_ERR_UNSAFE_PATH));
    }

    void symlinkTargets_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("result");
        QTest::newRow("sibling") << "a/l" << "b" << 0;
        QTest::newRow("up to the root") << "a/l" << "../x" << 0;
        QTest::newRow("above the root") << "a/l" << "../../x" << int(ARC_ERR_UNSAFE_PATH);
        QTest::newRow("absolute") << "l" << "/etc/passwd" << int(ARC_ERR_UNSAFE_PATH);
        QTest::newRow("down and up out") << "l" << "a/../../x" << int(ARC_ERR_UNSAFE_PATH);
        QTest::newRow("empty") << "l" << "" << int(ARC_ERR_UNSAFE_PATH);
    }
    void symlinkTargets()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(int, result);
        const QString out = tmp.filePath("s%1/").arg(qHash(QString(QTest::currentDataTag())));
        SafeWriter w;
        QCOMPARE(w.open(out.toStdString(), WritePolicy{}), 0);
        std::vector<std::string> parts;
        QVERIFY(SplitEntryPath(link.toStdString(), false, parts));
        Skip skip;
        QCOMPARE(w.makeSymlink(parts, target.toStdString(), skip), result);
        QCOMPARE(QFileInfo(out + link).isSymLink(), result == 0);
    }

    // Each row runs after a folder "a" and the accepted link a/l -> ".." (the output folder itself) were made.
    void linkChains_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("result");
        const int unsafe = ARC_ERR_UNSAFE_PATH;
        QTest::newRow("up through a link") << "b" << "a/l/.." << unsafe;
        QTest::newRow("sideways through a link") << "c" << "a/l/../outside" << unsafe;
        QTest::newRow("down through a link") << "d" << "a/l/a" << 0;
        QTest::newRow("through a link that was there and leads out") << "e" << "ext/x" << unsafe;
        QTest::newRow("up after a part not made yet") << "f" << "later/../x" << unsafe;
        QTest::newRow("up through real folders") << "a/g" << "../a/../x" << 0;
        QTest::newRow("into a loop of links") << "h" << "loop/x" << unsafe;
        QTest::newRow("in a folder still to be made") << "n/m/k" << "../x" << 0;
    }
    void linkChains()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(int, result);
        const QString out = tmp.filePath("c%1/").arg(qHash(QString(QTest::currentDataTag())));
        SafeWriter w;
        QCOMPARE(w.open(out.toStdString(), WritePolicy{}), 0);
        Skip skip;
        QCOMPARE(w.makeDirectory({"a"}), 0);
        QCOMPARE(w.makeSymlink({"a", "l"}, "..", skip), 0);
        QCOMPARE(::symlink("/tmp", (out + "ext").toUtf8().constData()), 0);
        QCOMPARE(::symlink("loop", (out + "loop").toUtf8().constData()), 0);
        std::vector<std::string> parts;
        QVERIFY(SplitEntryPath(link.toStdString(), false, parts));
        QCOMPARE(w.makeSymlink(parts, target.toStdString(), skip), result);
        QCOMPARE(QFileInfo(out + link).isSymLink(), result == 0);
    }

    // Leftovers of killed runs go; anything else, and a work file a living writer holds, stays.
    void staleWorkFilesOnlyOurs()
    {
        const QString out = tmp.filePath("stale/");
        QVERIFY(QDir().mkpath(out + "d"));
        const auto touch = [&](const QString& name) {
            QFile f(out + name);
            return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
        };
        const QStringList others{"data.tmp", ".brsk-0123.tmp", "x.brsk-0123456789abcdef.tmp",
                                 ".brsk-0123456789ABCDEF.tmp", ".brsk-0123456789abcdef.tmp~"};
        for (const QString& name : others)
            QVERIFY(touch(name));
        QVERIFY(touch(".brsk-0123456789abcdef.tmp"));
        QVERIFY(touch(".brsk-00000000000000ff.tmp"));
        QCOMPARE(::symlink("x", (out + ".brsk-00000000000000aa.tmp").toUtf8().constData()), 0);
        QVERIFY(touch("d/.brsk-1111111111111111.tmp"));
        const int held = ::open((out + ".brsk-00000000000000ff.tmp").toUtf8().constData(), O_RDONLY);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        const timespec before = Now();
        QVERIFY(touch(".brsk-2222222222222222.tmp")); // younger than the run
        const int dirFd = ::open(out.toUtf8().constData(), O_RDONLY | O_DIRECTORY);
        RemoveStaleWorkFiles(dirFd, before);
        ::close(dirFd);
        ::close(held);
        QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left.sort();
        QStringList expected = others + QStringList{".brsk-00000000000000ff.tmp", ".brsk-2222222222222222.tmp"};
        expected.sort();
        QCOMPARE(left, expected);
        // A run that writes into a folder clears it on the way.
        SafeWriter w;
        QCOMPARE(w.open(out.toStdString(), WritePolicy{}), 0);
        SafeWriter::File f;
        Skip skip;
        QCOMPARE(w.createFile({"d", "new.txt"}, WriteFacts{}, f, skip), 0);
        QVERIFY(!QFile::exists(out + "d/.brsk-1111111111111111.tmp"));
    }

    // The test suite's full disk (a seam in the work files) is ARC_ERR_DISK_FULL on every path, and leaves the
    // old file and nothing beside it.
    void fullDiskIsDiskFull()
    {
        const QString out = tmp.filePath("full/");
        QVERIFY(QDir().mkpath(out));
        QFile old(out + "old.bin");
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        qputenv("BRSK_TEST_DISK_FULL_AFTER", "0");
        SafeWriter w;
        QCOMPARE(w.open(out.toStdString(), WritePolicy{}), 0);
        Skip skip;
        {
            SafeWriter::File f;
            QCOMPARE(w.createFile({"old.bin"}, WriteFacts{}, f, skip), 0);
            QCOMPARE(f.consume("abc", 3), int(ARC_ERR_DISK_FULL));
        }
        {
            SafeWriter::File f;
            QCOMPARE(w.createFile({"empty"}, WriteFacts{}, f, skip), 0);
            QCOMPARE(w.commit(f, WriteFacts{}), int(ARC_ERR_DISK_FULL));
        }
        {
            Replacement r;
            QCOMPARE(r.open((out + "old.bin").toStdString()), 0);
            QCOMPARE(WriteAll(r.fd(), "new", 3), int(ARC_ERR_DISK_FULL));
            QCOMPARE(r.commit(0644), int(ARC_ERR_DISK_FULL));
        }
        qunsetenv("BRSK_TEST_DISK_FULL_AFTER");
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"old.bin"});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        struct stat st;
        QCOMPARE(::stat("/dev/full", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
    }

    // A replacement takes the old file's place whole, with the mode asked for; dropped, it leaves no trace.
    void replacementWholeOrNothing()
    {
        const QString path = tmp.filePath("rep/archive.bin");
        QVERIFY(QDir().mkpath(tmp.filePath("rep")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
        f.close();
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        {
            Replacement r;
            QCOMPARE(r.open(path.toStdString()), 0);
            QCOMPARE(WriteAll(r.fd(), "half", 4), 0);
        }
        QCOMPARE(QDir(tmp.filePath("rep")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"archive.bin"});
        Replacement r;
        QCOMPARE(r.open(path.toStdString()), 0);
        QCOMPARE(WriteAll(r.fd(), "new!", 4), 0);
        QCOMPARE(r.commit(Replacement::ModeFor(path.toStdString())), 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new!"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(QDir(tmp.filePath("rep")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"archive.bin"});
    }

    void hardLinksOnlyToFilesInside()
    {
        const QString out = tmp.filePath("h/");
        SafeWriter w;
        QCOMPARE(w.open(out.toStdString(), WritePolicy{}), 0);
        QFile f(out + "file");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(::symlink("/etc/passwd", (out + "sym").toUtf8().constData()), 0);
        Skip skip;
        QCOMPARE(w.makeHardLink({"hl"}, {"file"}, skip), 0);
        QCOMPARE(w.makeHardLink({"h2"}, {"sym"}, skip), int(ARC_ERR_UNSAFE_PATH));
        QCOMPARE(w.makeHardLink({"h3"}, {"missing"}, skip), int(ARC_ERR_UNSAFE_PATH));
        QVERIFY(QFile::exists(out + "hl") && !QFile::exists(out + "h2"));
    }

    void overwritePolicies_data()
    {
        QTest::addColumn<int>("overwrite");
        QTest::addColumn<bool>("readOnlyOk");
        QTest::addColumn<bool>("existingReadOnly");
        QTest::addColumn<qint64>("entryTime");
        QTest::addColumn<int>("skip");
        QTest::newRow("always") << int(Overwrite::Always) << true << false << qint64(1) << int(Skip::None);
        QTest::newRow("never") << int(Overwrite::Never) << true << false << qint64(1) << int(Skip::Exists);
        QTest::newRow("if newer: older entry") << int(Overwrite::IfNewer) << true << false << qint64(1000) << int(Skip::NotNewer);
        QTest::newRow("if newer: newer entry") << int(Overwrite::IfNewer) << true << false << qint64(4000000000) << int(Skip::None);
        QTest::newRow("read-only kept") << int(Overwrite::Always) << false << true << qint64(1) << int(Skip::ReadOnly);
        QTest::newRow("read-only replaced") << int(Overwrite::Always) << true << true << qint64(1) << int(Skip::None);
    }
    void overwritePolicies()
    {
        QFETCH(int, overwrite);
        QFETCH(bool, readOnlyOk);
        QFETCH(bool, existingReadOnly);
        QFETCH(qint64, entryTime);
        QFETCH(int, skip);
        const QString out = tmp.filePath("p%1/").arg(qHash(QString(QTest::currentDataTag())));
        QDir().mkpath(out);
        QFile f(out + "x");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        if (existingReadOnly)
            QVERIFY(QFile::setPermissions(out + "x", QFile::ReadOwner));
        SafeWriter w;
        QCOMPARE(w.open(out.toStdString(), WritePolicy{Overwrite(overwrite), readOnlyOk, false}), 0);
        SafeWriter::File file;
        Skip got;
        QCOMPARE(w.createFile({"x"}, WriteFacts{entryTime, 0644, true, false}, file, got), 0);
        QCOMPARE(int(got), skip);
    }

    void ratioAndStamps()
    {
        QCOMPARE(RatioPerMille(0, 0), uint16_t(0));
        QCOMPARE(RatioPerMille(523, 1000), uint16_t(523));
        QCOMPARE(RatioPerMille(3000, 1000), uint16_t(3000));
        QCOMPARE(RatioPerMille(UINT64_MAX, 1), uint16_t(65535));
        uint16_t d, t;
        const int64_t when = FromDosStamp(DosDate(2021, 3, 4), DosTime(5, 6, 8));
        DosStamp(when, d, t);
        QCOMPARE(d, DosDate(2021, 3, 4));
        QCOMPARE(t, DosTime(5, 6, 8));
        DosStamp(0, d, t);
        QCOMPARE(d, uint16_t(0));
        char small[5];
        CopyText(small, sizeof small, "ab日本");
        QCOMPARE(QByteArray(small), QByteArray("ab"));
    }

    // Readers hand over blocks a little under 64 KiB (libarchive: 65516 bytes); every 64 KiB mark crossed is
    // still reported, not every second block.
    void progressAtEvery64KiBMark()
    {
        static int writing = 0;
        writing = 0;
        const ArchiverProc proc = [](intptr_t, uint32_t, uint32_t state, ArcExtractInfo*) -> int16_t {
            if (state == ARC_STATE_WRITING)
                ++writing;
            return 0;
        };
        const Library lib{"Test", 100, true, false, false, 8, {}, {}, nullptr, nullptr, nullptr, nullptr};
        constexpr intptr_t hwnd = 0x5150;
        QVERIFY(SetOwnerWindow(hwnd, proc));
        Progress progress(lib, hwnd);
        ProgressSink sink(nullptr, progress);
        const QByteArray block(65516, 'x');
        for (int i = 0; i < 10; ++i)
            QCOMPARE(sink.consume(block.constData(), size_t(block.size())), 0);
        KillOwnerWindow(hwnd);
        QCOMPARE(writing, int(10 * 65516 / 65536));
    }

    void passwordCandidates()
    {
        // Known passwords first (the latest that opened an entry leads), then the prompt; three answers in a row
        // that open nothing, or a cancel, end the asking for the run.
        static QStringList answers;
        static QStringList asked;
        const auto prompt = [](intptr_t, const char* entry, char* buf, uint32_t size) -> int {
            asked << entry;
            const QByteArray a = answers.isEmpty() ? QByteArray() : answers.takeFirst().toUtf8();
            qstrncpy(buf, a.constData(), size);
            return a.isEmpty() ? 0 : 1;
        };
        const intptr_t hwnd = 77;
        SetPasswordPrompt(hwnd, prompt);
        Passwords passwords(hwnd);
        const auto tryAll = [&](const char* entry, const std::string& right) {
            QStringList tried;
            std::string pw;
            for (PasswordTries t(passwords, entry); t.next(pw);) {
                tried << QString::fromStdString(pw);
                if (pw == right) {
                    t.opened();
                    break;
                }
            }
            return tried;
        };
        answers = {"one"};
        QCOMPARE(tryAll("a", "one"), (QStringList{"one"}));
        answers = {"x", "two"};
        QCOMPARE(tryAll("b", "two"), (QStringList{"one", "x", "two"}));
        QCOMPARE(tryAll("c", "one"), (QStringList{"two", "one"}));
        answers = {"p", "q", "r", "s"};
        QCOMPARE(tryAll("d", "s"), (QStringList{"one", "two", "p", "q", "r"}));
        QCOMPARE(tryAll("e", "s"), (QStringList{"one", "two"}));   // no more asking after three misses
        QCOMPARE(asked, (QStringList{"a", "b", "b", "d", "d", "d"}));

        Passwords fresh(hwnd);
        answers = {};
        std::string pw;
        QVERIFY(!fresh.ask("f", pw));   // cancelled
        answers = {"late"};
        QVERIFY(!fresh.ask("g", pw));   // not asked again in this run
        KillOwnerWindow(hwnd);         // the prompt goes with the owner window
        Passwords unregistered(hwnd);
        QVERIFY(!unregistered.ask("h", pw));
        QCOMPARE(asked.size(), 7);
    }
};

QTEST_GUILESS_MAIN(TestBackend)
#include "tst_backend.moc"
