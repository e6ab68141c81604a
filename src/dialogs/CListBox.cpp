/*
 * Wraps QListWidget so that entries keep their original bytes and an optional tag in item data
 * roles, positions are checked before use, and selection changes by the user become Clicked
 * notifications. Every mouse and key event runs through UserInput, which counts
 * itemSelectionChanged signals while the event lasts and emits Clicked once at its end when any
 * arrived; mouseReleaseEvent adds one for a left click that emitted nothing. Notes come from a
 * callback keyed by tag and appear as icon, tooltip and accessible description.
 */
#include "dialogs/CListBox.h"

#include <QFocusEvent>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>

#include "platform/TextCodec.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The entry's bytes ride along with its shown text, so an entry read back is exactly what was
// put in, whatever its encoding.
constexpr int BytesRole = Qt::UserRole + 1;
// The tag survives until List(index, text) replaces the entry's text.
constexpr int TagRole = Qt::UserRole + 2;

} // namespace

QListWidgetItem* CListBox::NewEntry(const std::string& text, const QVariant& tag) const {
    auto* entry = new QListWidgetItem(TextCodec::FromFileText(text));
    entry->setData(BytesRole, QByteArray(text.data(), qsizetype(text.size())));
    if (tag.isValid())
        entry->setData(TagRole, tag);
    // Notes are asked for once per new entry here; RefreshNotes asks again for existing ones.
    if (notes_)
        ShowNote(*entry, notes_(tag));
    return entry;
}

void CListBox::ShowNote(QListWidgetItem& entry, const std::string& note) const {
    const QString text = TextCodec::FromFileText(note);
    // An unchanged note returns at once, so a refresh over many entries touches only those whose
    // note changed.
    if (entry.toolTip() == text)
        return;
    // The icon is fetched from the style the first time a non-empty note appears, then reused.
    if (!note.empty() && warningIcon_.isNull())
        warningIcon_ = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    entry.setIcon(note.empty() ? QIcon() : warningIcon_);
    entry.setToolTip(text);
    // An empty note clears icon, tooltip and description together.
    entry.setData(Qt::AccessibleDescriptionRole, note.empty() ? QVariant() : QVariant(text));
}

void CListBox::RefreshNotes() {
    if (!notes_)
        return;
    for (int i = 0; i < count(); ++i)
        ShowNote(*item(i), notes_(item(i)->data(TagRole)));
}

CListBox::CListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    // Only changes made inside a user input event are counted; changes by code outside UserInput
    // add nothing here.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (userInputDepth_ > 0)
            ++selectionChanges_;
    });
}

QListWidgetItem* CListBox::CheckedItem(int index) const {
    // Example: with 3 entries, index 3 throws "list position 3 is outside 0 to 2"; an empty list
    // reads "outside 0 to -1".
    if (index < 0 || index >= count())
        throw std::out_of_range("list position " + std::to_string(index) + " is outside 0 to " +
                                std::to_string(count() - 1));
    return item(index);
}

std::string CListBox::List(int index) const {
    const QListWidgetItem* entry = CheckedItem(index);
    const QVariant bytes = entry->data(BytesRole);
    // An entry that lacks the stored bytes is encoded back from its shown text.
    if (bytes.isValid())
        return bytes.toByteArray().toStdString();
    return TextCodec::ToFileText(entry->text());
}

void CListBox::List(int index, const std::string& text) {
    QListWidgetItem* entry = CheckedItem(index);
    entry->setText(TextCodec::FromFileText(text));
    entry->setData(BytesRole, QByteArray(text.data(), qsizetype(text.size())));
    entry->setData(TagRole, QVariant()); // another text stands for something else
}

bool CListBox::Selected(int index) const {
    return CheckedItem(index)->isSelected();
}

void CListBox::Selected(int index, bool value) {
    QListWidgetItem* entry = CheckedItem(index);
    entry->setSelected(value);
    // NoUpdate moves the current entry without touching the rest of the selection.
    if (value)
        selectionModel()->setCurrentIndex(indexFromItem(entry), QItemSelectionModel::NoUpdate);
    // Emitted for deselecting too, and whether or not the state changed.
    emit Clicked();
}

int CListBox::SelCount() const {
    return static_cast<int>(SelectedPositions().size());
}

int CListBox::TopIndex() const {
    // The row under the viewport's top-left pixel; an empty list or a blank area there gives 0.
    const QModelIndex top = indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : 0;
}

void CListBox::TopIndex(int index) {
    scrollToItem(CheckedItem(index), QAbstractItemView::PositionAtTop);
}

void CListBox::Sorted(bool value) {
    setSortingEnabled(value);
    // Turning sorting on sorts ascending at once; turning it off keeps the present order.
    if (value)
        sortItems();
}

void CListBox::AddItem(const std::string& text) {
    addItem(NewEntry(text, QVariant()));
}

void CListBox::AddItem(const std::string& text, const QVariant& tag) {
    addItem(NewEntry(text, tag));
}

QVariant CListBox::Tag(int index) const {
    return CheckedItem(index)->data(TagRole);
}

void CListBox::SelectOnly(const std::vector<int>& positions) {
    // The blocker silences itemSelectionChanged, so nothing is counted and no Clicked follows,
    // even during user input.
    const QSignalBlocker quiet(this);
    clearSelection();
    for (const int position : positions)
        if (position >= 0 && position < count())
            item(position)->setSelected(true);
    viewport()->update();
}

void CListBox::RemoveItem(int index) {
    // takeItem hands the entry back to the caller, so it is freed here.
    delete takeItem(row(CheckedItem(index)));
}

std::vector<int> CListBox::SelectedPositions() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    std::vector<int> positions;
    positions.reserve(static_cast<std::size_t>(selected.size()));
    for (const QModelIndex& index : selected)
        positions.push_back(index.row());
    // The sort gives ascending positions whatever order the model lists them in.
    std::sort(positions.begin(), positions.end());
    return positions;
}

template <typename Handler> void CListBox::UserInput(Handler&& handler) {
    // Only the outermost event resets the count and may emit, so nested events act as one: a press
    // that changes the selection twice emits Clicked once, when the depth returns to 0.
    if (userInputDepth_++ == 0)
        selectionChanges_ = 0;
    handler();
    if (--userInputDepth_ == 0 && selectionChanges_ > 0) {
        selectionChanges_ = 0;
        // Marks the current click reported, so mouseReleaseEvent does not emit a second time.
        clickReported_ = true;
        emit Clicked();
    }
}

void CListBox::mousePressEvent(QMouseEvent* event) {
    // A new press starts a click that has not yet emitted.
    clickReported_ = false;
    UserInput([&] { QListWidget::mousePressEvent(event); });
}

void CListBox::mouseMoveEvent(QMouseEvent* event) {
    UserInput([&] { QListWidget::mouseMoveEvent(event); });
}

void CListBox::mouseReleaseEvent(QMouseEvent* event) {
    UserInput([&] { QListWidget::mouseReleaseEvent(event); });
    // A click that left the selection as it was (an entry already selected, alone) is still a
    // click: the handlers redraw from the selection, which may now go to another graph.
    if (!clickReported_ && event->button() == Qt::LeftButton) {
        clickReported_ = true;
        emit Clicked();
    }
}

void CListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    UserInput([&] { QListWidget::mouseDoubleClickEvent(event); });
}

void CListBox::keyPressEvent(QKeyEvent* event) {
    UserInput([&] { QListWidget::keyPressEvent(event); });
}

// An override runs only while the list is whole: the focus event that its destruction sends
// reaches the base class alone.
void CListBox::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    // Emitted after the base handler has processed the focus change.
    emit LostFocus();
}
