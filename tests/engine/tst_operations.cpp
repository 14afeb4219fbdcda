#include "engine/windows/SmallWindows.h"
#include "engine/detect/ArcType.h"
#include "engine/commands/CallBackProcMdl.h"
#include "engine/commands/ClsArcCmd.h"
#include "engine/operations/MainMdl.h"
#include "engine/operations/Operations.h"
#include "engine/commands/ResponseFile.h"
#include "engine/windows/frmProgbar.h"
#include "platform/MessageBox.h"
#include "platform/WindowHandle.h"
#include "services/SpecialFolders.h"

#include "FakeArchivers.h"
#include "TestSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// The operations by type code: which library and command each type gets, which types each operation serves,
// and what it writes or answers.
class TstOperations : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SmallWindows::Register(); }
    void init();
    void cleanup() { frmProgbar::Unload(); }
    void listToFile_data();
    void listToFile();
    void listOverwriteAsks();
    void testReport_data();
    void testReport();
    void aceTestPassword();
    void testStopsOnAbort_data();
    void testStopsOnAbort();
    void extractWhole_data();
    void extractWhole();
    void extractMatching_data();
    void extractMatching();
    void zipPasswordAskedWithTheDialog_data();
    void zipPasswordAskedWithTheDialog();
    void rarPasswordReachesTheLibrary_data();
    void rarPasswordReachesTheLibrary();
    void cutRarIsNoSuccess_data();
    void testAsksForPasswords_data();
    void testAsksForPasswords();
    void aceTestWithoutPassword();
    void cancelledPasswordLeavesNoFolder();
    void cutRarIsNoSuccess();
    void entryCount();
    void joinOwnerBySetting_data();
    void joinOwnerBySetting();
    void repackDeleteWithoutStrangers_data();
    void repackDeleteWithoutStrangers();
    void repackLeavesArchiveWhenExtractionFails();

private:
    QTemporaryDir dir_;
    static QByteArray read(const QString& path) { return ReadFile(path, "<missing>"); }
};

void TstOperations::init()
{
    WriteTestSettings(QString());
    MainMdl::SetInputDialogHook({});
}

void TstOperations::listToFile_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("lineCode");
    QTest::addColumn<QString>("command");   // "" when nothing is run
    QTest::addColumn<QByteArray>("written");
    const QByteArray report = "a\nb\r\nc\n";
    QTest::newRow("lzh as written") << 1 << 0 << "Unlha|l" << report;
    QTest::newRow("zip CR LF") << 2 << 0 << "UnZip|-l" << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("zip LF") << 2 << 1 << "UnZip|-l" << report;
    QTest::newRow("zip CR") << 2 << 2 << "UnZip|-l" << QByteArray("a\rb\r\rc\r");
    QTest::newRow("cab") << 3 << 2 << "Cab|-l" << report;
    QTest::newRow("arj") << 8 << 0 << "Unarj|l" << report;
    QTest::newRow("rar nothing") << 4 << 0 << "" << QByteArray("<missing>");
    QTest::newRow("tar nothing") << 11 << 0 << "" << QByteArray("<missing>");
}

void TstOperations::listToFile()
{
    QFETCH(int, type);
    QFETCH(int, lineCode);
    QFETCH(QString, command);
    QFETCH(QByteArray, written);
    WriteTestSettings(QStringLiteral("[ListFile]\nLineCode=%1\n").arg(lineCode));
    FakeArchivers fake;
    fake.setReport("a\nb\r\nc\n");
    const QString out = dir_.path() + QStringLiteral("/lists %1/new/a.txt").arg(type);
    ClassMdl::ListArchiveToFile(QStringLiteral("/in/a.arc"), 9, out, type);
    QCOMPARE(read(out), written);
    QCOMPARE(fake.logLines().value(0).section(' ', 0, 0), command);
    QCOMPARE(QFileInfo::exists(QFileInfo(out).absolutePath()), !command.isEmpty());
}

