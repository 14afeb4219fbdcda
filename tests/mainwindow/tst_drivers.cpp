// The main window's command drivers on the files selected in the file list: where output goes, extraction of one
// and of several files, the progress window and its abort, what happens after (folder opened, sources deleted),
// list files and the three test-result modes.
#include "DriverTestSupport.h"
#include "TestDesktop.h"
#include "TestSettings.h"

#include "engine/windows/SmallWindows.h"
#include "engine/commands/CallBackProcMdl.h"
#include "engine/operations/MainMdl.h"
#include "engine/windows/frmProgbar.h"
#include "forms/DirList.h"
#include "forms/FileList.h"
#include "forms/Toolbar.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"
#include "platform/ShellDialogs.h"
#include "services/IniAccess.h"
#include "services/PathText.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using namespace DriverTest;
using platform::LaunchRequest;

class TestDrivers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void outputFolder_data();
    void outputFolder();
    void extractOneFilePerFamily_data();
    void extractOneFilePerFamily();
    void extractSeveralFiles_data();
    void extractSeveralFiles();
    void deleteSourcesKeepsWhatFailed_data();
    void deleteSourcesKeepsWhatFailed();
    void failureSummary_data();
    void failureSummary();
    void abortInTheMiddleKeepsEverything();
    void opensTheFolderUsed();
    void listFiles();
    void stopEndsListRunAfterCurrentFile();
    void testResultModes_data();
    void testResultModes();

private:
    QString Files(const QString& name = {}) const { return tmp_.path() + "/files/" + name; }
    void Settings(const QString& text) { WriteTestSettings(text); }

    QTemporaryDir tmp_;
    QString out_;
    QList<LaunchRequest> launched_;
    QList<platform::DialogRequest> asked_;
    QStringList logs_;
};

void TestDrivers::initTestCase()
{
    SmallWindows::Register();
    TestDesktop::UseOnlyTestApplications(tmp_.path() + "/sysdata", {{"inode/directory", "brsk-files %U"}});
    platform::SetLaunchRecorder([this](const LaunchRequest& r) {
        launched_ << r;
        return true;
    });
    platform::SetDialogHook([this](const platform::DialogRequest& r) {
        asked_ << r;
        return QStringLiteral("yes");
    });
    MainMdl::SetLogWindowHook([this](const QString& text) { logs_ << text; });
}

void TestDrivers::init()
{
    MainWindowTest::ForgetSettings();
    QDir(Files()).removeRecursively();
    QVERIFY(QDir().mkpath(Files()));
    static int run = 0;
    out_ = tmp_.path() + QStringLiteral("/out%1/").arg(++run);
    launched_.clear();
    asked_.clear();
    logs_.clear();
}

void TestDrivers::cleanup()
{
    MainWindowTest::CloseMain();
    QVERIFY(!frmProgbar::Loaded());
}

void TestDrivers::cleanupTestCase()
{
    platform::SetLaunchRecorder({});
    platform::SetDialogHook({});
    MainMdl::SetLogWindowHook({});
}

void TestDrivers::outputFolder_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("comboText");
    QTest::addColumn<QString>("expected");
    QTest::newRow("destination") << 0 << "/srv/out/" << "/srv/out/";
    QTest::newRow("destination typed without its slash") << 0 << "/srv/out" << "/srv/out/";
    QTest::newRow("empty destination: the program's folder") << 0 << "" << FuncMdl::GetAppPath();
    QTest::newRow("current folder") << 1 << "/srv/out/" << "<files>";
}

void TestDrivers::outputFolder()
{
    QFETCH(int, option);
    QFETCH(QString, comboText);
    QFETCH(QString, expected);
    frmMain* w = frmMain::Instance();
    FuncMdl::SetPathDrvOb(Files(), *w->Dir1, *w->Drive1);
    w->OptObj[option]->setChecked(true);
    w->Combo1->setEditText(comboText);
    QCOMPARE(w->GetOutputFolder(), expected == "<files>" ? Files() : expected);
}

