// The form controls against the members the windows use, and the control helpers on them.
#include "forms/DirList.h"
#include "forms/DriveList.h"
#include "forms/FileList.h"
#include "forms/FolderNames.h"
#include "forms/FormsError.h"
#include "forms/ListView.h"
#include "forms/MenuArray.h"
#include "forms/PathLabel.h"
#include "forms/Toolbar.h"
#include "platform/MessageBox.h"
#include "services/ControlHelpers.h"
#include "services/PathText.h"

#include "TestFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

namespace {

void MakeFolders(const QString& root, const QStringList& names)
{
    for (const QString& n : names)
        QVERIFY(QDir(root).mkpath(n));
}

void MakeFiles(const QString& folder, const QStringList& names)
{
    for (const QString& n : names)
        WriteFile(folder + QLatin1Char('/') + n, "x");
}

}

class TestControls : public QObject {
    Q_OBJECT
private slots:
    void folderListNumbering();
    void folderListRefusesMissingFolder();
    void goUpHighlightsFolderLeftAndScrolls();
    void enterKeepsTheFolderInPlace();
    void goUpAtRootChangesNothing();
    void enterSubfolder();
    void setPathDrvObVanishedFolder();
    void setPathDrvObEmptyGoesToProgramFolder();
    void dirListPathSlash();
    void folderListRefreshKeepsPlace();
    void pathLabelElidesInTheMiddle();
    void fileListPatternAndSelectionEvents();
    void fileListKindsAndHeldFills();
    void selectedFilePaths();
    void listRemoveCurrent_data();
    void listRemoveCurrent();
    void selectSameExtension();
    void invertSelection();
    void toolbarGroupsAndNumbers();
    void menuArrayKeepsIndexOrder();
    void listViewSameExtensionAndRemoval();
};

void TestControls::folderListNumbering()
{
    QTemporaryDir tmp;
    MakeFolders(tmp.path(), {"A/B/zeta", "A/B/Alpha", "A/B/beta", "A/B/.hidden"});
    DirList dir;
    QSignalSpy changes(&dir, &DirList::Change);
    dir.SetPath(tmp.path() + "/A/B/");
    QCOMPARE(changes.count(), 1);
    QCOMPARE(dir.Path(), tmp.path() + "/A/B");
    QCOMPARE(dir.ListIndex(), -1);
    QCOMPARE(dir.List(-1), tmp.path() + "/A/B");
    QCOMPARE(dir.List(-2), tmp.path() + "/A");
    // Subfolders in name order, letter case aside; hidden ones stay out as in the file list.
    QCOMPARE(dir.ListCount(), 3);
    QCOMPARE(dir.List(0), tmp.path() + "/A/B/Alpha");
    QCOMPARE(dir.List(1), tmp.path() + "/A/B/beta");
    QCOMPARE(dir.List(2), tmp.path() + "/A/B/zeta");
    QVERIFY_THROWS_EXCEPTION(FormsError, dir.List(3));
    // The same folder again is no change.
    dir.SetPath(tmp.path() + "/A/B");
    QCOMPARE(changes.count(), 1);
    // The native rows: the root first, the current folder's row last of the ancestors.
    QCOMPARE(dir.item(0)->text(), QStringLiteral("/"));
    QCOMPARE(dir.item(dir.currentRow())->text(), QStringLiteral("B"));
}

void TestControls::folderListRefusesMissingFolder()
{
    QTemporaryDir tmp;
    DirList dir;
    dir.SetPath(tmp.path());
    QSignalSpy changes(&dir, &DirList::Change);
    QVERIFY_THROWS_EXCEPTION(FormsError, dir.SetPath(tmp.path() + "/gone"));
    QVERIFY_THROWS_EXCEPTION(FormsError, dir.SetPath(QString()));
    QCOMPARE(dir.Path(), tmp.path());
    QCOMPARE(changes.count(), 0);
}

