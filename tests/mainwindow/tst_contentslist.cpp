// The contents list: entries extracted, deleted and renamed through the drivers with the archive read again
// afterwards, an entry opened through the work folder, column sort, keys and the menu captions.
#include "DriverTestSupport.h"
#include "TestDesktop.h"

#include "engine/windows/SmallWindows.h"
#include "engine/commands/ResponseFile.h"
#include "engine/detect/ArcType.h"
#include "engine/operations/Operations.h"
#include "forms/ListView.h"
#include "forms/MenuArray.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"
#include "platform/ShellDialogs.h"
#include "contents/FileTypeText.h"
#include "services/PathText.h"
#include "services/SpecialFolders.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

using namespace DriverTest;
using platform::LaunchRequest;

namespace {

int Row(frmMain* w, const QString& text)
{
    const int row = FuncMdl::LvFindItem(w->ListView1, text);
    return row < 0 ? 0 : row + 1;
}

QStringList Rows(frmMain* w)
{
    QStringList rows;
    for (int i = 1; i <= w->ListView1->ListItemsCount(); ++i)
        rows << w->ListView1->ItemText(i);
    return rows;
}

// Selects the rows named, the first one current.
void SelectRows(frmMain* w, const QStringList& texts)
{
    for (int i = 1; i <= w->ListView1->ListItemsCount(); ++i)
        w->ListView1->SetItemSelected(i, false);
    QVERIFY2(Row(w, texts.first()) > 0, qPrintable(texts.first()));
    w->ListView1->SetSelectedItem(Row(w, texts.first()));
    for (const QString& text : texts) {
        QVERIFY2(Row(w, text) > 0, qPrintable(text));
        w->ListView1->SetItemSelected(Row(w, text), true);
    }
}

// The rows of the archive as listed anew.
QStringList Relisted(frmMain* w, const QString& archive)
{
    w->ListView1->ListItemsClear();
    w->ListView1->ColumnHeadersClear();
    w->ShowArchiveContents(archive);
    return Rows(w);
}

}

class TestContentsList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void extractEntries_data();
    void extractEntries();
    void extractEntriesThatFail();
    void ishExtractsCurrentEntry();
    void deleteEntries_data();
    void deleteEntries();
    void deleteFromCompressedTar_data();
    void deleteFromCompressedTar();
    void deleteRefusedOrDeclined_data();
    void deleteRefusedOrDeclined();
    void renameInPlace_data();
    void renameInPlace();
    void openEntryThroughWorkFolder_data();
    void openEntryThroughWorkFolder();
    void hostileNamesStayInWorkFolder_data();
    void hostileNamesStayInWorkFolder();
    void helpFileBringsItsContents_data();
    void helpFileBringsItsContents();
    void columnClickFlipsOrder();
    void keysAndMenuCaptions();
    void keysReachTheirCommands_data();
    void keysReachTheirCommands();

private:
    QString Files(const QString& name = {}) const { return tmp_.path() + "/files/" + name; }
    frmMain* ShowArchive(const QString& fixture, const QString& name);

    QTemporaryDir tmp_;
    QString out_;
    QList<LaunchRequest> launched_;
    QList<platform::DialogRequest> asked_;
};

void TestContentsList::initTestCase()
{
    SmallWindows::Register();
    TestDesktop::UseOnlyTestApplications(tmp_.path() + "/sysdata",
                                         {{"text/plain", "brsk-viewer %f"}, {"application/octet-stream", "brsk-hex %f"},
                                          {"text/x-log", "brsk-viewer %f"}});
    platform::SetLaunchRecorder([this](const LaunchRequest& r) {
        launched_ << r;
        return true;
    });
    platform::SetDialogHook([this](const platform::DialogRequest& r) {
        asked_ << r;
        return QString();
    });
}