void TestDrivers::extractOneFilePerFamily_data()
{
    QTest::addColumn<QStringList>("fixtures");   // copied into the file folder; the first is selected
    QTest::addColumn<QString>("written");        // a file the extraction writes, relative to the output folder
    QTest::addColumn<QByteArray>("contents");
    const auto src = [](const char* path) { return ReadFile(Fixture(QString::fromUtf8(path))); };
    QTest::newRow("LZH") << QStringList{"lzh/level1.lzh"} << "予定表/ソフト.txt" << src("lzh/src/予定表/ソフト.txt");
    QTest::newRow("ZIP") << QStringList{"zip/deflate.zip"} << "日本語/ファイル.txt" << src("zip/src/日本語/ファイル.txt");
    QTest::newRow("CAB") << QStringList{"cab/mszip.cab"} << "a.txt" << QByteArray("alpha\n");
    QTest::newRow("TAR") << QStringList{"tar/sample.tar.gz"} << "日本語フォルダ/説明.txt"
                         << src("tar/src/日本語フォルダ/説明.txt");
    QTest::newRow("RAR") << QStringList{"rar/plain5.rar"} << "docs/readme.txt" << QByteArray("read me\n");
    QTest::newRow("MS-COMPRESS") << QStringList{"szdd/readme.tx_"} << "readme.txt" << src("szdd/src/readme.txt");
    // The shared samples are known by their manifests' hashes.
    QTest::newRow("ARJ") << QStringList{"legacy/arj/methods_m1.arj"} << "readme.txt"
                         << QByteArray("sha256:fcda37e85161323e95d0391fca50317a4856f3f32d9bdf9b05bbd60e478c790a");
    QTest::newRow("ISH") << QStringList{"legacy/ish/sample_jis8.ish"} << "SAMPLE.TXT"
                         << QByteArray("sha256:1859b3a6b7029b1dfe369f94d4ffb0f87ffbc4e607790f0207de7f9e47592c13");
    QTest::newRow("ACE") << QStringList{"legacy/ace/ace_plain.ace"} << "ace.txt"
                         << QByteArray("sha256:013fa4b95ae7f2c8c3cf3cbd3e78ddb312372c5276176e203cadf89aa079e02d");
    QTest::newRow("GZA") << QStringList{"legacy/bga/sample.gza"} << "sub/deep/pattern.dat"
                         << QByteArray("sha256:35f0161c0a13b7e5b2477876d3460c391ec407b564dc7596cc6a24940cc9bd94");
}

void TestDrivers::extractOneFilePerFamily()
{
    QFETCH(QStringList, fixtures);
    QFETCH(QString, written);
    QFETCH(QByteArray, contents);
    const QString name = FuncMdl::GetFileNameOnly(fixtures.first());
    CopyFixture(fixtures.first(), Files(name));
    platform::MessageBoxRecorder boxes;
    frmMain* w = frmMain::Instance();
    SetOutput(w, out_, true);
    SelectFiles(w, Files(), {name});
    QString outLabel;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        if (frmProgbar* p = frmProgbar::Loaded(); p && outLabel.isEmpty())
            outLabel = p->Lb[8]->text();
    });
    poll.start(0);
    w->ExtractFiles(w->GetOutputFolder());
    poll.stop();

    QCOMPARE(boxes.calls.size(), size_t(0));   // one file: no confirmation
    const QString folder = out_ + FuncMdl::GetBaseName(name) + "/";
    const QByteArray got = ReadFile(folder + written, "<missing>");
    if (contents.startsWith("sha256:"))
        QCOMPARE(QCryptographicHash::hash(got, QCryptographicHash::Sha256).toHex(), contents.mid(7));
    else
        QCOMPARE(got, contents);
    if (!outLabel.isEmpty())   // families that yield show their output folder meanwhile
        QCOMPARE(outLabel, folder);
    QVERIFY(w->isEnabled());
    QVERIFY(!w->Tb_Top->Enabled(3));   // busy mode left: Stop is off again
    QVERIFY(w->Tb_Top->Enabled(5));
    QVERIFY(QFile::exists(Files(name)));
}

