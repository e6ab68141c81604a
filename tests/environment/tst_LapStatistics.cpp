#include "environment/EnvironmentFixture.h"
#include "environment/frmLapStatistics.h"
#include "graphs/CGraph.h"
#include "graphs/CGraphManager.h"
#include "session/CLap.h"
#include "session/CSession.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMdiArea>
#include <QTableWidget>
#include <QtTest>

#include <cmath>

using Fixture = EnvironmentFixture;

// View ▸ Lap Statistics on the real main window with the bundled samples.
class TestLapStatistics : public QObject {
    Q_OBJECT

    static frmLapStatistics& Open(Fixture& f) {
        f.window->mnuLapStatistics->trigger();
        frmLapStatistics* window = f.Panel().LapStatisticsWindow();
        Q_ASSERT(window);
        return *window;
    }
    // The row whose first two cells are the session and the lap ("Ideal" for the ideal lap).
    static int RowOf(const QTableWidget& table, const QString& session, const QString& lap) {
        for (int r = 0; r < table.rowCount(); ++r)
            if (table.item(r, 0)->text() == session && table.item(r, 1)->text() == lap)
                return r;
        return -1;
    }
    static QString Cell(const QTableWidget& table, int row, const QString& caption) {
        for (int c = 0; c < table.columnCount(); ++c)
            if (table.horizontalHeaderItem(c)->text() == caption)
                return table.item(row, c)->text();
        return QStringLiteral("<no column %1>").arg(caption);
    }

private slots:
    // Qualifying stores 17 lap times; its fastest is lap 10 (14.83 s).
    void figuresOfTheLoadedLaps() {
        Fixture f;
        f.Load("Qualifying.CDR");
        frmLapStatistics& window = Open(f);
        const QTableWidget& table = *window.tblLaps;
        QCOMPARE(table.rowCount(), 17 + 1); // every lap and the ideal lap
        QCOMPARE(table.horizontalHeaderItem(2)->text(), QStringLiteral("Lap time"));
        QCOMPARE(table.horizontalHeaderItem(5)->text(), QStringLiteral("Steering min"));

        const int best = RowOf(table, "1", "10");
        QCOMPARE(Cell(table, best, "Lap time"), QStringLiteral("14.83"));
        QCOMPARE(Cell(table, best, "Rank"), QStringLiteral("1"));
        QCOMPARE(Cell(table, best, "Gap"), QStringLiteral("0.00"));
        QVERIFY(table.item(best, 0)->font().bold());
        const int first = RowOf(table, "1", "1");
        QCOMPARE(Cell(table, first, "Gap"), QStringLiteral("0.26")); // 15.09 − 14.83
        QCOMPARE(Cell(table, first, "Rank"), QStringLiteral("14"));  // 15.65, 15.19 × 2 and 15.09 behind
        QVERIFY(!table.item(first, 0)->font().bold());
        // The channel figures are the lap's own: RPM's maximum is one of the lap's values.
        const auto rpm = f.Environment().Sessions().Item(1)->Laps().Item("1")->GetChannelValues("RPM");
        QCOMPARE(Cell(table, first, "RPM max"),
                 QString::number(*std::max_element(rpm->begin(), rpm->end()), 'f', 2));
        const int ideal = RowOf(table, "1", "Ideal");
        QVERIFY(ideal >= 0);
        QVERIFY(Cell(table, ideal, "Lap time").toDouble() <= 14.83);
        QVERIFY(Cell(table, ideal, "Lap time").toDouble() > 14.0);

        // Made on another thread (as for long sessions): the same table once it arrives, and a
        // double-click draws the session's own lap.
        QStringList before;
        for (int r = 0; r < table.rowCount(); ++r)
            for (int c = 0; c < table.columnCount(); ++c)
                before << table.item(r, c)->text();
        window.BackgroundRows(0);
        window.RefreshNow();
        QVERIFY(QApplication::overrideCursor());
        QTRY_VERIFY(!QApplication::overrideCursor());
        QStringList after;
        for (int r = 0; r < table.rowCount(); ++r)
            for (int c = 0; c < table.columnCount(); ++c)
                after << table.item(r, c)->text();
        QCOMPARE(after, before);
        emit window.tblLaps->cellDoubleClicked(RowOf(table, "1", "10"), 0);
        const CGraph& graph = f.Environment().GraphManager().GetActiveGraph();
        QCOMPARE(graph.LapSet().Count(), std::size_t(1));
        QCOMPARE(graph.LapSet().Item(1), f.Environment().Sessions().Item(1)->Laps().Item("10"));
    }