void TestControls::goUpHighlightsFolderLeftAndScrolls()
{
    // "b" and "Bx" begin like the folder left; an ancestor may too ("brsk-test..."), which must not be taken.
    QTemporaryDir tmp(QDir::tempPath() + "/b-XXXXXX");
    MakeFolders(tmp.path(), {"A/a1", "A/a2", "A/a3", "A/a4", "A/a5", "A/a6", "A/b", "A/Bx", "A/c1", "A/c2", "A/c3",
                             "A/c4", "A/c5", "A/c6", "A/c7"});
    DirList dir;
    dir.resize(200, 60);   // room for a few rows only, so that the list must scroll
    dir.show();
    dir.SetPath(tmp.path() + "/A/Bx");
    FuncMdl::DirListGoUpOrEnter(dir);
    QCOMPARE(dir.Path(), tmp.path() + "/A");
    QCOMPARE(dir.List(dir.ListIndex()), tmp.path() + "/A/Bx");
    const int row = dir.currentRow();
    QVERIFY(row >= 4);
    QCOMPARE(dir.indexAt(QPoint(5, 2)).row(), row - 3);
}

// Entering a folder from a list scrolled half-way keeps that folder's row under the pointer: a subfolder (whose
// row moves up to follow its parent) stays where it was clicked. (Where the list has too few rows to scroll by, the
// row moves as little as it can.)
void TestControls::enterKeepsTheFolderInPlace()
{
    QTemporaryDir tmp;
    QStringList folders;
    for (const char* name : {"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"})
        for (const char* sub : {"", "/x1", "/x2", "/x3", "/x4", "/x5", "/x6", "/x7"})
            folders << QString(name) + sub;
    const QString base = tmp.path() + "/d1/d2/d3/d4";   // ancestors enough to fill the view above
    MakeFolders(base, folders);
    DirList dir;
    dir.resize(200, 130);
    dir.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dir));
    for (int index : {5, 8, 0}) {
        dir.SetPath(base);
        const int row = index + int(dir.currentRow()) + 1;
        dir.scrollToItem(dir.item(row - 2), QAbstractItemView::PositionAtTop);   // two rows above it in view
        dir.SetListIndex(index);
        const QString picked = dir.List(index);
        const int y = dir.visualItemRect(dir.item(row)).top();
        FuncMdl::DirListGoUpOrEnter(dir);
        QCOMPARE(dir.Path(), picked);
        QCOMPARE(dir.visualItemRect(dir.item(dir.currentRow())).top(), y);
    }
}

void TestControls::goUpAtRootChangesNothing()
{
    DirList dir;
    dir.SetPath("/");
    QSignalSpy changes(&dir, &DirList::Change);
    QVERIFY_THROWS_EXCEPTION(FormsError, dir.List(-2));
    FuncMdl::DirListGoUpOrEnter(dir);
    QCOMPARE(dir.Path(), QStringLiteral("/"));
    QCOMPARE(changes.count(), 0);
}

void TestControls::enterSubfolder()
{
    QTemporaryDir tmp;
    MakeFolders(tmp.path(), {"one", "two"});
    DirList dir;
    dir.SetPath(tmp.path());
    dir.SetListIndex(1);
    QCOMPARE(dir.ListIndex(), 1);
    FuncMdl::DirListGoUpOrEnter(dir);
    QCOMPARE(dir.Path(), tmp.path() + "/two");
    QCOMPARE(dir.ListIndex(), -1);
}

void TestControls::setPathDrvObVanishedFolder()
{
    QTemporaryDir tmp;
    DirList dir;
    DriveList drive;
    dir.SetPath(tmp.path());
    platform::MessageBoxRecorder boxes;
    const QString gone = tmp.path() + "/vanished";
    FuncMdl::SetPathDrvOb(gone, dir, drive);
    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].style, 16);
    QCOMPARE(boxes.calls[0].title, QStringLiteral("BrskSrc"));
    QCOMPARE(boxes.calls[0].text, QStringLiteral("パス移動:SetPathDrvOb関数内にて発生\r\n\r\n") + gone
                                      + QStringLiteral("\r\n\r\nファイル、またはパスが削除されているか存在しません。"));
    QCOMPARE(dir.Path(), tmp.path());
}

void TestControls::setPathDrvObEmptyGoesToProgramFolder()
{
    QTemporaryDir tmp;
    DirList dir;
    DriveList drive;
    dir.SetPath(tmp.path());
    platform::MessageBoxRecorder boxes;
    FuncMdl::SetPathDrvOb(QString(), dir, drive);
    QCOMPARE(boxes.calls.size(), size_t(0));
    QCOMPARE(dir.Path() + "/", FuncMdl::GetAppPath());
    QCOMPARE(drive.Drive(), FuncMdl::GetDriveRoot(FuncMdl::GetAppPath()));
}

