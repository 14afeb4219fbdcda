#include "engine/operations/BatchSearch.h"
#include "engine/operations/MainMdl.h"
#include "forms/ListView.h"
#include "forms/MenuArray.h"
#include "mainwindow/frmDir.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"
#include "platform/ShellDialogs.h"

#include "AsNobody.h"
#include "TestFiles.h"
#include "TestSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>
#include <utility>

namespace {

QString Fixture(const QString& name) { return QStringLiteral(BRSK_FIXTURES_DIR "/") + name; }

void Copy(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).path());
    QVERIFY2(QFile::copy(from, to), qPrintable(to));
}

void Link(const QString& target, const QString& link)
{
    QVERIFY(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0);
}

// The rows a run reports, as "folder|name|type|reason" relative to the tree, sorted.
class RowRecorder : public ClassMdl::BatchSink {
public:
    explicit RowRecorder(QString root) : root_(std::move(root)) {}
    void SetCaption(const QString& caption) override { captions.append(caption); }
    void AddRow(const ClassMdl::BatchRow& row) override
    {
        rows.append(QString(row.folder).remove(root_) + u'|' + row.name + u'|' + row.typeName + u'|' + row.reason);
        rows.sort();
    }
    void SizeColumns() override { ++sized; }
    void Yield() override { ++yields; }
    QStringList rows;
    QStringList captions;
    int sized = 0;
    int yields = 0;

private:
    QString root_;
};

const QString kNot = QStringLiteral("解凍はできません。または、未対応です。");

}

// The batch run over made trees, and the batch window's loading, run button, list actions and closing.
class TstBatch : public QObject {
    Q_OBJECT
private slots:
    void init();
    void walkExtractsAndReportsTheRest();
    void perArchiveFolders_data();
    void perArchiveFolders();
    void sameBaseNameReplacesAreTold();
    void unreadableFolderIsARow();
    void cutArchiveIsARow();
    void windowLoadsAndWritesHistory();
    void runButtonPatternAndBox();
    void listActions();

private:
    QString root_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void TstBatch::init()
{
    WriteTestSettings(QString());
    dir_ = std::make_unique<QTemporaryDir>();
    root_ = dir_->path() + QStringLiteral("/tree/");
    QDir().mkpath(root_);
}

void TstBatch::walkExtractsAndReportsTheRest()
{
    Copy(Fixture("zip/deflate.zip"), root_ + "a.zip");
    Copy(Fixture("lzh/level1.lzh"), root_ + "sub/deeper/b.lzh");   // 予定表/ソフト.txt is in no other archive
    QDir().mkpath(root_ + "empty");
    WriteFile(root_ + "folder.zip/note.txt", "not an archive");
    WriteFile(root_ + ".hidden.txt", "hidden files are not skipped");
    Copy(Fixture("hostile/zip-dotdot.zip"), root_ + "evil.zip");
    Copy(Fixture("rar/encfirst4.rar"), root_ + "locked.rar");
    Link(root_, root_ + "sub/up");                        // a link back up the tree
    Link(root_ + "nowhere", root_ + "dangling");
    const QString out = root_ + "out/";                   // the destination lies inside the tree
    QDir().mkpath(out);
    WriteFile(out + "old.zip", "left from before: never searched");

    platform::MessageBoxRecorder boxes;
    int prompts = 0;
    MainMdl::SetInputDialogHook([&](auto&&...) { ++prompts; return std::optional<QString>(); });
    RowRecorder rows(root_);
    ClassMdl::BatchSearch search(rows, 0, out, false);
    search.SearchAndExtract(root_ + "*.*");
    MainMdl::SetInputDialogHook({});

    // Every family that can be extracted left its files: the ZIP's and the LZH's, byte for byte.
    for (const auto& [name, source] : {std::pair{"hello.txt", "zip/src/hello.txt"},
                                       {"sub/numbers.txt", "zip/src/sub/numbers.txt"},
                                       {"日本語/ファイル.txt", "zip/src/日本語/ファイル.txt"},
                                       {"予定表/ソフト.txt", "lzh/src/予定表/ソフト.txt"}})
        QVERIFY2(ReadFile(out + QString::fromUtf8(name), "missing") == ReadFile(Fixture(QString::fromUtf8(source))), name);
    // No password is asked for; the RAR member only says that none was given.
    QCOMPARE(prompts, 0);
    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].text, QStringLiteral("パスワードが設定されていません。"));
    QCOMPARE(rows.rows.size(), 5);
    QCOMPARE(rows.rows[0], QStringLiteral("folder.zip/|note.txt|未対応|") + kNot);
    QCOMPARE(rows.rows[1], QStringLiteral("|.hidden.txt|未対応|") + kNot);
    QVERIFY(rows.rows[2].startsWith(QStringLiteral("|dangling|アクセス不能|リンク先を開けません")));
    // A library's refusal is the row's reason, in the library's words.
    QCOMPARE(rows.rows[3], QStringLiteral("|evil.zip|ZIP|") + ClassMdl::GetArcErrorText(0x8030));
    QVERIFY2(rows.rows[4].startsWith(QStringLiteral("|locked.rar|RAR|")) && !rows.rows[4].endsWith(kNot), qPrintable(rows.rows[4]));
    // Columns sized at the end of every folder's walk, a turn of the event loop after every subfolder.
    QVERIFY(rows.sized >= 5);
    QCOMPARE(rows.yields, rows.sized - 1);
    QVERIFY(rows.captions.contains(root_ + "sub/ " + QStringLiteral("を検索中...")));
}

