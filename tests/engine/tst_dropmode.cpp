#include "engine/windows/SmallWindows.h"
#include "engine/commands/CallBackProcMdl.h"
#include "engine/operations/MainMdl.h"
#include "engine/windows/frmProgbar.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"
#include "platform/ShellDialogs.h"
#include "services/FileSystem.h"
#include "services/PathText.h"

#include "LegacyFixtures.h"
#include "TestSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The dropped-files mode driven in-process over the shipped archiver libraries and real fixtures, with the
// message boxes and dialogs answered through their seams.
class TstDropMode : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SmallWindows::Register(); }
    void init();
    void cleanup();
    void extractsEveryFile();
    void extractsOneFamily_data();
    void extractsOneFamily();
    void extractsLegacyFamilies_data();
    void extractsLegacyFamilies();
    void testModeAce();
    void passwordAskedForEncryptedRar();
    void nothingModeIdentifiesOnly();
    void testModeOneReport();
    void listModeWritesListFiles();
    void noOutputFolder_data();
    void noOutputFolder();
    void removableQuestion();
    void expandOrder();
    void runWithoutAnyFile();
    void folderDialogAskedOnce_data();
    void folderDialogAskedOnce();
    void opensOutputFolder();
    void labelsFollowTheFiles();
    void abortYesStopsRun();
    void abortNoStopsOneFile();
    void windowedStartLoadsEachWindowOnce();
    void hostileIshTextKeepsRunGoing();

private:
    QString fixture(const QString& name) const { return QStringLiteral(BRSK_FIXTURES_DIR "/") + name; }
    void settings(int mode, int path = 4, const QString& extra = QString());
    static QByteArray read(const QString& path) { return ReadFile(path, "<missing>"); }
    QTemporaryDir dir_;
    QString out_;
};

void TstDropMode::init()
{
    out_ = dir_.path() + QStringLiteral("/out put/");
    QDir(out_).removeRecursively();
    MainMdl::SetCancelFlag(0);
    MainMdl::SetInputDialogHook({});
    MainMdl::SetLogWindowHook({});
}

void TstDropMode::cleanup() { frmProgbar::Unload(); }

void TstDropMode::settings(int mode, int path, const QString& extra)
{
    WriteTestSettings(QStringLiteral("[Gene_02]\nDropMode=%1\nDropPath=%2\nUserDropPath=%3\n%4")
                          .arg(mode)
                          .arg(path)
                          .arg(out_, extra));
}