void TestControls::dirListPathSlash()
{
    QTemporaryDir tmp;
    DirList dir;
    dir.SetPath("/");
    QCOMPARE(FuncMdl::GetDirListPath(dir, true), QStringLiteral("/"));
    dir.SetPath(tmp.path());
    QCOMPARE(FuncMdl::GetDirListPath(dir, true), tmp.path() + "/");
    QCOMPARE(FuncMdl::GetDirListPath(dir, false), tmp.path());
}

void TestControls::fileListPatternAndSelectionEvents()
{
    QTemporaryDir tmp;
    MakeFiles(tmp.path(), {"b.ZIP", "a.lzh", "c.txt", ".hidden.lzh", "noext"});
    MakeFolders(tmp.path(), {"folder.lzh"});
    FileList files;
    files.SetPath(tmp.path());
    QCOMPARE(files.ListCount(), 4);   // no folders, no hidden names; "*.*" takes names without a dot
    files.SetPattern("*.lzh;*.zip");
    QCOMPARE(files.ListCount(), 2);
    QCOMPARE(files.List(0), QStringLiteral("a.lzh"));
    QCOMPARE(files.List(1), QStringLiteral("b.ZIP"));

    // Code that selects fires no Click; the user's selection does.
    QSignalSpy clicks(&files, &FileList::Click);
    files.SetSelected(0, true);
    FuncMdl::LbSetSel(&files, 1, true);
    QCOMPARE(FuncMdl::LbGetSelCount(&files), 2);
    QCOMPARE(clicks.count(), 0);
    files.show();
    QTest::mouseClick(files.viewport(), Qt::LeftButton, {}, files.visualItemRect(files.item(1)).center());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(FuncMdl::LbGetSelCount(&files), 1);
    QCOMPARE(files.ListIndex(), 1);
}

// What counts as a file: links to files and broken links do, links to folders do not. While held, moves and
// refreshes wait for the release, which shows the last folder asked for.
void TestControls::fileListKindsAndHeldFills()
{
    QTemporaryDir tmp;
    MakeFiles(tmp.path(), {"b.txt", "C.txt", "a.txt"});
    MakeFolders(tmp.path(), {"sub"});
    MakeFiles(tmp.path() + "/sub", {"inner.txt"});
    QVERIFY(QFile::link("b.txt", tmp.path() + "/to-file"));
    QVERIFY(QFile::link("gone", tmp.path() + "/broken"));
    QVERIFY(QFile::link("sub", tmp.path() + "/to-folder"));
    FileList files;
    files.SetPath(tmp.path());
    QStringList rows;
    for (int i = 0; i < files.ListCount(); ++i)
        rows << files.List(i);
    QCOMPARE(rows, (QStringList{"a.txt", "b.txt", "broken", "C.txt", "to-file"}));

    files.HoldFills();
    files.SetPath(tmp.path() + "/sub");
    files.Refresh();
    QCOMPARE(files.Path(), tmp.path() + "/sub");
    QCOMPARE(files.ListCount(), 5);   // not read yet
    files.ReleaseFills();
    QCOMPARE(files.ListCount(), 1);
    QCOMPARE(files.List(0), QStringLiteral("inner.txt"));

    // One read per poll: inside it the folder is read once, and what it read is forgotten with it.
    {
        const FolderReadOnce once;
        files.Refresh();
        MakeFiles(tmp.path() + "/sub", {"late.txt"});
        files.Refresh();
        QCOMPARE(files.ListCount(), 1);
    }
    files.Refresh();
    QCOMPARE(files.ListCount(), 2);
}