// A RAR archive cut inside its last entry's data: the entries before the cut are written, but the archive is a
// row of its own (before, it passed for extracted).
void TstBatch::cutArchiveIsARow()
{
    QByteArray bytes = ReadFile(Fixture("rar/plain5.rar"));
    bytes.chop(100);
    WriteFile(root_ + "cut.rar", bytes);
    const QString out = dir_->path() + "/out/";
    platform::MessageBoxRecorder boxes;
    RowRecorder rows(root_);
    ClassMdl::BatchSearch search(rows, 0, out, false);
    search.SearchAndExtract(root_ + "*.*");
    QCOMPARE(rows.rows.size(), 1);
    QVERIFY2(rows.rows[0].startsWith(QStringLiteral("|cut.rar|RAR|")) && !rows.rows[0].endsWith(kNot),
             qPrintable(rows.rows[0]));
}

void TstBatch::perArchiveFolders_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("destination with /") << "/";
    QTest::newRow("destination without /") << "";
}

void TstBatch::perArchiveFolders()
{
    QFETCH(QString, suffix);
    Copy(Fixture("zip/stored.zip"), root_ + "x.zip");
    const QString out = dir_->path() + "/out";
    QCOMPARE(ClassMdl::GetBatchOutputFolder(out + suffix, true, "x.zip"), out + "/x/");
    QCOMPARE(ClassMdl::GetBatchOutputFolder(out + suffix, true, "...zip"), out + "/...zip/");   // never "/../"
    RowRecorder rows(root_);
    ClassMdl::BatchSearch search(rows, 0, out + suffix, true);
    search.SearchAndExtract(root_ + "*.*");
    QVERIFY(rows.rows.isEmpty());
    QCOMPARE(ReadFile(out + "/x/hello.txt"), ReadFile(Fixture("zip/src/hello.txt")));
}

void TstBatch::sameBaseNameReplacesAreTold()
{
    Copy(Fixture("zip/stored.zip"), root_ + "one/pack.zip");
    Copy(Fixture("zip/deflate.zip"), root_ + "two/pack.zip");
    const QString out = dir_->path() + "/out/";
    RowRecorder rows(root_);
    ClassMdl::BatchSearch search(rows, 0, out, true);
    search.SearchAndExtract(root_ + "*.*");
    QCOMPARE(rows.rows.size(), 1);
    QVERIFY2(rows.rows[0].contains(QStringLiteral("上書きしました")) && rows.rows[0].contains("hello.txt"),
             qPrintable(rows.rows[0]));
    QCOMPARE(ReadFile(out + "pack/hello.txt"), ReadFile(Fixture("zip/src/hello.txt")));
}