void TstDropMode::extractsEveryFile()
{
    settings(1);
    // A split set of two numbered parts, a folder holding an archive, and a path that names nothing.
    const QString parts = dir_.path() + QStringLiteral("/parts/");
    QDir().mkpath(parts);
    for (const auto& [name, bytes] : {std::pair{"data.bin.001", "first half,"}, std::pair{"data.bin.002", "second half"}}) {
        QFile f(parts + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString folder = dir_.path() + QStringLiteral("/folder/");
    QDir().mkpath(folder);
    QVERIFY(QFile::copy(fixture("lzh/lh6.lzh"), folder + "lh6.lzh"));

    platform::MessageBoxRecorder boxes;
    const bool windowLeft = MainMdl::Main({fixture("lzh/level1.lzh"), fixture("cab/mszip.cab"), fixture("rar/plain5.rar"),
                                           fixture("rar/traversal4.rar"), parts + "data.bin.001",
                                           dir_.path() + "/no such file.lzh", folder});
    QVERIFY(!windowLeft);
    // The archive whose hostile names were refused is named once, before the closing message.
    QCOMPARE(boxes.calls.size(), size_t(2));
    QVERIFY(boxes.calls.front().text.startsWith(QStringLiteral("展開できなかったファイルがあります。")));
    QVERIFY(boxes.calls.front().text.contains(QStringLiteral("traversal4.rar : ")));
    QVERIFY(!boxes.calls.front().text.contains(QStringLiteral("level1.lzh")));
    QCOMPARE(boxes.calls.front().style, 16);
    QCOMPARE(boxes.calls.back().text, QStringLiteral("処理が終了しました。"));
    QCOMPARE(boxes.calls.back().style, 64);
    QCOMPARE(boxes.calls.back().title, QStringLiteral("Brosskandelar"));

    const QString src = fixture("lzh/src/");
    for (const char* name : {"sub/numbers.txt", "予定表/ソフト.txt"})
        QCOMPARE(read(out_ + QString::fromUtf8(name)), read(src + QString::fromUtf8(name)));
    QCOMPARE(read(out_ + "a.txt"), QByteArray("alpha\n"));
    QCOMPARE(read(out_ + "sub/b.txt"), QByteArray("bravo in a folder\n"));
    QCOMPARE(read(out_ + "日本語.txt"), QByteArray("nihongo\n"));
    QCOMPARE(read(out_ + "docs/readme.txt"), QByteArray("read me\n"));
    QCOMPARE(read(out_ + "hello.txt"), QByteArray("hello from a stored entry\n"));   // the later archive wins
    QCOMPARE(read(out_ + "ok.txt"), QByteArray("ok\n"));
    QCOMPARE(read(out_ + "data.bin"), QByteArray("first half,second half"));
    // Hostile names stay inside the output folder.
    QVERIFY(!QFile::exists(dir_.path() + "/evil.txt"));
    QVERIFY(!QFile::exists(dir_.path() + "/evil2.txt"));
    QDirIterator it(dir_.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        QVERIFY2(!p.contains("evil"), qPrintable(p));
    }
}

void TstDropMode::extractsOneFamily_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("extracted");
    QTest::addColumn<QString>("source");
    QTest::newRow("zip deflate") << "zip/deflate.zip" << "日本語/ファイル.txt" << "zip/src/日本語/ファイル.txt";
    QTest::newRow("zip bzip2") << "zip/bzip2.zip" << "sub/numbers.txt" << "zip/src/sub/numbers.txt";
    QTest::newRow("tar.gz") << "tar/sample.tar.gz" << "日本語フォルダ/説明.txt" << "tar/src/日本語フォルダ/説明.txt";
    QTest::newRow("tar.xz") << "tar/sample.tar.xz" << "sub/data.bin" << "tar/src/sub/data.bin";
    QTest::newRow("lone gz") << "tar/hello.txt.gz" << "hello.txt" << "tar/src/hello.txt";
    QTest::newRow("szdd") << "szdd/setup.ex_" << "setup.exe" << "szdd/src/setup.exe";
    QTest::newRow("szdd text") << "szdd/readme.tx_" << "readme.txt" << "szdd/src/readme.txt";
    QTest::newRow("lzh level 2") << "lzh/level2.lzh" << "予定表/ソフト.txt" << "lzh/src/予定表/ソフト.txt";
    QTest::newRow("cab stored") << "cab/stored.cab" << "sub/b.txt" << "";
}

void TstDropMode::extractsOneFamily()
{
    QFETCH(QString, archive);
    QFETCH(QString, extracted);
    QFETCH(QString, source);
    settings(1);
    platform::MessageBoxRecorder boxes;
    MainMdl::Main({fixture(archive)});
    QCOMPARE(boxes.calls.size(), size_t(1));   // no library message, only the closing one
    QCOMPARE(read(out_ + extracted), source.isEmpty() ? QByteArray("bravo in a folder\n") : read(fixture(source)));
}

// ACE and ISH files are recognised by their libraries and extracted whole.
void TstDropMode::extractsLegacyFamilies_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("extracted");
    QTest::addColumn<QByteArray>("sha256");
    QTest::newRow("ace 2.0 solid, sound") << "ace/dir2.ace" << "dir2/notification.wav"
                                          << QByteArray("7a64aafa1e491340dfa4678d9577b93806837e4bee184121e3bd5a5cec351335");
    QTest::newRow("ace 1.0 volumes") << "ace/multivolume.ace" << "aclocal/yad.m4"
                                     << QByteArray("2eb37842ddb3358939cff1df7fa028585b20328ec54e4abac9a5a76f21102da8");
    QTest::newRow("ish in a BBS log") << "ish/bbslog_sjis.txt" << "ソフト表.TXT"
                                      << QByteArray("e54ca4e4e13a01dd80d69b00299ede2a307c81993d7ecedf91fb16b5e4930954");
    QTest::newRow("ish volumes") << "ish/BIGFILE.i01" << "BIGFILE.BIN"
                                 << QByteArray("cba07fb236a1ccbcd47f33c056a8486c5e522b5c5e4cdf91eb833cc2ff4db77f");
}