void TestDrivers::extractSeveralFiles_data()
{
    QTest::addColumn<bool>("folderPerArchive");
    QTest::addColumn<int>("answer");
    QTest::newRow("into the output folder") << false << platform::kAnswerYes;
    QTest::newRow("folder per archive") << true << platform::kAnswerYes;
    QTest::newRow("confirmation refused") << false << platform::kAnswerNo;
}

void TestDrivers::extractSeveralFiles()
{
    QFETCH(bool, folderPerArchive);
    QFETCH(int, answer);
    CopyFixture("lzh/level1.lzh", Files("a.lzh"));
    CopyFixture("zip/deflate.zip", Files("b.zip"));
    WriteFile(Files("part.001"), QByteArray(100, 'a'));
    WriteFile(Files("part.002"), QByteArray(50, 'b'));
    platform::MessageBoxRecorder boxes({answer});
    frmMain* w = frmMain::Instance();
    SetOutput(w, out_, folderPerArchive);
    SelectFiles(w, Files(), {"a.lzh", "b.zip", "part.001"});
    QStringList outLabels;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        if (frmProgbar* p = frmProgbar::Loaded(); p && !p->Lb[8]->text().isEmpty()
            && !outLabels.contains(p->Lb[8]->text()))
            outLabels << p->Lb[8]->text();
    });
    poll.start(0);
    w->ExtractFiles(w->GetOutputFolder());
    poll.stop();

    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].text, QStringLiteral("複数処理を行います。よろしいですか？"));
    QCOMPARE(boxes.calls[0].style, 68);
    QVERIFY(w->isEnabled());
    QVERIFY(!w->Tb_Top->Enabled(3));
    if (answer == platform::kAnswerNo) {
        QVERIFY(!QFile::exists(out_));
        return;
    }
    const QString a = folderPerArchive ? out_ + "a/" : out_;
    const QString b = folderPerArchive ? out_ + "b/" : out_;
    const QString part = folderPerArchive ? out_ + "part/" : out_;
    QCOMPARE(ReadFile(a + "hello.txt"), ReadFile(Fixture("lzh/src/hello.txt")));
    QCOMPARE(ReadFile(b + "sub/numbers.txt"), ReadFile(Fixture("zip/src/sub/numbers.txt")));
    QCOMPARE(ReadFile(part + "part"), QByteArray(100, 'a') + QByteArray(50, 'b'));
    for (const QString& label : std::as_const(outLabels))
        QVERIFY2(folderPerArchive ? QStringList({a, b, part}).contains(label) : label == out_, qPrintable(label));
}

void TestDrivers::deleteSourcesKeepsWhatFailed_data()
{
    QTest::addColumn<bool>("permanently");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("deleted");
    const QStringList several{"damaged.lzh", "good.cab", "good.lzh", "notes.txt"};
    QTest::newRow("several, to the trash") << false << several << QStringList{"good.cab", "good.lzh"};
    QTest::newRow("several, for good") << true << several << QStringList{"good.cab", "good.lzh"};
    // One selected file goes its own way through the run: a damaged archive may be the user's only copy.
    QTest::newRow("one damaged archive, to the trash") << false << QStringList{"damaged.lzh"} << QStringList{};
    QTest::newRow("one damaged archive, for good") << true << QStringList{"damaged.lzh"} << QStringList{};
}