void TstBatch::unreadableFolderIsARow()
{
    BRSK_RUN_AS_NOBODY();
    WriteFile(root_ + "closed/a.txt", "x");
    QFile::setPermissions(root_ + "closed", QFileDevice::Permissions());
    RowRecorder rows(root_);
    ClassMdl::BatchSearch search(rows, 0, dir_->path() + "/out/", false);
    search.SearchAndExtract(root_ + "*.*");
    QFile::setPermissions(root_ + "closed", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(rows.rows, QStringList{QStringLiteral("|closed|アクセス不能|フォルダを開けません（アクセスが拒否されました）。")});
}

void TstBatch::windowLoadsAndWritesHistory()
{
    const QString kept = dir_->path() + "/kept/";
    QDir().mkpath(kept);
    WriteTestSettings(QStringLiteral("[Gene_01]\nExistPath=1\n[ExtractPath]\nExtDir0=%1\nExtDir1=%2/gone/\nExtDir2=%1\n"
                                     "[ApplicationPath]\nAppPath3=/bin/cat\n")
                          .arg(kept, dir_->path()));
    {
        frmDir window;
        window.Form_Load();
        QCOMPARE(window.windowTitle(), QStringLiteral("指定ディレクトリ以下一括解凍"));
        QCOMPARE(window.Cmb[1]->count(), 8);   // two history entries (no duplicate check), six special folders
        QCOMPARE(window.Cmb[1]->itemText(0), kept);
        QCOMPARE(window.Cmb[1]->itemText(1), kept);
        for (int i = 2; i < 8; ++i)
            QVERIFY(window.Cmb[1]->itemText(i).endsWith(u'/'));
        QVERIFY(window.Cmb[1]->currentText().isEmpty());
        QVERIFY(!window.Check1->isChecked());
        QCOMPARE(window.Lv->ColumnHeadersCount(), 4);
        QCOMPARE(window.Lv->ColumnHeaderAlignment(2), int(ListView::lvwColumnCenter));
        QVERIFY(window.mnu_Exviewers->Exists(5));
        QCOMPARE(window.mnu_Exviewers->Item(5)->text(), QStringLiteral("cat"));
        window.Cmb[0]->addItem(root_);
        window.Form_Unload();
    }
    const QString ini = QString::fromUtf8(ReadTestSettings());
    QVERIFY(ini.contains(QStringLiteral("[DirSearchPath]\nSearchDir0=") + root_ + "\nSearchDir1= \n"));
    QVERIFY(ini.contains(QStringLiteral("SearchDir19= \n")));
}

void TstBatch::runButtonPatternAndBox()
{
    Copy(Fixture("zip/stored.zip"), root_ + "data.zip");
    WriteFile(root_ + "other.txt", "not searched: its name does not begin with data");
    const QString out = dir_->path() + "/out/";
    frmDir window;
    window.Form_Load();
    window.Cmb[0]->setEditText(root_ + "da");

    platform::MessageBoxRecorder boxes;
    window.Cmd_Click(0);   // no destination: nothing happens, no box
    QVERIFY(boxes.calls.empty());
    QCOMPARE(window.Cmb[0]->currentText(), root_ + "da");

    window.Cmb[1]->setEditText(out);
    window.Cmd_Click(0);
    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].text, QStringLiteral("終了しました。解凍できないファイルは、リストビューに格納されています。"));
    QCOMPARE(boxes.calls[0].style, 64);
    QCOMPARE(window.Cmb[0]->currentText(), root_ + "da*.*");
    QCOMPARE(window.windowTitle(), QStringLiteral("指定ディレクトリ以下一括解凍"));
    QVERIFY(window.isEnabled() && window.Cmd[0]->isEnabled() && window.Lv->isEnabled());
    QCOMPARE(window.Lv->ListItemsCount(), 0);
    QVERIFY(QFile::exists(out + "hello.txt"));

    window.Cmd_Click(0);   // the second run keeps the pattern as it is
    QCOMPARE(window.Cmb[0]->currentText(), root_ + "da*.*");
}

void TstBatch::listActions()
{
    WriteFile(root_ + "a/same.txt", "first");
    WriteFile(root_ + "b/same.txt", "second");
    WriteTestSettings(QStringLiteral("[ApplicationPath]\nAppPath0=/bin/cat\n"));
    frmDir window;
    window.Form_Load();
    window.Cmb[0]->setEditText(root_);
    window.Cmb[1]->setEditText(dir_->path() + "/out/");
    platform::MessageBoxRecorder boxes;
    window.Cmd_Click(0);
    QCOMPARE(window.Lv->ListItemsCount(), 2);

    // Two rows of one name: the row clicked decides the folder.
    const int second = window.Lv->SubItem(1, 2).endsWith("b/") ? 1 : 2;
    window.Lv->SetSelectedItem(second);
    window.Lv->SetItemSelected(second, true);
    window.Lv_Click();
    QCOMPARE(window.GetSelectedFolder(), root_ + "b");

    QList<platform::LaunchRequest> launched;
    platform::SetLaunchRecorder([&](const platform::LaunchRequest& r) { launched.append(r); return true; });
    QStringList asked;
    platform::SetDialogHook([&](const platform::DialogRequest& r) { asked.append(r.title); return QStringLiteral("yes"); });
    window.mnu_Exviewers_Click(2);
    window.Lv_KeyDown(46, 0);   // Delete: to the trash after one question
    platform::SetLaunchRecorder({});
    platform::SetDialogHook({});
    QCOMPARE(asked, QStringList{QStringLiteral("ファイルの削除")});
    QCOMPARE(launched.size(), 2);
    QCOMPARE(launched[0].program, QStringLiteral("/bin/cat"));
    QCOMPARE(launched[0].arguments, QStringList{root_ + "b/same.txt"});
    QCOMPARE(launched[1].kind, platform::LaunchRequest::MoveToTrash);
    QCOMPARE(launched[1].target, root_ + "b/same.txt");

    bool cancel = false;
    window.Lv_AfterLabelEdit(cancel, QString());
    QVERIFY(cancel);
    cancel = false;
    window.Lv_AfterLabelEdit(cancel, QStringLiteral("renamed.txt"));
    QVERIFY(!cancel);
    QCOMPARE(ReadFile(root_ + "b/renamed.txt"), QByteArray("second"));
}

QTEST_MAIN(TstBatch)
#include "tst_batch.moc"