void TestContentsList::init()
{
    MainWindowTest::ForgetSettings();
    QDir::setCurrent(tmp_.path());
    QDir(Files()).removeRecursively();
    QVERIFY(QDir().mkpath(Files()));
    static int run = 0;
    out_ = tmp_.path() + QStringLiteral("/out %1/").arg(++run);   // a blank: the folder goes quoted to the library
    launched_.clear();
    asked_.clear();
}

void TestContentsList::cleanup() { MainWindowTest::CloseMain(); }

void TestContentsList::cleanupTestCase()
{
    platform::SetLaunchRecorder({});
    platform::SetDialogHook({});
}

frmMain* TestContentsList::ShowArchive(const QString& fixture, const QString& name)
{
    CopyFixture(fixture, Files(name));
    frmMain* w = frmMain::Instance();
    SetOutput(w, out_);
    SelectFiles(w, Files(), {name});
    return w;
}

void TestContentsList::extractEntries_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("spec");   // "<current>": the single-entry command; "<response>": the fixed folders'
    QTest::addColumn<bool>("folderPerArchive");
    QTest::addColumn<QStringList>("written");
    const QString numbers = QStringLiteral("sub/numbers.txt");
    QTest::newRow("one entry") << QStringList{"hello.txt"} << "<current>" << false << QStringList{"hello.txt"};
    QTest::newRow("one entry, folder per archive")
        << QStringList{numbers} << "<current>" << true << QStringList{"a/numbers.txt"};
    QTest::newRow("two entries by the single-entry command")
        << QStringList{"hello.txt", numbers} << "<current>" << false << QStringList{"hello.txt", "numbers.txt"};
    QTest::newRow("two entries by the response file")
        << QStringList{numbers, "hello.txt"} << "<response>" << false << QStringList{"hello.txt", "numbers.txt"};
    QTest::newRow("by extension") << QStringList{"hello.txt"} << "*.txt" << false
                                  << QStringList{"hello.txt", "numbers.txt", "ソフト.txt"};
}

// Entries that cannot be extracted (the archive was cut short inside their data) end in the one failure summary.
void TestContentsList::extractEntriesThatFail()
{
    QByteArray bytes = ReadFile(Fixture("lzh/level1.lzh"));
    bytes.chop(bytes.size() / 3);
    std::optional<platform::MessageBoxRecorder> listing(std::in_place);   // the listing says it is cut short
    WriteFile(Files("cut.lzh"), bytes);
    frmMain* w = ShowArchive("lzh/level1.lzh", "whole.lzh");
    SelectFiles(w, Files(), {"cut.lzh"});
    listing.reset();
    QVERIFY(!Rows(w).isEmpty());
    SelectRows(w, {Rows(w).first()});
    platform::MessageBoxRecorder boxes;
    w->ExtractArchiveEntries(w->GetOutputFolder(), "*.*");
    QCOMPARE(boxes.calls.size(), size_t(1));
    QVERIFY2(boxes.calls[0].text.startsWith(QStringLiteral("展開できなかったファイルがあります。\n\ncut.lzh : ")),
             qPrintable(boxes.calls[0].text));
    QCOMPARE(boxes.calls[0].style, 16);
}

// ISH extracts the current entry alone, whatever the command asked for.
void TestContentsList::ishExtractsCurrentEntry()
{
    frmMain* w = ShowArchive("legacy/ish/sample_jis8.ish", "a.ish");
    SelectRows(w, {"SAMPLE.TXT"});
    w->ExtractArchiveEntries(w->GetOutputFolder(), "*.BIN");
    QCOMPARE(FileTree(out_), QStringList{"SAMPLE.TXT"});
}

