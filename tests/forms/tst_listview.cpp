#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "forms/ImageList.h"
#include "forms/ListView.h"
#include "forms/ListViewModel.h"

namespace {

// Column 1: the size as decimal text; column 2: the CRC in hexadecimal.
class TestFormat final : public RowFormat {
public:
    QString CellText(const ListRecord& r, int column) const override
    {
        if (column == 1)
            return QString::number(r.size);
        if (column == 2)
            return QString::number(r.crc, 16);
        return {};
    }
};

ListRecord Sized(uint64_t size, uint32_t crc = 0)
{
    ListRecord r;
    r.size = size;
    r.crc = crc;
    return r;
}

}

class TstListView : public QObject {
    Q_OBJECT
private slots:
    void columnsAndCells()
    {
        ListView lv;
        QCOMPARE(lv.ColumnHeadersAdd("名前"), 1);
        QCOMPARE(lv.ColumnHeadersAdd("サイズ", ListView::lvwColumnRight), 2);
        QCOMPARE(lv.ColumnHeadersAdd("CRC", ListView::lvwColumnCenter), 3);
        QCOMPARE(lv.ColumnHeaderText(2), QStringLiteral("サイズ"));
        QCOMPARE(lv.ColumnHeaderAlignment(3), int(ListView::lvwColumnCenter));
        const int item = lv.ListItemsAdd("a.txt");
        lv.SetSubItem(item, 1, "1.00KB");
        lv.SetSubItem(item, 2, "0A1F");
        QCOMPARE(lv.ItemText(1), QStringLiteral("a.txt"));
        QCOMPARE(lv.SubItem(1, 1), QStringLiteral("1.00KB"));
        QCOMPARE(lv.SubItem(1, 2), QStringLiteral("0A1F"));
        QCOMPARE(lv.SubItem(1, 5), QString());   // a cell never set reads empty
        // The views draw what the model says: alignment per column, the first always from the left.
        const QAbstractItemModel* m = lv.Model();
        QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("サイズ"));
        QCOMPARE(Qt::Alignment(m->data(m->index(0, 1), Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        QCOMPARE(Qt::Alignment(m->data(m->index(0, 2), Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, lv.ItemText(2));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, lv.ItemText(0));
    }

    // Rows reach the views in one insertion, however many were added.
    void rowsArriveInOneBatch()
    {
        ListView lv;
        lv.ColumnHeadersAdd("名前");
        QSignalSpy inserted(lv.Model(), &QAbstractItemModel::rowsInserted);
        for (int i = 0; i < 5000; ++i)
            lv.SetSubItem(lv.ListItemsAdd(QString::number(i)), 1, "x");
        QCOMPARE(lv.ListItemsCount(), 5000);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(lv.ItemText(5000), QStringLiteral("4999"));   // a read hands the rows over
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(lv.Model()->rowCount(), 5000);
        lv.ListItemsAdd("late");
        QTRY_COMPARE(lv.Model()->rowCount(), 5001);   // and so does the event loop
        QCOMPARE(inserted.count(), 2);
    }

    // Rows of a long listing keep numbers and make their texts when read: the texts are those a text row would
    // show, an edit or a sub-item set on such a row is kept, sorting and clearing work on them alike.
    void recordRows()
    {
        ListView lv;
        lv.ColumnHeadersAdd("名前");
        lv.ColumnHeadersAdd("サイズ");
        lv.ColumnHeadersAdd("CRC");
        const auto format = std::make_shared<TestFormat>();
        const QString longName = QString(40000, u'長') + QStringLiteral(".txt");
        lv.ListItemsAddRecord(QStringLiteral("日本語/ファイル.txt"), Sized(10, 0xbeef), format);
        lv.ListItemsAddRecord(QStringLiteral("a"), Sized(9), format, QString(), QStringLiteral("key"));
        lv.ListItemsAddRecord(longName, Sized(1), format);
        lv.ListItemsAddRecord(QString(), Sized(95), format);
        QCOMPARE(lv.ListItemsCount(), 4);
        QCOMPARE(lv.ItemText(1), QStringLiteral("日本語/ファイル.txt"));
        QCOMPARE(lv.SubItem(1, 1), QStringLiteral("10"));
        QCOMPARE(lv.SubItem(1, 2), QStringLiteral("beef"));
        QCOMPARE(lv.SubItem(1, 5), QString());
        QCOMPARE(lv.ItemText(3), longName);
        QCOMPARE(lv.ItemText(4), QString());
        QCOMPARE(lv.ItemSmallIcon(2), QStringLiteral("key"));
        QCOMPARE(lv.Model()->data(lv.Model()->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("10"));

        lv.SetItemText(2, QStringLiteral("renamed"));
        lv.SetSubItem(3, 2, QStringLiteral("set"));
        QCOMPARE(lv.ItemText(2), QStringLiteral("renamed"));
        QCOMPARE(lv.SubItem(2, 1), QStringLiteral("9"));
        QCOMPARE(lv.SubItem(3, 2), QStringLiteral("set"));
        QCOMPARE(lv.SubItem(3, 1), QStringLiteral("1"));

        lv.SetSelectedItem(2);   // "renamed"
        lv.SetSortKey(1);
        lv.SetSorted(true);
        QStringList sizes;
        for (int i = 1; i <= lv.ListItemsCount(); ++i)
            sizes << lv.SubItem(i, 1);
        QCOMPARE(sizes, (QStringList{"1", "10", "9", "95"}));   // texts compared, as for text rows
        QCOMPARE(lv.ItemText(lv.SelectedItem()), QStringLiteral("renamed"));
        lv.ListItemsRemove(1);
        QCOMPARE(lv.ItemText(1), QStringLiteral("日本語/ファイル.txt"));

        lv.SetSorted(false);
        lv.ListItemsClear();
        QCOMPARE(lv.ListItemsCount(), 0);
        lv.ListItemsAddRecord(QStringLiteral("next"), Sized(7), std::make_shared<TestFormat>());
        QCOMPARE(lv.SubItem(1, 1), QStringLiteral("7"));
    }

    void selectionIsSharedByAllViews()
    {
        ListView lv;
        lv.ColumnHeadersAdd("名前");
        for (const char* t : {"a", "b", "c", "d"})
            lv.ListItemsAdd(t);
        QCOMPARE(lv.SelectedItem(), 0);
        lv.SetItemSelected(2, true);
        lv.SetItemSelected(4, true);
        QCOMPARE(lv.SelectedCount(), 2);
        for (int view : {ListView::lvwIcon, ListView::lvwSmallIcon, ListView::lvwList, ListView::lvwReport}) {
            lv.SetView(view);
            QCOMPARE(lv.View(), view);
            QVERIFY(lv.ItemSelected(2) && lv.ItemSelected(4) && !lv.ItemSelected(1));
        }
        QCOMPARE(lv.FindItem("C"), 2);   // whole text, letter case ignored
        QCOMPARE(lv.FindItem("c "), -1);
        QVERIFY(lv.hWnd() != 0 && lv.hWnd() == lv.hWnd());
        lv.SetSelectedItem(3);
        QCOMPARE(lv.SelectedItem(), 3);
        QCOMPARE(lv.SelectedCount(), 1);
        lv.ListItemsRemove(1);
        QCOMPARE(lv.ListItemsCount(), 3);
        QCOMPARE(lv.ItemText(1), QStringLiteral("b"));
        QCOMPARE(lv.SelectedItem(), 2);   // the focused row moves with its row
        lv.ListItemsClear();
        QCOMPARE(lv.ListItemsCount(), 0);
        QCOMPARE(lv.SelectedItem(), 0);
        QCOMPARE(lv.ColumnHeadersCount(), 1);   // clearing rows keeps the headers
        lv.ColumnHeadersClear();
        QCOMPARE(lv.ColumnHeadersCount(), 0);
    }

    void iconsByKey()
    {
        ImageList small(QSize(16, 16)), large(QSize(32, 32));
        QPixmap red(16, 16), blue(32, 32);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        QVERIFY(small.Add("k", QIcon(red)));
        QVERIFY(!small.Add("k", QIcon(blue)));   // a key is stored once
        QVERIFY(!small.Exists("K"));             // and compared exactly
        QVERIFY(large.Add("k:Large", QIcon(blue)));
        QCOMPARE(small.Count(), 1);
        ListView lv;
        lv.SetSmallIcons(&small);
        lv.SetIcons(&large);
        lv.ColumnHeadersAdd("名前");
        lv.ListItemsAdd("with", "k:Large", "k");
        lv.ListItemsAdd("without");
        lv.ListItemsAdd("unknown key", "nope", "nope");
        lv.Flush();
        const QAbstractItemModel* m = lv.Model();
        auto iconColor = [&](int row, int size) {
            const QIcon icon = m->data(m->index(row, 0), Qt::DecorationRole).value<QIcon>();
            return icon.isNull() ? QColor() : QColor(icon.pixmap(size).toImage().pixel(1, 1));
        };
        QCOMPARE(iconColor(0, 16), QColor(Qt::red));
        QVERIFY(!iconColor(1, 16).isValid());
        QVERIFY(!iconColor(2, 16).isValid());
        lv.SetView(ListView::lvwIcon);   // the icon view shows the large images
        QCOMPARE(iconColor(0, 32), QColor(Qt::blue));
        lv.SetView(ListView::lvwReport);
        QCOMPARE(iconColor(0, 16), QColor(Qt::red));
    }

    void sorting_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("name ascending") << 0 << int(ListView::lvwAscending) << QStringList{"a", "B", "c", "D"};
        QTest::newRow("name descending") << 0 << int(ListView::lvwDescending) << QStringList{"D", "c", "B", "a"};
        // Texts are compared, so 10 sorts before 9; equal texts keep their order.
        QTest::newRow("size as text") << 1 << int(ListView::lvwAscending) << QStringList{"D", "c", "a", "B"};
    }
    void sorting()
    {
        QFETCH(int, key);
        QFETCH(int, order);
        QFETCH(QStringList, texts);
        ListView lv;
        lv.ColumnHeadersAdd("名前");
        lv.ColumnHeadersAdd("サイズ");
        const QList<QPair<QString, QString>> rows{{"c", "10"}, {"a", "9"}, {"D", "1"}, {"B", "9"}};
        for (const auto& [t, s] : rows)
            lv.SetSubItem(lv.ListItemsAdd(t), 1, s);
        lv.SetSelectedItem(2);   // "a"
        lv.SetSortKey(key);
        lv.SetSortOrder(order);
        lv.SetSorted(true);
        QStringList got;
        for (int i = 1; i <= lv.ListItemsCount(); ++i)
            got << lv.ItemText(i);
        QCOMPARE(got, texts);
        QCOMPARE(lv.ItemText(lv.SelectedItem()), QStringLiteral("a"));   // the focus stays on its row
        // Rows added while sorting is on take their place in the order.
        lv.SetSubItem(lv.ListItemsAdd("b2"), 1, "95");
        lv.SetSubItem(lv.ListItemsAdd("0"), 1, "0");
        QCOMPARE(lv.ListItemsCount(), 6);
        for (int i = 2; i <= lv.ListItemsCount(); ++i) {
            const int c = QString::compare(lv.SubItem(i - 1, key), lv.SubItem(i, key), Qt::CaseInsensitive);
            QVERIFY2(order == ListView::lvwAscending ? c <= 0 : c >= 0, qPrintable(QString::number(i)));
        }
    }

    void columnClickAndKeys()
    {
        ListView lv;
        lv.ColumnHeadersAdd("名前");
        lv.ColumnHeadersAdd("種類");
        lv.ListItemsAdd("a");
        lv.resize(300, 200);
        lv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lv));
        QSignalSpy clicks(&lv, &ListView::ColumnClick);
        QHeaderView* header = lv.ReportView()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).toInt(), 1);
        QList<QList<QVariant>> keys;
        connect(&lv, &ListView::KeyUp, this, [&](int key, int shift) {
            if (key < 16 || key > 18)   // the modifier keys' own releases
                keys.append({key, shift});
        });
        lv.ReportView()->setFocus();
        QTest::keyRelease(lv.ReportView(), Qt::Key_F2);
        QTest::keyRelease(lv.ReportView(), Qt::Key_X, Qt::ControlModifier);
        QTest::keyRelease(lv.ReportView(), Qt::Key_Return, Qt::AltModifier);
        QCOMPARE(keys.count(), 3);
        QCOMPARE(keys.at(0), (QList<QVariant>{113, 0}));
        QCOMPARE(keys.at(1), (QList<QVariant>{88, 2}));
        QCOMPARE(keys.at(2), (QList<QVariant>{13, 4}));
    }

    void labelEdit_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("shown");
        QTest::newRow("kept") << false << "new.txt";
        QTest::newRow("cancelled") << true << "old.txt";
    }
    void labelEdit()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, shown);
        ListView lv;
        lv.ColumnHeadersAdd("名前");
        lv.ListItemsAdd("old.txt");
        lv.SetLabelEdit(ListView::lvwManual);
        QString seen;
        connect(&lv, &ListView::AfterLabelEdit, this, [&](bool& c, const QString& text) {
            seen = text;
            c = cancel;
        });
        lv.Flush();
        // The in-place editor hands its text to the model; the handler may refuse it.
        QVERIFY(lv.Model()->setData(lv.Model()->index(0, 0), QStringLiteral("new.txt"), Qt::EditRole) == !cancel);
        QCOMPARE(seen, QStringLiteral("new.txt"));
        QCOMPARE(lv.ItemText(1), shown);
    }

    // Clicking a selected row again, slower than a double click, selects; only StartLabelEdit opens the editor.
    void editStartsOnlyByCommand()
    {
        ListView lv;
        lv.resize(300, 200);
        lv.ColumnHeadersAdd("名前");
        lv.ListItemsAdd("a.txt");
        lv.ListItemsAdd("b.txt");
        lv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lv));
        QTreeView* view = lv.ReportView();
        const auto editorOpen = [view] {
            const auto editors = view->viewport()->findChildren<QLineEdit*>();
            return std::any_of(editors.begin(), editors.end(), [](QLineEdit* e) { return e->isVisible(); });
        };
        const QPoint row = view->visualRect(lv.Model()->index(0, 0)).center();
        for (int mode : {int(ListView::lvwAutomatic), int(ListView::lvwManual)}) {
            lv.SetLabelEdit(mode);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row);
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row);
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            QVERIFY2(!editorOpen(), "a click opened the editor");
            QCOMPARE(lv.SelectedItem(), 1);
        }
        lv.StartLabelEdit();
        QVERIFY(editorOpen());
    }

    // With grid lines on, the selected row's name is still drawn in the palette's highlight, with or without
    // whole-row selection; a row that is not selected keeps the base colour.
    void gridLinesKeepSelectionColours()
    {
        for (bool fullRow : {true, false}) {
            ListView lv;
            lv.resize(300, 200);
            lv.ColumnHeadersAdd("名前");
            lv.ColumnHeadersAdd("サイズ");
            for (const char* name : {"a.txt", "b.txt"})
                lv.SetSubItem(lv.ListItemsAdd(name), 1, "1KB");
            lv.SetFullRowSelect(fullRow);
            lv.SetGridLines(true);
            lv.show();
            QVERIFY(QTest::qWaitForWindowExposed(&lv));
            lv.SetSelectedItem(1);
            lv.ReportView()->setFocus();
            QTest::qWait(50);
            QTreeView* view = lv.ReportView();
            const QImage shot = view->viewport()->grab().toImage();
            const QRect selected = view->visualRect(lv.Model()->index(0, 0));
            const QRect other = view->visualRect(lv.Model()->index(1, 0));
            // A point right of the name, inside the first cell: no text, no grid line.
            const QPoint inSelected(selected.right() - 4, selected.center().y());
            const QPoint inOther(other.right() - 4, other.center().y());
            const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
            const auto near = [](QColor a, QColor b) {
                return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 12;
            };
            QVERIFY2(near(shot.pixel(inSelected), highlight), qPrintable(QColor(shot.pixel(inSelected)).name()));
            QVERIFY(!near(shot.pixel(inOther), highlight));
            // Without whole-row selection the next column is drawn as not selected, yet the row is selected
            // whole, also by a click on that column: the commands see the rows picked.
            const QPoint nextColumn = view->visualRect(lv.Model()->index(0, 1)).center() + QPoint(20, 0);
            QCOMPARE(near(shot.pixel(nextColumn), highlight), fullRow);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              view->visualRect(lv.Model()->index(1, 1)).center());
            QCOMPARE(lv.SelectedCount(), 2);
            QVERIFY(lv.ItemSelected(2));
        }
    }

    void autoSize()
    {
        ListView lv;
        QCOMPARE(lv.LvAutoSizeColumns(0), 0);
        lv.ColumnHeadersAdd("名");
        lv.ColumnHeadersAdd("とても長い見出しの列");
        lv.SetColumnWidth(1, 10);
        lv.SetColumnWidth(2, 10);
        const int untouched = lv.ColumnWidth(2);
        const int item = lv.ListItemsAdd("short");
        lv.SetSubItem(item, 1, "x");
        lv.ListItemsAdd(QString(80, u'W'));
        QCOMPARE(lv.LvAutoSizeColumns(1), 1);
        const QFontMetrics fm(lv.ReportView()->font());
        QVERIFY(lv.ColumnWidth(1) >= fm.horizontalAdvance(QString(80, u'W')));
        QCOMPARE(lv.ColumnWidth(2), untouched);   // only the columns asked for
        lv.LvAutoSizeColumns(2);
        QVERIFY(lv.ColumnWidth(2) >= QFontMetrics(lv.ReportView()->header()->font())
                                         .horizontalAdvance(QStringLiteral("とても長い見出しの列")));
        // A long list still fits its widest text.
        ListView big;
        big.ColumnHeadersAdd("名前");
        for (int i = 0; i < 20000; ++i)
            big.ListItemsAdd(i == 12345 ? QString(60, u'M') : QStringLiteral("file%1.txt").arg(i));
        big.LvAutoSizeColumns(1);
        QVERIFY(big.ColumnWidth(1) >= fm.horizontalAdvance(QString(60, u'M')));
    }
};

QTEST_MAIN(TstListView)
#include "tst_listview.moc"
