#include "services/ShellFacades.h"

#include "platform/DesktopEntries.h"
#include "platform/Launcher.h"
#include "platform/OpenWithDialog.h"
#include "platform/PropertiesDialog.h"
#include "platform/ShellDialogs.h"
#include "services/PathText.h"

#include "TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using platform::DialogRequest;
using platform::LaunchRequest;

class TestShell : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Filled by the recorder in the order of the requests. Moves to the trash land here as well as
    // program starts; kind tells them apart.
    QList<LaunchRequest> launched;
    // Questions and failure reports share this list, so after a confirmed but failed delete the
    // report is asked[1].
    QList<DialogRequest> asked;
    QString answer;           // what the hook answers to every dialog
    // The success the recorder reports back; false makes a move to the trash count as failed.
    bool launchOutcome = true;

    QString Dir() const { return tmp.path() + u'/'; }

private slots:
    void initTestCase()
    {
        // Only our own applications are installed: the system's data folders are replaced by one that holds just
        // the system's mime database, so that no program of this machine answers for a type.
        const QString sysData = tmp.path() + "/sysdata";
        QDir().mkpath(sysData);
        QVERIFY(QFile::link("/usr/share/mime", sysData + "/mime"));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(sysData));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(sysData));
        // Our own applications in the test's private data folder: a viewer for text and a file manager.
        const QString apps = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications/";
        WriteFile(apps + "brsk-viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Viewer\nName[ja]=ビューア\n"
                  "Exec=brsk-viewer --view %f\nMimeType=text/plain;\n");
        WriteFile(apps + "brsk-files.desktop",
                  "[Desktop Entry]\nType=Application\nName=Files\nExec=\"/opt/brsk files/fm\" %U\n"
                  "MimeType=inode/directory;\n");
        WriteFile(apps + "brsk-mail.desktop",
                  "[Desktop Entry]\nType=Application\nName=Mail\nExec=brsk-mail --compose %u\n"
                  "MimeType=x-scheme-handler/mailto;\n");
        WriteFile(apps + "brsk-hidden.desktop",
                  "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\nExec=gone %f\nMimeType=text/plain;\n");
        platform::SetLaunchRecorder([this](const LaunchRequest& r) {
            launched << r;
            return launchOutcome;
        });
        platform::SetDialogHook([this](const DialogRequest& r) {
            asked << r;
            return answer;
        });
    }
    void cleanupTestCase()
    {
        platform::SetLaunchRecorder({});
        platform::SetDialogHook({});
    }
    void init()
    {
        platform::SetDialogHook([this](const DialogRequest& r) {   // again, after a test that shows the real one
            asked << r;
            return answer;
        });
        launched.clear();
        asked.clear();
        answer.clear();
        launchOutcome = true;
    }

    // The file goes to the program as one argument of its own, whatever it holds, also when the caller quoted it.
    void openWithAssociatedProgram_data()
    {
        QTest::addColumn<bool>("quoted");
        QTest::newRow("bare") << false;
        QTest::newRow("quoted for a command line") << true;
    }
    void openWithAssociatedProgram()
    {
        QFETCH(bool, quoted);
        // The leading dash, the blanks, the quotes and the semicolon would each upset a shell or a
        // command-line splitter. The .txt ending leads to the viewer's type.
        const QString path = Dir() + "-x my \"notes\"; rm.txt";
        WriteFile(path, "hello\n");
        FuncMdl::ShellOpenFile(quoted ? FuncMdl::QuotePath(path) : path, 0);
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched[0].program, QStringLiteral("brsk-viewer"));
        QCOMPARE(launched[0].arguments, (QStringList{"--view", path}));
        QVERIFY(asked.isEmpty());
    }

    // Addresses go to the program for their scheme; one without a program is simply not opened (no chooser).
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("program");
        QTest::newRow("mail") << "mailto:someone@example.org" << "brsk-mail";
        // The scheme is matched without regard to case, but the address must reach the program
        // unchanged, capitals included.
        QTest::newRow("mail, upper case") << "MAILTO:someone@example.org" << "brsk-mail";
        QTest::newRow("web without a browser") << "https://example.org/" << "";
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, program);
        FuncMdl::ShellOpenFile(address, 0);
        QVERIFY(asked.isEmpty());
        QCOMPARE(launched.size(), program.isEmpty() ? 0 : 1);
        if (!program.isEmpty())
            QCOMPARE(launched[0].arguments, (QStringList{"--compose", address}));
    }

    void noAssociationAsksOpenWith_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("program");   // "" = nothing started
        // The dialog may answer with the path of a program or with the id of a desktop entry. An
        // id has to be resolved first: brsk-viewer.desktop starts brsk-viewer, the program in its
        // Exec line.
        QTest::newRow("a program") << "/usr/bin/brsk-hex" << "/usr/bin/brsk-hex";
        QTest::newRow("an application") << "brsk-viewer.desktop" << "brsk-viewer";
        QTest::newRow("cancelled") << "" << "";
    }
    void noAssociationAsksOpenWith()
    {
        QFETCH(QString, choice);
        QFETCH(QString, program);
        const QString path = Dir() + "data file.zzqq";
        // The length is given because the data begins with a zero byte, which would otherwise end
        // the literal at once.
        WriteFile(path, QByteArray("\x00\x01\x02\xff\xfe", 5));
        answer = choice;
        FuncMdl::ShellOpenFile(path, 0);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, DialogRequest::OpenWith);
        QCOMPARE(asked[0].path, path);
        QCOMPARE(launched.size(), program.isEmpty() ? 0 : 1);
        if (!program.isEmpty()) {
            QCOMPARE(launched[0].program, program);
            // Only the last argument is compared, since the viewer's Exec line puts --view in
            // front of the path.
            QCOMPARE(launched[0].arguments.last(), path);
        }
    }

    void expandExec_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("argv");
        // Must stay equal to the path that expandExec() passes in, or the rows fail for no fault
        // of the expansion.
        const QString f = "/d/a b;$(x).txt";
        QTest::newRow("file code") << "prog -n %f" << QStringList{"prog", "-n", f};
        // The URL codes get the plain path too, not a file URL.
        QTest::newRow("url list code") << "prog %U" << QStringList{"prog", f};
        QTest::newRow("quoted program") << "\"/opt/my app/run\" %F" << QStringList{"/opt/my app/run", f};
        // Without the C++ escapes the quoted part reads "a \"b\" \$c". Inside quotes a backslash
        // makes the next character literal, so it ends up as one argument: a "b" $c.
        QTest::newRow("escapes in quotes") << "prog \"a \\\"b\\\" \\$c\" %f" << QStringList{"prog", "a \"b\" $c", f};
        QTest::newRow("no code appends") << "prog --new" << QStringList{"prog", "--new", f};
        // %i leaves no argument, %% becomes a percent sign, %c the name App given by expandExec(),
        // and %k an empty argument that still takes its place.
        QTest::newRow("other codes") << "prog %i %% %c %k %f" << QStringList{"prog", "%", "App", "", f};
        // A quote left open gives an empty list, as an empty Exec does, rather than a guess at the
        // command.
        QTest::newRow("unterminated quote") << "prog \"open %f" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void expandExec()
    {
        QFETCH(QString, exec);
        QTEST(platform::ExpandExec(exec, "/d/a b;$(x).txt", "App"), "argv");
    }

    void associations()
    {
        QCOMPARE(platform::DefaultApplicationFor("text/plain").id, QStringLiteral("brsk-viewer.desktop"));
        // A subtype of text finds the text program; a hidden entry is never offered.
        QCOMPARE(platform::DefaultApplicationFor("text/x-log").id, QStringLiteral("brsk-viewer.desktop"));
        for (const platform::DesktopApp& app : platform::AllApplications())
            QVERIFY(app.id != u"brsk-hidden.desktop");
        // The user's mimeapps.list choice wins over an entry that merely names the type.
        WriteFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/mimeapps.list",
                  "[Default Applications]\ntext/plain=missing.desktop;brsk-files.desktop;\n");
        // missing.desktop comes first but is not installed, so the lookup moves on to brsk-files,
        // although that entry itself names only inode/directory.
        QCOMPARE(platform::DefaultApplicationFor("text/plain").id, QStringLiteral("brsk-files.desktop"));
        // init() does not touch this list. Left in place, it would keep brsk-files as the program
        // for text, and properties() expects the viewer first.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/mimeapps.list");
    }

    void renameToFreeName_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("landed");
        QTest::newRow("free") << "a.txt" << QStringList{} << "b.txt" << "b.txt";
        // Counting starts at 2 and the number goes before the extension. The leading dot of ".rc"
        // starts no extension, and a folder's name is not split, so "new.d" becomes "new.d (2)".
        QTest::newRow("taken") << "a.txt" << QStringList{"b.txt"} << "b.txt" << "b (2).txt";
        QTest::newRow("taken twice") << "a.txt" << QStringList{"b.txt", "b (2).txt"} << "b.txt" << "b (3).txt";
        QTest::newRow("dot file") << "a.txt" << QStringList{".rc"} << ".rc" << ".rc (2)";
        QTest::newRow("folder") << "dir/" << QStringList{"new.d/"} << "new.d" << "new.d (2)";
        // The target exists here, but it is the source itself. Treating it as taken would turn
        // a.txt into "a (2).txt".
        QTest::newRow("same name") << "a.txt" << QStringList{} << "a.txt" << "a.txt";
    }
    void renameToFreeName()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, taken);
        QFETCH(QString, target);
        QFETCH(QString, landed);
        QTemporaryDir d;
        const QString base = d.path() + u'/';
        const QStringList made = QStringList(taken) << source;
        for (const QString& name : made) {
            if (name.endsWith(u'/'))
                QDir().mkpath(base + name);
            else
                WriteFile(base + name, name.toUtf8());
        }
        // The closing slash only marks folders in the table, so it comes off before the call.
        const QString src = base + (source.endsWith(u'/') ? source.chopped(1) : source);
        // 0 means success, also when the file lands under a numbered name.
        QCOMPARE(FuncMdl::ShellRenameFile(0, src, base + target), 0);
        QVERIFY(QFileInfo::exists(base + landed));
        for (const QString& name : taken)   // nothing that was there is replaced
            QVERIFY(QFileInfo::exists(base + name));
        if (!source.endsWith(u'/')) {
            QFile f(base + landed);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Each file was written with its own name as content, so this shows that the moved
            // file landed here and not one that was there before.
            QCOMPARE(f.readAll(), source.toUtf8());
        }
        QVERIFY(asked.isEmpty());
    }

    void renameFailureIsReported()
    {
        // A failure shows in two ways: a result other than 0 and a report dialog.
        QVERIFY(FuncMdl::ShellRenameFile(0, Dir() + "missing.txt", Dir() + "x.txt") != 0);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, DialogRequest::Report);
    }

    void deleteListAfterOneConfirmation_data()
    {
        QTest::addColumn<QString>("answerToConfirm");
        QTest::addColumn<int>("trashed");
        QTest::newRow("yes") << "yes" << 3;
        QTest::newRow("no") << "" << 0;
    }
    void deleteListAfterOneConfirmation()
    {
        QFETCH(QString, answerToConfirm);
        QFETCH(int, trashed);
        answer = answerToConfirm;
        QString list;
        // Each path ends with a zero character and one more closes the list, the form Windows
        // shell file operations use. Blanks in a name therefore need no quotes.
        for (const char* n : {"one.txt", "two words.txt", "three.txt"})
            list += Dir() + n + QChar(0);
        list += QChar(0);
        FuncMdl::ShellDeleteFile(0, list);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, DialogRequest::Confirm);
        QCOMPARE(launched.size(), trashed);
        for (const LaunchRequest& r : launched)
            QCOMPARE(r.kind, LaunchRequest::MoveToTrash);
        // Index 1 is the middle entry, so this checks both the order and that the name with a
        // blank was not split.
        if (trashed)
            QCOMPARE(launched[1].target, Dir() + "two words.txt");
    }

    // The real trash of the test's private account, with a data folder that does not exist yet.
    void trashMakesItsDataFolder()
    {
        platform::SetLaunchRecorder({});
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        const QString data = QDir::homePath() + "/fresh/data";
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        const QString victim = QDir::homePath() + "/victim.txt";
        WriteFile(victim, "bye");
        // The result is only kept for now. QVERIFY leaves the function on failure, so the
        // environment and the recorder have to be restored before the first check, or later tests
        // would run without them.
        const bool moved = platform::MoveToTrash(victim);
        qputenv("XDG_DATA_HOME", oldData);
        platform::SetLaunchRecorder([this](const LaunchRequest& r) {
            launched << r;
            return launchOutcome;
        });
        QVERIFY(moved);
        QVERIFY(!QFileInfo::exists(victim));
        QVERIFY(QFileInfo(data + "/Trash/files/victim.txt").isFile());
    }

    void trashFailureIsReported()
    {
        answer = "yes";
        launchOutcome = false;
        // A single path without closing zeros works as a list of one. The file is not created,
        // since the recorder replies without touching the disk.
        FuncMdl::ShellDeleteFile(0, Dir() + "stuck.txt");
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].kind, DialogRequest::Report);
        QVERIFY(asked[1].text.contains(Dir() + "stuck.txt"));
    }

    void browseForFolder_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("answered");
        // The result ends in one slash: "/home/u/out" gains it and "/" keeps its own. A cancel has
        // to stay empty, because a slash added there would mean the root folder.
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("folder") << "/home/u/out" << "/home/u/out/";
        QTest::newRow("cancel") << "" << "";
    }
    void browseForFolder()
    {
        QFETCH(QString, picked);
        answer = picked;
        QTEST(ClassMdl::BrowseForFolder(0, QStringLiteral("出力先選択")), "answered");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, DialogRequest::PickFolder);
        QCOMPARE(asked[0].title, QStringLiteral("出力先選択"));
    }

    void browseForFile_data()
    {
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<int>("programFilter");
        const QChar nul(0);
        QTest::newRow("pictures") << QString("イメージファイル" + QString(nul) + "*.bmp;*.jpg" + nul)
                                  << QStringList{"イメージファイル (*.bmp *.jpg)"} << -1;
        QTest::newRow("programs") << QString("実行ファイル" + QString(nul) + "*.exe;*.com" + nul + "全てのファイル" + nul
                                             + "*.*" + nul + nul)
                                  << QStringList{"実行ファイル (*)", "全てのファイル (*)"} << 0;
        QTest::newRow("programs second") << QString("書庫" + QString(nul) + "*.lzh;*.exe" + nul + "実行ファイル" + nul
                                                    + "*.EXE" + nul)
                                         << QStringList{"書庫 (*.lzh *)", "実行ファイル (*)"} << 1;
    }
    void browseForFile()
    {
        QFETCH(QString, pairs);
        answer = "/home/u/pic.jpg";
        QCOMPARE(ClassMdl::BrowseForFile(0, pairs, tmp.path(), "イメージファイルの選択"), answer);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, DialogRequest::OpenFile);
        QTEST(asked[0].filters, "filters");
        QCOMPARE(asked[0].selectedFilter, 0);
        QTEST(asked[0].programFilter, "programFilter");
        QCOMPARE(asked[0].startFolder, tmp.path());
        answer.clear();
        // A start folder that is not there (no Documents folder yet) starts in the home folder.
        QCOMPARE(ClassMdl::BrowseForFile(0, pairs, tmp.path() + "/Documents", "t"), QString());
        QCOMPARE(asked[1].startFolder, QDir::homePath());
    }

    // The real dialog: the program filter lists folders and the files we may run, the next filter every file; a
    // missing start folder opens the home folder with nothing typed in the name box.
    void openDialogListsProgramsFirst()
    {
        platform::SetDialogHook({});
        const QString folder = tmp.path() + "/picker";
        QDir().mkpath(folder + "/sub");
        WriteFile(folder + "/notes.exe", "x");
        WriteFile(folder + "/run", "#!/bin/sh\n");
        QFile::setPermissions(folder + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QChar nul(0);
        const QString pairs = "実行ファイル" + QString(nul) + "*.exe;*.com" + nul + "全てのファイル" + nul + "*.*" + nul;
        QStringList shown[2];
        QString nameTyped = "?", startedIn;
        // Runs inside the dialog's own loop; what it finds is checked once the dialog is closed.
        auto inspect = [&](bool listing) {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (listing) {
                auto* view = dialog->findChild<QListView*>("listView");
                QAbstractItemModel* model = view->model();
                for (int filter = 0; filter < 2; ++filter) {
                    dialog->selectNameFilter(dialog->nameFilters()[filter]);
                    emit dialog->filterSelected(dialog->nameFilters()[filter]);
                    if (!QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) >= 2; }))
                        continue;   // left empty: the comparison below fails
                    QTest::qWait(50);   // the model fills in batches
                    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
                        shown[filter] << model->index(r, 0, view->rootIndex()).data().toString();
                    shown[filter].sort();
                }
            } else {
                nameTyped = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
                startedIn = dialog->directory().absolutePath();
            }
            dialog->reject();
        };
        QTimer::singleShot(0, [&] { inspect(true); });
        QCOMPARE(platform::PickOpenFile(0, pairs, folder, "実行ファイルの選択"), QString());
        QCOMPARE(shown[0], (QStringList{"run", "sub"}));
        QCOMPARE(shown[1], (QStringList{"notes.exe", "run", "sub"}));
        QTimer::singleShot(0, [&] { inspect(false); });
        QCOMPARE(platform::PickOpenFile(0, pairs, tmp.path() + "/Documents", "t"), QString());
        QCOMPARE(nameTyped, QString());
        QCOMPARE(startedIn, QDir::homePath());
    }

    void searchOpensFolderAndChecksOwnerText()
    {
        // The owner comes as text that must be a number: "12" is accepted, "abc" throws. The
        // folder goes to the program registered for inode/directory.
        ClassMdl::ShellSearchFilePath("12", Dir());
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched[0].program, QStringLiteral("/opt/brsk files/fm"));
        QCOMPARE(launched[0].arguments, QStringList{Dir()});
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClassMdl::ShellSearchFilePath("abc", Dir()));
    }

    void properties()
    {
        WriteFile(Dir() + "p.txt", "12345");
        FuncMdl::ShellShowProperties(0, Dir() + "p.txt");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, DialogRequest::Properties);
        QCOMPARE(asked[0].path, Dir() + "p.txt");
        // The dialogs themselves build without a person (never shown).
        platform::PropertiesDialog dialog(Dir() + "p.txt");
        QVERIFY(!dialog.windowTitle().isEmpty());
        // Octal 0750 split by digit: 7 is rwx for the owner, 5 is r-x for the group, 0 is --- for
        // others.
        QCOMPARE(platform::PermissionText(0750), QStringLiteral("rwxr-x---"));
        platform::OpenWithDialog chooser(Dir() + "p.txt");
        const auto* list = chooser.findChild<QListWidget*>();
        // With a single row the check of the order below would prove nothing.
        QVERIFY(list && list->count() >= 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Viewer"));   // the type's own program first
    }
};

// properties() builds real widgets, so this program needs the QApplication that QTEST_MAIN
// creates.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
