#include "engine/commands/CallBackProcMdl.h"
#include "engine/commands/ClsArcCmd.h"
#include "engine/commands/ResponseFile.h"
#include "forms/ListView.h"
#include "platform/MessageBox.h"
#include "services/SpecialFolders.h"

#include "FakeArchivers.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

using Member = std::function<void(ClsArcCmd&)>;
Q_DECLARE_METATYPE(Member)

// The archiver command object: command lines it assembles, its library probe with the members' own messages,
// the RAR and ACE walks, and the changes of archives.
class TstArcCmd : public QObject {
    Q_OBJECT
private slots:
    void commandLines_data();
    void commandLines();
    void missingLibrary_data();
    void missingLibrary();
    void errorText_data();
    void errorText();
    void expandedName_data();
    void expandedName();
    void resultAndReport();
    void rarPasswordProbe_data();
    void rarPasswordProbe();
    void rarExtractPassword_data();
    void rarExtractPassword();
    void rarExtractNeverBuildsPathFromNames();
    void rarAbortStopsAfterEntry();
    void rarExtractKeepsFirstFailure_data();
    void rarExtractKeepsFirstFailure();
    void rarTestSummary();
    void rarMissingLibraryOneMessage();
    void aceMembers();
    void repackIntoFreshFolder_data();
    void repackIntoFreshFolder();
    void repackStopsWhenExtractionFails();
    void responseFile();
    void ishDeleteBlock();
    void lzExpansion_data();
    void lzExpansion();
};