void TstDropMode::extractsLegacyFamilies()
{
    QFETCH(QString, archive);
    QFETCH(QString, extracted);
    QFETCH(QByteArray, sha256);
    settings(1);
    platform::MessageBoxRecorder boxes;
    MainMdl::Main({QStringLiteral(BRSK_LEGACY_FIXTURES_DIR "/") + archive});
    QCOMPARE(boxes.calls.size(), size_t(1));   // only the closing message
    QCOMPARE(Sha256Hex(read(out_ + extracted)), sha256);
}

// The ACE test walks every entry through the real library: a damaged member counts as an error file.
void TstDropMode::testModeAce()
{
    settings(2);
    QStringList reports;
    MainMdl::SetLogWindowHook([&](const QString& text) { reports.append(text); });
    QByteArray damaged = read(QStringLiteral(BRSK_LEGACY_FIXTURES_DIR "/ace/zdir.ace"));
    damaged[damaged.size() - 300] = char(damaged[damaged.size() - 300] ^ 0x55);
    const QString copy = dir_.path() + "/damaged.ace";
    WriteFile(copy, damaged);
    platform::MessageBoxRecorder boxes;
    MainMdl::Main({QStringLiteral(BRSK_LEGACY_FIXTURES_DIR "/ace/dir2.ace"), copy});
    QCOMPARE(reports.size(), 1);
    const QString report = reports[0];
    QVERIFY2(report.contains("38\t:The Total Number in File\r\n38\t:No ErrorFiles\r\n0\t:ErrorFiles"), qPrintable(report));
    const qsizetype c = report.indexOf("【" + copy + "】\r\n");
    QVERIFY(c > 0);
    QVERIFY2(report.mid(c).contains("30\t:The Total Number in File\r\n"), qPrintable(report));
    QVERIFY2(!report.mid(c).contains("30\t:No ErrorFiles"), qPrintable(report));
}

void TstDropMode::passwordAskedForEncryptedRar()
{
    settings(1);
    int asked = 0;
    MainMdl::SetInputDialogHook([&](const QString& title, const QString& prompt, bool mask,
                                    const QString& def) -> std::optional<QString> {
        ++asked;
        [&] {
            QCOMPARE(title, QStringLiteral("パスワード入力"));
            QCOMPARE(prompt, QStringLiteral("パスワードを入力してください"));
            QVERIFY(mask);
            QCOMPARE(def, QString());
        }();
        return std::nullopt;   // Cancel: extract with an empty password
    });
    platform::MessageBoxRecorder boxes;
    MainMdl::Main({fixture("rar/encfirst4.rar")});
    QCOMPARE(asked, 1);
    QCOMPARE(boxes.calls.size(), size_t(3));
    QCOMPARE(boxes.calls[0].text, QStringLiteral("パスワードが設定されていません。"));
    QVERIFY(boxes.calls[1].text.contains(QStringLiteral("encfirst4.rar : ")));
    QCOMPARE(boxes.calls[2].text, QStringLiteral("処理が終了しました。"));
    QVERIFY(!QFile::exists(out_ + "open.txt"));
}

void TstDropMode::nothingModeIdentifiesOnly()
{
    settings(0);
    platform::MessageBoxRecorder boxes;
    MainMdl::Main({fixture("lzh/level1.lzh"), fixture("cab/mszip.cab")});
    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].text, QStringLiteral("処理が終了しました。"));
    QVERIFY(!QFileInfo::exists(out_));
}

