#include "diagnostics/MDebug.h"
#include "dialogs/CRowList.h"
#include "dialogs/frmLapsStartRow.h"
#include "graphs/CChartControl.h"
#include "graphs/ChartReadout.h"
#include "platform/Twips.h"
#include "session/CLap.h"
#include "session/CSession.h"
#include "support/DialogHost.h"
#include "support/ModalAnswer.h"
#include "support/TestMain.h"

#include <QtTest>

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <qcustomplot.h>

namespace {

constexpr int DataStartRow = 3;

// Lap 0 of a session: three lines before the samples, then one row per sample with the RPM
// value 1000 + k in sample k (counted from 0) and a time stamp.
struct Session {
    std::shared_ptr<CLap> lap = std::make_shared<CLap>();
    LapCollection laps;

    // `withoutRpm` samples have no RPM value (all of them when `withRpm` is false).
    explicit Session(int samples, bool withRpm = true, const std::vector<int>& withoutRpm = {}) {
        std::vector<std::string> rows{"Profile: test", "Logged by test", "RPM Milliseconds"};
        rows.reserve(static_cast<std::size_t>(samples + DataStartRow));
        for (int k = 0; k < samples; ++k) {
            const bool rpm =
                withRpm && std::find(withoutRpm.begin(), withoutRpm.end(), k) == withoutRpm.end();
            rows.push_back((rpm ? std::to_string(1000 + k) : std::string()) + " " + std::to_string(100 * k));
        }
        auto map = std::make_shared<ChannelMap>(ChannelMap::FromNames({"RPM", "Milliseconds"}));
        lap->ChannelMapping(map);
        lap->LapTime("1.00");
        lap->LoadLapData(TextLines::FromList(rows), 0);
        laps.Add(lap, "0");
    }
};

QList<int> Selection(const CRowList* list) {
    QList<int> rows;
    for (const int row : list->SelectedPositions())
        rows << row;
    return rows;
}

// A press of the user on a list entry (brought into view first, without putting it at the top).
void PressEntry(CRowList* list, int row, Qt::MouseButton button = Qt::LeftButton) {
    list->scrollToItem(list->item(row), QAbstractItemView::PositionAtCenter);
    const QPoint centre = list->visualItemRect(list->item(row)).center();
    QTest::mousePress(list->viewport(), button, Qt::NoModifier, centre);
    QTest::mouseRelease(list->viewport(), button, Qt::NoModifier, centre);
}

// What the user sees of the chart point notification: a click on data point p of series 1.
void ClickChartPoint(frmLapsStartRow& dialog, int point) {
    int cancel = 0;
    emit dialog.MSChart1->PointSelected(1, point, 0, &cancel);
}

} // namespace

class TestLapsStartRow : public QObject {
    Q_OBJECT

    // Opens the dialog as a session does and runs `actions` while it is shown; the dialog is
    // closed with Cancel afterwards unless the actions closed it.
    std::optional<std::int32_t> Open(frmLapsStartRow& dialog, const LapCollection& laps,
                                     std::int32_t lapsStartRow,
                                     const std::function<void(frmLapsStartRow&)>& actions) {
        dialog.Host(&host);
        const TestSupport::ModalAnswer<frmLapsStartRow> answer([actions](frmLapsStartRow& shown) {
            actions(shown);
            if (shown.isVisible())
                shown.cmdCancel->click();
        });
        return dialog.DisplayDialog(laps, {"RPM", "Milliseconds"}, lapsStartRow, DataStartRow);
    }

    TestSupport::DialogHost host; // the panel at the left edge, 4850 twips wide

private slots:

    // The window as loaded: captions, place, the numbered rows and the RPM chart against the row
    // labels 1..n.
    void showsRowsAndChart() {
        Session session(400);
        frmLapsStartRow dialog;
        QVERIFY(!dialog.IsLoaded());
        bool checked = false;
        Open(dialog, session.laps, DataStartRow, [&](frmLapsStartRow& shown) {
            QVERIFY(shown.isVisible());
            QVERIFY(shown.isModal());
            QCOMPARE(shown.windowTitle(), QString("Set Laps Start Row"));
            QCOMPARE(shown.pos(), QPoint(Twips::ToPixelsX(3395), Twips::ToPixelsY(3000)));
            QVERIFY(shown.minimumSize() != shown.maximumSize()); // sizable
            QCOMPARE(shown.Label2->text(),
                     QString("Click on the graph and/or scroll the list to determine the laps start row. "));
            QCOMPARE(shown.Label1->text(), QString("Then click 'Save Start Row' button."));
            QVERIFY(shown.Label1->font().bold() && shown.Label2->font().bold());
            QCOMPARE(shown.frameDataList->title(), QString("RPM"));
            QCOMPARE(shown.frameDataList->palette().color(QPalette::Window), QColor(192, 192, 192));
            QCOMPARE(shown.cmdSaveLapsStart->text(), QString("<-- Save Start Row"));
            QCOMPARE(shown.cmdCancel->text(), QString("Cancel"));
            // Entry 0 can be saved; the dialog says how the file keeps it.
            QVERIFY(shown.lblFirstRowNote->isVisible());
            QVERIFY(shown.lblFirstRowNote->text().contains("LapsStartRow=first"));
            QCOMPARE(shown.ChartChannels(), std::vector<std::string>{"RPM"});

            CRowList* list = shown.lstSelectStartRow;
            QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
            QCOMPARE(list->ListCount(), 400);
            QCOMPARE(list->List(0), std::string("0 - 1000"));
            QCOMPARE(list->List(144), std::string("144 - 1144"));
            QCOMPARE(list->List(399), std::string("399 - 1399"));

            CChartControl* chart = shown.MSChart1;
            QCOMPARE(chart->RowCount(), 400);
            QCOMPARE(chart->ColumnCount(), 1);
            QCOMPARE(chart->SeriesCount(), 1);
            QCOMPARE(chart->SeriesPenWidth(1), 10);
            QCOMPARE(chart->AxisGridMajorPenStyle(0), 0);
            QCOMPARE(chart->AxisTickStyle(0), 0);
            QCOMPARE(chart->PlotBackdropFillColor(), QColor(255, 255, 255));
            QCOMPARE(chart->PlotBackdropFillStyle(), 1);
            for (const int row : {1, 145, 400}) {
                chart->Row(row);
                chart->Column(1);
                QCOMPARE(chart->RowLabel(), QString::number(row));
                QCOMPARE(chart->Data(), std::optional<double>(999 + row));
            }
            checked = true;
        });
        QVERIFY(checked);
        QVERIFY(!dialog.IsLoaded());
    }

    // The list and the chart always start at the data start row, wherever lap 0 started before;
    // lap 0 is left at the laps start row passed in.
    void readsFromTheDataStartRow() {
        Session session(50);
        session.lap->LapStartRow(DataStartRow + 30);
        frmLapsStartRow dialog;
        Open(dialog, session.laps, DataStartRow + 7, [](frmLapsStartRow& shown) {
            QCOMPARE(shown.lstSelectStartRow->ListCount(), 50);
            QCOMPARE(shown.lstSelectStartRow->List(0), std::string("0 - 1000"));
            QCOMPARE(shown.MSChart1->RowCount(), 50);
        });
        QCOMPARE(session.lap->LapStartRow(), DataStartRow + 7);
    }

    // A long session is read on another thread, the busy cursor showing: the list, the chart and
    // the start row selected once the values arrive, as for a short one. Closed before they
    // arrived, the window fills nothing and the cursor is the user's again.
    void longSessionReadInTheBackground() {
        Session session(400);
        frmLapsStartRow dialog;
        dialog.BackgroundRows(1);
        Open(dialog, session.laps, DataStartRow + 144, [](frmLapsStartRow& shown) {
            QTRY_COMPARE(shown.lstSelectStartRow->ListCount(), 400);
            QVERIFY(!QApplication::overrideCursor());
            QCOMPARE(shown.lstSelectStartRow->List(0), std::string("0 - 1000"));
            QCOMPARE(shown.MSChart1->RowCount(), 400);
            QCOMPARE(Selection(shown.lstSelectStartRow), QList<int>{144});
        });
        QCOMPARE(session.lap->LapStartRow(), DataStartRow + 144);
        const auto closed = Open(dialog, session.laps, DataStartRow + 144,
                                 [](frmLapsStartRow& shown) { shown.cmdCancel->click(); });
        QVERIFY(!closed);
        QTest::qWait(200);
        QVERIFY(!QApplication::overrideCursor());
    }