void TstArcCmd::commandLines_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("wild");
    QTest::addColumn<QString>("command");
    QTest::addColumn<Member>("member");
    QTest::addColumn<QString>("expected");

    const auto m = [](void (ClsArcCmd::*f)()) { return Member([f](ClsArcCmd& c) { (c.*f)(); }); };
    QTest::newRow("lzh blank path, empty wildcard")
        << "/in/a b.lzh" << "\"/out dir/\"" << "" << "x -a1" << m(&ClsArcCmd::CommandUnlha)
        << "Unlha|x -a1 \"/in/a b.lzh\" \"/out dir/\" ";
    QTest::newRow("zip plain") << "/in/a.zip" << "/out/" << "*.txt" << "-x" << m(&ClsArcCmd::CommandUnZip)
                               << "Unzip|-x /in/a.zip /out/ *.txt";
    QTest::newRow("cab comma quoted") << "/in/a,b.cab" << "/o/" << "" << "-x -i" << m(&ClsArcCmd::CommandCab)
                                      << "Cab|-x -i \"/in/a,b.cab\" /o/ ";
    QTest::newRow("quote doubled") << "/in/a\"b.tar" << "/o/" << "" << "-xvf" << m(&ClsArcCmd::CommandTar)
                                   << "Tar|-xvf \"/in/a\"\"b.tar\" /o/ ";
    QTest::newRow("parts cut at NUL") << QStringLiteral("/in/a.arj") + QChar(0) + "junk" << "/o/" << "" << "x" + QString(QChar(0)) + "junk"
                                      << m(&ClsArcCmd::CommandUnArj) << "Unarj|x /in/a.arj /o/ ";
    QTest::newRow("bga") << "/in/a.gza" << "/o/" << "" << "x -i" << m(&ClsArcCmd::CommandBga) << "Bga|x -i /in/a.gza /o/ ";
    QTest::newRow("yz1") << "/in/a.yz1" << "/o/" << "" << "x -i" << m(&ClsArcCmd::CommandYz1) << "Yz1|x -i /in/a.yz1 /o/ ";
    QTest::newRow("gca") << "/in/a.gca" << "/o/" << "" << "e" << m(&ClsArcCmd::CommandUnGca) << "UnGCA|e /in/a.gca /o/ ";
    QTest::newRow("zip writer") << "/in/a.zip" << "x" << "" << "-d" << m(&ClsArcCmd::CommandZip) << "Zip|-d /in/a.zip x ";
    QTest::newRow("ish: archive first, command glued to the folder")
        << "/in/a.ish" << "/o/" << "ignored" << "/f=" << m(&ClsArcCmd::CommandIsh) << "Ish|/in/a.ish /f=/o/";
    QTest::newRow("lzh test") << "/in/a.lzh" << "" << "x" << "ignored" << m(&ClsArcCmd::TestUnlha)
                              << "Unlha|t -gm1 /in/a.lzh ";
    QTest::newRow("zip test") << "/in/a.zip" << "" << "" << "" << m(&ClsArcCmd::TestUnZip) << "UnZip|-t /in/a.zip ";
    QTest::newRow("cab test") << "/in/a.cab" << "" << "" << "" << m(&ClsArcCmd::TestCab) << "Cab|-c /in/a.cab ";
    QTest::newRow("bga test") << "/in/a.bza" << "" << "" << "" << m(&ClsArcCmd::TestBga) << "Bga|t /in/a.bza ";
    QTest::newRow("arj test") << "/in/a.arj" << "" << "" << "" << m(&ClsArcCmd::TestArj) << "Unarj|-t /in/a.arj ";
    QTest::newRow("tar test") << "/in/a.tgz" << "" << "" << "" << m(&ClsArcCmd::TestTar) << "Tar|-t -i -f /in/a.tgz ";
    QTest::newRow("lzh delete") << "/in/a.lzh" << "@/t/TmpRes.lst" << "" << "" << m(&ClsArcCmd::DeleteFileUnlha)
                                << "Unlha|d -p1 /in/a.lzh @/t/TmpRes.lst";
    QTest::newRow("bga delete") << "/in/a.gza" << "@/t/TmpRes.lst" << "" << "" << m(&ClsArcCmd::DeleteFileBga32)
                                << "Bga|d /in/a.gza @/t/TmpRes.lst";
    QTest::newRow("zip delete") << "/in/a.zip" << "@/t/TmpRes.lst" << "" << "" << m(&ClsArcCmd::DeleteFileZip)
                                << "Zip|-d /in/a.zip @/t/TmpRes.lst";
    QTest::newRow("lzh rename") << "/in/a.lzh" << "a.txt" << "b.txt" << "" << m(&ClsArcCmd::RenameFileUnlha)
                                << "Unlha|n /in/a.lzh a.txt -grb.txt";
    QTest::newRow("lzh rename with blanks stays two tokens")
        << "/in/a.lzh" << "my a.txt" << "my b.txt" << "" << m(&ClsArcCmd::RenameFileUnlha)
        << "Unlha|n /in/a.lzh \"my a.txt\" \"-grmy b.txt\"";
    QTest::newRow("lzh rename of a name that looks like a switch")
        << "/in/a.lzh" << "-x0" << "@b.txt" << "" << m(&ClsArcCmd::RenameFileUnlha)
        << "Unlha|n /in/a.lzh \"-x0\" \"-gr@b.txt\"";
    QTest::newRow("bga rename") << "/in/a.bza" << "d/a.txt" << "b.txt" << "" << m(&ClsArcCmd::RenameFileBga)
                                << "Bga|n /in/a.bza d/a.txt -fb.txt";
}

void TstArcCmd::commandLines()
{
    QFETCH(QString, file);
    QFETCH(QString, out);
    QFETCH(QString, wild);
    QFETCH(QString, command);
    QFETCH(Member, member);
    QFETCH(QString, expected);

    FakeArchivers fake;
    platform::MessageBoxRecorder boxes;
    ClsArcCmd cmd;
    cmd.strFileName(file);
    cmd.strOutPut(out);
    cmd.strWildCard(wild);
    cmd.strCommand(command);
    cmd.TargethWnd(77);
    member(cmd);
    QCOMPARE(boxes.calls.size(), size_t(0));
    QCOMPARE(fake.logLines().value(0).toLower(), expected.toLower());
    QCOMPARE(fake.logLines().value(0).section(QLatin1Char('|'), 1), expected.section(QLatin1Char('|'), 1));
    QCOMPARE(cmd.DebugString(), expected.section(QLatin1Char('|'), 1));
    QCOMPARE(fake.lastHwnd(), intptr_t(77));
}