void TestContentsList::extractEntries()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, spec);
    QFETCH(bool, folderPerArchive);
    QFETCH(QStringList, written);
    platform::MessageBoxRecorder boxes;
    frmMain* w = ShowArchive("lzh/level1.lzh", "a.lzh");
    QVERIFY2(Rows(w).contains("sub/numbers.txt"), qPrintable(Rows(w).join('|')));
    w->Check[1]->setChecked(folderPerArchive);
    SelectRows(w, selected);
    if (spec == "<current>")
        spec = selected.first();
    if (spec == "<response>") {
        ClassMdl::WriteResponseFile(*w->ListView1);
        spec = "@" + ClassMdl::GetResponseFilePath();
    }
    w->ExtractArchiveEntries(w->GetOutputFolder(), spec);

    QCOMPARE(boxes.calls.size(), size_t(0));
    // The quoted folder was made as the folder it names, not as a name with quotes beside it.
    QVERIFY(!QFileInfo::exists(tmp_.path() + "/\""));
    QStringList tree = FileTree(out_);
    tree.removeAll("a");
    QCOMPARE(tree, written);
    for (const QString& file : written) {
        const QString source =
            file.endsWith("numbers.txt") ? "sub/numbers.txt" : file == "hello.txt" ? file : "予定表/" + file;
        QCOMPARE(ReadFile(out_ + file), ReadFile(Fixture("lzh/src/" + source)));
    }
}

void TestContentsList::deleteEntries_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("deleted");
    QTest::newRow("LZH, one entry") << "lzh/level1.lzh" << "a.lzh" << QStringList{"hello.txt"};
    QTest::newRow("LZH, two entries") << "lzh/level2.lzh" << "a.lzh" << QStringList{"hello.txt", "sub/numbers.txt"};
    QTest::newRow("ZIP, one entry") << "zip/deflate.zip" << "a.zip" << QStringList{"sub/numbers.txt"};
    QTest::newRow("BZA, one entry") << "legacy/bga/sample.bza" << "a.bza" << QStringList{"random.bin"};
}

void TestContentsList::deleteEntries()
{
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(QStringList, deleted);
    platform::MessageBoxRecorder boxes;
    frmMain* w = ShowArchive(fixture, name);
    const QStringList before = Rows(w);
    const QString leftOver = WriteFile(ClassMdl::GetTempFolder(true, true) + "opened-before.txt", "old copy\n");
    SelectRows(w, deleted);
    ClassMdl::WriteResponseFile(*w->ListView1);
    w->DeleteArchiveEntries("@" + ClassMdl::GetResponseFilePath());

    QCOMPARE(boxes.calls.size(), size_t(0));
    QStringList expected = before;
    for (const QString& entry : deleted)
        expected.removeAll(entry);
    QCOMPARE(Rows(w), expected);
    const QString caption = w->windowTitle();
    const QString status = w->StatusText();
    QVERIFY2(status.contains(QStringLiteral(" %1Byte").arg(QFileInfo(Files(name)).size())), qPrintable(status));
    // The caption and the status bar as a new click on the archive shows them.
    SelectFiles(w, Files(), {name});
    QCOMPARE(caption, w->windowTitle());
    QCOMPARE(status, w->StatusText());
    QCOMPARE(Relisted(w, Files(name)), expected);
    QVERIFY(!QFile::exists(leftOver));
}

void TestContentsList::deleteFromCompressedTar_data()
{
    QTest::addColumn<QString>("option");   // bsdtar's, for the archive deleted from
    QTest::addColumn<QByteArray>("magic");  // how the file starts, before and after
    QTest::newRow("xz") << "--xz" << QByteArray("\xFD" "7zXZ");
    QTest::newRow("zstd") << "--zstd" << QByteArray("\x28\xB5\x2F\xFD");
    QTest::newRow("lz4") << "--lz4" << QByteArray("\x04\x22\x4D\x18");
    QTest::newRow("lzip") << "--lzip" << QByteArray("LZIP");
    QTest::newRow("compress") << "-Z" << QByteArray("\x1F\x9D");
}