// Only the sources whose extraction succeeded go: a damaged archive and a file that is no archive stay.
void TestDrivers::deleteSourcesKeepsWhatFailed()
{
    QFETCH(bool, permanently);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, deleted);
    Settings(QStringLiteral("[Gene_01]\nNotSendDust=%1\n").arg(permanently ? 1 : 0));
    CopyFixture("lzh/level1.lzh", Files("good.lzh"));
    CopyFixture("hostile/lzh-truncated.lzh", Files("damaged.lzh"));
    CopyFixture("cab/mszip.cab", Files("good.cab"));
    WriteFile(Files("notes.txt"), "no archive\n");
    platform::MessageBoxRecorder boxes({platform::kAnswerYes});
    frmMain* w = frmMain::Instance();
    SetOutput(w, out_, true, true);
    SelectFiles(w, Files(), selected);
    w->ExtractFiles(w->GetOutputFolder());

    if (selected.contains("good.lzh")) {
        QVERIFY(QFile::exists(out_ + "good/hello.txt"));
        QVERIFY(QFile::exists(out_ + "good/a.txt"));
    }
    for (const QString& name : {"damaged.lzh", "good.cab", "good.lzh", "notes.txt"})
        QVERIFY2(QFile::exists(Files(name)) != (permanently && deleted.contains(name)), qPrintable(name));
    if (permanently) {
        QVERIFY(launched_.isEmpty());
        return;
    }
    QStringList trashed;
    for (const LaunchRequest& r : std::as_const(launched_)) {
        QCOMPARE(r.kind, LaunchRequest::MoveToTrash);
        trashed << r.target;
    }
    trashed.sort();
    QStringList expected;
    for (const QString& name : std::as_const(deleted))
        expected << Files(name);
    QCOMPARE(trashed, expected);
    QCOMPARE(asked_.size(), deleted.isEmpty() ? 0 : 1);   // the trash's one confirmation
    if (!asked_.isEmpty())
        QCOMPARE(asked_[0].kind, platform::DialogRequest::Confirm);
}

void TestDrivers::failureSummary_data()
{
    QTest::addColumn<QStringList>("fixtures");   // copied under their own names and selected in this order
    QTest::addColumn<QStringList>("failed");     // named in the summary, in order; empty: no summary at all
    const QStringList none;
    QTest::newRow("one good archive") << QStringList{"zip/deflate.zip"} << none;
    QTest::newRow("several, all good") << QStringList{"lzh/level1.lzh", "zip/deflate.zip"} << none;
    QTest::newRow("one RAR cut inside its last entry") << QStringList{"cut:rar/plain5.rar"} << QStringList{"plain5.rar"};
    QTest::newRow("several, two damaged")
        << QStringList{"hostile/lzh-truncated.lzh", "lzh/level1.lzh", "cut:rar/plain4.rar", "zip/deflate.zip"}
        << QStringList{"lzh-truncated.lzh", "plain4.rar"};
}

// Our libraries show no boxes: a run in which anything failed ends with one box naming each failed archive with
// its reason (the dropped-files mode's box), and a failed archive is not offered for deletion.
void TestDrivers::failureSummary()
{
    QFETCH(QStringList, fixtures);
    QFETCH(QStringList, failed);
    Settings(QStringLiteral("[Gene_01]\nNotSendDust=0\n"));
    QStringList names;
    for (QString fixture : fixtures) {
        const bool cut = fixture.startsWith("cut:");
        fixture.remove(QRegularExpression("^cut:"));
        const QString name = FuncMdl::GetFileNameOnly(fixture);
        QByteArray bytes = ReadFile(Fixture(fixture));
        if (cut)
            bytes.chop(100);   // inside the last entry's data
        WriteFile(Files(name), bytes);
        names << name;
    }
    frmMain* w = frmMain::Instance();
    SetOutput(w, out_, true, true);
    {
        platform::MessageBoxRecorder listing;   // a damaged archive's listing says so
        SelectFiles(w, Files(), names);
    }
    platform::MessageBoxRecorder boxes({platform::kAnswerYes});
    w->ExtractFiles(w->GetOutputFolder());

    std::vector<platform::MessageBoxCall> summaries;
    for (const platform::MessageBoxCall& call : boxes.calls)
        if (call.text.startsWith(QStringLiteral("展開できなかったファイルがあります。")))
            summaries.push_back(call);
    QCOMPARE(summaries.size(), size_t(failed.isEmpty() ? 0 : 1));
    QStringList trashed;
    for (const LaunchRequest& r : std::as_const(launched_))
        trashed << FuncMdl::GetFileNameOnly(r.target);
    for (const QString& name : names)
        QCOMPARE(trashed.contains(name), !failed.contains(name));
    if (failed.isEmpty())
        return;
    QCOMPARE(summaries[0].style, 16);
    QStringList named;
    for (const QString& line : summaries[0].text.split('\n', Qt::SkipEmptyParts).mid(1)) {
        QVERIFY2(line.contains(" : ") && !line.section(" : ", 1).isEmpty(), qPrintable(line));   // with its reason
        named << line.section(" : ", 0, 0);
    }
    QCOMPARE(named, failed);
}