void TstArcCmd::missingLibrary_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("noEntryAs");   // a library name played by a library without entry points
    QTest::addColumn<Member>("member");
    QTest::addColumn<QString>("message");

    QStringList all = FakeArchivers::AllNames();
    const auto without = [&all](const QString& name) {
        QStringList l = all;
        l.removeAll(name);
        return l;
    };
    const auto m = [](void (ClsArcCmd::*f)()) { return Member([f](ClsArcCmd& c) { (c.*f)(); }); };
    QTest::newRow("unlha") << without("unlha32.so") << "" << m(&ClsArcCmd::CommandUnlha) << "Unlha32.DLL が見つかりません。";
    QTest::newRow("unlha rename") << without("unlha32.so") << "" << m(&ClsArcCmd::RenameFileUnlha) << "Unlha32.DLL が見つかりません。";
    QTest::newRow("unlha entry") << without("unlha32.so") << "unlha32.so" << m(&ClsArcCmd::TestUnlha)
                                 << "Unlha32.DLL内の関数 Unlha が見つかりません。";
    QTest::newRow("cab command entry") << without("cab32.so") << "cab32.so" << m(&ClsArcCmd::CommandCab)
                                       << "Cab32.dll内の関数 Cab が見つかりません。";
    QTest::newRow("cab test entry") << without("cab32.so") << "cab32.so" << m(&ClsArcCmd::TestCab)
                                    << "Cab32.DLL内の関数 Cab が見つかりません。";
    QTest::newRow("cab delete") << without("cab32.so") << "" << m(&ClsArcCmd::DeleteFileCab) << "Cab32.DLL が見つかりません。";
    QTest::newRow("zip32 first") << without("zip32.so") << "" << m(&ClsArcCmd::CommandZip) << "Zip32.DLL が見つかりません。";
    QTest::newRow("zip32j") << without("zip32j.so") << "" << m(&ClsArcCmd::DeleteFileZip) << "Zip32j.DLL が見つかりません。";
    QTest::newRow("zip32j entry") << without("zip32j.so") << "zip32j.so" << m(&ClsArcCmd::CommandZip)
                                  << "Zip32j.dll内の関数 Zip が見つかりません。";
    QTest::newRow("zip32j delete entry") << without("zip32j.so") << "zip32j.so" << m(&ClsArcCmd::DeleteFileZip)
                                         << "Zip32j.DLL内の関数 Zip が見つかりません。";
    QTest::newRow("tar") << without("tar32.so") << "" << m(&ClsArcCmd::DeleteFileTar) << "Tar32.DLL が見つかりません。";
    QTest::newRow("arj") << without("unarj32j.so") << "" << m(&ClsArcCmd::TestArj) << "UnArj32j.DLL が見つかりません。";
    QTest::newRow("yz1") << without("yz1.so") << "" << m(&ClsArcCmd::CommandYz1) << "Yz1.DLL が見つかりません。";
    QTest::newRow("gca entry") << without("ungca32.so") << "ungca32.so" << m(&ClsArcCmd::CommandUnGca)
                               << "UnGCA32.DLL内の関数 UnGCA が見つかりません。";
    QTest::newRow("ish") << without("ish32.so") << "" << m(&ClsArcCmd::CommandIsh) << "Ish32.DLL が見つかりません。";
    QTest::newRow("lz") << all << "" << Member([](ClsArcCmd& c) { c.CommandLz(); }) << "Lz32.DLL が見つかりません。";
    QTest::newRow("rar") << without("unrar.so") << "" << Member([](ClsArcCmd& c) { c.TestRar(); }) << "Unrar.DLL が見つかりません。";
    QTest::newRow("rar entry") << without("unrar.so") << "unrar.so" << Member([](ClsArcCmd& c) { c.CommandUnrar(""); })
                               << "Unrar.DLL内の関数 RAROpenArchive が見つかりません。";
    QTest::newRow("ace command") << without("unace.so") << "" << Member([](ClsArcCmd& c) { c.CommandUnAce(""); })
                                 << "UnAce.DLL が見つかりません。";
    QTest::newRow("ace test") << without("unace.so") << "" << Member([](ClsArcCmd& c) { c.TestAce(""); })
                              << "Unace.DLL が見つかりません。";
}

