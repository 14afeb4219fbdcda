#include "forms/ListView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <stdexcept>

#include "forms/ImageList.h"
#include "forms/ListViewModel.h"
#include "forms/VirtualKeys.h"
#include "platform/WindowHandle.h"

namespace {

// Weight of a text for picking the widest candidates: wide (CJK) characters count twice.
int TextWeight(const QString& s)
{
    int w = int(s.size());
    for (QChar c : s)
        w += c.unicode() >= 0x1100 ? 1 : 0;
    return w;
}

// Rows are always selected whole, so that every command sees the rows a user picked; without whole-row
// selection only the name is drawn selected.
class NameOnlySelection : public QStyledItemDelegate {
public:
    NameOnlySelection(const bool& fullRow, QObject* parent) : QStyledItemDelegate(parent), fullRow_(fullRow) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!fullRow_ && index.column() > 0)
            option->state &= ~QStyle::State_Selected;
    }

private:
    const bool& fullRow_;
};

constexpr int kMeasureAllRows = 4000;   // beyond this, only the heaviest texts of a column are measured
constexpr int kMeasureCandidates = 256;

}

ListView::ListView(QWidget* parent)
    : QWidget(parent), model_(new ListViewModel(this)), report_(new QTreeView(this)), icons_(new QListView(this)),
      stack_(new QStackedLayout(this))
{
    stack_->setContentsMargins(0, 0, 0, 0);
    report_->setModel(model_);
    report_->setRootIsDecorated(false);
    report_->setItemsExpandable(false);
    report_->setUniformRowHeights(true);
    report_->setAllColumnsShowFocus(true);
    report_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    report_->setSelectionBehavior(QAbstractItemView::SelectRows);
    report_->setItemDelegate(new NameOnlySelection(fullRowSelect_, report_));
    report_->setIconSize(QSize(16, 16));
    report_->header()->setSectionsClickable(true);
    report_->header()->setStretchLastSection(false);
    report_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(report_->header(), &QHeaderView::sectionClicked, this, [this](int section) { emit ColumnClick(section); });

    icons_->setModel(model_);
    icons_->setSelectionModel(report_->selectionModel());
    icons_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    icons_->setUniformItemSizes(true);
    icons_->setLayoutMode(QListView::Batched);
    icons_->setBatchSize(2000);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setMovement(QListView::Static);

    stack_->addWidget(report_);
    stack_->addWidget(icons_);
    stack_->setCurrentWidget(report_);

    model_->SetEditCheck([this](int, const QString& text) {
        bool cancel = false;
        emit AfterLabelEdit(cancel, text);
        return !cancel;
    });
    SetLabelEdit(lvwAutomatic);

    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(report_), static_cast<QAbstractItemView*>(icons_)}) {
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
    }
}

ListView::~ListView() = default;

int ListView::Row(int item) const
{
    Flush();
    if (item < 1 || item > model_->RowCount())
        throw std::out_of_range("list item index out of range");
    return item - 1;
}

void ListView::ScheduleFlush()
{
    sortDirty_ = sorted_;
    if (flushQueued_)
        return;
    flushQueued_ = true;
    QTimer::singleShot(0, this, [this] { Flush(); });
}

void ListView::Flush() const
{
    flushQueued_ = false;
    model_->Flush();
    if (sortDirty_)
        ApplySort();
}