// Deleting entries from a TAR of any compression packs it again in the same compression (before, only gzip and
// bzip2 were written and the others were left as they were, with no word).
void TestContentsList::deleteFromCompressedTar()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, magic);
    const QString name = QStringLiteral("a.tar.") + option.mid(option.lastIndexOf('-') + 1);
    QVERIFY(QDir().mkpath(Files()));
    QProcess bsdtar;
    bsdtar.start("bsdtar", {"-c", option, "-f", Files(name), "-C", Fixture("tar/src"), "hello.txt", "sub"});
    QVERIFY(bsdtar.waitForFinished(30000));
    QCOMPARE(bsdtar.exitCode(), 0);
    QVERIFY(ReadFile(Files(name)).startsWith(magic));
    frmMain* w = frmMain::Instance();
    SetOutput(w, out_);
    SelectFiles(w, Files(), {name});
    QCOMPARE(ClassMdl::CurrentFileType, int(ArcTypeTar));
    const QStringList before = Rows(w);
    QVERIFY2(before.contains("hello.txt"), qPrintable(before.join('|')));
    SelectRows(w, {"hello.txt"});
    ClassMdl::WriteResponseFile(*w->ListView1);
    platform::MessageBoxRecorder boxes({platform::kAnswerYes});
    w->DeleteArchiveEntries("@" + ClassMdl::GetResponseFilePath());

    QCOMPARE(boxes.calls.size(), size_t(1));   // the re-pack question only
    QStringList expected = before;
    expected.removeAll("hello.txt");
    QCOMPARE(Rows(w), expected);
    QCOMPARE(Relisted(w, Files(name)), expected);
    QVERIFY(ReadFile(Files(name)).startsWith(magic));
}

void TestContentsList::deleteRefusedOrDeclined_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("type");   // the type the window believes; 0: as identified
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("style");
    QTest::newRow("CAB: the re-pack question, No") << "cab/mszip.cab" << 0
                                                   << "書庫の仕様上、再圧縮を行うことになりますがよろしいですか？" << 324;
    QTest::newRow("TAR: the re-pack question, No") << "tar/sample.tar" << 0
                                                   << "書庫の仕様上、再圧縮を行うことになりますがよろしいですか？" << 324;
    // A TAR-family file whose compression cannot be written again is refused before the question.
    QTest::newRow("TAR: compression not written") << "rar/plain5.rar" << int(ArcTypeTar)
                                                  << "この圧縮形式の書庫には書き込めないため、削除できません。" << 64;
    QTest::newRow("RAR: refused") << "rar/plain5.rar" << 0 << "LHA ZIP GZA BZA CAB TAR書庫以外での削除は出来ません" << 64;
    QTest::newRow("ISH: refused") << "legacy/ish/sample_jis8.ish" << 0 << "LHA ZIP GZA BZA CAB TAR書庫以外での削除は出来ません"
                                  << 64;
}

void TestContentsList::deleteRefusedOrDeclined()
{
    QFETCH(QString, fixture);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, style);
    const QString name = FuncMdl::GetFileNameOnly(fixture);
    frmMain* w = ShowArchive(fixture, name);
    if (type != 0)
        ClassMdl::CurrentFileType = type;
    const QStringList before = Rows(w);
    SelectRows(w, {before.last()});
    ClassMdl::WriteResponseFile(*w->ListView1);
    platform::MessageBoxRecorder boxes({platform::kAnswerNo});
    w->DeleteArchiveEntries("@" + ClassMdl::GetResponseFilePath());

    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].text, text);
    QCOMPARE(boxes.calls[0].style, style);
    QCOMPARE(Rows(w), before);
    QCOMPARE(ReadFile(Files(name)), ReadFile(Fixture(fixture)));
}

void TestContentsList::renameInPlace_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("message");
    QTest::newRow("LZH") << "lzh/level1.lzh" << "hallo welt.txt" << false << "";
    QTest::newRow("GZA") << "legacy/bga/sample.gza" << "liesmich.txt" << false << "";
    QTest::newRow("LZH, empty name") << "lzh/level1.lzh" << "" << true << "";
    // The library refuses to rewrite a damaged archive: the row keeps its old name.
    QTest::newRow("LZH, damaged") << "hostile/lzh-truncated.lzh" << "hallo.txt" << true << "";
    QTest::newRow("ZIP: refused") << "zip/deflate.zip" << "hallo.txt" << true
                                  << "LHA,BZA,GZA書庫以外での名前の変更はサポートされていません";
}