void TstArcCmd::missingLibrary()
{
    QFETCH(QStringList, present);
    QFETCH(QString, noEntryAs);
    QFETCH(Member, member);
    QFETCH(QString, message);

    FakeArchivers fake(present);
    if (!noEntryAs.isEmpty())
        QVERIFY(QFile::link(QStringLiteral(BRSK_ENGINE_NOENTRY), fake.folder() + noEntryAs));
    platform::MessageBoxRecorder boxes;
    ClsArcCmd cmd;
    cmd.strFileName(QStringLiteral("/in/a.arc"));
    member(cmd);
    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].text, message);
    QCOMPARE(boxes.calls[0].style, 16);
    QCOMPARE(boxes.calls[0].title, QStringLiteral("BrskSrc"));
    QCOMPARE(fake.log(), QString());   // nothing was called
    QCOMPARE(cmd.GetErrorNumber(), 0);
}

void TstArcCmd::errorText_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("first") << 0x8005 << "解凍先ディスク空き容量が足りません";
    QTest::newRow("8019") << 0x8019 << "アーカイブファイルではありません";
    QTest::newRow("801B same as 8019") << 0x801B << "アーカイブファイルではありません";
    QTest::newRow("8020") << 0x8020 << "ユーザーにより処理が中断されました";
    QTest::newRow("8030") << 0x8030 << "ファイルへのアクセスが許可されていません";
    QTest::newRow("last") << 0x8040 << "書庫を作成することが出来ません";
    QTest::newRow("below") << 0x8004 << "エラーコード[32772]が返されました";
    QTest::newRow("above") << 0x8041 << "エラーコード[32833]が返されました";
    QTest::newRow("65535") << 65535 << "エラーコード[65535]が返されました";
    QTest::newRow("negative") << -1 << "エラーコード[-1]が返されました";
}

void TstArcCmd::errorText()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    ClsArcCmd cmd;
    cmd.GetErrorNumber(number);   // the batch window writes a stored number back to look its text up
    QCOMPARE(cmd.GetErrorString(), text);
}

void TstArcCmd::expandedName_data()
{
    QTest::addColumn<QString>("packed");
    QTest::addColumn<QString>("expanded");
    QTest::newRow("ex_") << "/in/setup.ex_" << "setup.exe";
    QTest::newRow("hl_") << "help.hl_" << "help.hlp";
    QTest::newRow("upper") << "/in/README.TX_" << "README.txt";
    QTest::newRow("dl_") << "a.dl_" << "a.dll";
    QTest::newRow("other") << "readme.ab_" << "readme.abb";
    QTest::newRow("folder dropped") << "/x.y/z/notes.do_" << "notes.doc";
    // Extraction writes the name the contents list shows for the same file.
    QTest::newRow("in_ as listed") << "/in/setup.in_" << "setup.ini";
    QTest::newRow("da_ as listed") << "big.da_" << "big.dat";
}

void TstArcCmd::expandedName()
{
    QFETCH(QString, packed);
    QFETCH(QString, expanded);
    QCOMPARE(ClsArcCmd::GuessExpandedName(packed), expanded);
}

void TstArcCmd::resultAndReport()
{
    FakeArchivers fake;
    fake.setResult(0x800C);
    fake.setReport("0123456789abcdef");
    ClsArcCmd cmd;
    cmd.strFileName(QStringLiteral("/in/a.lzh"));
    cmd.BufferSize(8);
    cmd.CommandUnlha();
    QCOMPARE(cmd.GetErrorNumber(), 0x800C);
    QCOMPARE(cmd.ResultBuffer(), QStringLiteral("0123456"));   // cut by the library to the buffer

    ClsArcCmd small;   // BufferSize 0 gives 256 characters
    fake.setReport(QByteArray(600, 'r'));
    small.strFileName(QStringLiteral("/in/a.lzh"));
    small.CommandUnlha();
    QCOMPARE(small.ResultBuffer().size(), qsizetype(255));

    ClsArcCmd test;    // the tests use 64 KiB whatever BufferSize says
    test.BufferSize(4);
    test.strFileName(QStringLiteral("/in/a.lzh"));
    test.TestUnlha();
    QCOMPARE(test.ResultBuffer().size(), qsizetype(600));

    ClsArcCmd edit;    // deleting leaves ResultBuffer alone
    edit.strFileName(QStringLiteral("/in/a.lzh"));
    edit.DeleteFileUnlha();
    QCOMPARE(edit.ResultBuffer(), QString());
}

