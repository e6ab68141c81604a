/*
 * Tests the property-setting dialog and the save-as form by opening each one modally and driving
 * it from a callback that runs while it is shown. The tests then check the string returned, the
 * list selection, the sample chart's pen widths and the files on disk. Prepare copies a Setup into
 * the dialog's controls, and Open registers a ModalAnswer before DisplayDialog blocks so the
 * callback acts on the shown dialog. The current folder is recorded once and restored after every
 * test, so a test that changes it cannot affect the next one.
 */
#include "diagnostics/MDebug.h"
#include "dialogs/CListBox.h"
#include "dialogs/frmSaveAs.h"
#include "dialogs/frmSetProperty.h"
#include "graphs/CChartControl.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "support/ModalAnswer.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>

#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <filesystem>
#include <map>

namespace {

// Each entry's text equals its 1-based position, so a value here both names an entry and matches
// its text.
const QStringList LineWidths{"1", "2", "3", "4", "5"};
// Here the text differs from the position, so these rows show that a value is read as a 1-based
// position: "7" selects XY Plot at row 6, and choosing row 2 saves "3", not "2d Bar".
const QStringList GraphTypes{"2d Line", "3d Line", "2d Bar", "3d Bar", "2d Area", "3d Area", "XY Plot"};

// How a dialog is prepared before it is shown, in the caller's order.
struct Setup {
    // The list entries default to LineWidths, so an empty Setup gives a five-entry list.
    QStringList entries = LineWidths;
    // True shows the list and hides the text box; false does the reverse.
    bool listMode = true;
    // Sets whether the sample chart is visible; previewUnchanged relies on a hidden chart getting
    // no preview.
    bool preview = true;
    // This is the value handed in before the dialog opens; when it is empty, no value is handed
    // in.
    std::string value;
};

// EnsureLoaded comes first so the controls exist before they are configured, and the return value
// is set only after the list has been filled.
void Prepare(frmSetProperty& dialog, const Setup& setup) {
    dialog.EnsureLoaded();
    dialog.txtPropertyValue->setVisible(!setup.listMode);
    dialog.lstPropertyValue->setVisible(setup.listMode);
    for (const QString& entry : setup.entries)
        dialog.lstPropertyValue->AddItem(entry.toStdString());
    dialog.MSChart1->setVisible(setup.preview);
    dialog.lblPropertyName->setText("Graph Line Thickness");
    dialog.SetReturnValue(setup.value);
}

// Prepares and shows the dialog and runs `actions` while it is shown. Actions that leave it open
// end with the close box, so a failing test never hangs.
std::string Open(frmSetProperty& dialog, const Setup& setup,
                 const std::function<void(frmSetProperty&)>& actions) {
    Prepare(dialog, setup);
    // The answer lives until Open returns, so it is in place for the whole DisplayDialog call; it
    // copies `actions`, which keeps the callable valid inside the modal loop.
    const TestSupport::ModalAnswer<frmSetProperty> answer([actions](frmSetProperty& shown) {
        actions(shown);
        // If an action leaves the dialog open, for example a refused Save or Enter on empty text,
        // DisplayDialog would otherwise never return.
        if (shown.isVisible())
            shown.close();
    });
    return dialog.DisplayDialog();
}

// Returns the middle of the row's rectangle, where a click lands on that entry and not on a gap
// between rows.
QPoint EntryCentre(CListBox* list, int row) {
    return list->visualItemRect(list->item(row)).center();
}

// A plain left click with no modifier replaces any selection in single-selection mode, so
// afterwards only `row` is selected.
void ClickEntry(frmSetProperty& dialog, int row) {
    QTest::mouseClick(dialog.lstPropertyValue->viewport(), Qt::LeftButton, Qt::NoModifier,
                      EntryCentre(dialog.lstPropertyValue, row));
}

// Series are numbered from 1 to SeriesCount inclusive, so index 0 of the result holds series 1.
QList<int> PenWidths(CChartControl* chart) {
    QList<int> widths;
    for (int series = 1; series <= chart->SeriesCount(); ++series)
        widths << chart->SeriesPenWidth(series);
    return widths;
}

// Copies the positions into a QList so QCOMPARE can match them against the table columns; the
// result is empty when nothing is selected.
QList<int> Selection(const frmSetProperty& dialog) {
    QList<int> rows;
    for (const int row : dialog.lstPropertyValue->SelectedPositions())
        rows << row;
    return rows;
}

// Names, sizes and bytes of everything under a folder.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Paths are stored relative to the folder with forward slashes, so two snapshots of the
        // same tree give the same keys on every platform.
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        // Folders get a fixed marker, so adding or removing even an empty folder changes the map;
        // a file maps to its bytes, so any change in size or content shows.
        entries[name] =
            entry.is_regular_file() ? TestSupport::ReadBytes(entry.path()) : std::string("<folder>");
    }
    return entries;
}

} // namespace