void TstOperations::listOverwriteAsks()
{
    FakeArchivers fake;
    fake.setReport("new\n");
    const QString out = dir_.path() + "/existing.txt";
    {
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a much longer old list\n");
    }
    WriteTestSettings(QStringLiteral("[ListFile]\nQOverWrite=1\n"));
    {
        platform::MessageBoxRecorder boxes({platform::kAnswerYes});
        ClassMdl::ListArchiveToFile(QStringLiteral("/in/a.lzh"), 0, out, 1);
        QCOMPARE(boxes.calls.size(), size_t(1));
        QCOMPARE(read(out), QByteArray("new\n"));
    }
    WriteTestSettings(QStringLiteral("[ListFile]\nQOverWrite=5\n"));   // out of range reads 0: no question
    fake.setReport("newer\n");
    platform::MessageBoxRecorder boxes;
    ClassMdl::ListArchiveToFile(QStringLiteral("/in/a.lzh"), 0, out, 1);
    QCOMPARE(boxes.calls.size(), size_t(0));
    QCOMPARE(read(out), QByteArray("newer\n"));
}

void TstOperations::testReport_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("command");   // "" when no test runs
    QTest::newRow("lzh") << 1 << "Unlha|t -gm1";
    QTest::newRow("zip") << 2 << "UnZip|-t";
    QTest::newRow("cab") << 3 << "Cab|-c";
    QTest::newRow("bga") << 5 << "Bga|t";
    QTest::newRow("arj") << 8 << "Unarj|-t";
    QTest::newRow("tar") << 11 << "Tar|-t -i -f";
    QTest::newRow("yz1") << 6 << "";
    QTest::newRow("ish") << 9 << "";
    QTest::newRow("gca") << 10 << "";
    QTest::newRow("lz") << 12 << "";
    QTest::newRow("split") << 56 << "";
    QTest::newRow("unknown") << 0 << "";
}

void TstOperations::testReport()
{
    QFETCH(int, type);
    QFETCH(QString, command);
    FakeArchivers fake;
    fake.setReport("ok a\nok b\n");
    fake.setResult(0x800C);
    const QString file = QStringLiteral("/in/a b.arc");
    const QString block = ClassMdl::TestArchiveReport(file, 3, type);
    if (command.isEmpty()) {
        QCOMPARE(block, QStringLiteral("【/in/a b.arc】\r\n→正当性検査は出来ません。\r\n"));
        QCOMPARE(ClassMdl::GetLastTestError(), 0);
        QCOMPARE(fake.log(), QString());
    } else {
        QCOMPARE(block, QStringLiteral("【/in/a b.arc】\r\nok a\r\nok b\r\n\r\n"));
        QCOMPARE(ClassMdl::GetLastTestError(), 0x800C);
        QCOMPARE(fake.logLines().value(0), command + " \"/in/a b.arc\" ");
    }
}

void TstOperations::aceTestPassword()
{
    FakeArchivers fake;
    const QString path = dir_.path() + "/locked.ace";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    fake.archiveAdd("x.txt", 0, 0, 0, 131);
    int asked = 0;
    MainMdl::SetInputDialogHook([&](const QString& title, const QString&, bool mask, const QString&) -> std::optional<QString> {
        ++asked;
        [&] {
            QCOMPARE(title, QStringLiteral("パスワード入力"));
            QVERIFY(mask);
        }();
        return QStringLiteral("secret");
    });
    const QString block = ClassMdl::TestArchiveReport(path, 0, ArcTypeAce);
    QCOMPARE(asked, 1);
    QVERIFY(fake.log().contains("password|secret"));
    QCOMPARE(ClassMdl::GetLastTestError(), 0);   // the typed password made the entry test sound
    QVERIFY(block.contains("1\t:No ErrorFiles"));
}

// A test decodes as much as an extraction: the progress window's abort stops it at the library's next report
// instead of letting a far-expanding archive run on.
void TstOperations::testStopsOnAbort_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("type");
    QTest::newRow("LZH") << "bomb.lzh" << int(ArcTypeLzh);
    QTest::newRow("ZIP") << "deflate.zip" << int(ArcTypeZip);
    QTest::newRow("CAB") << "mszip.cab" << int(ArcTypeCab);
    QTest::newRow("BGA") << "bomb.bza" << int(ArcTypeBga);
}

void TstOperations::testStopsOnAbort()
{
    QFETCH(QString, fixture);
    QFETCH(int, type);
    qputenv("BRSK_ARCHIVER_PATH", BRSK_ARCHIVERS_DIR);
    CallBackProcMdl::SetAbortFlag(-1);            // the abort question answered before the first report
    const QString block = ClassMdl::TestArchiveReport(QStringLiteral(BRSK_FIXTURES_DIR "/bombs/") + fixture, 7, type);
    QCOMPARE(ClassMdl::GetLastTestError(), 0x8020);
    QCOMPARE(CallBackProcMdl::GetAbortFlag(), int16_t(0));   // honoured
    QVERIFY2(block.startsWith(QStringLiteral("【")), qPrintable(block));
}