void TstArcCmd::rarPasswordProbe_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("openResult");
    QTest::addColumn<QList<int>>("entries");   // flags, attributes pairs
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("answer");
    QTest::newRow("empty name") << "" << 0 << QList<int>{4, 0} << 0 << -1;
    QTest::newRow("first file encrypted") << "a.rar" << 0 << QList<int>{4, 0} << 0 << 2;
    QTest::newRow("plain before encrypted") << "a.rar" << 0 << QList<int>{0, 0, 4, 0} << 0 << 1;
    QTest::newRow("folder skipped") << "a.rar" << 0 << QList<int>{0, 0x10, 4, 0} << 0 << 2;
    QTest::newRow("mode 1 sees all") << "a.rar" << 0 << QList<int>{0, 0, 4, 0} << 1 << 2;
    QTest::newRow("mode 2 none") << "a.rar" << 0 << QList<int>{0, 0, 0, 0} << 2 << 1;
    QTest::newRow("failed open raw") << "a.rar" << 15 << QList<int>{} << 0 << 15;
}

void TstArcCmd::rarPasswordProbe()
{
    QFETCH(QString, file);
    QFETCH(int, openResult);
    QFETCH(QList<int>, entries);
    QFETCH(int, mode);
    QFETCH(int, answer);
    FakeArchivers fake;
    QTemporaryDir dir;
    const QString path = file.isEmpty() ? QString() : dir.filePath(file);
    if (!path.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    fake.archiveReset(openResult);
    for (int i = 0; i + 1 < entries.size(); i += 2)
        fake.archiveAdd("e", uint32_t(entries[i]), uint32_t(entries[i + 1]), 0);
    ClsArcCmd cmd;
    cmd.strFileName(path);
    QCOMPARE(cmd.IsRarPass(mode), answer);
    QCOMPARE(fake.openArchives(), 0);
}

void TstArcCmd::rarExtractPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("extracted");
    QTest::newRow("none given") << "" << "パスワードが設定されていません。" << 0x801A << 0;
    QTest::newRow("wrong") << "guess" << "パスワードが間違っています。" << 0x801A << 0;
    QTest::newRow("right") << "secret" << "" << 0 << 2;
}

void TstArcCmd::rarExtractPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, box);
    QFETCH(int, error);
    QFETCH(int, extracted);
    FakeArchivers fake;
    QTemporaryDir dir;
    const QString path = dir.filePath("a.rar");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    fake.archiveAdd("one.txt", 4, 0, 0, 22);
    fake.archiveAdd("two.txt", 4, 0, 0, 22);
    platform::MessageBoxRecorder boxes;
    ClsArcCmd cmd;
    cmd.strFileName(path);
    cmd.strOutPut(dir.path() + "/out/");
    cmd.CommandUnrar(password);
    QCOMPARE(boxes.calls.size(), size_t(box.isEmpty() ? 0 : 1));
    if (!box.isEmpty()) {
        QCOMPARE(boxes.calls[0].text, box);
        QCOMPARE(boxes.calls[0].style, 48);
    }
    QCOMPARE(cmd.GetErrorNumber(), error);
    QCOMPARE(fake.log().count(QStringLiteral("process|2|")), extracted);
    QCOMPARE(fake.openArchives(), 0);
}

void TstArcCmd::rarExtractNeverBuildsPathFromNames()
{
    FakeArchivers fake;
    QTemporaryDir dir;
    const QString path = dir.filePath("a.rar");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    fake.archiveAdd("../../evil.txt", 0, 0, 0);
    fake.archiveAdd("/etc/passwd", 0, 0, 0);
    ClsArcCmd cmd;
    cmd.strFileName(path);
    cmd.strOutPut(QStringLiteral("/out/"));
    cmd.CommandUnrar(QString());
    // Every entry goes to the output folder with no name of ours: the library's safe writer places it.
    const QStringList calls = fake.logLines().filter(QStringLiteral("process|2|"));
    QCOMPARE(calls, QStringList({"process|2|/out/|", "process|2|/out/|"}));
}