void TestContentsList::renameInPlace()
{
    QFETCH(QString, fixture);
    QFETCH(QString, newText);
    QFETCH(bool, cancelled);
    QFETCH(QString, message);
    const QString name = FuncMdl::GetFileNameOnly(fixture);
    std::optional<platform::MessageBoxRecorder> listing(std::in_place);   // a damaged archive's listing says so
    frmMain* w = ShowArchive(fixture, name);
    listing.reset();
    const QStringList before = Rows(w);
    QVERIFY(!before.isEmpty());
    const QString old = before.first();
    SelectRows(w, {old});
    platform::MessageBoxRecorder boxes;
    bool cancel = false;
    w->ListView1_AfterLabelEdit(cancel, newText);

    QCOMPARE(cancel, cancelled);
    QCOMPARE(boxes.calls.size(), size_t(message.isEmpty() ? 0 : 1));
    if (!message.isEmpty()) {
        QCOMPARE(boxes.calls[0].text, message);
        QCOMPARE(boxes.calls[0].style, 64);
    }
    QStringList expected = before;
    if (!cancelled)
        expected.replace(0, newText);
    if (!cancelled)
        QVERIFY(w->StatusText().contains(QStringLiteral(" %1Byte").arg(QFileInfo(Files(name)).size())));
    listing.emplace();
    QCOMPARE(Relisted(w, Files(name)), expected);
    listing.reset();
    if (cancelled)
        return;
    // The renamed entry still holds its data.
    SelectRows(w, {newText});
    w->ExtractArchiveEntries(out_, newText);
    CopyFixture(fixture, Files("original"));
    ClassMdl::ExtractMatchingEntries(Files("original"), 0, FuncMdl::QuotePath(out_ + "original/"),
                                     FuncMdl::QuotePath(old));
    QVERIFY(!ReadFile(out_ + newText).isEmpty());
    QCOMPARE(ReadFile(out_ + newText), ReadFile(out_ + "original/" + FuncMdl::GetFileNameOnly(old)));
}

void TestContentsList::openEntryThroughWorkFolder_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("source");
    QTest::newRow("LZH, in a folder") << "lzh/level1.lzh" << "sub/numbers.txt" << "lzh/src/sub/numbers.txt";
    QTest::newRow("ZIP") << "zip/deflate.zip" << "日本語/ファイル.txt" << "zip/src/日本語/ファイル.txt";
    QTest::newRow("CAB") << "cab/mszip.cab" << "sub/b.txt" << "";
    QTest::newRow("TAR, in a folder") << "tar/sample.tar" << "日本語フォルダ/説明.txt" << "tar/src/日本語フォルダ/説明.txt";
    QTest::newRow("ISH") << "legacy/ish/sample_jis8.ish" << "SAMPLE.TXT" << "";
}

// The entry goes to the work folder and its program gets that copy as one absolute path.
void TestContentsList::openEntryThroughWorkFolder()
{
    QFETCH(QString, fixture);
    QFETCH(QString, entry);
    QFETCH(QString, source);
    frmMain* w = ShowArchive(fixture, FuncMdl::GetFileNameOnly(fixture));
    SelectRows(w, {entry});
    platform::MessageBoxRecorder boxes;
    w->ListView1_DblClick();

    // Where the family's entry extraction puts it: TAR keeps the entry's folders.
    const QString copy = ClassMdl::GetTempFolder(true, true)
        + (fixture.startsWith("tar/") ? entry : FuncMdl::GetFileNameOnly(entry));
    QCOMPARE(boxes.calls.size(), size_t(0));
    QCOMPARE(launched_.size(), 1);
    QCOMPARE(launched_[0].program, QStringLiteral("brsk-viewer"));
    QCOMPARE(launched_[0].arguments, QStringList{copy});
    if (!source.isEmpty())
        QCOMPARE(ReadFile(copy), ReadFile(Fixture(source)));
    else
        QVERIFY(QFile::exists(copy));
}