void TstOperations::testAsksForPasswords_data()
{
    QTest::addColumn<QStringList>("answers");   // typed in turn; "<cancel>" presses Cancel
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("tested");           // the entries were tested with the right password
    QTest::newRow("right password") << QStringList{"secret"} << 1 << true;
    QTest::newRow("wrong, then right") << QStringList{"bad", "secret"} << 2 << true;
    QTest::newRow("cancelled") << QStringList{"<cancel>"} << 1 << false;
    QTest::newRow("three wrong") << QStringList{"bad", "worse", "worst"} << 3 << false;
}

// An encrypted ZIP is tested with the password the prompt gives, as it is extracted; a prompt after a wrong answer
// says so; without a password the entries are reported as not tested, not as damaged.
void TstOperations::testAsksForPasswords()
{
    QFETCH(QStringList, answers);
    QFETCH(int, asked);
    QFETCH(bool, tested);
    qputenv("BRSK_ARCHIVER_PATH", BRSK_ARCHIVERS_DIR);
    QStringList prompts;
    MainMdl::SetInputDialogHook([&](const QString&, const QString& prompt, bool, const QString&) -> std::optional<QString> {
        const QString answer = answers.value(prompts.size(), "<cancel>");
        prompts << prompt;
        return answer == "<cancel>" ? std::nullopt : std::optional<QString>(answer);
    });
    const QString block = ClassMdl::TestArchiveReport(QStringLiteral(BRSK_FIXTURES_DIR "/zip/zipcrypto.zip"), 0, ArcTypeZip);
    QCOMPARE(prompts.size(), asked);
    for (int i = 0; i < prompts.size(); ++i)
        QCOMPARE(prompts[i].startsWith(QStringLiteral("パスワードが違います。\n")), i > 0);
    QVERIFY2(!block.contains(QStringLiteral("異常があります")), qPrintable(block));
    if (tested) {
        QCOMPARE(ClassMdl::GetLastTestError(), 0);
        QVERIFY2(block.contains(QStringLiteral("2 個のファイルを検査しました。異常はありません。")), qPrintable(block));
    } else {
        QVERIFY(ClassMdl::GetLastTestError() != 0);   // not passed as sound either
        QVERIFY2(block.contains(QStringLiteral("2 個のファイルはパスワードがないため検査していません。")), qPrintable(block));
    }
}

void TstOperations::aceTestWithoutPassword()
{
    FakeArchivers fake;
    const QString path = dir_.path() + "/locked-cancelled.ace";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    fake.archiveAdd("x.txt", 0, 0, 131, 131);
    fake.archiveAdd("y.txt", 0, 0, 0);
    MainMdl::SetInputDialogHook([&](const QString&, const QString&, bool, const QString&) -> std::optional<QString> {
        return std::nullopt;
    });
    const QString block = ClassMdl::TestArchiveReport(path, 0, ArcTypeAce);
    QVERIFY(ClassMdl::GetLastTestError() != 0);
    QVERIFY2(block.contains("0\t:ErrorFiles"), qPrintable(block));   // no damage counted
    QVERIFY2(block.contains(QStringLiteral("1\t:パスワードがないため検査していません")), qPrintable(block));
}

// A run whose entries all failed (the password prompt cancelled) takes away the folders it made for them, the
// folder per archive and its new parent too; a folder that was there before stays.
void TstOperations::cancelledPasswordLeavesNoFolder()
{
    qputenv("BRSK_ARCHIVER_PATH", BRSK_ARCHIVERS_DIR);
    MainMdl::SetInputDialogHook([](const QString&, const QString&, bool, const QString&) -> std::optional<QString> {
        return std::nullopt;
    });
    CallBackProcMdl::SetCallbackFileType(ArcTypeZip);   // as the drivers set it before a run
    const QString archive = QStringLiteral(BRSK_FIXTURES_DIR "/zip/zipcrypto.zip");
    const QString fresh = dir_.path() + "/made-by-run/";
    int32_t error = 0;
    ClassMdl::ExtractWholeArchive(archive, 4, fresh + "zipcrypto/", ArcTypeZip, &error);
    QCOMPARE(error, 0x800A);
    QVERIFY(!QFileInfo::exists(fresh));
    const QString there = dir_.path() + "/there-before/";
    QVERIFY(QDir().mkpath(there + "sub"));
    ClassMdl::ExtractWholeArchive(archive, 4, there, ArcTypeZip, &error);
    QCOMPARE(error, 0x800A);
    QVERIFY(QFileInfo(there + "sub").isDir());
    QCOMPARE(QDir(there).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"sub"});
}

