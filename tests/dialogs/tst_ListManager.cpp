/*
 * Unit tests for CListManager, which reads, fills, trims and reorders the entries and selection of
 * a CListBox. Small helpers convert between Qt strings and std::string byte texts, and read a
 * list's entries and selection back for comparison. Tests that need real mouse or keyboard input
 * show the list and wait for it to be exposed first, while others set the selection directly.
 * ClickLog connects to the Clicked signal so tests can check how often the click handling ran and
 * what selection it saw each time.
 */
#include "diagnostics/MDebug.h"
#include "dialogs/CListBox.h"
#include "dialogs/CListManager.h"
#include "support/TestMain.h"

#include <QtTest>

#include <stdexcept>

namespace {

// Latin-1 maps each character to one byte and back, so entries compare as the same bytes CListBox
// stores.
std::string Std(const QString& text) {
    return text.toLatin1().toStdString();
}
QString Q(const std::string& text) {
    // Passing the size keeps the whole text, including any embedded zero byte.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::vector<std::string> Array(const QStringList& texts) {
    std::vector<std::string> array;
    for (const QString& text : texts)
        array.push_back(Std(text));
    return array;
}

QStringList Texts(const std::vector<std::string>& array) {
    QStringList texts;
    for (const std::string& text : array)
        texts << Q(text);
    return texts;
}

// Reads entries through the list's own List accessor, in position order, so comparisons see
// exactly what CListBox reports.
QStringList Entries(const CListBox& list) {
    QStringList entries;
    for (int i = 0; i < list.ListCount(); ++i)
        entries << Q(list.List(i));
    return entries;
}

void Fill(CListBox& list, const QStringList& entries) {
    for (const QString& entry : entries)
        list.AddItem(Std(entry));
}

// Sets up a selection without running the click handling.
void SelectQuietly(CListBox& list, const QList<int>& positions) {
    for (const int position : positions)
        list.item(position)->setSelected(true);
}

// Copies into a QList so QCOMPARE can print both sides on a mismatch.
QList<int> Selection(const CListBox& list) {
    QList<int> positions;
    for (const int position : list.SelectedPositions())
        positions << position;
    return positions;
}

// An empty selection gives an empty text, which is the "" that the moveItem rows expect between
// the two runs.
QString SelectionText(const CListBox& list) {
    QStringList parts;
    for (const int position : list.SelectedPositions())
        parts << QString::number(position);
    return parts.join(QLatin1Char(','));
}

// The selection as the click handling saw it, once per run.
struct ClickLog {
    explicit ClickLog(CListBox& list) {
        // The list is the connection's context object, so the connection is dropped when the list
        // is destroyed.
        QObject::connect(&list, &CListBox::Clicked, &list, [this, &list] { seen << SelectionText(list); });
    }
    QStringList seen;
};

QPoint Centre(const CListBox& list, int row) {
    // visualItemRect gives viewport coordinates, which is why clicks are sent to list.viewport()
    // and not to the list itself.
    return list.visualItemRect(list.item(row)).center();
}

} // namespace

