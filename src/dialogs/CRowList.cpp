/*
 * A virtual list view. Rows, a QAbstractListModel, holds only a count and a text function and
 * builds "k - text" on request, while CRowList draws, hit-tests and scrolls with arithmetic over
 * one fixed row height. The vertical scroll bar counts rows, not pixels, and its value is the top
 * row; visualRect, indexAt, paintEvent and the selection region are all worked out from it and
 * from RowHeight. updateGeometries has to run after the row count or the viewport size changes, to
 * reset the scroll range and the cached height.
 */
#include "dialogs/CRowList.h"

#include "platform/TextCodec.h"

#include <QAbstractListModel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <stdexcept>

// The rows as a model: each text is made when it is asked for.
class CRowList::Rows : public QAbstractListModel {
public:
    explicit Rows(QObject* parent) : QAbstractListModel(parent) {}

    void Reset(int count, EntryText text) {
        // Wrapping the change in a model reset makes the view and the selection model drop their
        // selection and current index.
        beginResetModel();
        // A negative count becomes zero rows.
        count_ = std::max(0, count);
        text_ = std::move(text);
        endResetModel();
    }
    int Count() const { return count_; }
    std::string Bytes(int row) const {
        // An empty text function still gives the number and the separator, e.g. "7 - ".
        return std::to_string(row) + " - " + (text_ ? text_(row) : std::string());
    }

    // A flat list: only the invisible root has children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= count_)
            return {};
        // Only these two roles carry text; every other role gets an empty variant.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return TextCodec::FromFileText(Bytes(index.row()));
        return {};
    }

private:
    int count_ = 0;
    EntryText text_;
};

CRowList::CRowList(QWidget* parent) : QAbstractItemView(parent), rows_(new Rows(this)) {
    setModel(rows_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Per-item scrolling makes the scroll bar's unit one row, which TopIndex and the geometry code
    // rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

CRowList::~CRowList() = default;

void CRowList::SetRows(int count, EntryText text) {
    rows_->Reset(count, std::move(text));
    // The scroll position goes back to the first row before the range is worked out for the new
    // count.
    verticalScrollBar()->setValue(0);
    updateGeometries();
    viewport()->update();
}

int CRowList::ListCount() const {
    return rows_->Count();
}

void CRowList::CheckedIndex(int index) const {
    if (index < 0 || index >= ListCount())
        throw std::out_of_range("list position " + std::to_string(index) + " is outside 0 to " +
                                std::to_string(ListCount() - 1));
}

std::string CRowList::List(int index) const {
    CheckedIndex(index);
    return rows_->Bytes(index);
}

bool CRowList::Selected(int index) const {
    CheckedIndex(index);
    return selectionModel()->isSelected(item(index));
}

void CRowList::Selected(int index, bool value) {
    CheckedIndex(index);
    const QModelIndex entry = item(index);
    selectionModel()->select(entry,
                             value ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Deselect);
    if (value)
        selectionModel()->setCurrentIndex(entry, QItemSelectionModel::NoUpdate);
}

std::vector<int> CRowList::SelectedPositions() const {
    std::vector<int> positions;
    // Each selection range is expanded row by row and then sorted, so callers get positions in
    // ascending order.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            positions.push_back(row);
    std::sort(positions.begin(), positions.end());
    return positions;
}

int CRowList::TopIndex() const {
    // The scroll bar's value is already a row number.
    return verticalScrollBar()->value();
}

void CRowList::TopIndex(int index) {
    CheckedIndex(index);
    scrollTo(item(index), PositionAtTop);
}

QModelIndex CRowList::item(int index) const {
    return rows_->index(index, 0);
}

int CRowList::RowHeight() const {
    // Zero means not yet measured; the height is worked out on first use and kept until
    // updateGeometries clears it.
    if (rowHeight_ == 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.text = QStringLiteral("0 - 0");
        // Takes the tallest of the font height plus 2, the delegate's size hint for a sample row,
        // and 1, so later divisions by it never meet zero.
        rowHeight_ = std::max(
            {1, fontMetrics().height() + 2, itemDelegate()->sizeHint(option, QModelIndex()).height()});
    }
    return rowHeight_;
}

int CRowList::RowsInSight() const {
    // Rounds down to whole rows: a 100-pixel viewport with 18-pixel rows gives 5.
    return std::max(1, viewport()->height() / RowHeight());
}

namespace {

// Pixels for a number of rows, kept within what a widget's coordinates hold however long the list.
int Pixels(long long rows, int rowHeight) {
    // The product is formed in long long and clamped to ±2^30: 100,000,000 rows of 20 pixels would
    // be 2,000,000,000 and becomes 1,073,741,824.
    constexpr long long Limit = 1 << 30;
    return static_cast<int>(std::clamp(rows * rowHeight, -Limit, Limit));
}

} // namespace

QRect CRowList::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != rows_)
        return {};
    // Rows above the top row get a negative y; each row spans the whole viewport width.
    return QRect(0, Pixels(index.row() - TopIndex(), RowHeight()), viewport()->width(), RowHeight());
}