void TstOperations::extractWhole_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("line");    // "" when no command line is expected
    QTest::addColumn<bool>("folderMade");
    QTest::newRow("lzh") << 1 << "" << "Unlha|x -m1 -x1 -jf0 -n1 -gp0 -a1 /in/a.lzh \"%1\" " << true;
    QTest::newRow("zip switches") << 2 << "[ArcSetting_01]\nUnZipOverWrite=1\n" << "UnZip|-x --i -o /in/a.lzh \"%1\" " << true;
    QTest::newRow("cab") << 3 << "" << "Cab|-x -i /in/a.lzh \"%1\" " << true;
    QTest::newRow("bga") << 5 << "" << "Bga|x -i -a /in/a.lzh \"%1\" " << true;
    QTest::newRow("yz1") << 6 << "" << "Yz1|x -i /in/a.lzh \"%1\" " << true;
    QTest::newRow("arj") << 8 << "" << "Unarj|x -i+ /in/a.lzh \"%1\" " << true;
    QTest::newRow("gca") << 10 << "" << "UnGCA|e -yx1 -sx1 /in/a.lzh \"%1\" " << true;
    QTest::newRow("tar") << 11 << "" << "Tar|-xvf /in/a.lzh \"%1\" " << true;
    QTest::newRow("unknown") << 0 << "" << "" << false;
    QTest::newRow("image") << 20 << "" << "" << false;
    QTest::newRow("no access") << 200 << "" << "" << false;
    QTest::newRow("upx") << 21 << "" << "" << false;
}

void TstOperations::extractWhole()
{
    QFETCH(int, type);
    QFETCH(QString, ini);
    QFETCH(QString, line);
    QFETCH(bool, folderMade);
    WriteTestSettings(ini);
    FakeArchivers fake;
    const QString out = dir_.path() + QStringLiteral("/whole %1/").arg(type);
    QCOMPARE(ClassMdl::ExtractWholeArchive(QStringLiteral("/in/a.lzh"), 4, out, type), QString());
    QCOMPARE(fake.logLines().value(0), line.isEmpty() ? QString() : line.arg(out));
    QCOMPARE(QFileInfo::exists(out), folderMade);
    QCOMPARE(fake.owners(), 0);   // every callback released after its command

    if (!line.isEmpty()) {
        fake.setResult(0x8019);
        QCOMPARE(ClassMdl::ExtractWholeArchive(QStringLiteral("/in/a.lzh"), 4, out, type),
                 QStringLiteral("アーカイブファイルではありません"));
    }
}

void TstOperations::extractMatching_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("line");
    QTest::newRow("lzh") << 1 << "Unlha|e -a1 -x0 -m1 -u0 /in/a /o/ @list";
    QTest::newRow("zip") << 2 << "UnZip|-x -j -o /in/a /o/ @list";
    QTest::newRow("cab") << 3 << "Cab|-x -j -o /in/a /o/ @list";
    QTest::newRow("bga") << 5 << "Bga|x -a -j -o /in/a /o/ @list";
    QTest::newRow("arj") << 8 << "Unarj|e /in/a /o/ @list";
    QTest::newRow("ish") << 9 << "Ish|/in/a /Y @list /f=/o/";
    QTest::newRow("tar") << 11 << "Tar|-x /in/a /o/ @list";
    QTest::newRow("rar unsupported") << 4 << "";
    QTest::newRow("yz1 unsupported") << 6 << "";
}

