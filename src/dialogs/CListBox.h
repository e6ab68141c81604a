#pragma once

#include <QIcon>
#include <QListWidget>

#include <functional>
#include <string>
#include <vector>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;

// The list box of every dialog: plain text entries at positions from 0, extended multiple
// selection (click and drag, Ctrl-click, Shift-click), and one notification, Clicked, for the
// dialogs' click handling.
//
// Clicked is emitted once for every click of the user (whether or not it changed the selection),
// once after each keyboard event that changed the selection, and once for every
// Selected(index, value) made by code, exactly as a click would run it. LostFocus is emitted when
// the list loses the keyboard focus, though not while it is being destroyed. Filling, clearing,
// removing entries and SelectOnly are quiet. Entry texts are bytes: shown as UTF-8 when they are
// valid UTF-8, as Latin-1 otherwise, and read back exactly as they were put in.
//
// A position outside 0..ListCount()-1 throws std::out_of_range and changes nothing.
class CListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CListBox(QWidget* parent = nullptr);

    int ListCount() const { return count(); }
    std::string List(int index) const;
    void List(int index, const std::string& text);
    bool Selected(int index) const;
    void Selected(int index, bool value);
    int SelCount() const;
    // The current entry (the focus rectangle), -1 when there is none.
    int ListIndex() const { return currentRow(); }
    // The first entry in the visible part; setting it scrolls that entry to the top.
    int TopIndex() const;
    void TopIndex(int index);
    bool Sorted() const { return isSortingEnabled(); }
    void Sorted(bool value);

    void AddItem(const std::string& text);
    // Appends an entry that carries what it stands for (a session, a lap), so that nothing has to
    // take the shown text apart to find it again.
    void AddItem(const std::string& text, const QVariant& tag);
    // What the entry at `index` stands for; invalid for an entry added without it.
    QVariant Tag(int index) const;
    // A note about an entry (a warning), shown as its tooltip beside a warning mark and read out as
    // its description; entries added from now on ask `notes` for theirs, by their tag (empty: none).
    void EntryNotes(std::function<std::string(const QVariant& tag)> notes) { notes_ = std::move(notes); }
    // Asks for the note of every entry again (notes that were still being worked out arrived).
    void RefreshNotes();
    void RemoveItem(int index);
    void Clear() { clear(); }

    // Selects exactly the entries at these positions (others deselected), without a notification.
    void SelectOnly(const std::vector<int>& positions);

    // Positions of all selected entries, ascending, read from the selection model in one request.
    std::vector<int> SelectedPositions() const;

signals:
    void Clicked();
    void LostFocus();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Runs one input event and emits Clicked once when it changed the selection.
    template <typename Handler> void UserInput(Handler&& handler);
    QListWidgetItem* CheckedItem(int index) const;

    QListWidgetItem* NewEntry(const std::string& text, const QVariant& tag) const;
    void ShowNote(QListWidgetItem& entry, const std::string& note) const;

    std::function<std::string(const QVariant&)> notes_;
    mutable QIcon warningIcon_; // made once: thousands of laps may carry a note
    int userInputDepth_ = 0;
    int selectionChanges_ = 0;
    bool clickReported_ = true; // the current mouse click has emitted Clicked
};