void TstDropMode::testModeOneReport()
{
    settings(2);
    QStringList reports;
    MainMdl::SetLogWindowHook([&](const QString& text) { reports.append(text); });
    const QString odd = dir_.path() + "/plain.txt";
    {
        QFile f(odd);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just text\n");
    }
    platform::MessageBoxRecorder boxes;
    MainMdl::Main({fixture("lzh/level1.lzh"), odd, fixture("rar/badcrc4.rar")});
    QCOMPARE(reports.size(), 1);
    const QString report = reports[0];
    const qsizetype a = report.indexOf("【" + fixture("lzh/level1.lzh") + "】\r\n");
    const qsizetype b = report.indexOf("【" + odd + "】\r\n→正当性検査は出来ません。\r\n");
    const qsizetype c = report.indexOf("【" + fixture("rar/badcrc4.rar") + "】\r\n");
    QVERIFY2(a == 0 && b > a && c > b, qPrintable(report));
    QVERIFY(report.mid(c).contains("3\t:Total Number\r\n2\t:NotErrorFiles\r\n1\t:ErrorFiles"));
    QVERIFY(!report.contains(QRegularExpression("[^\r]\n")));   // CR LF line ends throughout
    QCOMPARE(boxes.calls.back().text, QStringLiteral("処理が終了しました。"));
}

void TstDropMode::listModeWritesListFiles()
{
    settings(3);
    platform::MessageBoxRecorder boxes;
    MainMdl::Main({fixture("lzh/level1.lzh"), fixture("cab/mszip.cab"), fixture("rar/plain4.rar")});
    QVERIFY(read(out_ + "level1.txt").contains("numbers.txt"));
    QVERIFY(read(out_ + "mszip.txt").contains("big.txt"));
    QVERIFY(!QFile::exists(out_ + "plain4.txt"));   // RAR is not listed to a file
    QCOMPARE(boxes.calls.size(), size_t(1));
}

void TstDropMode::noOutputFolder_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("windowStarted");
    QTest::newRow("no") << platform::kAnswerNo << false;
    QTest::newRow("yes") << platform::kAnswerYes << true;
}

void TstDropMode::noOutputFolder()
{
    QFETCH(int, answer);
    QFETCH(bool, windowStarted);
    settings(1, 7);
    bool started = false;
    MainMdl::SetWindowedStartHook([&] { started = true; });
    platform::MessageBoxRecorder boxes({answer});
    MainMdl::Main({fixture("lzh/level1.lzh")});
    MainMdl::SetWindowedStartHook({});
    QCOMPARE(started, windowStarted);
    QCOMPARE(boxes.calls.size(), size_t(2));
    QCOMPARE(boxes.calls[0].text, QStringLiteral("出力先を取得できませんでした。Brosskandelarを起動しますか。"));
    QCOMPARE(boxes.calls[0].style, 68);
    QCOMPARE(boxes.calls[1].text, QStringLiteral("処理が終了しました。"));
    QVERIFY(!QFileInfo::exists(out_));
}

void TstDropMode::removableQuestion()
{
    settings(1, 4, QStringLiteral("QRMedia=1\n"));
    const QString root = FuncMdl::GetDriveRoot(dir_.path() + "/");
    const bool fixed = FuncMdl::GetDriveTypeNo(root) == 3;
    platform::MessageBoxRecorder boxes({fixed ? platform::kAnswerOk : platform::kAnswerNo});
    MainMdl::Main({fixture("lzh/level1.lzh")});
    if (fixed) {
        QCOMPARE(boxes.calls.size(), size_t(1));
        QVERIFY(QFile::exists(out_ + "hello.txt"));
    } else {
        QCOMPARE(boxes.calls.size(), size_t(2));
        QCOMPARE(boxes.calls[0].text,
                 QStringLiteral("出力先が ") + FuncMdl::GetDriveTypeName(root) + QStringLiteral(" ですがよろしいですか？"));
        QCOMPARE(boxes.calls[0].style, 68);
        QVERIFY(!QFileInfo::exists(out_));
    }
}