void TestControls::selectedFilePaths()
{
    QTemporaryDir tmp;
    MakeFiles(tmp.path(), {"one.lzh", "two.zip", "three.tar"});
    DirList dir;
    dir.SetPath(tmp.path());
    FileList files;
    files.SetPath(tmp.path());
    QStringList paths;
    FuncMdl::GetSelectedFiles(paths, dir, files);
    QVERIFY(paths.isEmpty());
    QCOMPARE(FuncMdl::GetSelectedFilesNul(dir, files), QString());
    QVERIFY_THROWS_EXCEPTION(FormsError, FuncMdl::GetSelectedFilePath(dir, files));   // no current row

    files.SetSelected(0, true);   // one.lzh
    files.SetSelected(2, true);   // two.zip
    files.SetListIndex(2);
    const QString base = tmp.path() + "/";
    QCOMPARE(FuncMdl::GetSelectedFilePath(dir, files), base + "two.zip");
    FuncMdl::GetSelectedFiles(paths, dir, files);
    QCOMPARE(paths, QStringList({base + "one.lzh", base + "two.zip"}));
    QCOMPARE(FuncMdl::GetSelectedFilesNul(dir, files),
             base + "one.lzh" + QChar(0) + base + "two.zip" + QChar(0) + QChar(0));
}

void TestControls::listRemoveCurrent_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("selected");
    QTest::newRow("last of three") << 3 << 2 << 2 << 1;
    QTest::newRow("first of three") << 3 << 0 << 2 << 0;
    QTest::newRow("only row") << 1 << 0 << 0 << -1;
    QTest::newRow("no current row") << 2 << -1 << 2 << -1;
}

void TestControls::listRemoveCurrent()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, left);
    QFETCH(int, selected);
    QListWidget list;
    for (int i = 0; i < rows; ++i)
        list.addItem(QString::number(i));
    list.setCurrentRow(current);
    FuncMdl::ListRemoveCurrent(list);
    QCOMPARE(list.count(), left);
    QCOMPARE(list.currentRow(), selected);
}

void TestControls::selectSameExtension()
{
    QTemporaryDir tmp;
    MakeFiles(tmp.path(), {"a.LZH", "b.lzh", "c.Lzh", "d.zip", "lzh"});
    FileList files;
    files.SetPath(tmp.path());
    files.SetSelected(3, true);   // d.zip, to be deselected
    files.SetListIndex(0);
    FuncMdl::FileListSelectSameExt(files);
    QCOMPARE(files.Selected(0), true);
    QCOMPARE(files.Selected(1), true);
    QCOMPARE(files.Selected(2), true);
    QCOMPARE(files.Selected(3), false);
    QCOMPARE(files.Selected(4), true);   // a name without a dot is its own extension

    FileList empty;
    empty.SetPath(tmp.path() + "/");
    empty.SetPattern("*.none");
    FuncMdl::FileListSelectSameExt(empty);   // nothing to do, no error
}

void TestControls::invertSelection()
{
    QTemporaryDir tmp;
    MakeFiles(tmp.path(), {"1", "2", "3"});
    FileList files;
    files.SetPath(tmp.path());
    files.SetSelected(1, true);
    QSignalSpy clicks(&files, &FileList::Click);
    FuncMdl::FileListInvertSel(files);
    QCOMPARE(files.Selected(0), true);
    QCOMPARE(files.Selected(1), false);
    QCOMPARE(files.Selected(2), true);
    QCOMPARE(clicks.count(), 0);
}

void TestControls::toolbarGroupsAndNumbers()
{
    Toolbar bar;
    QCOMPARE(bar.ButtonsAdd("One", 1, Toolbar::tbrDefault), 1);
    bar.ButtonsAdd("Sep", 0, Toolbar::tbrSeparator);
    bar.ButtonsAdd("All", 2, Toolbar::tbrButtonGroup);
    bar.ButtonsAdd("Some", 3, Toolbar::tbrButtonGroup);
    bar.ButtonsAdd("Sep2", 0, Toolbar::tbrSeparator);
    bar.ButtonsAdd("Other", 4, Toolbar::tbrButtonGroup);   // a group of its own, after a separator
    QCOMPARE(bar.ButtonsCount(), 6);
    QCOMPARE(bar.Key(4), QStringLiteral("Some"));
    bar.SetValue(3, true);
    bar.SetValue(6, true);
    bar.SetValue(4, true);
    QCOMPARE(bar.Value(3), false);
    QCOMPARE(bar.Value(4), true);
    QCOMPARE(bar.Value(6), true);
    QVERIFY_THROWS_EXCEPTION(FormsError, bar.Key(0));
    QVERIFY_THROWS_EXCEPTION(FormsError, bar.SetEnabled(7, false));

    QSignalSpy clicks(&bar, &Toolbar::ButtonClick);
    bar.Action(1)->trigger();
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), 1);
}