void TstOperations::extractMatching()
{
    QFETCH(int, type);
    QFETCH(QString, line);
    FakeArchivers fake;
    platform::MessageBoxRecorder boxes;
    ClassMdl::CurrentFileType = type;
    const QString made = dir_.path() + QStringLiteral("/matching %1/").arg(type);
    // The folder argument is created as given and passed on as given.
    const QString answer = ClassMdl::ExtractMatchingEntries(QStringLiteral("/in/a"), 2, made, QStringLiteral("@list"));
    QCOMPARE(answer, QString());
    QVERIFY(QFileInfo::exists(made));
    QString logged = fake.logLines().value(0);
    logged.replace(made, QStringLiteral("/o/"));
    QCOMPARE(logged, line);
    QCOMPARE(boxes.calls.size(), size_t(line.isEmpty() ? 1 : 0));
    if (line.isEmpty()) {
        QCOMPARE(boxes.calls[0].text, QStringLiteral("申し訳ありませんがまだサポートされていません。ｍ(_ _)ｍ"));
        QCOMPARE(boxes.calls[0].style, 64);
    }
    ClassMdl::CurrentFileType = 0;
}

void TstOperations::zipPasswordAskedWithTheDialog_data()
{
    QTest::addColumn<bool>("whole");
    QTest::newRow("whole archive, with progress") << true;
    QTest::newRow("chosen entries") << false;
}

void TstOperations::zipPasswordAskedWithTheDialog()
{
    // The real UnZip32 library with an AES-encrypted archive: the library asks through the program's dialog.
    QFETCH(bool, whole);
    qputenv("BRSK_ARCHIVER_PATH", BRSK_ARCHIVERS_DIR);
    QStringList asked;
    MainMdl::SetInputDialogHook([&](const QString& title, const QString& prompt, bool mask, const QString& text)
                                    -> std::optional<QString> {
        asked << title + u'|' + prompt + u'|' + (mask ? u'M' : u'-') + u'|' + text;
        return QStringLiteral("secret");
    });
    const QString archive = QStringLiteral(BRSK_FIXTURES_DIR "/zip/aes256.zip");
    CallBackProcMdl::SetCallbackFileType(ArcTypeZip);
    const QString out = dir_.path() + (whole ? "/aes-whole/" : "/aes-chosen/");
    ClassMdl::CurrentFileType = ArcTypeZip;
    const QString answer = whole ? ClassMdl::ExtractWholeArchive(archive, 4, out, ArcTypeZip)
                                 : ClassMdl::ExtractMatchingEntries(archive, 4, out, QStringLiteral("*"));
    ClassMdl::CurrentFileType = 0;
    QCOMPARE(answer, QString());
    QCOMPARE(asked, QStringList{QStringLiteral("パスワード入力|パスワードを入力してください|M|")});
    QCOMPARE(read(out + (whole ? "sub/numbers.txt" : "numbers.txt")),
             read(QStringLiteral(BRSK_FIXTURES_DIR "/zip/src/sub/numbers.txt")));

    // Cancel: the encrypted entries are skipped with the password error.
    MainMdl::SetInputDialogHook([&](const QString&, const QString&, bool, const QString&) -> std::optional<QString> {
        asked << "cancel";
        return std::nullopt;
    });
    const QString skipped = dir_.path() + (whole ? "/aes-cancel-whole/" : "/aes-cancel-chosen/");
    ClassMdl::CurrentFileType = ArcTypeZip;
    const QString refused = whole ? ClassMdl::ExtractWholeArchive(archive, 4, skipped, ArcTypeZip)
                                  : ClassMdl::ExtractMatchingEntries(archive, 4, skipped, QStringLiteral("*"));
    ClassMdl::CurrentFileType = 0;
    QCOMPARE(refused, QStringLiteral("格納ファイルにパスワードがかかっています"));
    QCOMPARE(asked.size(), 2);
    QVERIFY(!QFileInfo::exists(skipped + "hello.txt"));
    CallBackProcMdl::SetCallbackFileType(0);
}

void TstOperations::rarPasswordReachesTheLibrary_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");       // "" when none is shown
    QTest::addColumn<QString>("written");   // a file that must exist afterwards, "" for none
    QTest::newRow("entries") << "secret5.rar" << "pässwörd" << "" << "big.txt";
    QTest::newRow("encrypted headers") << "lockedpw4.rar" << "pässwörd" << "" << "hello.txt";
    QTest::newRow("wrong") << "secret4.rar" << "wrong" << "パスワードが間違っています。" << "";
    QTest::newRow("headers, wrong") << "lockedpw5.rar" << "wrong" << "パスワードが間違っています。" << "";
}