void TestContentsList::hostileNamesStayInWorkFolder_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("LZH") << "hostile/lzh-dotdot.lzh";
    QTest::newRow("ZIP") << "hostile/zip-dotdot.zip";
    QTest::newRow("TAR") << "hostile/tar-dotdot.tar";
    QTest::newRow("ZIP, absolute") << "hostile/zip-absolute.zip";
}

// Opening each entry of an archive whose names climb out writes nothing outside the work folder, and every
// program started gets a path inside it.
void TestContentsList::hostileNamesStayInWorkFolder()
{
    QFETCH(QString, fixture);
    const QString name = FuncMdl::GetFileNameOnly(fixture);
    frmMain* w = ShowArchive(fixture, name);
    const QString work = ClassMdl::GetTempFolder(true, true);
    const QStringList outside = FileTree(ClassMdl::GetTempFolder(true, false));
    platform::MessageBoxRecorder boxes;
    const QStringList rows = Rows(w);
    QVERIFY(!rows.isEmpty());
    for (const QString& row : rows) {
        SelectRows(w, {row});
        w->ListView1_DblClick();
    }
    for (const LaunchRequest& r : std::as_const(launched_))
        QVERIFY2(r.arguments.last().startsWith(work), qPrintable(r.arguments.last()));
    QStringList after = FileTree(ClassMdl::GetTempFolder(true, false));
    after.erase(std::remove_if(after.begin(), after.end(), [](const QString& p) { return p.startsWith("brsktmp"); }),
                after.end());
    QStringList expected = outside;
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const QString& p) { return p.startsWith("brsktmp"); }),
                   expected.end());
    expected.append("TmpRes.lst");
    expected.removeDuplicates();
    after.removeDuplicates();
    expected.sort();
    after.sort();
    QCOMPARE(after, expected);
    for (const QString& file : FileTree(tmp_.path()))
        QVERIFY2(!file.contains("brsk-hostile"), qPrintable(file));
}

void TestContentsList::helpFileBringsItsContents_data()
{
    QTest::addColumn<bool>("opened");   // through the work folder, else extracted to the output folder
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("extracted") << false << "doc/app.hlp" << QStringList{"APP.CNT", "app.hlp"};
    QTest::newRow("extracted, no contents file") << false << "doc/other.hlp" << QStringList{"other.hlp"};
    QTest::newRow("opened") << true << "doc/app.hlp" << QStringList{"APP.CNT", "app.hlp"};
}

// A help file's contents file of the same name beside it (found in any letter case) comes along.
void TestContentsList::helpFileBringsItsContents()
{
    QFETCH(bool, opened);
    QFETCH(QString, entry);
    QFETCH(QStringList, written);
    frmMain* w = ShowArchive("zip/help.zip", "help.zip");
    SelectRows(w, {entry});
    const QString work = ClassMdl::GetTempFolder(true, true);
    QDir(work).removeRecursively();
    if (opened)
        w->ListView1_DblClick();
    else
        w->ExtractArchiveEntries(w->GetOutputFolder(), entry);
    QCOMPARE(FileTree(opened ? work : out_), written);
    if (opened)
        QCOMPARE(launched_.last().arguments.last(), work + "app.hlp");
}