    // A click on a caption sorts by its numbers (not its texts); the table follows a second
    // session, closing one, and the displayed channels.
    void sortsAndFollowsTheSessions() {
        Fixture f;
        f.Load("Qualifying.CDR");
        frmLapStatistics& window = Open(f);
        QTableWidget& table = *window.tblLaps;
        QHeaderView& header = *table.horizontalHeader();
        QTest::mouseClick(
            header.viewport(), Qt::LeftButton, {},
            QPoint(header.sectionViewportPosition(2) + header.sectionSize(2) / 2, header.height() / 2));
        if (header.sortIndicatorOrder() == Qt::DescendingOrder) // the style's first order
            QTest::mouseClick(
                header.viewport(), Qt::LeftButton, {},
                QPoint(header.sectionViewportPosition(2) + header.sectionSize(2) / 2, header.height() / 2));
        QCOMPARE(table.item(0, 1)->text(), QStringLiteral("Ideal"));
        QCOMPARE(table.item(1, 1)->text(), QStringLiteral("10"));

        f.Load("Final.CDR");
        QTRY_VERIFY(RowOf(table, "2", "1") >= 0);
        QVERIFY(RowOf(table, "2", "Ideal") >= 0);

        f.Panel().lstSessions->SelectOnly({0});
        f.Panel().cmdRemoveSessions->click();
        QTRY_COMPARE(RowOf(table, "2", "1"), -1);
        QVERIFY(RowOf(table, "1", "1") >= 0); // Final is session 1 now

        auto displayed = std::make_shared<ChannelNameCollection>();
        displayed->Add("RPM", "RPM");
        f.Environment().DisplayChannelsCollection(displayed);
        QTRY_COMPARE(table.columnCount(), 5 + 3);
    }

    // Hundreds of laps fill the table a few hundred rows at a time: copying while it fills gives
    // the rows that are in, and the whole table, sorted as chosen, once the last row is in.
    void manyLapsFillInTurns() {
        Fixture f;
        f.Load("Qualifying.CDR");
        frmLapStatistics& window = Open(f);
        QTableWidget& table = *window.tblLaps;
        table.sortByColumn(2, Qt::DescendingOrder); // slowest lap first
        CSession& session = *f.Environment().Sessions().Item(1);
        LapTimesList times;
        for (int lap = 0; lap < 900; ++lap)
            times.push_back(lap % 3 ? "0.30" : "0.35");
        session.SaveLapTimes(times);
        const std::size_t laps = session.Laps().Count() - 1;
        QVERIFY2(laps > 500, qPrintable(QString::number(laps)));
        window.RefreshNow();
        table.selectAll();
        QVERIFY(!window.SelectedText().empty()); // rows not yet filled are left out
        QTRY_VERIFY(table.item(table.rowCount() - 1, 0));
        QCOMPARE(table.rowCount(), int(laps) + 1); // and the ideal lap
        QVERIFY(table.isSortingEnabled());
        for (int r = 1; r < table.rowCount(); ++r)
            QVERIFY(table.item(r - 1, 2)->data(Qt::UserRole).toDouble() >=
                        table.item(r, 2)->data(Qt::UserRole).toDouble() ||
                    std::isnan(table.item(r, 2)->data(Qt::UserRole).toDouble()));
    }

    // Lap times that disagree with the signal are marked in the laps list once the signal has been
    // looked at (off the window's thread): a lap whose entered time is 0.5 s off gets a warning;
    // the laps before it none.
    void lapsListWarnsOfLapTimesTheSignalDisputes() {
        Fixture f;
        f.Load("Qualifying.CDR");
        const CListBox& laps = *f.Panel().lstLaps;
        const auto entry = [&laps](const char* start) -> QListWidgetItem* {
            for (int i = 0; i < laps.ListCount(); ++i)
                if (laps.item(i)->text().startsWith(start))
                    return laps.item(i);
            return nullptr;
        };
        QVERIFY(entry("Session: 1 Lap: 3 "));

        CSession& session = *f.Environment().Sessions().Item(1);
        LapTimesList times = session.GetLapTimes();
        times[2] = "16.15"; // lap 3 is 15.65 s
        session.SaveLapTimes(times);
        QTRY_VERIFY2(entry("Session: 1 Lap: 3 ")->toolTip().contains("0.50 s"),
                     qPrintable(entry("Session: 1 Lap: 3 ")->toolTip()));
        QVERIFY(!entry("Session: 1 Lap: 3 ")->icon().isNull());
        for (const char* earlier : {"Session: 1 Lap: 1 ", "Session: 1 Lap: 2 "})
            QVERIFY2(entry(earlier)->toolTip().isEmpty(), qPrintable(entry(earlier)->toolTip()));

        // Set back, the mark goes again.
        times[2] = "15.65";
        session.SaveLapTimes(times);
        QTRY_VERIFY2(entry("Session: 1 Lap: 3 ")->toolTip().isEmpty(),
                     qPrintable(entry("Session: 1 Lap: 3 ")->toolTip()));
        QVERIFY(entry("Session: 1 Lap: 3 ")->icon().isNull());
    }