class TestSetProperty : public QObject {
    Q_OBJECT

    QString startFolder;

private slots:
    // The folder is recorded once, before the first test runs.
    void initTestCase() { startFolder = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(startFolder); }

    // The window in its initial state: every value control hidden until the caller picks a mode.
    void windowAndInitialState() {
        frmSetProperty dialog;
        QVERIFY(!dialog.IsLoaded());
        // Loading without showing creates the controls, so their initial captions and visibility
        // can be read.
        dialog.EnsureLoaded();
        QCOMPARE(dialog.windowTitle(), QString("Set Property"));
        QCOMPARE(dialog.Frame1->title(), QString("Set value for property"));
        QCOMPARE(dialog.lblPropertyName->text(), QString());
        QVERIFY(dialog.lblPropertyName->font().bold());
        QCOMPARE(dialog.cmdCancel->text(), QString("Cancel"));
        QCOMPARE(dialog.cmdSave->text(), QString("Save"));
        QVERIFY(dialog.lstPropertyValue->isHidden());
        QVERIFY(dialog.txtPropertyValue->isHidden());
        QVERIFY(dialog.MSChart1->isHidden());
        QCOMPARE(dialog.lstPropertyValue->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

        // These can only be read while the dialog is shown, so the callback stores them for the
        // checks after it returns.
        bool modal = false;
        QPoint place;
        bool fixed = false;
        const std::string result = Open(dialog, {}, [&](frmSetProperty& shown) {
            // Both must hold: a modal flag alone does not prove the dialog is the one currently
            // blocking input.
            modal = shown.isModal() && QApplication::activeModalWidget() == &shown;
            place = shown.pos();
            // Equal minimum and maximum sizes mean the user cannot resize the dialog.
            fixed = shown.minimumSize() == shown.maximumSize();
            shown.cmdCancel->click();
        });
        QVERIFY(modal);
        // The expected position is 3000 twips on each axis, converted separately because the
        // horizontal and vertical scales can differ.
        QCOMPARE(place, QPoint(Twips::ToPixelsX(3000), Twips::ToPixelsY(3000)));
        QVERIFY(fixed);
        // Leaving the dialog unloads it as well as hiding it.
        QVERIFY(!dialog.IsLoaded());
        // The default Setup hands in an empty value, and Cancel returns exactly that.
        QCOMPARE(result, std::string());
    }

    // The value handed in selects its entry, and Save without touching anything returns that value.
    // A value that names no entry opens with nothing selected, and Save keeps it as Cancel does:
    // it must not become "0", which names no entry either (a pen width of 10).
    void preselection_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<int>>("selected");
        QTest::newRow("line width 3") << LineWidths << "3" << QList<int>{2};
        QTest::newRow("first") << LineWidths << "1" << QList<int>{0};
        QTest::newRow("last") << LineWidths << "5" << QList<int>{4};
        QTest::newRow("graph type XY") << GraphTypes << "7" << QList<int>{6};
        QTest::newRow("empty") << LineWidths << "" << QList<int>{};
        // Rejecting "0" matters because saving it would mean a pen width of 10, which no entry
        // offers.
        QTest::newRow("zero") << LineWidths << "0" << QList<int>{};
        QTest::newRow("past the end") << LineWidths << "9" << QList<int>{};
        QTest::newRow("one past the end") << LineWidths << "6" << QList<int>{};
        QTest::newRow("negative") << LineWidths << "-1" << QList<int>{};
        // Only an exact match selects an entry: "03", "3.0" and " 3" all name the third entry
        // numerically, yet none of them selects it.
        QTest::newRow("leading zero") << LineWidths << "03" << QList<int>{};
        QTest::newRow("decimal") << LineWidths << "3.0" << QList<int>{};
        QTest::newRow("blank before") << LineWidths << " 3" << QList<int>{};
        QTest::newRow("word") << LineWidths << "thick" << QList<int>{};
        // This value is too large for any integer type, and it must still leave the list
        // unselected without failing.
        QTest::newRow("past every integer") << GraphTypes << "99999999999999999999" << QList<int>{};
        QTest::newRow("empty list") << QStringList{} << "1" << QList<int>{};
    }
    void preselection() {
        QFETCH(QStringList, entries);
        QFETCH(QString, value);
        QFETCH(QList<int>, selected);
        // Collects diagnostic output so the test can require that no row, however malformed its
        // value, produces a message.
        MDebug::Capture capture;
        frmSetProperty dialog;
        QList<int> shownSelection;
        bool listShown = false;
        const std::string result =
            Open(dialog, {entries, true, true, value.toStdString()}, [&](frmSetProperty& shown) {
                listShown = shown.lstPropertyValue->isVisible();
                shownSelection = Selection(shown);
                shown.cmdSave->click();
            });
        QVERIFY(listShown);
        QCOMPARE(shownSelection, selected);
        QCOMPARE(QString::fromStdString(result), value);
        // The stored value must agree with what DisplayDialog returned.
        QCOMPARE(QString::fromStdString(dialog.GetReturnValue()), value);
        QVERIFY(capture.Messages().empty());
    }