void TestContentsList::columnClickFlipsOrder()
{
    frmMain* w = ShowArchive("lzh/level1.lzh", "a.lzh");
    const int first = w->ListView1->SortOrder();
    w->ListView1_ColumnClick(2);
    QVERIFY(w->ListView1->Sorted());
    QCOMPARE(w->ListView1->SortKey(), 2);
    QCOMPARE(w->ListView1->SortOrder(), 1 - first);
    w->ListView1_ColumnClick(0);   // another column flips it again
    QCOMPARE(w->ListView1->SortKey(), 0);
    QCOMPARE(w->ListView1->SortOrder(), first);
    QCOMPARE(Rows(w).first(),
             first == ListView::lvwAscending ? QStringLiteral("hello.txt") : QStringLiteral("予定表/ソフト.txt"));
}

void TestContentsList::keysAndMenuCaptions()
{
    frmMain* w = ShowArchive("lzh/level1.lzh", "a.lzh");
    SelectRows(w, {"hello.txt"});
    w->ListView1_KeyUp('X', 2);   // Ctrl+X: every row of the same extension
    QCOMPARE(FuncMdl::LvGetSelectedCount(w->ListView1), 3);

    SelectRows(w, {"hello.txt"});
    w->ListView1_KeyUp(32, 0);   // Space opens the current entry
    QCOMPARE(launched_.size(), 1);
    w->ListView1_KeyUp(13, 2);   // so does Ctrl+Enter
    QCOMPARE(launched_.size(), 2);

    const QString type = ClassMdl::GetFileTypeText("hello.txt");
    w->ListView1_MouseUp(2, 0, 10, 10);
    QCOMPARE(w->mnulv_PopUp_s->Item(1)->text(), type + "(txt)のみ処理");
    QVERIFY(w->mnulv_PopUp->isVisible());
    w->mnulv_PopUp->hide();
    w->ListView1_KeyUp(93, 0);   // the application key names no extension
    QCOMPARE(w->mnulv_PopUp_s->Item(1)->text(), type + "のみ処理");
    w->mnulv_PopUp->hide();

    // An empty list offers no menu.
    w->ListView1->ListItemsClear();
    w->mnulv_PopUp_s->Item(1)->setText("unchanged");
    w->ListView1_MouseUp(2, 0, 10, 10);
    QCOMPARE(w->mnulv_PopUp_s->Item(1)->text(), QStringLiteral("unchanged"));
}

void TestContentsList::keysReachTheirCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("effect");
    QTest::newRow("Delete: the delete question") << 46 << 0 << "box";
    QTest::newRow("F2: the rename edit") << 113 << 0 << "edit";
    QTest::newRow("Alt+Enter: the entry's properties") << 13 << 4 << "properties";
    QTest::newRow("Ctrl+N: the text editor") << 78 << 2 << "editor";
    QTest::newRow("Ctrl+Enter: its own program") << 13 << 2 << "editor";
}

void TestContentsList::keysReachTheirCommands()
{
    QFETCH(int, key);
    QFETCH(int, shift);
    QFETCH(QString, effect);
    frmMain* w = ShowArchive("lzh/level1.lzh", "a.lzh");
    SelectRows(w, {"hello.txt"});
    w->SetFocusedPane(3);
    platform::MessageBoxRecorder boxes({platform::kAnswerNo});
    w->ListView1_KeyUp(key, shift);

    const QString copy = ClassMdl::GetTempFolder(true, true) + "hello.txt";
    QCOMPARE(boxes.calls.size(), size_t(effect == "box" ? 1 : 0));
    if (effect == "box")
        QCOMPARE(boxes.calls[0].text, QStringLiteral("選択されたファイルを削除します。よろしいですか？"));
    QCOMPARE(w->ListView1->LabelEdit() == ListView::lvwManual, effect == "edit");
    QCOMPARE(asked_.size(), effect == "properties" ? 1 : 0);
    if (effect == "properties")
        QCOMPARE(asked_[0].path, copy);
    QCOMPARE(launched_.size(), effect == "editor" ? 1 : 0);
    if (effect == "editor")
        QCOMPARE(launched_[0].arguments, QStringList{copy});
    QCOMPARE(Rows(w).size(), 3);
}

QTEST_MAIN(TestContentsList)
#include "tst_contentslist.moc"
