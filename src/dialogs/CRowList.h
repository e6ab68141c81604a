#pragma once

#include <QAbstractItemView>

#include <functional>
#include <string>
#include <vector>

// A list of numbered rows, "k - text" from k = 0, as long as a whole session: the texts are made
// only for the rows in sight, and the list keeps nothing per row (a list widget's entry objects,
// or a list view's layout of every row, cost tens of megabytes and seconds for millions). All
// rows are one line high. Single selection; keyboard, mouse and screen readers as in any item view.
//
// The list-box operations of CListBox that the dialogs use are here under the same names, and
// item(), visualItemRect() and scrollToItem() as a list widget has them, with an entry standing
// for its model index. A position outside 0..ListCount()-1 throws std::out_of_range.
class CRowList : public QAbstractItemView {
    Q_OBJECT
public:
    // The bytes of row k's text (shown as UTF-8 when valid, as Latin-1 otherwise).
    using EntryText = std::function<std::string(int row)>;

    explicit CRowList(QWidget* parent = nullptr);
    ~CRowList() override;

    // `count` rows whose texts come from `text`; the selection goes.
    void SetRows(int count, EntryText text);
    void Clear() { SetRows(0, {}); }

    int ListCount() const;
    // "k - text", as bytes.
    std::string List(int index) const;
    bool Selected(int index) const;
    void Selected(int index, bool value);
    std::vector<int> SelectedPositions() const;
    // The first row in sight; setting it scrolls that row to the top (as far as the list goes).
    int TopIndex() const;
    void TopIndex(int index);

    QModelIndex item(int index) const;
    QRect visualItemRect(const QModelIndex& entry) const { return visualRect(entry); }
    void scrollToItem(const QModelIndex& entry, ScrollHint hint = EnsureVisible) { scrollTo(entry, hint); }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Rows;

    int RowHeight() const;
    // Rows that fit the viewport whole (at least one).
    int RowsInSight() const;
    void CheckedIndex(int index) const;

    Rows* rows_;
    mutable int rowHeight_ = 0;
};