void TstDropMode::expandOrder()
{
    const QString base = dir_.path() + "/tree/";
    for (const char* p : {"one/a.txt", "one/sub/b.txt", "one/.hidden", "two/c.txt", "single.txt"}) {
        const QString path = base + QString::fromUtf8(p);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Links that lead nowhere, in a folder and as an argument, name no file to read.
    QVERIFY(QFile::link(base + "gone", base + "one/dangling"));
    QVERIFY(QFile::link(base + "gone", base + "dangling"));
    QStringList files;
    MainMdl::ExpandDropArguments({base + "one", base + "single.txt", base + "missing", base + "dangling", base + "two/"},
                                 files);
    QCOMPARE(files.size(), 5);
    QStringList first = files.mid(0, 3);
    first.sort();
    QCOMPARE(first, QStringList({base + "one/.hidden", base + "one/a.txt", base + "one/sub/b.txt"}));
    QCOMPARE(files[3], base + "single.txt");
    QCOMPARE(files[4], base + "two/c.txt");
}

void TstDropMode::runWithoutAnyFile()
{
    settings(1);
    QDir().mkpath(dir_.path() + "/empty folder");
    platform::MessageBoxRecorder boxes;
    QVERIFY(!MainMdl::Main({dir_.path() + "/gone.lzh", dir_.path() + "/empty folder", QString()}));
    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].text, QStringLiteral("処理が終了しました。"));
    // A file of no known type makes no output folder either.
    MainMdl::Main({fixture("tar/plain.txt")});
    QVERIFY(!QFileInfo::exists(out_));
}

void TstDropMode::folderDialogAskedOnce_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("chosen") << false;
    QTest::newRow("cancelled") << true;
}

void TstDropMode::folderDialogAskedOnce()
{
    QFETCH(bool, cancel);
    settings(1, 2, QStringLiteral("QRMedia=1\n"));
    int asked = 0;
    const QString chosen = out_;
    platform::SetDialogHook([&](const platform::DialogRequest& r) {
        ++asked;
        [&] {
            QCOMPARE(r.kind, platform::DialogRequest::PickFolder);
            QCOMPARE(r.title, QStringLiteral("解凍先を指定してください。"));
        }();
        return cancel ? QString() : chosen;
    });
    // Yes to every question (the media question on a drive that is not a fixed disk included).
    platform::MessageBoxRecorder boxes({platform::kAnswerYes, platform::kAnswerYes});
    MainMdl::Main({fixture("lzh/level1.lzh"), fixture("cab/stored.cab")});
    platform::SetDialogHook({});
    QCOMPARE(asked, 1);
    if (cancel) {
        QCOMPARE(boxes.calls.front().text, QStringLiteral("出力先を取得できませんでした。Brosskandelarを起動しますか。"));
        QVERIFY(!QFileInfo::exists(out_));
    } else {
        QCOMPARE(read(out_ + "a.txt"), QByteArray("alpha\n"));
        QVERIFY(QFile::exists(out_ + "sub/numbers.txt"));
    }
    QCOMPARE(boxes.calls.back().text, QStringLiteral("処理が終了しました。"));
}

void TstDropMode::opensOutputFolder()
{
    settings(1, 4, QStringLiteral("OpenDropFolder=1\n"));
    // Whether the desktop knows a program for folders or the "open with" chooser is asked instead, the folder
    // handed over is the output folder itself.
    QStringList opened;
    platform::SetLaunchRecorder([&](const platform::LaunchRequest& r) {
        opened.append(r.target);
        return true;
    });
    platform::SetDialogHook([&](const platform::DialogRequest& r) {
        opened.append(r.path);
        return QString();
    });
    platform::MessageBoxRecorder boxes;
    MainMdl::Main({fixture("lzh/level1.lzh")});
    platform::SetLaunchRecorder({});
    platform::SetDialogHook({});
    QCOMPARE(opened.size(), 1);
    // Without its trailing "/" and without quotes around the blank in its name.
    QCOMPARE(opened[0], out_.chopped(1));
}

void TstDropMode::labelsFollowTheFiles()
{
    settings(0);
    platform::MessageBoxRecorder boxes;
    const QStringList files{fixture("lzh/level1.lzh"), fixture("cab/mszip.cab")};
    MainMdl::RunDropMode(files);
    frmProgbar* w = frmProgbar::Loaded();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("処理状況"));
    QCOMPARE(w->Lb[5]->text(), QStringLiteral("mszip.cab"));
    QCOMPARE(w->Lb[6]->text(), QStringLiteral(BRSK_FIXTURES_DIR "/cab/"));
    QCOMPARE(w->Lb[8]->text(), out_);
    QCOMPARE(boxes.calls.size(), size_t(0));
}

