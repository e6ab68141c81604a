#include "dialogs/CListBox.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <stdexcept>

namespace {
QString FromBytes(const std::string& text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
} // namespace

CListBox::CListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (userInputDepth_ > 0)
            ++selectionChanges_;
    });
}

QListWidgetItem* CListBox::CheckedItem(int index) const {
    if (index < 0 || index >= count())
        throw std::out_of_range("list position " + std::to_string(index) + " is outside 0 to " +
                                std::to_string(count() - 1));
    return item(index);
}

std::string CListBox::List(int index) const {
    return CheckedItem(index)->text().toLatin1().toStdString();
}

void CListBox::List(int index, const std::string& text) {
    CheckedItem(index)->setText(FromBytes(text));
}

bool CListBox::Selected(int index) const {
    return CheckedItem(index)->isSelected();
}

void CListBox::Selected(int index, bool value) {
    QListWidgetItem* entry = CheckedItem(index);
    entry->setSelected(value);
    if (value)
        selectionModel()->setCurrentIndex(indexFromItem(entry), QItemSelectionModel::NoUpdate);
    emit Clicked();
}

int CListBox::SelCount() const {
    return static_cast<int>(SelectedPositions().size());
}

int CListBox::TopIndex() const {
    const QModelIndex top = indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : 0;
}

void CListBox::TopIndex(int index) {
    scrollToItem(CheckedItem(index), QAbstractItemView::PositionAtTop);
}

void CListBox::Sorted(bool value) {
    setSortingEnabled(value);
    if (value)
        sortItems();
}

void CListBox::AddItem(const std::string& text) {
    addItem(FromBytes(text));
}

void CListBox::RemoveItem(int index) {
    delete takeItem(row(CheckedItem(index)));
}

std::vector<int> CListBox::SelectedPositions() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    std::vector<int> positions;
    positions.reserve(static_cast<std::size_t>(selected.size()));
    for (const QModelIndex& index : selected)
        positions.push_back(index.row());
    std::sort(positions.begin(), positions.end());
    return positions;
}

template <typename Handler> void CListBox::UserInput(Handler&& handler) {
    if (userInputDepth_++ == 0)
        selectionChanges_ = 0;
    handler();
    if (--userInputDepth_ == 0 && selectionChanges_ > 0) {
        selectionChanges_ = 0;
        emit Clicked();
    }
}

void CListBox::mousePressEvent(QMouseEvent* event) {
    UserInput([&] { QListWidget::mousePressEvent(event); });
}

void CListBox::mouseMoveEvent(QMouseEvent* event) {
    UserInput([&] { QListWidget::mouseMoveEvent(event); });
}

void CListBox::mouseReleaseEvent(QMouseEvent* event) {
    UserInput([&] { QListWidget::mouseReleaseEvent(event); });
}

void CListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    UserInput([&] { QListWidget::mouseDoubleClickEvent(event); });
}

void CListBox::keyPressEvent(QKeyEvent* event) {
    UserInput([&] { QListWidget::keyPressEvent(event); });
}