void TstArcCmd::rarAbortStopsAfterEntry()
{
    FakeArchivers fake;
    QTemporaryDir dir;
    const QString path = dir.filePath("a.rar");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    for (const char* n : {"1", "2", "3"})
        fake.archiveAdd(n, 0, 0, 0);
    CallBackProcMdl::SetAbortFlag(-1);
    ClsArcCmd cmd;
    cmd.strFileName(path);
    cmd.strOutPut(QStringLiteral("/out/"));
    cmd.CommandUnrar(QString());
    QCOMPARE(fake.log().count(QStringLiteral("process|2|")), 1);
    QCOMPARE(CallBackProcMdl::GetAbortFlag(), int16_t(0));
    QCOMPARE(CallBackProcMdl::GetRarBytesDone(), int64_t(100));   // the data callback counted the entry
}

void TstArcCmd::rarExtractKeepsFirstFailure_data()
{
    QTest::addColumn<QList<int>>("results");   // per entry: extraction result, password result
    QTest::addColumn<int>("error");
    QTest::newRow("all good") << QList<int>{0, 0, 0, 0} << 0;
    QTest::newRow("write error then password") << QList<int>{16, 0, 0, 22} << 0x8013;
    QTest::newRow("encrypted later entry") << QList<int>{0, 0, 0, 22} << 0x800A;
    QTest::newRow("unknown code") << QList<int>{0, 0, 99, 0} << 99;
}

void TstArcCmd::rarExtractKeepsFirstFailure()
{
    QFETCH(QList<int>, results);
    QFETCH(int, error);
    FakeArchivers fake;
    QTemporaryDir dir;
    const QString path = dir.filePath("a.rar");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    fake.archiveAdd("one", 0, 0, results[0], results[1]);
    fake.archiveAdd("two", 0, 0, results[2], results[3]);
    ClsArcCmd cmd;
    cmd.strFileName(path);
    cmd.strOutPut(QStringLiteral("/out/"));
    cmd.CommandUnrar(QString());
    QCOMPARE(cmd.GetErrorNumber(), error);
    QCOMPARE(fake.log().count(QStringLiteral("process|2|")), 2);   // the walk went on past the failure
}

void TstArcCmd::rarTestSummary()
{
    FakeArchivers fake;
    QTemporaryDir dir;
    const QString path = dir.filePath("a.rar");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    fake.archiveAdd("good1", 0, 0, 0);
    fake.archiveAdd("bad", 0, 0, 12);
    // An entry the library cannot test for want of a password fails; it is not counted as sound.
    fake.archiveAdd("locked", 4, 0, 0, 22);
    fake.archiveAdd("good2", 0, 0, 0);
    ClsArcCmd cmd;
    cmd.strFileName(path);
    cmd.TestRar();
    QCOMPARE(cmd.GetErrorNumber(), 2);
    QCOMPARE(cmd.ResultBuffer(), QStringLiteral("Examing From ") + path
                                     + "\r\n\r\n4\t:Total Number\r\n2\t:NotErrorFiles\r\n2\t:ErrorFiles "
                                       "Ex)Encrypt,BrokenFile,Not Enough Files...");
}

void TstArcCmd::rarMissingLibraryOneMessage()
{
    QStringList names = FakeArchivers::AllNames();
    names.removeAll("unrar.so");
    FakeArchivers fake(names);
    platform::MessageBoxRecorder boxes;
    ClsArcCmd cmd;
    cmd.strFileName(QStringLiteral(BRSK_ENGINE_FAKE));
    QCOMPARE(cmd.IsRarPass(0), -1);   // silent: the member that follows says what is missing
    cmd.CommandUnrar(QString());
    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].text, QStringLiteral("Unrar.DLL が見つかりません。"));
}