void TestControls::menuArrayKeepsIndexOrder()
{
    QMenu menu;
    MenuArray first(&menu);
    first.Add(0, "zero");
    first.Add(1, "-");
    QAction* tail = menu.addAction("tail");
    MenuArray viewers(&menu, tail);
    viewers.Add(5, "five");
    viewers.Add(3, "three");
    first.Add(2, "two");
    QStringList captions;
    for (QAction* a : menu.actions())
        captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(captions, QStringList({"zero", "-", "two", "three", "five", "tail"}));
    // A separator keeps no text: the menu would draw it as a heading beside the line.
    QVERIFY(first.Item(1)->text().isEmpty());
    QCOMPARE(viewers.LBound(), 3);
    QCOMPARE(viewers.UBound(), 5);
    QVERIFY(!viewers.Exists(4));
    QVERIFY_THROWS_EXCEPTION(FormsError, viewers.Item(4));
    QSignalSpy clicks(&viewers, &MenuArray::Click);
    viewers.Item(5)->trigger();
    QCOMPARE(clicks.at(0).at(0).toInt(), 5);
}

void TestControls::listViewSameExtensionAndRemoval()
{
    ListView view;
    view.ColumnHeadersAdd("name");
    for (const char* name : {"doc/a.TXT", "b.txt", "dir/", "c.bin", "DIR/"})
        view.ListItemsAdd(QString::fromLatin1(name));
    view.SetSelectedItem(1);
    FuncMdl::LvSelectSameExt(view);
    QCOMPARE(view.ItemSelected(1), true);
    QCOMPARE(view.ItemSelected(2), true);
    QCOMPARE(view.ItemSelected(4), false);
    QCOMPARE(FuncMdl::LvGetSelectedCount(&view), 2);

    view.SetItemSelected(1, false);
    view.SetItemSelected(3, true);   // a folder row leaves with the others
    FuncMdl::LvRemoveSelectedItems(view);
    QCOMPARE(view.ListItemsCount(), 3);
    QCOMPARE(view.ItemText(1), QStringLiteral("doc/a.TXT"));
    QCOMPARE(view.ItemText(2), QStringLiteral("c.bin"));
    QCOMPARE(view.ItemText(3), QStringLiteral("DIR/"));
    QCOMPARE(FuncMdl::LvAutoSizeColumns(&view, 0), 0);
}

void TestControls::folderListRefreshKeepsPlace()
{
    QTemporaryDir tmp;
    QStringList names;
    for (int i = 0; i < 80; ++i)
        names.append(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')));
    MakeFolders(tmp.path(), names);
    DirList dir;
    dir.resize(150, 120);
    dir.show();
    dir.SetPath(tmp.path());
    dir.SetListIndex(40);
    dir.verticalScrollBar()->setValue(dir.verticalScrollBar()->maximum() / 2);
    const int scroll = dir.verticalScrollBar()->value();
    QVERIFY(scroll > 0);

    // A change among the folder's files (what a busy folder's poll sees) leaves the list alone.
    MakeFiles(tmp.path(), {"new.txt"});
    dir.Refresh();
    QCOMPARE(dir.verticalScrollBar()->value(), scroll);
    QCOMPARE(dir.ListIndex(), 40);

    // A new subfolder is shown; the highlighted folder and the scroll position stay.
    MakeFolders(tmp.path(), {"a-new"});
    dir.Refresh();
    QCOMPARE(dir.ListCount(), 81);
    QCOMPARE(dir.List(dir.ListIndex()), tmp.path() + "/f40");
    QCOMPARE(dir.verticalScrollBar()->value(), scroll);
}

void TestControls::pathLabelElidesInTheMiddle()
{
    PathLabel label;
    label.resize(160, 20);
    label.show();
    const QString path = QStringLiteral("/home/user/") + QString(80, u'x') + QStringLiteral("/archive.lzh");
    label.setText(path);
    QCOMPARE(label.text(), path);   // what the commands read stays whole
    const QString shown = label.ShownText();
    QVERIFY2(shown.contains(QChar(0x2026)) && shown.startsWith(u"/home") && shown.endsWith(u".lzh"), qPrintable(shown));
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(&label, &tip);
    QCOMPARE(QToolTip::text(), path);
    label.setText(QStringLiteral("/a.lzh"));
    QCOMPARE(label.ShownText(), QStringLiteral("/a.lzh"));
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