// The abort question answered Yes while the first archive is written: the run ends there, nothing more is
// extracted, no source is deleted, and the flags are clear for the next run.
void TestDrivers::abortInTheMiddleKeepsEverything()
{
    Settings(QStringLiteral("[Gene_01]\nNotSendDust=1\n"));
    CopyFixture("zip/deflate.zip", Files("a.zip"));
    CopyFixture("cab/mszip.cab", Files("b.cab"));
    CopyFixture("lzh/level1.lzh", Files("c.lzh"));
    platform::MessageBoxRecorder boxes({platform::kAnswerYes, platform::kAnswerYes});
    frmMain* w = frmMain::Instance();
    SetOutput(w, out_, true, true);
    SelectFiles(w, Files(), {"a.zip", "b.cab", "c.lzh"});
    bool pressed = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        frmProgbar* p = frmProgbar::Loaded();
        if (pressed || !p || p->Lb[5]->text() != QStringLiteral("a.zip") || p->Lb[7]->text().isEmpty())
            return;
        pressed = true;
        p->Command1->click();
    });
    poll.start(0);
    w->ExtractFiles(w->GetOutputFolder());
    poll.stop();

    QVERIFY(pressed);
    QCOMPARE(boxes.calls.size(), size_t(2));
    QCOMPARE(boxes.calls[1].style, 51);
    QVERIFY(!QFile::exists(out_ + "a/sub/numbers.txt"));   // stopped after its first entry
    QVERIFY(!QFile::exists(out_ + "b"));
    QVERIFY(!QFile::exists(out_ + "c"));
    for (const char* name : {"a.zip", "b.cab", "c.lzh"})
        QVERIFY2(QFile::exists(Files(name)), name);
    QCOMPARE(MainMdl::GetCancelFlag(), int16_t(0));
    QCOMPARE(CallBackProcMdl::GetAbortFlag(), int16_t(0));
    QVERIFY(w->isEnabled());

    // The next run starts clean.
    w->ExtractFiles(w->GetOutputFolder());
    QVERIFY(QFile::exists(out_ + "c/hello.txt"));
}

// A fixed-folder command opens that folder afterwards, not the window's own output option.
void TestDrivers::opensTheFolderUsed()
{
    Settings(QStringLiteral("[Gene_01]\nOpenFolder=1\nOpenExplorer=1\n"));
    CopyFixture("lzh/level1.lzh", Files("a.lzh"));
    frmMain* w = frmMain::Instance();
    SetOutput(w, out_ + "window/");
    SelectFiles(w, Files(), {"a.lzh"});
    const QString fixed = out_ + "fixed/";
    w->ExtractFiles(fixed);

    QVERIFY(QFile::exists(fixed + "hello.txt"));
    QVERIFY(!QFile::exists(out_ + "window"));
    QCOMPARE(launched_.size(), 2);
    for (const LaunchRequest& r : std::as_const(launched_)) {
        QCOMPARE(r.program, QStringLiteral("brsk-files"));
        const QString folder = QString(r.arguments.last()).remove(QRegularExpression("^file://"));
        QCOMPARE(QDir::cleanPath(folder), QDir::cleanPath(fixed));
    }
}

void TestDrivers::listFiles()
{
    CopyFixture("lzh/level1.lzh", Files("a.lzh"));
    CopyFixture("zip/deflate.zip", Files("b.zip"));
    platform::MessageBoxRecorder boxes;
    frmMain* w = frmMain::Instance();
    SetOutput(w, out_, true);
    SelectFiles(w, Files(), {"a.lzh"});
    w->WriteListFiles();
    QCOMPARE(boxes.calls.size(), size_t(0));
    QVERIFY(ReadFile(out_ + "a/a.txt").contains("hello.txt"));

    SetOutput(w, out_, false);
    SelectFiles(w, Files(), {"a.lzh", "b.zip"});
    const QString status = w->StatusText();
    w->WriteListFiles();
    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].style, 68);
    QVERIFY(ReadFile(out_ + "a.txt").contains("hello.txt"));
    QVERIFY(ReadFile(out_ + "b.txt").contains("numbers.txt"));
    QCOMPARE(w->StatusText(), status);
    QVERIFY(!w->Tb_Top->Enabled(3));
}