void TstDropMode::abortYesStopsRun()
{
    settings(1);
    platform::MessageBoxRecorder boxes({platform::kAnswerYes});
    // The abort button is pressed while the run yields (the first yield comes while the paths are expanded).
    QTimer::singleShot(0, [] {
        if (frmProgbar* w = frmProgbar::Loaded())
            w->Command1->click();
    });
    MainMdl::Main({fixture("lzh/level1.lzh"), fixture("cab/mszip.cab")});
    QCOMPARE(boxes.calls.size(), size_t(2));
    QCOMPARE(boxes.calls[0].style, 51);
    QCOMPARE(boxes.calls[1].text, QStringLiteral("処理が終了しました。"));
    QVERIFY(!QFile::exists(out_ + "a.txt"));
    QCOMPARE(MainMdl::GetCancelFlag(), int16_t(0));   // honoured, so cleared
}

void TstDropMode::abortNoStopsOneFile()
{
    settings(1);
    platform::MessageBoxRecorder boxes({platform::kAnswerNo});
    // The abort button is pressed once, while the second archive's first entry is being written.
    QTimer poll;
    bool pressed = false;
    connect(&poll, &QTimer::timeout, [&] {
        frmProgbar* w = frmProgbar::Loaded();
        if (pressed || !w || w->Lb[5]->text() != QStringLiteral("mszip.cab") || w->Lb[7]->text().isEmpty())
            return;
        pressed = true;
        w->Command1->click();
    });
    poll.start(0);
    MainMdl::Main({fixture("zip/deflate.zip"), fixture("cab/mszip.cab"), fixture("tar/sample.tar.gz")});
    poll.stop();
    QVERIFY(pressed);
    QCOMPARE(boxes.calls.size(), size_t(2));
    QCOMPARE(boxes.calls[0].style, 51);
    QCOMPARE(boxes.calls[1].text, QStringLiteral("処理が終了しました。"));
    QCOMPARE(read(out_ + "日本語/ファイル.txt"), read(fixture("zip/src/日本語/ファイル.txt")));   // before
    QVERIFY(!QFile::exists(out_ + "big.txt"));                                                   // stopped
    QCOMPARE(read(out_ + "日本語フォルダ/説明.txt"), read(fixture("tar/src/日本語フォルダ/説明.txt")));   // after
    QCOMPARE(CallBackProcMdl::GetAbortFlag(), int16_t(0));
    QCOMPARE(MainMdl::GetCancelFlag(), int16_t(0));
}


namespace {
// Stands for a window loaded at the start: notes its loading and unloading, and whether it was ever shown.
class NotedWindow : public QWidget {
public:
    NotedWindow(QStringList& log, QString name) : log_(log), name_(std::move(name)) { log_ << "load " + name_; }
    ~NotedWindow() override { log_ << (isVisible() ? "unload shown " : "unload ") + name_; }

private:
    QStringList& log_;
    QString name_;
};
}

void TstDropMode::windowedStartLoadsEachWindowOnce()
{
    QStringList log;
    MainMdl::SetWindowedStartHook([&] { log << "start"; });
    MainMdl::SetStartupWindowLoaders([&] { return std::make_unique<NotedWindow>(log, "version"); },
                                     [&] { return std::make_unique<NotedWindow>(log, "settings"); });
    MainMdl::SetCancelFlag(-1);
    QVERIFY(MainMdl::Main({}));
    MainMdl::SetStartupWindowLoaders({}, {});
    MainMdl::SetWindowedStartHook({});
    QCOMPARE(log, QStringList({"start", "load version", "load settings", "unload version", "unload settings"}));
    QCOMPARE(MainMdl::GetCancelFlag(), int16_t(0));
}

// A text whose ISH header claims billions of volumes is probed like every unknown file; the run goes on to the
// archive after it and ends with its closing message.
void TstDropMode::hostileIshTextKeepsRunGoing()
{
    settings(1);
    platform::MessageBoxRecorder boxes;
    MainMdl::Main({fixture("ish/volumes-4g.ish"), fixture("lzh/level1.lzh")});
    QCOMPARE(read(out_ + "sub/numbers.txt"), read(fixture("lzh/src/sub/numbers.txt")));
    QVERIFY(!boxes.calls.empty());
    QCOMPARE(boxes.calls.back().text, QStringLiteral("処理が終了しました。"));
}

QTEST_MAIN(TstDropMode)
#include "tst_dropmode.moc"