    // The user takes the selection away (Ctrl-click on the selected entry) and saves: the value
    // handed in stays.
    void savingAfterDeselecting() {
        frmSetProperty dialog;
        // Starting with -1 makes the check fail if the callback never ran.
        QList<int> afterClick{-1};
        const std::string result = Open(dialog, {LineWidths, true, true, "2"}, [&](frmSetProperty& shown) {
            // Row 1 holds "2", the preselected entry, so a Ctrl-click removes the only selection.
            QTest::mouseClick(shown.lstPropertyValue->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              EntryCentre(shown.lstPropertyValue, 1));
            afterClick = Selection(shown);
            shown.cmdSave->click();
        });
        QVERIFY(afterClick.isEmpty());
        QCOMPARE(result, std::string("2"));
    }

    void choosing_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("saved");
        // The saved value is the row plus one: clicking row 3 saves "4".
        QTest::newRow("fourth over the preselected third") << LineWidths << "3" << 3 << "4";
        QTest::newRow("first with nothing preselected") << LineWidths << "" << 0 << "1";
        QTest::newRow("from a value that names no entry") << GraphTypes << "9" << 2 << "3";
    }
    void choosing() {
        QFETCH(QStringList, entries);
        QFETCH(QString, value);
        QFETCH(int, row);
        QFETCH(QString, saved);
        frmSetProperty dialog;
        QList<int> afterClick;
        const std::string result =
            Open(dialog, {entries, true, true, value.toStdString()}, [&](frmSetProperty& shown) {
                ClickEntry(shown, row);
                afterClick = Selection(shown);
                shown.cmdSave->click();
            });
        QCOMPARE(afterClick, QList<int>{row});
        QCOMPARE(QString::fromStdString(result), saved);
    }

    // However the dialog is left without Save, the caller gets back what it handed in, even after
    // another entry was chosen.
    void leavingWithoutSave_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("value");
        QTest::newRow("Cancel button") << "cancel"
                                       << "3";
        QTest::newRow("close box") << "close"
                                   << "2";
        QTest::newRow("Escape key") << "escape"
                                    << "5";
        QTest::newRow("Cancel with a value that names no entry") << "cancel"
                                                                 << "9";
        QTest::newRow("Cancel with no value") << "cancel"
                                              << "";
    }
    void leavingWithoutSave() {
        QFETCH(QString, way);
        QFETCH(QString, value);
        frmSetProperty dialog;
        const std::string result =
            Open(dialog, {LineWidths, true, true, value.toStdString()}, [&](frmSetProperty& shown) {
                // Choosing row 3 first means that if the new choice ("4") leaked out through any
                // exit, it would show in the result.
                ClickEntry(shown, 3);
                if (way == "cancel")
                    shown.cmdCancel->click();
                else if (way == "close")
                    shown.close();
                else
                    QTest::keyClick(shown.lstPropertyValue, Qt::Key_Escape);
            });
        QCOMPARE(QString::fromStdString(result), value);
        QVERIFY(!dialog.isVisible());
        // Every way of leaving the dialog unloads it, not only the Cancel button.
        QVERIFY(!dialog.IsLoaded());
    }

    // A press on an entry previews its thickness on every series of the sample chart.
    void preview_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("width");
        // The preview width is 10 × (entry value + 1): entry "1" gives 20 and entry "5" gives 60.
        QTest::newRow("1") << 0 << 20;
        QTest::newRow("2") << 1 << 30;
        QTest::newRow("3") << 2 << 40;
        QTest::newRow("4") << 3 << 50;
        QTest::newRow("5") << 4 << 60;
    }
    void preview() {
        QFETCH(int, row);
        QFETCH(int, width);
        frmSetProperty dialog;
        QList<int> widths;
        Open(dialog, {LineWidths, true, true, "1"}, [&](frmSetProperty& shown) {
            // Widths are read between press and release, which shows that the preview follows the
            // press itself and not a completed click.
            QTest::mousePress(shown.lstPropertyValue->viewport(), Qt::LeftButton, Qt::NoModifier,
                              EntryCentre(shown.lstPropertyValue, row));
            widths = PenWidths(shown.MSChart1);
            QTest::mouseRelease(shown.lstPropertyValue->viewport(), Qt::LeftButton, Qt::NoModifier,
                                EntryCentre(shown.lstPropertyValue, row));
            shown.cmdCancel->click();
        });
        // More than one series must exist, otherwise "every series has the width" would prove
        // little.
        QVERIFY(widths.size() > 1);
        QCOMPARE(widths, QList<int>(widths.size(), width));
    }

    // No preview while the chart is hidden, and a press beside the entries previews nothing.
    void previewUnchanged() {
        frmSetProperty dialog;
        QList<int> before, afterHidden, afterBeside;
        bool besideIsNoEntry = false;
        // The chart is hidden here (preview is false), and clicking the last entry must leave its
        // widths as they were.
        Open(dialog, {LineWidths, true, false, "2"}, [&](frmSetProperty& shown) {
            before = PenWidths(shown.MSChart1);
            QTest::mouseClick(shown.lstPropertyValue->viewport(), Qt::LeftButton, Qt::NoModifier,
                              EntryCentre(shown.lstPropertyValue, 4));
            afterHidden = PenWidths(shown.MSChart1);
            shown.cmdCancel->click();
        });
        Open(dialog, {LineWidths, true, true, "2"}, [&](frmSetProperty& shown) {
            QWidget* viewport = shown.lstPropertyValue->viewport();
            // This point is two pixels above the viewport's bottom, which lies below the fifth
            // entry when the list is taller than its rows.
            const QPoint beside(viewport->width() / 2, viewport->height() - 2);
            besideIsNoEntry = !shown.lstPropertyValue->indexAt(beside).isValid();
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, beside);
            afterBeside = PenWidths(shown.MSChart1);
            shown.cmdCancel->click();
        });
        QCOMPARE(afterHidden, before);
        // Guards the second half of the test: if the point hit an entry, an unchanged chart would
        // mean nothing.
        QVERIFY2(besideIsNoEntry, "the list has no room below its entries");
        QCOMPARE(afterBeside, before);
    }

    // Text mode: the value handed in is shown for editing; Enter saves only when there is text.
    void textMode_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("closesOnKey");
        QTest::addColumn<QString>("result");
        QTest::newRow("Enter") << "12.5"
                               << "enter" << true << "12.5";
        QTest::newRow("keypad Enter") << "7"
                                      << "keypad" << true << "7";
        // Enter on empty text must not close the dialog, and the Cancel that follows returns the
        // value handed in.
        QTest::newRow("Enter on empty text stays open") << ""
                                                        << "enter" << false << "old";
        QTest::newRow("Save button") << "abc"
                                     << "save" << true << "abc";
    }
    void textMode() {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(bool, closesOnKey);
        QFETCH(QString, result);
        frmSetProperty dialog;
        QString shownText;
        bool closed = false;
        // Text mode with no chart, handing in "old" so the test can confirm it appears in the text
        // box.
        const std::string returned = Open(dialog, {{}, false, false, "old"}, [&](frmSetProperty& shown) {
            shownText = shown.txtPropertyValue->text();
            shown.txtPropertyValue->clear();
            QTest::keyClicks(shown.txtPropertyValue, typed);
            if (key == "enter")
                QTest::keyClick(shown.txtPropertyValue, Qt::Key_Return);
            else if (key == "keypad")
                QTest::keyClick(shown.txtPropertyValue, Qt::Key_Enter, Qt::KeypadModifier);
            else
                shown.cmdSave->click();
            closed = !shown.isVisible();
            if (!closed)
                shown.cmdCancel->click();
        });
        QCOMPARE(shownText, QString("old"));
        QCOMPARE(closed, closesOnKey);
        QCOMPARE(QString::fromStdString(returned), result);
    }

    // With neither the list nor the text box shown, Save keeps the value handed in.
    void saveWithoutMode() {
        frmSetProperty dialog;
        // After loading, both the list and the text box are hidden, as windowAndInitialState
        // checks, so neither mode is active.
        dialog.EnsureLoaded();
        dialog.SetReturnValue("4");
        // Save is expected to close the dialog here, so this answer has no close-box fallback.
        const TestSupport::ModalAnswer<frmSetProperty> save(
            [](frmSetProperty& shown) { shown.cmdSave->click(); });
        QCOMPARE(dialog.DisplayDialog(), std::string("4"));
    }

    // Each opening starts from an empty list, so the caller fills it anew every time.
    void reopening() {
        frmSetProperty dialog;
        // The first opening fills the list with the seven graph types, which the second opening
        // must not see.
        QCOMPARE(Open(dialog, {GraphTypes, true, false, "2"},
                      [](frmSetProperty& shown) { shown.cmdSave->click(); }),
                 std::string("2"));
        dialog.EnsureLoaded();
        // Reloading after the dialog has closed starts with no entries, no label and hidden
        // controls.
        QCOMPARE(dialog.lstPropertyValue->ListCount(), 0);
        QVERIFY(dialog.lstPropertyValue->isHidden());
        QVERIFY(dialog.MSChart1->isHidden());
        QCOMPARE(dialog.lblPropertyName->text(), QString());
        QList<int> selection;
        int count = 0;
        const std::string result = Open(dialog, {LineWidths, true, true, "5"}, [&](frmSetProperty& shown) {
            selection = Selection(shown);
            count = shown.lstPropertyValue->ListCount();
            shown.cmdSave->click();
        });
        QCOMPARE(count, 5);
        QCOMPARE(selection, QList<int>{4});
        QCOMPARE(result, std::string("5"));
    }

    void saveAsControls() {
        frmSaveAs form;
        form.EnsureLoaded();
        const QList<QPair<QString, QString>> captions{
            {form.windowTitle(), "Save As..."},
            {form.Frame1->title(), "Save Session Details"},
            {form.Label2->text(), "Select a Session to save as new file:"},
            {form.Label1->text(), "Enter new filename:"},
            {form.txtFilename->text(), "<Enter New Filename Here>"},
            {form.Frame3->title(), "Select folder"},
            {form.Frame2->title(), "Target Details"},
            {form.Label4->text(), "Folder and filename to be saved:"},
            {form.Label3->text(), "Label3"},
            {form.cmdCancel->text(), "Cancel"},
            {form.cmsSaveAs->text(), "Save"},
        };
        // QCOMPARE returns from the test at the first mismatch, so a failure reports only the
        // first wrong caption.
        for (const auto& [actual, expected] : captions)
            QCOMPARE(actual, expected);
        QVERIFY(form.Label4->font().bold());
        QCOMPARE(form.lstSessions->ListCount(), 0);
        // The folder view must not allow renaming entries in place.
        QCOMPARE(form.Dir1->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // Both buttons only close the form: the folder it shows is left exactly as it was.
    // Without a session chosen, Save says so and stays open; Cancel closes. Neither writes.
    void saveAsWritesNothingWithoutAChoice_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("Save") << "save";
        QTest::newRow("Cancel") << "cancel";
    }
    void saveAsWritesNothingWithoutAChoice() {
        QFETCH(QString, button);
        // A scratch folder holds a subfolder and one file, so the form has something to list and
        // the test has something to protect.
        TestSupport::ScratchFolder folder;
        std::filesystem::create_directory(folder.File("Sessions"));
        TestSupport::WriteBytes(folder.File("race.CDR"), "0 0 0\r\n1 2 3\r\n[Korvane]\r\nLapTimes=14.93\r\n");
        const auto before = Snapshot(folder.Path());
        QStringList boxes;
        // Message boxes are routed to this handler, which records their text instead of showing a
        // blocking box.
        Platform::SetMessageHandler([&](MessageIcon, const QString& text, const QString&) { boxes << text; });

        frmSaveAs form;
        bool listsFolder = false;
        bool modal = false;
        bool closedByButton = false;
        const TestSupport::ModalAnswer<frmSaveAs> answer([&](frmSaveAs& shown) {
            modal = QApplication::activeModalWidget() == &shown;
            // The view's model may not be a QFileSystemModel; qWaitFor polls because that model
            // fills its rows in the background.
            auto* model = qobject_cast<QFileSystemModel*>(shown.Dir1->model());
            listsFolder = model && QTest::qWaitFor([&] {
                              const QModelIndex root = shown.Dir1->rootIndex();
                              for (int row = 0; row < model->rowCount(root); ++row)
                                  if (model->data(model->index(row, 0, root)).toString() == "Sessions")
                                      return true;
                              return false;
                          });
            shown.txtFilename->setText("copy.CDR");
            (button == "save" ? shown.cmsSaveAs : shown.cmdCancel)->click();
            closedByButton = !shown.isVisible();
            if (!closedByButton)
                shown.close();
        });
        // The form is opened on the scratch folder, so its listing can be checked for the
        // "Sessions" subfolder.
        const auto choice = form.DisplayDialog({}, QString::fromStdString(folder.Path().string()));
        // The default message handler is restored so later tests show boxes normally.
        Platform::SetMessageHandler({});
        QVERIFY(modal);
        QVERIFY(listsFolder);
        QCOMPARE(closedByButton, button == "cancel");
        QCOMPARE(boxes, button == "save" ? QStringList{"Please select one Session to save."} : QStringList{});
        // Neither button, without a chosen session, yields a choice.
        QVERIFY(!choice);
        QVERIFY(!form.IsLoaded());
        // The whole tree, bytes included, must match the snapshot taken before the form opened.
        QVERIFY(Snapshot(folder.Path()) == before);
    }
};

KORVANE_TEST_MAIN(TestSetProperty)
#include "tst_SetProperty.moc"