void ListView::ApplySort() const
{
    sortDirty_ = false;
    if (sorted_)
        model_->SortRows(sortKey_, sortOrder_ == lvwDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int ListView::ColumnHeadersAdd(const QString& caption, int alignment)
{
    model_->AddColumn(caption, alignment);
    return model_->ColumnCount();
}

int ListView::ColumnHeadersCount() const { return model_->ColumnCount(); }

QString ListView::ColumnHeaderText(int column) const { return model_->ColumnCaption(column - 1); }

int ListView::ColumnHeaderAlignment(int column) const { return model_->ColumnAlignment(column - 1); }

int ListView::ColumnWidth(int column) const { return report_->columnWidth(column - 1); }

void ListView::SetColumnWidth(int column, int width) { report_->setColumnWidth(column - 1, width); }

void ListView::ColumnHeadersClear() { model_->ClearColumns(); }

int ListView::ListItemsAdd(const QString& text, const QString& largeIconKey, const QString& smallIconKey)
{
    const int row = model_->AppendRow(text, largeIconKey, smallIconKey);
    ScheduleFlush();
    return row + 1;
}

int ListView::ListItemsAddRecord(const QString& name, const ListRecord& record,
                                 const std::shared_ptr<const RowFormat>& format, const QString& largeIconKey,
                                 const QString& smallIconKey)
{
    const int row = model_->AppendRecord(name, record, format, largeIconKey, smallIconKey);
    ScheduleFlush();
    return row + 1;
}

int ListView::ListItemsCount() const
{
    return model_->RowCount();
}

QString ListView::ItemText(int item) const { return model_->Cell(Row(item), 0); }

void ListView::SetItemText(int item, const QString& text) { model_->SetCell(Row(item), 0, text); }

QString ListView::SubItem(int item, int subItem) const { return model_->Cell(Row(item), subItem); }

void ListView::SetSubItem(int item, int subItem, const QString& text)
{
    // Sub-items are filled right after their row is added; no flush, so a long listing stays one batch.
    if (item < 1 || item > model_->RowCount() || subItem < 1)
        throw std::out_of_range("list sub-item index out of range");
    model_->SetCell(item - 1, subItem, text);
    if (sorted_)
        sortDirty_ = true;
}

QString ListView::ItemSmallIcon(int item) const { return model_->SmallIconKey(Row(item)); }

QString ListView::ItemLargeIcon(int item) const { return model_->LargeIconKey(Row(item)); }

bool ListView::ItemSelected(int item) const
{
    return report_->selectionModel()->isSelected(model_->index(Row(item), 0));
}

void ListView::SetItemSelected(int item, bool selected)
{
    const QModelIndex i = model_->index(Row(item), 0);
    report_->selectionModel()->select(i, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                             | QItemSelectionModel::Rows);
}

void ListView::ListItemsRemove(int item) { model_->RemoveRow(Row(item)); }

void ListView::ListItemsClear() { model_->ClearRows(); }

int ListView::SelectedItem() const
{
    Flush();
    const QModelIndex i = report_->selectionModel()->currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

void ListView::SetSelectedItem(int item)
{
    const QModelIndex i = model_->index(Row(item), 0);
    report_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ListView::SelectedCount() const
{
    Flush();
    return int(report_->selectionModel()->selectedRows().size());
}

int ListView::FindItem(const QString& text) const
{
    Flush();
    for (int r = 0; r < model_->RowCount(); ++r)
        if (QString::compare(model_->Cell(r, 0), text, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

intptr_t ListView::hWnd() { return platform::RegisterWindow(this); }

void ListView::SetSmallIcons(ImageList* images)
{
    small_ = images;
    model_->SetImageLists(small_, large_);
    if (images)
        report_->setIconSize(images->ImageSize());
    SetView(view_);
}

void ListView::SetIcons(ImageList* images)
{
    large_ = images;
    model_->SetImageLists(small_, large_);
    SetView(view_);
}

void ListView::SetView(int view)
{
    view_ = std::clamp(view, int(lvwIcon), int(lvwReport));
    const QSize smallSize = small_ ? small_->ImageSize() : QSize(16, 16);
    const QSize largeSize = large_ ? large_->ImageSize() : QSize(32, 32);
    model_->SetShowLargeIcons(view_ == lvwIcon);
    switch (view_) {
    case lvwIcon:
        icons_->setViewMode(QListView::IconMode);
        icons_->setFlow(QListView::LeftToRight);
        icons_->setIconSize(largeSize);
        icons_->setGridSize(QSize(largeSize.width() + 64, largeSize.height() + 2 * fontMetrics().height() + 8));
        icons_->setWordWrap(true);
        break;
    case lvwSmallIcon:
    case lvwList:
        icons_->setViewMode(QListView::ListMode);
        icons_->setFlow(view_ == lvwSmallIcon ? QListView::LeftToRight : QListView::TopToBottom);
        icons_->setWrapping(true);
        icons_->setIconSize(smallSize);
        icons_->setGridSize(QSize());
        icons_->setWordWrap(false);
        break;
    default:
        break;
    }
    QWidget* target = view_ == lvwReport ? static_cast<QWidget*>(report_) : static_cast<QWidget*>(icons_);
    if (stack_->currentWidget() != target) {
        const bool hadFocus = CurrentView()->hasFocus();
        stack_->setCurrentWidget(target);
        if (hadFocus)
            target->setFocus();
    }
}

QWidget* ListView::CurrentView() const { return stack_->currentWidget(); }

void ListView::SetLabelEdit(int mode)
{
    labelEdit_ = mode == lvwManual ? lvwManual : lvwAutomatic;
    // Edits start only through StartLabelEdit, in either mode: a slow second click on a selected row would
    // otherwise rename an entry inside the archive unasked, and its editor would take the right-click menu.
    report_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ListView::StartLabelEdit()
{
    const int item = SelectedItem();
    if (item == 0)
        return;
    auto* view = static_cast<QAbstractItemView*>(CurrentView());
    const QModelIndex i = model_->index(item - 1, 0);
    view->scrollTo(i);
    view->edit(i);
}

void ListView::SetSortKey(int column)
{
    sortKey_ = std::max(0, column);
    sortDirty_ = sorted_;
    if (sorted_)
        report_->header()->setSortIndicator(sortKey_, sortOrder_ == lvwDescending ? Qt::DescendingOrder
                                                                                 : Qt::AscendingOrder);
    Flush();
}

void ListView::SetSorted(bool sorted)
{
    sorted_ = sorted;
    report_->header()->setSortIndicatorShown(sorted_);
    SetSortKey(sortKey_);
}

void ListView::SetSortOrder(int order)
{
    sortOrder_ = order == lvwDescending ? lvwDescending : lvwAscending;
    SetSortKey(sortKey_);
}

int ListView::LvAutoSizeColumns(int count)
{
    if (count <= 0)
        return 0;
    Flush();
    const QFontMetrics cellFm(report_->font());
    const QFontMetrics headFm(report_->header()->font());
    const int rows = model_->RowCount();
    const int pad = 2 * (report_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, report_) + 1) + 8;
    const int iconRoom = small_ && small_->Count() > 0 ? report_->iconSize().width() + 6 : 0;
    const int columns = std::min(count, std::max(1, model_->ColumnCount()));
    for (int c = 0; c < columns; ++c) {
        int width = headFm.horizontalAdvance(model_->ColumnCaption(c)) + pad + 8;
        auto measure = [&](int r) {
            width = std::max(width, cellFm.horizontalAdvance(model_->Cell(r, c)) + pad + (c == 0 ? iconRoom : 0));
        };
        if (rows <= kMeasureAllRows) {
            for (int r = 0; r < rows; ++r)
                measure(r);
        } else {
            // Measuring every text of a very long list costs more than the listing itself; the widest text is
            // among the heaviest ones.
            std::vector<std::pair<int, int>> weights;
            weights.reserve(size_t(rows));
            for (int r = 0; r < rows; ++r)
                weights.emplace_back(TextWeight(model_->Cell(r, c)), r);
            const auto n = std::min<size_t>(kMeasureCandidates, weights.size());
            std::partial_sort(weights.begin(), weights.begin() + n, weights.end(), std::greater<>());
            for (size_t k = 0; k < n; ++k)
                measure(weights[k].second);
        }
        report_->setColumnWidth(c, width);
    }
    return 1;
}

bool ListView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == report_ || watched == icons_)
            emit GotFocus();
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (watched == report_ || watched == icons_)
            emit KeyDown(VirtualKeys::FromQtKey(k->key()), VirtualKeys::ShiftState(k->modifiers()));
        break;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((watched == report_ || watched == icons_) && !k->isAutoRepeat())
            emit KeyUp(VirtualKeys::FromQtKey(k->key()), VirtualKeys::ShiftState(k->modifiers()));
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (watched == report_->viewport() || watched == icons_->viewport()) {
            const QPoint p = static_cast<QWidget*>(watched)->mapTo(this, m->position().toPoint());
            if (m->button() == Qt::LeftButton)
                emit Click();
            emit MouseUp(VirtualKeys::Button(m->button()), VirtualKeys::ShiftState(m->modifiers()), p.x(), p.y());
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == report_->viewport() || watched == icons_->viewport())
            emit DblClick();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ListView::SetFullRowSelect(bool on)
{
    fullRowSelect_ = on;
    report_->viewport()->update();
}

void ListView::SetGridLines(bool on)
{
    gridLines_ = on;
    // A style sheet that styles the items takes their drawing from the platform style, selection included: the
    // selected rows keep the palette's highlight only when the sheet names it.
    report_->setStyleSheet(on ? QStringLiteral("QTreeView::item { border-right: 1px solid palette(midlight); "
                                               "border-bottom: 1px solid palette(midlight); }"
                                               "QTreeView::item:selected { background: palette(highlight); "
                                               "color: palette(highlighted-text); }")
                              : QString());
}

void ListView::SetPicture(const QPixmap& picture)
{
    hasPicture_ = !picture.isNull();
    QPalette palette = report_->viewport()->palette();
    palette.setBrush(QPalette::Base, hasPicture_ ? QBrush(picture) : report_->palette().brush(QPalette::Base));
    report_->viewport()->setPalette(palette);
}