class TestListManager : public QObject {
    Q_OBJECT
private slots:
    void selectedItems_data() {
        QTest::addColumn<QList<int>>("selectInOrder");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QList<int>{} << QStringList{};
        QTest::newRow("one") << QList<int>{4} << QStringList{"e4"};
        QTest::newRow("5, 1, 3 come back in position order")
            << QList<int>{5, 1, 3} << QStringList{"e1", "e3", "e5"};
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5}
                             << QStringList{"e0", "e1", "e2", "e3", "e4", "e5"};
    }
    // Rows are selected out of order to show that the result comes back in position order, not
    // click order.
    void selectedItems() {
        QFETCH(QList<int>, selectInOrder);
        QFETCH(QStringList, expected);
        CListBox list;
        Fill(list, {"e0", "e1", "e2", "e3", "e4", "e5"});
        SelectQuietly(list, selectInOrder);
        // The stale contents check that ListBoxSelectedItems replaces the vector instead of
        // appending to it.
        std::vector<std::string> selected{"left over", "from before"};
        // The return value is expected to equal the number of texts written, 0 for the "none" row.
        QCOMPARE(CListManager().ListBoxSelectedItems(list, selected), expected.size());
        QCOMPARE(Texts(selected), expected);
    }

    // The user's own Ctrl-clicks, in the order 5, 1, 3.
    void selectedItemsAfterCtrlClicks() {
        CListBox list;
        Fill(list, {"e0", "e1", "e2", "e3", "e4", "e5"});
        list.resize(200, 300);
        // Mouse clicks only reach a list whose window is shown and exposed.
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        ClickLog log(list);
        for (const int row : {5, 1, 3})
            QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(list, row));
        // Each click logs the whole selection in ascending order, so after clicks on 5 and 1 it
        // reads "1,5".
        QCOMPARE(log.seen, QStringList({"5", "1,5", "1,3,5"}));
        std::vector<std::string> selected;
        QCOMPARE(CListManager().ListBoxSelectedItems(list, selected), 3);
        QCOMPARE(Texts(selected), QStringList({"e1", "e3", "e5"}));
    }

    // Each user event that changes the selection runs the click handling once; filling,
    // clearing and removing entries are quiet.
    void userInputRunsClickHandling() {
        CListBox list;
        Fill(list, {"a", "b", "c", "d"});
        list.resize(200, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        ClickLog log(list);

        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, Centre(list, 1));
        QCOMPARE(log.seen, QStringList({"1"}));
        // Shift-click extends from the anchor at row 1 to row 3, so rows 1 to 3 are selected.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, Centre(list, 3));
        QCOMPARE(log.seen.last(), QString("1,2,3"));
        // Up moves the current row from 3 to 2 and, with no modifier, leaves only row 2 selected.
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(log.seen.last(), QString("2"));
        QCOMPARE(log.seen.size(), 3);

        // Changes made through code must not emit Clicked, so the count stays at the three user
        // events.
        list.RemoveItem(2);
        list.AddItem("e");
        list.Clear();
        QCOMPARE(log.seen.size(), 3);
    }

    void firstSelectedItem() {
        CListBox list;
        Fill(list, {"a", "b", "c", "d"});
        // With nothing selected, the result is an empty text.
        QCOMPARE(CListManager().ListBoxFirstSelectedItem(list), std::string());
        list.setCurrentRow(2);
        // The expected result is the position as text, "2", not the entry "c" at that position.
        QCOMPARE(CListManager().ListBoxFirstSelectedItem(list), std::string("2"));
    }

    void populateList_data() {
        QTest::addColumn<QStringList>("array");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QStringList>("expected");
        // Numbered entries take the form "index - text", counting from 0.
        QTest::newRow("numbered from 0") << QStringList{"x", "y"} << true << QStringList{"0 - x", "1 - y"};
        QTest::newRow("plain") << QStringList{"x", "y"} << false << QStringList{"x", "y"};
        // An array whose first element is empty counts as a copy of an empty list, so the old
        // entries are cleared and nothing is added.
        QTest::newRow("copy of an empty list") << QStringList{""} << true << QStringList{};
        QTest::newRow("first element empty") << QStringList{"", "y"} << false << QStringList{};
        // Only the first element has this meaning; empty texts later in the array become entries.
        QTest::newRow("later empty elements stay")
            << QStringList{"x", "", "z"} << false << QStringList{"x", "", "z"};
        QTest::newRow("numbered, later empty element")
            << QStringList{"x", ""} << true << QStringList{"0 - x", "1 - "};
    }
    void populateList() {
        QFETCH(QStringList, array);
        QFETCH(bool, numbered);
        QFETCH(QStringList, expected);
        CListBox list;
        Fill(list, {"old 1", "old 2", "old 3"});
        // The capture checks that none of these cases writes a diagnostic message.
        MDebug::Capture capture;
        CListManager().PopulateList(list, Array(array), numbered);
        QCOMPARE(Entries(list), expected);
        QVERIFY(capture.Messages().empty());
    }

    // A selection array (first element is element 1) and a list copy (element 0) of the same
    // texts give the same numbered entries: numbers count from the array's own start.
    void populateListFromSelectionAndCopy() {
        CListBox source;
        Fill(source, {"x", "y"});
        SelectQuietly(source, {0, 1});
        std::vector<std::string> selection;
        std::vector<std::string> copy;
        CListManager().ListBoxSelectedItems(source, selection);
        // SaveListToArray and ListBoxSelectedItems return the same texts here because every entry
        // is selected.
        CListManager().SaveListToArray(source, copy);
        CListBox fromSelection;
        CListBox fromCopy;
        CListManager().PopulateList(fromSelection, selection, true);
        CListManager().PopulateList(fromCopy, copy, true);
        QCOMPARE(Entries(fromSelection), QStringList({"0 - x", "1 - y"}));
        QCOMPARE(Entries(fromCopy), Entries(fromSelection));
    }

    void populateListWithoutElements() {
        CListBox list;
        Fill(list, {"old 1", "old 2"});
        MDebug::Capture capture;
        // An array with no elements at all is refused: the old entries stay and an error is logged
        // on the Error channel.
        CListManager().PopulateList(list, {}, false);
        QCOMPARE(Entries(list), QStringList({"old 1", "old 2"}));
        QVERIFY(capture.Has(MDebug::Channel::Error, "CListManager::PopulateList- "));
    }

    void saveListToArray_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("expected");
        // An empty list is saved as one empty text, the same form that PopulateList reads back as
        // an empty list.
        QTest::newRow("empty list: one empty text") << QStringList{} << QStringList{""};
        QTest::newRow("entries in order") << QStringList{"b", "a", "c"} << QStringList{"b", "a", "c"};
        QTest::newRow("empty entry kept") << QStringList{"a", ""} << QStringList{"a", ""};
    }
    void saveListToArray() {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, expected);
        CListBox list;
        Fill(list, entries);
        // Leftover elements check that the copy is replaced, not appended to.
        std::vector<std::string> copy{"left", "over", "from", "before"};
        CListManager().SaveListToArray(list, copy);
        QCOMPARE(Texts(copy), expected);
    }

    // Entries are bytes: every byte value survives the list unchanged.
    void entriesKeepTheirBytes() {
        std::string bytes;
        // The loop starts at 1, so byte values 1 to 255 are tested and the zero byte is not.
        for (int c = 1; c < 256; ++c)
            bytes += static_cast<char>(c);
        CListBox list;
        CListManager().AddListItem(list, bytes);
        std::vector<std::string> copy;
        CListManager().SaveListToArray(list, copy);
        QVERIFY(copy == std::vector<std::string>{bytes});
    }

    void addListItems_data() {
        QTest::addColumn<QStringList>("array");
        QTest::addColumn<QStringList>("expected");
        // New texts go after the existing "old" entry, in array order.
        QTest::newRow("appended in order") << QStringList{"c", "a", "b"} << QStringList{"old", "c", "a", "b"};
        QTest::newRow("no elements") << QStringList{} << QStringList{"old"};
        // Unlike PopulateList, AddListItems adds an empty first element as an entry.
        QTest::newRow("empty texts too") << QStringList{"", "x"} << QStringList{"old", "", "x"};
    }
    void addListItems() {
        QFETCH(QStringList, array);
        QFETCH(QStringList, expected);
        CListBox list;
        CListManager().AddListItem(list, "old");
        CListManager().AddListItems(list, Array(array));
        QCOMPARE(Entries(list), expected);
    }

    void addSelectedItemsToAnotherList() {
        CListBox source;
        Fill(source, {"a", "b", "c", "d"});
        // Selected in the order 3, 1, yet the target receives "b" before "d" because the selection
        // is read in position order.
        SelectQuietly(source, {3, 1});
        std::vector<std::string> selection;
        CListManager().ListBoxSelectedItems(source, selection);
        CListBox target;
        CListManager().AddListItems(target, selection);
        QCOMPARE(Entries(target), QStringList({"b", "d"}));
    }

    void removeListItems_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("remove");
        QTest::addColumn<QStringList>("expected");
        const QStringList abcd{"a", "b", "c", "d"};
        // Removal matches whole texts exactly, so the order of the elements does not matter.
        QTest::newRow("two of four") << abcd << QStringList{"d", "b"} << QStringList{"a", "c"};
        // An element with no matching entry is skipped without any message.
        QTest::newRow("missing element skipped")
            << abcd << QStringList{"a", "zz", "c"} << QStringList{"b", "d"};
        QTest::newRow("case matters") << abcd << QStringList{"A"} << abcd;
        QTest::newRow("no trimming") << abcd << QStringList{"a "} << abcd;
        QTest::newRow("lowest equal entry goes")
            << QStringList{"x", "y", "x"} << QStringList{"x"} << QStringList{"y", "x"};
        QTest::newRow("one entry per element")
            << QStringList{"x", "y", "x"} << QStringList{"x", "x"} << QStringList{"y"};
        QTest::newRow("no elements") << abcd << QStringList{} << abcd;
        QTest::newRow("everything") << abcd << abcd << QStringList{};
    }
    void removeListItems() {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, remove);
        QFETCH(QStringList, expected);
        CListBox list;
        Fill(list, entries);
        MDebug::Capture capture;
        CListManager().RemoveListItems(list, Array(remove));
        QCOMPARE(Entries(list), expected);
        // None of these cases may log, including the row with the missing element.
        QVERIFY(capture.Messages().empty());
    }

    void removeListItem() {
        CListBox list;
        Fill(list, {"a", "b", "c"});
        CListManager().RemoveListItem(list, 1);
        QCOMPARE(Entries(list), QStringList({"a", "c"}));
        // After the first removal only two entries remain, so index 2 is already out of range.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, CListManager().RemoveListItem(list, 2));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, CListManager().RemoveListItem(list, -1));
        // The failed calls must leave the list untouched.
        QCOMPARE(Entries(list), QStringList({"a", "c"}));
    }

    void moveItem_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<int>>("selectedAfter");
        QTest::addColumn<QStringList>("clicks");
        const QStringList unchanged{"e0", "e1", "e2", "e3", "e4"};
        // The old place is cleared first, then the new one set: two runs of the click handling.
        QTest::newRow("up, third of five")
            << QList<int>{2} << true << QStringList{"e0", "e2", "e1", "e3", "e4"} << QList<int>{1}
            << QStringList{"", "1"};
        QTest::newRow("down, third of five")
            << QList<int>{2} << false << QStringList{"e0", "e1", "e3", "e2", "e4"} << QList<int>{3}
            << QStringList{"", "3"};
        QTest::newRow("down, first") << QList<int>{0} << false << QStringList{"e1", "e0", "e2", "e3", "e4"}
                                     << QList<int>{1} << QStringList{"", "1"};
        QTest::newRow("up, last") << QList<int>{4} << true << QStringList{"e0", "e1", "e2", "e4", "e3"}
                                  << QList<int>{3} << QStringList{"", "3"};
        // At an edge, with several rows selected or with none, nothing moves and the click
        // handling does not run.
        QTest::newRow("up, first") << QList<int>{0} << true << unchanged << QList<int>{0} << QStringList{};
        QTest::newRow("down, last") << QList<int>{4} << false << unchanged << QList<int>{4} << QStringList{};
        QTest::newRow("two selected")
            << QList<int>{1, 2} << true << unchanged << QList<int>{1, 2} << QStringList{};
        QTest::newRow("none selected") << QList<int>{} << false << unchanged << QList<int>{} << QStringList{};
    }
    void moveItem() {
        QFETCH(QList<int>, selected);
        QFETCH(bool, up);
        QFETCH(QStringList, expected);
        QFETCH(QList<int>, selectedAfter);
        QFETCH(QStringList, clicks);
        CListBox list;
        Fill(list, {"e0", "e1", "e2", "e3", "e4"});
        // The selection is set before ClickLog connects, so only the runs caused by the move are
        // logged.
        SelectQuietly(list, selected);
        ClickLog log(list);
        if (up)
            CListManager().MoveItemUp(list);
        else
            CListManager().MoveItemDown(list);
        QCOMPARE(Entries(list), expected);
        QCOMPARE(Selection(list), selectedAfter);
        // A move that happens logs "" and then the new position, so the selection is briefly empty
        // in between.
        QCOMPARE(log.seen, clicks);
    }

    void selectListItem() {
        CListBox list;
        for (int i = 0; i < 100; ++i)
            list.AddItem("entry " + std::to_string(i));
        // A height of 120 pixels shows only a few of the 100 entries, so selecting entry 50
        // requires scrolling.
        list.resize(200, 120);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        SelectQuietly(list, {3});
        ClickLog log(list);

        // Selecting adds to the existing selection, so row 3 stays selected, and the click
        // handling runs once with both rows.
        CListManager().SelectListItem(list, 50);
        QCOMPARE(Selection(list), QList<int>({3, 50}));
        QCOMPARE(log.seen, QStringList({"3,50"}));
        // The list scrolls so that the selected entry becomes the top visible row.
        QCOMPARE(list.TopIndex(), 50);

        // Outside the list: nothing selected, nothing scrolled, no click handling.
        CListManager().SelectListItem(list, 100);
        // Both 100, one past the last entry, and -1 lie outside the list.
        CListManager().SelectListItem(list, -1);
        QCOMPARE(Selection(list), QList<int>({3, 50}));
        QCOMPARE(log.seen.size(), 1);
        QCOMPARE(list.TopIndex(), 50);
    }
};

KORVANE_TEST_MAIN(TestListManager)
#include "tst_ListManager.moc"