void TestDrivers::stopEndsListRunAfterCurrentFile()
{
    CopyFixture("lzh/level1.lzh", Files("a.lzh"));
    CopyFixture("zip/deflate.zip", Files("b.zip"));
    platform::MessageBoxRecorder boxes({platform::kAnswerYes});
    frmMain* w = frmMain::Instance();
    SetOutput(w, out_);
    SelectFiles(w, Files(), {"a.lzh", "b.zip"});
    // Stop is pressed while the first file's list is written; the loop sees it once that file is done.
    QTimer::singleShot(0, w, [w] {
        QVERIFY(w->Tb_Top->Enabled(3));
        w->SetStopRequested(true);
    });
    w->WriteListFiles();
    QVERIFY(QFile::exists(out_ + "a.txt"));
    QVERIFY(!QFile::exists(out_ + "b.txt"));
    QVERIFY(!w->StopRequested());
}

void TestDrivers::testResultModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("shown");   // archives named in the one result window, in order; empty: none
    QTest::addColumn<bool>("resultFile");
    const QStringList both{"damaged.lzh", "good.zip"};
    QTest::newRow("every report") << 0 << both << both << false;
    QTest::newRow("failed only") << 1 << both << QStringList{"damaged.lzh"} << false;
    QTest::newRow("failed only, all pass") << 1 << QStringList{"good.lzh", "good.zip"} << QStringList{} << false;
    QTest::newRow("result file") << 2 << both << QStringList{} << true;
    QTest::newRow("one file: always shown") << 2 << QStringList{"good.zip"} << QStringList{"good.zip"} << false;
}

void TestDrivers::testResultModes()
{
    QFETCH(int, mode);
    QFETCH(QStringList, names);
    QFETCH(QStringList, shown);
    QFETCH(bool, resultFile);
    const QString results = out_ + "results";   // given without its slash, as a user may type it
    QVERIFY(QDir().mkpath(results));
    Settings(QStringLiteral("[ExamFile]\nExamFileMode=%1\nExamFilePath=%2\n").arg(mode).arg(results));
    CopyFixture("lzh/level1.lzh", Files("good.lzh"));
    CopyFixture("hostile/lzh-truncated.lzh", Files("damaged.lzh"));
    CopyFixture("zip/deflate.zip", Files("good.zip"));
    frmMain* w = frmMain::Instance();
    {
        platform::MessageBoxRecorder listing;   // the damaged archive's listing says it is cut short
        SelectFiles(w, Files(), names);
    }
    platform::MessageBoxRecorder boxes({platform::kAnswerYes});
    w->TestArchives();

    QCOMPARE(boxes.calls.size(), size_t(names.size() > 1 ? 1 : 0));
    QVERIFY(!w->Tb_Top->Enabled(3));
    QCOMPARE(logs_.size(), shown.isEmpty() ? 0 : 1);
    if (!shown.isEmpty()) {
        const QRegularExpression heading("【[^】]*/([^/】]+)】");
        QStringList named;
        for (auto m = heading.globalMatch(logs_[0]); m.hasNext();)
            named << m.next().captured(1);
        QCOMPARE(named, shown);
    }
    const QStringList written = QDir(results).entryList(QDir::Files);
    QCOMPARE(written.size(), resultFile ? 1 : 0);
    if (resultFile) {
        QVERIFY2(QRegularExpression("^\\d{14}\\.txt$").match(written[0]).hasMatch(), qPrintable(written[0]));
        const QString text = QString::fromUtf8(ReadFile(results + "/" + written[0]));
        QVERIFY(text.contains("damaged.lzh") && text.contains("good.zip"));
    }
}

QTEST_MAIN(TestDrivers)
#include "tst_drivers.moc"