void TstArcCmd::aceMembers()
{
    FakeArchivers fake;
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ace");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    fake.archiveAdd("dir", 0, 0x10, 0);
    fake.archiveAdd("../x.txt", 0, 0, 0, 131);
    fake.archiveAdd("y.txt", 0, 0, 5);

    ClsArcCmd probe;
    probe.strFileName(path);
    QCOMPARE(probe.IsAcePass(), 131);

    platform::MessageBoxRecorder boxes;
    ClsArcCmd test;
    test.strFileName(path);
    test.TestAce(QStringLiteral("secret"));
    QCOMPARE(test.GetErrorNumber(), 1);
    QCOMPARE(test.ResultBuffer(), QStringLiteral("Examining from ") + path
                                      + "\r\n3\t:The Total Number in File\r\n2\t:No ErrorFiles\r\n1\t:ErrorFiles   "
                                        "Exsample:CRCError, HeaderBroken, Encrypted...");

    fake.reset();
    ClsArcCmd extract;
    extract.strFileName(path);
    extract.strOutPut(QStringLiteral("/out/"));
    extract.CommandUnAce(QString());
    QCOMPARE(fake.logLines().filter("process|2|"), QStringList({"process|2|/out/", "process|2|/out/", "process|2|/out/"}));
    QVERIFY(!fake.log().contains("password"));
    QCOMPARE(extract.GetErrorNumber(), 0x800A);   // the locked entry was not written
    QCOMPARE(boxes.calls.size(), size_t(0));
    QCOMPARE(fake.openArchives(), 0);
}

void TstArcCmd::repackIntoFreshFolder_data()
{
    QTest::addColumn<bool>("tar");
    QTest::addColumn<int>("tarType");
    QTest::addColumn<QString>("packHead");   // before the quoted archive; "": nothing is run at all
    QTest::newRow("cab") << false << 0 << "Cab|-a -r -ml:21 ";
    QTest::newRow("tar") << true << 1 << "Tar|-c ";
    QTest::newRow("tar.gz") << true << 2 << "Tar|-c -z9 ";
    QTest::newRow("gz") << true << 3 << "Tar|-c -z9 ";
    QTest::newRow("tar.Z") << true << 4 << "Tar|-c -G ";
    QTest::newRow("tar.bz2") << true << 5 << "Tar|-c -B9 ";
    QTest::newRow("bz2") << true << 6 << "Tar|-c -B9 ";
    QTest::newRow("tar.xz") << true << 7 << "Tar|-c -J9 ";
    QTest::newRow("xz") << true << 8 << "Tar|-c -J9 ";
    QTest::newRow("tar.zst") << true << 9 << "Tar|-c --zstd ";
    QTest::newRow("tar.lz4") << true << 10 << "Tar|-c --lz4 ";
    QTest::newRow("tar.lz") << true << 11 << "Tar|-c --lzip ";
    // A compression that cannot be written: not even unpacked (before, a command without its letter was run).
    QTest::newRow("type 0") << true << 0 << "";
}

void TstArcCmd::repackIntoFreshFolder()
{
    QFETCH(bool, tar);
    QFETCH(int, tarType);
    QFETCH(QString, packHead);
    FakeArchivers fake;
    fake.setTarType(tarType);
    QDir().mkpath(ClassMdl::GetTempFolder(true, true));
    ClassMdl::WriteResponseFile({QStringLiteral("a.txt")});
    ClsArcCmd cmd;
    cmd.strFileName(QStringLiteral("/in/a.arc"));
    cmd.strOutPut(QStringLiteral("@") + ClassMdl::GetResponseFilePath());
    if (tar)
        cmd.DeleteFileTar();
    else
        cmd.DeleteFileCab();
    const QStringList lines = fake.logLines();
    if (packHead.isEmpty()) {
        QCOMPARE(lines, QStringList());
        QCOMPARE(cmd.GetErrorNumber(), 0x8009);
        return;
    }
    QCOMPARE(lines.size(), 2);
    const QString work = ClassMdl::GetTempFolder(true, true);
    const QString extract = lines[0].section(' ', 2);
    QVERIFY2(extract.startsWith(work + "repack-") && extract.endsWith('/'), qPrintable(extract));
    QCOMPARE(lines[0].section(' ', 0, 1), QString(tar ? "Tar|-x" : "Cab|-x") + " /in/a.arc");
    QCOMPARE(lines[1], packHead + "/in/a.arc " + extract + " *.*");
    QVERIFY(!QFileInfo::exists(extract));   // the fresh folder goes away with the operation
}