void TstOperations::rarPasswordReachesTheLibrary()
{
    // The real Unrar library with the generator's encrypted archives.
    QFETCH(QString, fixture);
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QFETCH(QString, written);
    qputenv("BRSK_ARCHIVER_PATH", BRSK_ARCHIVERS_DIR);
    platform::MessageBoxRecorder boxes;
    int asked = 0;
    MainMdl::SetInputDialogHook([&](const QString&, const QString&, bool, const QString&) -> std::optional<QString> {
        ++asked;
        return typed;
    });
    const QString out = dir_.path() + "/rar-" + typed + "-" + fixture + "/";
    ClassMdl::ExtractWholeArchive(QStringLiteral(BRSK_FIXTURES_DIR "/rar/") + fixture, 0, out, ArcTypeRar);
    QCOMPARE(asked, 1);
    QCOMPARE(boxes.calls.size(), size_t(box.isEmpty() ? 0 : 1));
    if (!box.isEmpty())
        QCOMPARE(boxes.calls[0].text, box);
    if (!written.isEmpty())
        QVERIFY(QFileInfo::exists(out + written));
    else
        QVERIFY(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The test asks as well and tests with the typed password.
    const QString block = ClassMdl::TestArchiveReport(QStringLiteral(BRSK_FIXTURES_DIR "/rar/") + fixture, 0, ArcTypeRar);
    QCOMPARE(asked, 2);
    QCOMPARE(ClassMdl::GetLastTestError() == 0, box.isEmpty());
    QVERIFY(block.contains(box.isEmpty() ? "\t:NotErrorFiles" : "\t:ErrorFiles"));
}

void TstOperations::cutRarIsNoSuccess_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("rar4") << "plain4.rar";
    QTest::newRow("rar5") << "plain5.rar";
}

void TstOperations::cutRarIsNoSuccess()
{
    // Cut inside the last entry's data: the entries before it extract, but neither the extraction nor the test
    // of the archive may answer success.
    QFETCH(QString, fixture);
    qputenv("BRSK_ARCHIVER_PATH", BRSK_ARCHIVERS_DIR);
    QFile whole(QStringLiteral(BRSK_FIXTURES_DIR "/rar/") + fixture);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = dir_.path() + "/cut-" + fixture;
    QFile f(cut);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes.left(bytes.size() - 100));
    f.close();
    platform::MessageBoxRecorder boxes;
    int32_t error = 0;
    const QString text = ClassMdl::ExtractWholeArchive(cut, 0, dir_.path() + "/cut-out-" + fixture + "/", ArcTypeRar,
                                                       &error);
    QVERIFY(error != 0);
    QVERIFY(!text.isEmpty());
    const QString block = ClassMdl::TestArchiveReport(cut, 0, ArcTypeRar);
    QVERIFY(ClassMdl::GetLastTestError() != 0);
    QVERIFY2(!block.contains("0\t:ErrorFiles"), qPrintable(block));
}

void TstOperations::entryCount()
{
    ClassMdl::CurrentFileType = ArcTypeMsCompress;
    QCOMPARE(ClassMdl::GetArchiveEntryCount(QStringLiteral("/nowhere/at/all.ex_"), 0), 1);   // never opened
    ClassMdl::CurrentFileType = ArcTypeIsh;
    QCOMPARE(ClassMdl::GetArchiveEntryCount(QStringLiteral("/nowhere"), 0), 0);
    ClassMdl::CurrentFileType = 55;
    QCOMPARE(ClassMdl::GetArchiveEntryCount(QStringLiteral("/nowhere"), 0), 0);
    ClassMdl::CurrentFileType = ArcTypeLzh;
    QCOMPARE(ClassMdl::GetArchiveEntryCount(QStringLiteral(BRSK_FIXTURES_DIR "/lzh/level1.lzh"), 0), 3);
    ClassMdl::CurrentFileType = 0;
}

void TstOperations::joinOwnerBySetting_data()
{
    QTest::addColumn<int>("divDialog");
    QTest::addColumn<bool>("captionShown");
    QTest::newRow("progress in the caption") << 0 << true;
    QTest::newRow("DivDialog 1: no owner") << 1 << false;
}