QModelIndex CRowList::indexAt(const QPoint& point) const {
    if (point.y() < 0)
        return {};
    // The row under a point is the top row plus whole row heights: top 40, y 45 and height 18 give
    // row 42.
    const long long row = TopIndex() + static_cast<long long>(point.y() / RowHeight());
    return row < ListCount() ? item(static_cast<int>(row)) : QModelIndex();
}

void CRowList::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != rows_)
        return;
    const int row = index.row();
    const int inSight = RowsInSight();
    int top = TopIndex();
    switch (hint) {
    case EnsureVisible:
        // EnsureVisible scrolls only as far as needed: top 10, 5 rows in sight and row 17 give a
        // new top of 13.
        if (row < top)
            top = row;
        else if (row >= top + inSight)
            top = row - inSight + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - inSight + 1;
        break;
    case PositionAtCenter:
        top = row - inSight / 2;
        break;
    }
    verticalScrollBar()->setValue(top); // the scroll bar keeps it within the list
}

QModelIndex CRowList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int count = ListCount();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current row, Down lands on row 0 and Up is clamped to row 0.
    const int row = current.isValid() ? current.row() : -1;
    int next = row;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        next = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        next = row + 1;
        break;
    case MovePageUp:
        next = row - RowsInSight();
        break;
    case MovePageDown:
        next = row + RowsInSight();
        break;
    case MoveHome:
        next = 0;
        break;
    case MoveEnd:
        next = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        // A one-column list has nothing to either side, so the cursor stays where it is.
        return current;
    }
    // Clamping keeps page moves inside the list: row 3 with Page Up and 10 rows in sight goes to
    // row 0.
    return item(std::clamp(next, 0, count - 1));
}

int CRowList::verticalOffset() const {
    return Pixels(TopIndex(), RowHeight());
}

void CRowList::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const QRect shown = rect.normalized();
    // A negative y is raised to 0, so a drag above the viewport starts at the top row.
    const QModelIndex first = indexAt(QPoint(0, std::max(0, shown.top())));
    QModelIndex last = indexAt(QPoint(0, std::max(0, shown.bottom())));
    if (!first.isValid()) {
        // A rectangle that starts below the last row applies the command to an empty selection.
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    if (!last.isValid())
        last = item(ListCount() - 1);
    selectionModel()->select(QItemSelection(first, last), command);
}

QRegion CRowList::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int top = TopIndex();
    // Top plus rows in sight is used as the end, so a partly visible row at the bottom is
    // repainted too.
    const int bottom = top + RowsInSight();
    for (const QItemSelectionRange& range : selection) {
        const int from = std::max(range.top(), top);
        const int to = std::min(range.bottom(), bottom);
        if (from <= to)
            region +=
                QRect(0, (from - top) * RowHeight(), viewport()->width(), (to - from + 1) * RowHeight());
    }
    return region;
}

void CRowList::updateGeometries() {
    rowHeight_ = 0; // the font or style may have changed
    const int inSight = RowsInSight();
    // The highest top row still leaves a full last page: 1000 rows with 20 in sight give a range
    // of 0 to 980.
    verticalScrollBar()->setRange(0, std::max(0, ListCount() - inSight));
    verticalScrollBar()->setPageStep(inSight);
    verticalScrollBar()->setSingleStep(1);
    QAbstractItemView::updateGeometries();
}

void CRowList::scrollContentsBy(int, int) {
    // Painting works from TopIndex, so the whole viewport is repainted rather than shifted by
    // pixels.
    viewport()->update();
}

void CRowList::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    // A new viewport height changes how many rows are in sight, and so the scroll range.
    updateGeometries();
}

void CRowList::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int top = TopIndex();
    const int height = RowHeight();
    // Only rows that meet the dirty rectangle are painted; last is capped at the final row, so an
    // empty list paints nothing.
    const int first = top + std::max(0, event->rect().top() / height);
    const int last = std::min(ListCount() - 1, top + event->rect().bottom() / height);
    const QModelIndex current = currentIndex();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = item(row);
        option.rect = visualRect(index);
        option.state = QStyle::State_Enabled;
        if (selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        // The focus frame shows only on the current row, and only while the view has focus.
        if (index == current && hasFocus())
            option.state |= QStyle::State_HasFocus;
        if (isEnabled() && window()->isActiveWindow())
            option.state |= QStyle::State_Active;
        itemDelegate()->paint(&painter, option, index);
    }
}