    // Double-click draws the lap in the active graph; Ctrl+C copies the selected rows; Export
    // Data writes the whole table as CSV.
    void drawCopyAndExport() {
        Fixture f;
        f.Load("Qualifying.CDR");
        frmLapStatistics& window = Open(f);
        QTableWidget& table = *window.tblLaps;
        const int row = RowOf(table, "1", "10");
        emit table.cellDoubleClicked(row, 0);
        const CGraph& graph = f.Environment().GraphManager().GetActiveGraph();
        QCOMPARE(graph.LapSet().Count(), std::size_t(1));
        QCOMPARE(graph.LapSet().Item(1)->LapNumber(), std::int16_t(10));
        QCOMPARE(Fixture::Selected(*f.Panel().lstLaps), QStringList{"Session: 1 Lap: 10 - 14.83s"});

        f.window->mdiArea->setActiveSubWindow(&window);
        QVERIFY(f.window->mnuExportData->isEnabled());
        table.clearSelection();
        table.selectRow(row);
        QTest::keySequence(table.viewport(), QKeySequence::Copy);
        const QStringList copied = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(copied.size(), 2);
        QVERIFY(copied[0].startsWith("Session\tLap\tLap time\tGap\tRank\t"));
        QVERIFY(copied[1].startsWith("1\t10\t14.83\t0.00\t1\t"));

        const auto csv = f.folder.Path() / std::filesystem::u8path("Données été.csv");
        Platform::SetSaveFileHandler(
            [&](const QString&, const QString&) { return QString::fromStdString(csv.string()); });
        f.window->mnuExportData->trigger();
        Platform::SetSaveFileHandler({});
        const std::string written = TestSupport::ReadBytes(csv);
        QVERIFY(written.starts_with("Session,Lap,Lap time,Gap,Rank,Steering min,"));
        QVERIFY(written.find("\r\n1,10,14.83,0.00,1,") != std::string::npos);
        QCOMPARE(std::count(written.begin(), written.end(), '\n'), std::ptrdiff_t(1 + 17 + 1));
        QVERIFY(f.boxes.empty());
    }

    // A channel named like a formula: its captions are written as text, with a leading ' and
    // quoted, in the CSV; the figures stay numbers.
    void exportWritesFormulaCaptionsAsText() {
        Fixture f;
        std::string text = TestSupport::ReadBytes(f.sessions / "Qualifying.CDR");
        const std::string names = "\r\nSteering Throttle";
        text.replace(text.find(names), names.size(), "\r\n@cmd Throttle");
        TestSupport::WriteBytes(f.sessions / "Formula.CDR", text);
        f.Load("Formula.CDR");
        auto displayed = std::make_shared<ChannelNameCollection>();
        displayed->Add("@cmd", "@cmd");
        displayed->Add("Throttle", "Throttle");
        f.Environment().DisplayChannelsCollection(displayed);
        frmLapStatistics& window = Open(f);
        QCOMPARE(window.tblLaps->horizontalHeaderItem(5)->text(), QStringLiteral("@cmd min"));

        const auto csv = f.folder.Path() / "statistics.csv";
        QVERIFY(!window.ExportCsv(csv));
        const std::string written = TestSupport::ReadBytes(csv);
        QVERIFY2(
            written.starts_with("Session,Lap,Lap time,Gap,Rank,\"'@cmd min\",\"'@cmd max\",\"'@cmd mean\","
                                "Throttle min,"),
            written.substr(0, 200).c_str());
        // Lap 1 steers both ways: its minimum is a negative number, written as one.
        const std::size_t lap1 = written.find("\r\n1,1,15.09,0.26,14,-");
        QVERIFY2(lap1 != std::string::npos, written.substr(0, 400).c_str());
    }
};

KORVANE_TEST_MAIN(TestLapStatistics)
#include "tst_LapStatistics.moc"