void TstArcCmd::repackStopsWhenExtractionFails()
{
    FakeArchivers fake;
    fake.setResult(0x8019);
    ClassMdl::WriteResponseFile({QStringLiteral("a.txt")});
    ClsArcCmd cmd;
    cmd.strFileName(QStringLiteral("/in/a.cab"));
    cmd.strOutPut(QStringLiteral("@") + ClassMdl::GetResponseFilePath());
    cmd.DeleteFileCab();
    QCOMPARE(fake.logLines().size(), 1);   // no re-pack after a failed extraction
    QCOMPARE(cmd.GetErrorNumber(), 0x8019);
}

void TstArcCmd::responseFile()
{
    ClassMdl::WriteResponseFile({QStringLiteral("a.txt"), QStringLiteral("d/日本.txt"), QStringLiteral("c d.txt")});
    QFile f(ClassMdl::GetResponseFilePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("a.txt\r\nd/\xe6\x97\xa5\xe6\x9c\xac.txt\r\nc d.txt\r\n"));
    f.close();
    // From the contents list: three rows selected out of five, in row order.
    ListView view;
    for (const char* name : {"r1", "r2", "r3", "r4", "r5"})
        view.ListItemsAdd(QString::fromLatin1(name));
    for (int row : {4, 1, 5})
        view.SetItemSelected(row, true);
    ClassMdl::WriteResponseFile(view);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("r1\r\nr4\r\nr5\r\n"));
    f.close();
    view.SetItemSelected(1, false);
    view.SetItemSelected(4, false);
    view.SetItemSelected(5, false);
    ClassMdl::WriteResponseFile(view);
    QCOMPARE(QFileInfo(ClassMdl::GetResponseFilePath()).size(), qint64(0));
    QVERIFY(ClassMdl::GetResponseFilePath().endsWith("/TmpRes.lst"));
}

void TstArcCmd::ishDeleteBlock()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ish");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("head\r\n<<< keep.txt ) [a] 1 x\r\nk1\r\n<<< drop.txt ) [ab] 3 x\r\nd1\r\nd2\r\ntail\r\n");
    f.close();
    ClsArcCmd cmd;
    cmd.strFileName(path);
    cmd.strOutPut(QStringLiteral("drop.txt"));
    cmd.DeleteFileIsh();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("head\r\n<<< keep.txt ) [a] 1 x\r\nk1\r\ntail\r\n"));
}

void TstArcCmd::lzExpansion_data()
{
    QTest::addColumn<QByteArray>("packed");   // "" for the fixture
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<int>("error");
    QTest::newRow("fixture") << QByteArray() << true << 0;
    QTest::newRow("missing source") << QByteArray("-") << false << 0x8018;
    QTest::newRow("truncated header") << QByteArray("SZDD\x88\xf0\x27\x33", 8) << false << 0x801A;
}

void TstArcCmd::lzExpansion()
{
    // The real lz32 library on the program's search path.
    QFETCH(QByteArray, packed);
    QFETCH(bool, expanded);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString source = dir.filePath("in/setup.ex_");
    QDir().mkpath(dir.filePath("in"));
    if (packed.isEmpty()) {
        QVERIFY(QFile::copy(QStringLiteral(BRSK_FIXTURES_DIR "/szdd/setup.ex_"), source));
    } else if (packed != "-") {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(packed);
    }
    const QString out = dir.filePath("out dir") + "/";
    QDir().mkpath(out);
    ClsArcCmd cmd;
    cmd.strFileName(source);
    cmd.strOutPut(out);
    QCOMPARE(cmd.CommandLz(), expanded);
    QCOMPARE(cmd.GetErrorNumber(), error);
    if (expanded) {
        QFile a(out + "setup.exe"), b(QStringLiteral(BRSK_FIXTURES_DIR "/szdd/src/setup.exe"));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
    } else {
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

QTEST_MAIN(TstArcCmd)
#include "tst_arccmd.moc"