    void preselectsTheStartRow_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("selected");
        QTest::newRow("start row = data start row: entry 0") << 0 << 0;
        QTest::newRow("144 rows after the data start row") << 144 << 144;
        QTest::newRow("last row") << 399 << 399;
        QTest::newRow("before the data: nothing") << -2 << -1;
        QTest::newRow("after the last row: nothing") << 400 << -1;
    }
    void preselectsTheStartRow() {
        QFETCH(int, offset);
        QFETCH(int, selected);
        Session session(400);
        frmLapsStartRow dialog;
        const std::optional<std::int32_t> row =
            Open(dialog, session.laps, DataStartRow + offset, [&](frmLapsStartRow& shown) {
                CRowList* list = shown.lstSelectStartRow;
                if (selected < 0) {
                    QVERIFY(Selection(list).isEmpty());
                } else {
                    QCOMPARE(Selection(list), QList<int>{selected});
                    // At the top of the visible part, unless the list ends before it could be (the
                    // list scrolls by entries).
                    QCOMPARE(list->TopIndex(), std::min(selected, list->verticalScrollBar()->maximum()));
                    QVERIFY(list->visualItemRect(list->item(selected)).intersects(list->viewport()->rect()));
                }
                shown.cmdSaveLapsStart->click();
            });
        // Saved untouched: the row passed in (with nothing selected too).
        QCOMPARE(row, std::optional<std::int32_t>(DataStartRow + offset));
    }

    // Clicking chart point 51 selects the entry numbered 50 and scrolls it to the top.
    void chartPointSelectsListEntry() {
        Session session(400);
        frmLapsStartRow dialog;
        Open(dialog, session.laps, DataStartRow + 200, [](frmLapsStartRow& shown) {
            CRowList* list = shown.lstSelectStartRow;
            ClickChartPoint(shown, 51);
            QCOMPARE(Selection(list), QList<int>{50});
            QCOMPARE(list->TopIndex(), 50);
            QCOMPARE(list->List(50), std::string("50 - 1050"));

            // A point without an entry changes nothing.
            ClickChartPoint(shown, 401);
            ClickChartPoint(shown, 0);
            QCOMPARE(Selection(list), QList<int>{50});
            QCOMPARE(list->TopIndex(), 50);
        });
    }

    // While the dialog itself selects a point, the chart's notification is ignored.
    void chartPointIgnoredWhileSelectingFromList() {
        Session session(400);
        frmLapsStartRow dialog;
        Open(dialog, session.laps, DataStartRow + 10, [](frmLapsStartRow& shown) {
            shown.SelectingFromList(true);
            ClickChartPoint(shown, 81);
            shown.SelectingFromList(false);
            QCOMPARE(Selection(shown.lstSelectStartRow), QList<int>{10});
            QCOMPARE(shown.lstSelectStartRow->TopIndex(), 10);
        });
    }

    // Pressing on the entry numbered 50 highlights chart point 51, leaves the focus with the list
    // and leaves the list as the press left it (not scrolled to the top).
    void pressingEntryHighlightsChartPoint_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left button") << Qt::LeftButton;
        QTest::newRow("right button") << Qt::RightButton;
    }
    void pressingEntryHighlightsChartPoint() {
        QFETCH(Qt::MouseButton, button);
        Session session(400);
        frmLapsStartRow dialog;
        Open(dialog, session.laps, DataStartRow, [&](frmLapsStartRow& shown) {
            CRowList* list = shown.lstSelectStartRow;
            CChartControl* chart = shown.MSChart1;
            chart->AllowSelections(false);
            shown.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&shown));
            PressEntry(list, 50, button);
            const int top = list->TopIndex();
            QVERIFY(top < 50);
            QCOMPARE(Selection(list), QList<int>{50});
            QCOMPARE(chart->SelectedSeries(), 1);
            QCOMPARE(chart->SelectedDataPoint(), 51);
            QVERIFY(chart->AllowSelections());
            QVERIFY(!shown.SelectingFromList());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));

            // The chart's own notification for that point selects what is already selected.
            ClickChartPoint(shown, 51);
            QCOMPARE(Selection(list), QList<int>{50});
        });
    }

    // After a press on an entry the arrow keys move through the list, as the keyboard sends them
    // (to the widget with the focus); moving with the keyboard does not touch the chart.
    void keyboardMovesThroughTheListAfterAPress() {
        Session session(400);
        frmLapsStartRow dialog;
        Open(dialog, session.laps, DataStartRow + 5, [](frmLapsStartRow& shown) {
            CRowList* list = shown.lstSelectStartRow;
            shown.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&shown));
            PressEntry(list, 20);
            QCOMPARE(shown.MSChart1->SelectedDataPoint(), 21);
            for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Down})
                QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(Selection(list), QList<int>{22});
            QCOMPARE(shown.MSChart1->SelectedDataPoint(), 21);
            QVERIFY(!shown.MSChart1->CursorTime(1));
        });
    }

    // A click on the chart puts the cursor on the nearest row along the axis; the readout names
    // that row as the list numbers it, and the click selects that very entry and highlights its
    // point. Here the RPM jumps between rows, so the point nearest the pointer is often on another
    // row. Pressing an entry then moves the cursor with it.
    void chartClickSelectsTheRowTheReadoutNames() {
        std::vector<std::string> rows{"Profile: test", "Logged by test", "RPM Milliseconds"};
        for (int k = 0; k < 300; ++k)
            rows.push_back(std::to_string(k % 2 ? 12000 : 3000 + 20 * k) + " " + std::to_string(100 * k));
        auto lap = std::make_shared<CLap>();
        lap->ChannelMapping(std::make_shared<ChannelMap>(ChannelMap::FromNames({"RPM", "Milliseconds"})));
        lap->LoadLapData(TextLines::FromList(rows), DataStartRow);
        LapCollection laps;
        laps.Add(lap, "0");
        frmLapsStartRow dialog;
        Open(dialog, laps, DataStartRow, [](frmLapsStartRow& shown) {
            shown.resize(Twips::ToPixelsX(13000), Twips::ToPixelsY(8400));
            shown.MSChart1->Refresh();
            CRowList* list = shown.lstSelectStartRow;
            QCustomPlot* plot = shown.MSChart1->Plot();
            for (const int point : {40, 41, 150, 151, 233}) {
                const std::optional<QPointF> at = shown.MSChart1->DataPointPosition(1, point);
                QVERIFY(at);
                // Halfway down towards the neighbour's value: near the line, off the point.
                const std::optional<QPointF> next = shown.MSChart1->DataPointPosition(1, point + 1);
                const QPoint click(qRound(at->x()), qRound((at->y() + next->y()) / 2));
                QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, click);
                const QString title = shown.MSChart1->Readout()->Title()->text();
                QVERIFY2(title.startsWith("Row: "), qPrintable(title));
                const int named = title.mid(5).toInt();
                QCOMPARE(Selection(list), QList<int>{named});
                QCOMPARE(shown.MSChart1->SelectedDataPoint(), named + 1);
                QVERIFY2(std::abs(named - (point - 1)) <= 1, qPrintable(title));
            }
            PressEntry(list, 60);
            QCOMPARE(shown.MSChart1->Readout()->Title()->text(), QString("Row: 60"));
            QCOMPARE(Selection(list), QList<int>{60});
        });
    }

    // Saving with the entry numbered 120 selected returns data start row + 120; reopening the
    // dialog with that row preselects the entry numbered 120.
    void saveReturnsTheSelectedRow() {
        Session session(400);
        frmLapsStartRow dialog;
        const std::optional<std::int32_t> saved =
            Open(dialog, session.laps, DataStartRow, [](frmLapsStartRow& shown) {
                PressEntry(shown.lstSelectStartRow, 120);
                shown.cmdSaveLapsStart->click();
                QVERIFY(!shown.isVisible());
            });
        QCOMPARE(saved, std::optional<std::int32_t>(DataStartRow + 120));
        QCOMPARE(dialog.StartRow(), DataStartRow + 120);
        QVERIFY(!dialog.IsLoaded());

        const std::optional<std::int32_t> again =
            Open(dialog, session.laps, saved.value_or(0), [](frmLapsStartRow& shown) {
                QCOMPARE(Selection(shown.lstSelectStartRow), QList<int>{120});
                ClickChartPoint(shown, 301);
                shown.cmdSaveLapsStart->click();
            });
        QCOMPARE(again, std::optional<std::int32_t>(DataStartRow + 300));
    }

    // Leaving without Save, after choosing another row, hands back no row at all (the session then
    // writes nothing) and keeps the row that was passed in.
    void closingWithoutSavingReturnsNoRow_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("close box") << "close";
        QTest::newRow("Escape") << "escape";
    }
    void closingWithoutSavingReturnsNoRow() {
        QFETCH(QString, way);
        Session session(400);
        frmLapsStartRow dialog;
        bool closed = false;
        const std::optional<std::int32_t> row =
            Open(dialog, session.laps, DataStartRow + 144, [&](frmLapsStartRow& shown) {
                PressEntry(shown.lstSelectStartRow, 20);
                if (way == "close")
                    shown.close();
                else if (way == "escape")
                    QTest::keyClick(shown.lstSelectStartRow, Qt::Key_Escape);
                else
                    shown.cmdCancel->click();
                closed = !shown.isVisible();
            });
        QVERIFY(closed);
        QCOMPARE(row, std::nullopt);
        QCOMPARE(dialog.StartRow(), DataStartRow + 144);
        QVERIFY(!dialog.IsLoaded());
    }

    // The start row lies outside the list, the user selects nothing and saves: the row passed in
    // stays.
    void savingWithNothingSelectedKeepsTheRow() {
        Session session(100);
        frmLapsStartRow dialog;
        const std::optional<std::int32_t> row =
            Open(dialog, session.laps, DataStartRow + 500, [](frmLapsStartRow& shown) {
                QVERIFY(Selection(shown.lstSelectStartRow).isEmpty());
                shown.cmdSaveLapsStart->click();
            });
        QCOMPARE(row, std::optional<std::int32_t>(DataStartRow + 500));
    }

    // More RPM values than 16-bit row numbers reach: chart and list both hold every row, and a
    // press on a row far down highlights its point.
    void sessionLongerThanSixteenBitRows() {
        MDebug::Capture capture;
        Session session(40000);
        frmLapsStartRow dialog;
        const std::optional<std::int32_t> row =
            Open(dialog, session.laps, DataStartRow + 35000, [](frmLapsStartRow& shown) {
                CRowList* list = shown.lstSelectStartRow;
                QCOMPARE(list->ListCount(), 40000);
                QCOMPARE(list->List(39999), std::string("39999 - 40999"));
                QCOMPARE(Selection(list), QList<int>{35000});
                QCOMPARE(shown.MSChart1->RowCount(), 40000);
                PressEntry(list, 39000);
                QCOMPARE(Selection(list), QList<int>{39000});
                QCOMPARE(shown.MSChart1->SelectedDataPoint(), 39001);
                shown.cmdSaveLapsStart->click();
            });
        QCOMPARE(row, std::optional<std::int32_t>(DataStartRow + 39000));
        QVERIFY(!capture.Has(MDebug::Channel::Debug, "frmLapsStartRow::UpdateGraphDisplay- "));
        QVERIFY(!capture.Has(MDebug::Channel::Error, ""));
        QCOMPARE(session.lap->LapStartRow(), DataStartRow + 35000);
    }

    // Rows without an RPM value are left out of list and chart alike; the entries after them
    // show their own rows' values.
    void rowsWithoutRpmAreLeftOut() {
        Session session(10, true, {3, 4, 8});
        frmLapsStartRow dialog;
        Open(dialog, session.laps, DataStartRow, [](frmLapsStartRow& shown) {
            CRowList* list = shown.lstSelectStartRow;
            QCOMPARE(list->ListCount(), 7);
            QCOMPARE(list->List(2), std::string("2 - 1002"));
            QCOMPARE(list->List(3), std::string("3 - 1005"));
            QCOMPARE(list->List(6), std::string("6 - 1009"));
            QCOMPARE(shown.MSChart1->RowCount(), 7);
            shown.MSChart1->Row(4);
            shown.MSChart1->Column(1);
            QCOMPARE(shown.MSChart1->Data(), std::optional<double>(1005));
        });
    }

    // No lap 0: the failure is reported and the (empty) dialog is still shown.
    void noWholeSessionLap() {
        MDebug::Capture capture;
        frmLapsStartRow dialog;
        bool shownAtAll = false;
        const std::optional<std::int32_t> row =
            Open(dialog, LapCollection(), 12, [&](frmLapsStartRow& shown) {
                shownAtAll = shown.isVisible();
                QCOMPARE(shown.lstSelectStartRow->ListCount(), 0);
                shown.cmdSaveLapsStart->click();
            });
        QVERIFY(shownAtAll);
        QCOMPARE(row, std::optional<std::int32_t>(12));
        QVERIFY(capture.Has(MDebug::Channel::Error, "frmLapsStartRow::ShowLapsStartRowForm- "));
    }

    // Nothing to list: the dialog opens empty and saving keeps the row passed in.
    void nothingToList_data() {
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("withRpm");
        QTest::addColumn<QString>("error");
        QTest::newRow("no RPM values") << 5 << false << QString();
        QTest::newRow("no sample rows") << 0 << true << QString("CListManager::PopulateList- ");
    }
    void nothingToList() {
        QFETCH(int, samples);
        QFETCH(bool, withRpm);
        QFETCH(QString, error);
        MDebug::Capture capture;
        Session session(samples, withRpm);
        frmLapsStartRow dialog;
        const std::optional<std::int32_t> row =
            Open(dialog, session.laps, DataStartRow, [](frmLapsStartRow& shown) {
                QCOMPARE(shown.lstSelectStartRow->ListCount(), 0);
                shown.cmdSaveLapsStart->click();
            });
        QCOMPARE(row, std::optional<std::int32_t>(DataStartRow));
        if (error.isEmpty())
            QVERIFY(!capture.Has(MDebug::Channel::Error, ""));
        else
            QVERIFY(capture.Has(MDebug::Channel::Error, error.toStdString()));
    }

    // Every resize lays the controls out again (twips); a step that would give a negative size
    // is skipped and the others still run.
    // The row proposed from the signal is where the car sets off (a sample session drives out
    // of the pits from line 87, 1-based, and crosses the line at line 109): it is marked on the
    // chart and named as what it is, a race start, the button selects it, and only Save keeps it.
    // A car that never moves gets no proposal, and the button says why.
    void proposesTheRowWhereTheCarSetsOff() {
        CSession session;
        session.SourcePath(std::filesystem::path(KORVANE_SAMPLES_DIR) / "Practice1.CDR");
        QVERIFY(session.ReadSource(""));
        auto whole = std::make_shared<CLap>();
        whole->ChannelMapping(session.Channels());
        whole->ChannelTimestamp(session.ChannelTimestamp());
        whole->LoadLapData(session.Lines(), DataStartRow);
        LapCollection laps;
        laps.Add(whole, "0");

        frmLapsStartRow dialog;
        dialog.DetectionSource("Speed");
        int proposed = -1;
        const auto saved = Open(dialog, laps, 108, [&proposed](frmLapsStartRow& shown) {
            QTRY_VERIFY(shown.cmdUseDetected->isEnabled());
            QCOMPARE(Selection(shown.lstSelectStartRow), QList<int>{108 - DataStartRow}); // until used
            proposed = *shown.DetectedPosition();
            QVERIFY(shown.cmdUseDetected->toolTip().startsWith(QString("Row %1: ").arg(proposed)));
            QVERIFY(shown.cmdUseDetected->toolTip().contains("in practice and qualifying lap 1 begins at "
                                                             "the first crossing of the line",
                                                             Qt::CaseInsensitive));
            QCOMPARE(shown.cmdUseDetected->text().simplified(), QString("Car sets off (race start)"));
            QCustomPlot* plot = shown.MSChart1->Plot();
            bool marked = false;
            QStringList labels;
            for (int i = 0; i < plot->itemCount(); ++i) {
                if (auto* line = qobject_cast<QCPItemStraightLine*>(plot->item(i)))
                    marked = std::abs(line->point1->coords().x() - (proposed + 1)) < 0.5;
                if (auto* label = qobject_cast<QCPItemText*>(plot->item(i)))
                    labels << label->text();
            }
            QVERIFY(marked);
            QCOMPARE(labels, QStringList{"Car sets off (race start)"});
            shown.cmdUseDetected->click();
            QCOMPARE(Selection(shown.lstSelectStartRow), QList<int>{proposed});
            QCOMPARE(shown.MSChart1->SelectedDataPoint(), proposed + 1);
            shown.cmdSaveLapsStart->click();
        });
        // Line 87 (1-based) is line index 86; a start within half a second of it.
        QVERIFY2(proposed + DataStartRow >= 86 && proposed + DataStartRow <= 91,
                 qPrintable(QString::number(proposed)));
        QCOMPARE(saved, std::optional<std::int32_t>(proposed + DataStartRow));

        auto standing = std::make_shared<CLap>();
        standing->ChannelMapping(session.Channels());
        standing->ChannelTimestamp(session.ChannelTimestamp());
        std::vector<std::string> rows{"a", "b", "c"};
        for (int row = 0; row < 2000; ++row)
            rows.push_back("0 0 0 0.0 0 0 " + std::to_string(row * 100));
        standing->LoadLapData(TextLines::FromList(rows), DataStartRow);
        LapCollection still;
        still.Add(standing, "0");
        frmLapsStartRow none;
        Open(none, still, DataStartRow, [](frmLapsStartRow& shown) {
            QTRY_VERIFY(shown.DetectedPosition().has_value());
            QVERIFY(!shown.cmdUseDetected->isEnabled());
            QVERIFY(shown.cmdUseDetected->toolTip().contains("never moves"));
        });
    }

    void resizeLaysOutTheControls() {
        Session session(100);
        frmLapsStartRow dialog;
        Open(dialog, session.laps, DataStartRow, [](frmLapsStartRow& shown) {
            const int tolerance = Twips::FromPixelsY(1);
            auto twipsX = [](int pixels) { return Twips::FromPixelsX(pixels); };
            auto twipsY = [](int pixels) { return Twips::FromPixelsY(pixels); };
            QGroupBox* frame = shown.frameDataList;
            CRowList* list = shown.lstSelectStartRow;
            QPushButton* cancel = shown.cmdCancel;
            CChartControl* chart = shown.MSChart1;

            shown.resize(Twips::ToPixelsX(15000), Twips::ToPixelsY(9600));
            QCoreApplication::processEvents();
            const int width = twipsX(shown.width());
            const int height = twipsY(shown.height());
            QVERIFY(qAbs(twipsY(frame->height()) - (height - twipsY(frame->y()) - 600)) <= tolerance);
            QVERIFY(qAbs(twipsY(list->height()) - (twipsY(frame->height()) - twipsY(list->y()) - 400)) <=
                    tolerance);
            QCOMPARE(cancel->geometry().bottom(), list->geometry().bottom());
            QVERIFY(qAbs(twipsX(chart->width()) - (width - twipsX(chart->x()) - 400)) <= tolerance);
            QVERIFY(qAbs(twipsY(chart->height()) - (height - twipsY(chart->y()) - 400)) <= tolerance);

            // Too low for the frame and the chart, wide enough for the chart.
            const int frameHeight = frame->height();
            const int chartHeight = chart->height();
            shown.resize(Twips::ToPixelsX(9000), Twips::ToPixelsY(1200));
            QCoreApplication::processEvents();
            QCOMPARE(frame->height(), frameHeight);
            QCOMPARE(chart->height(), chartHeight);
            QVERIFY(qAbs(twipsX(chart->width()) - (twipsX(shown.width()) - twipsX(chart->x()) - 400)) <=
                    tolerance);
        });
    }
};

KORVANE_TEST_MAIN(TestLapsStartRow)
#include "tst_LapsStartRow.moc"