void TstOperations::joinOwnerBySetting()
{
    QFETCH(int, divDialog);
    QFETCH(bool, captionShown);
    WriteTestSettings(QStringLiteral("[ArcSetting_02]\nDivDialog=%1\n").arg(divDialog));
    const QString parts = dir_.path() + QStringLiteral("/join %1/").arg(divDialog);
    QDir().mkpath(parts);
    for (const auto& [name, bytes] : {std::pair{"x.dat.001", "12345"}, std::pair{"x.dat.002", "678"}}) {
        QFile f(parts + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("owner"));
    int captions = 0;
    connect(&owner, &QWidget::windowTitleChanged, [&] { ++captions; });
    const intptr_t hWnd = platform::RegisterWindow(&owner);
    const QString out = dir_.path() + QStringLiteral("/joined %1/").arg(divDialog);
    QCOMPARE(ClassMdl::ExtractWholeArchive(parts + "x.dat.001", hWnd, out, 56), QString());
    QCOMPARE(read(out + "x.dat"), QByteArray("12345678"));
    QCOMPARE(captions > 0, captionShown);
    QCOMPARE(owner.windowTitle(), QStringLiteral("owner"));
    platform::UnregisterWindow(hWnd);
}

void TstOperations::repackDeleteWithoutStrangers_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("tar");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("kept");
    QTest::newRow("cab") << "cab/mszip.cab" << false << "a.txt" << "sub/b.txt";
    QTest::newRow("tar.gz") << "tar/sample.tar.gz" << true << "hello.txt" << "sub/data.bin";
    QTest::newRow("tar.bz2") << "tar/sample.tar.bz2" << true << "sub/data.bin" << "hello.txt";
}

void TstOperations::repackDeleteWithoutStrangers()
{
    QFETCH(QString, fixture);
    QFETCH(bool, tar);
    QFETCH(QString, deleted);
    QFETCH(QString, kept);
    // Real libraries: a file opened from the contents list lies in the work folder, and a hostile name in the
    // response file points out of the extraction folder; neither may be touched.
    const QString work = ClassMdl::GetTempFolder(true, true);
    QDir().mkpath(work);
    {
        QFile opened(work + "opened.txt");
        QVERIFY(opened.open(QIODevice::WriteOnly));
        opened.write("opened from the list\n");
        QFile sentinel(ClassMdl::GetTempFolder(true, false) + "sentinel.txt");
        QVERIFY(sentinel.open(QIODevice::WriteOnly));
    }
    const QString archive = dir_.path() + "/edit me " + QFileInfo(fixture).fileName();
    QFile::remove(archive);
    QVERIFY(QFile::copy(QStringLiteral(BRSK_FIXTURES_DIR "/") + fixture, archive));
    QFile::setPermissions(archive, QFile::permissions(archive) | QFileDevice::WriteOwner);
    ClassMdl::WriteResponseFile({deleted, QStringLiteral("../../sentinel.txt")});

    ClsArcCmd del;
    del.strFileName(archive);
    del.strOutPut(QStringLiteral("@") + ClassMdl::GetResponseFilePath());
    if (tar)
        del.DeleteFileTar();
    else
        del.DeleteFileCab();
    QCOMPARE(del.GetErrorNumber(), 0);
    QVERIFY(QFile::exists(work + "opened.txt"));
    QVERIFY(QFile::exists(ClassMdl::GetTempFolder(true, false) + "sentinel.txt"));
    QCOMPARE(QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());   // no folder left behind

    // What the archive holds now, extracted afresh.
    QTemporaryDir check;
    ClsArcCmd x;
    x.strFileName(archive);
    x.strOutPut(check.path() + "/");
    x.strCommand(tar ? QStringLiteral("-x") : QStringLiteral("-x -i"));
    if (tar)
        x.CommandTar();
    else
        x.CommandCab();
    QCOMPARE(x.GetErrorNumber(), 0);
    QVERIFY(!QFile::exists(check.filePath(deleted)));
    QVERIFY(QFile::exists(check.filePath(kept)));
    QVERIFY(!QFile::exists(check.filePath("opened.txt")));
}

void TstOperations::repackLeavesArchiveWhenExtractionFails()
{
    const QString broken = dir_.path() + "/broken.cab";
    QFile::remove(broken);
    QVERIFY(QFile::copy(QStringLiteral(BRSK_FIXTURES_DIR "/cab/truncated.cab"), broken));
    const QByteArray before = read(broken);
    ClassMdl::WriteResponseFile({QStringLiteral("a.txt")});
    ClsArcCmd bad;
    bad.strFileName(broken);
    bad.strOutPut(QStringLiteral("@") + ClassMdl::GetResponseFilePath());
    bad.DeleteFileCab();
    QVERIFY(bad.GetErrorNumber() != 0);
    QCOMPARE(read(broken), before);
}

QTEST_MAIN(TstOperations)
#include "tst_operations.moc"
