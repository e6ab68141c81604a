/*
 * Drives a CGraph through GraphFixture and reads back what its CChartControl shows. GraphFixture's
 * Start and Stop bracket every test, and each test loads a channel set and adds laps built by
 * MakeLap. The checks cover chart columns, rows, labels, cells, series styles, panes and the
 * frmGraph Seconds box. MakeLap(session, lap, samples, base, stepMs) lays out RPM as base + row,
 * with base 1000 when left out, and Speed as the row number. Columns run lap by lap, with the
 * channels in order within each lap.
 */
#include "diagnostics/MDebug.h"
#include "graphs/CChartControl.h"
#include "graphs/CGraph.h"
#include "graphs/CGraphManager.h"
#include "graphs/GraphFixture.h"
#include "graphs/frmGraph.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QtTest>
#include <cmath>
#include <qcustomplot.h>

namespace {

// The chart reports the label of its current column only, so this selects the column first; the
// selection stays changed afterwards.
QString ColumnLabel(CChartControl& chart, int column) {
    chart.Column(column);
    return chart.ColumnLabel();
}

} // namespace

class TestGraph : public QObject, public GraphFixture {
    Q_OBJECT
private slots:
    void init() { Start(); }
    void cleanup() { Stop(); }

    // Laps of 120 and 95 rows over two channels give four columns and 120 rows. The RPM values
    // follow 1000 + row for the first lap and 5000 + row for the second, so row 95 of column 3
    // reads 5095. Rows 96..120 of the shorter lap hold no value at all, rather than a zero.
    void columnLayoutOfTwoLaps() {
        CGraph& graph = Graph();
        graph.LoadChannelSet({"RPM", "Speed"});
        graph.AddLap(MakeLap(1, 3, 120));
        graph.AddLap(MakeLap(2, 1, 95, 5000));
        CChartControl& chart = Chart();
        QCOMPARE(chart.ColumnCount(), 4);
        QCOMPARE(chart.RowCount(), 120);
        QCOMPARE(ColumnLabel(chart, 1), QStringLiteral("Session: 1 - Lap: 3 - RPM"));
        QCOMPARE(ColumnLabel(chart, 2), QStringLiteral("Session: 1 - Lap: 3 - Speed"));
        QCOMPARE(ColumnLabel(chart, 3), QStringLiteral("Session: 2 - Lap: 1 - RPM"));
        QCOMPARE(ColumnLabel(chart, 4), QStringLiteral("Session: 2 - Lap: 1 - Speed"));
        QLocale locale = QLocale::system();
        for (int row : {1, 10, 95, 96, 120}) {
            chart.Row(row);
            // Rows are tenths of a second: row 95 reads 9.5, written with the system locale's
            // decimal separator.
            QCOMPARE(chart.RowLabel(), locale.toString(row / 10.0, 'f', 1));
        }
        QCOMPARE(Cell(chart, 1, 1), std::optional<double>(1001));
        QCOMPARE(Cell(chart, 120, 1), std::optional<double>(1120)); // the last sample is drawn
        QCOMPARE(Cell(chart, 120, 2), std::optional<double>(120));
        QCOMPARE(Cell(chart, 95, 3), std::optional<double>(5095));
        QCOMPARE(Cell(chart, 96, 3), std::optional<double>()); // past the shorter lap: not written
        QCOMPARE(Cell(chart, 120, 4), std::optional<double>());
    }

    // With no channels loaded, the chart keeps a single row and logs through the Debug channel,
    // and the caption still counts the lap. Once one channel arrives, two laps give two columns,
    // and the row count takes the longer lap's 60 rows.
    void lapsBeforeAnyChannel() {
        CGraph& graph = Graph();
        MDebug::Capture capture;
        graph.AddLap(MakeLap(1, 1, 50));
        QVERIFY(capture.Has(MDebug::Channel::Debug, "CGraph::UpdateGraphDisplay- "));
        QCOMPARE(Chart().RowCount(), 1);
        QCOMPARE(graph.GraphForm()->Caption(), QStringLiteral("Graph - 1"));
        graph.AddLap(MakeLap(1, 2, 60));
        graph.LoadChannelSet({"Speed"});
        QCOMPARE(Chart().ColumnCount(), 2);
        QCOMPARE(Chart().RowCount(), 60);
    }

    // Removing every lap drops the chart to one row, but the columns and labels from the last draw
    // stay.
    void emptiedLapSetKeepsColumns() {
        CGraph& graph = Graph();
        graph.LoadChannelSet({"RPM", "Speed"});
        graph.AddLap(MakeLap(1, 1, 40));
        graph.RemoveAllLaps();
        QCOMPARE(Chart().RowCount(), 1);
        QCOMPARE(Chart().ColumnCount(), 2);
        QCOMPARE(ColumnLabel(Chart(), 2), QStringLiteral("Session: 1 - Lap: 1 - Speed"));
    }

    // A click replaces the laps one by one inside a batch: the chart changes once, at its end.
    void redrawBatchDrawsOnceAtItsEnd() {
        CGraph& graph = Graph();
        graph.LoadChannelSet({"RPM", "Speed"});
        graph.AddLap(MakeLap(1, 1, 40));
        {
            // Batches nest: closing the inner one at the end of its block does not redraw, because
            // the outer batch is still open. Until the outer batch closes, the chart still shows
            // lap 1 with its 40 rows.
            const CGraph::RedrawBatch outer(graph);
            graph.RemoveAllLaps();
            {
                const CGraph::RedrawBatch inner(graph);
                graph.AddLap(MakeLap(1, 2, 50));
            }
            graph.AddLap(MakeLap(1, 3, 60));
            QCOMPARE(Chart().RowCount(), 40);
            QCOMPARE(ColumnLabel(Chart(), 1), QStringLiteral("Session: 1 - Lap: 1 - RPM"));
        }
        // After the outer batch closes, laps 2 and 3 over two channels give four columns, and the
        // chart has lap 3's 60 rows.
        QCOMPARE(Chart().ColumnCount(), 4);
        QCOMPARE(Chart().RowCount(), 60);
        QCOMPARE(ColumnLabel(Chart(), 1), QStringLiteral("Session: 1 - Lap: 2 - RPM"));
        QCOMPARE(ColumnLabel(Chart(), 4), QStringLiteral("Session: 1 - Lap: 3 - Speed"));
    }

    // Adding the same lap twice yields a second, identically labelled pair of columns.
    void sameLapTwiceAndLegendWithoutChannel() {
        CGraph& graph = Graph();
        auto lap = MakeLap(1, 4, 30);
        graph.LoadChannelSet({"RPM", "Speed"});
        graph.AddLap(lap);
        graph.AddLap(lap);
        QCOMPARE(Chart().ColumnCount(), 4);
        QCOMPARE(ColumnLabel(Chart(), 3), ColumnLabel(Chart(), 1));
        // The setting takes effect only on the next UpdateGraphDisplay. After that, both channels
        // of a lap share the label without the channel name.
        graph.ShowLegendChannelLabel(false);
        graph.UpdateGraphDisplay();
        QCOMPARE(ColumnLabel(Chart(), 1), QStringLiteral("Session: 1 - Lap: 4"));
        QCOMPARE(ColumnLabel(Chart(), 2), QStringLiteral("Session: 1 - Lap: 4"));
    }

    void secondChannelLongerThanFirst() {
        // Rows follow the first channel only.
        auto lap = MakeLap(1, 1, 30);
        // Ten extra text lines holding a single value make the text run past the first channel's
        // 30 samples; the row count must still stay at 30.
        auto rows = lap->GetLapData().ToList();
        for (int k = 0; k < 10; ++k)
            rows.push_back("  7 ");
        lap->LetLapData(TextLines::FromList(rows));
        Graph().LoadChannelSet({"RPM", "Speed"});
        Graph().AddLap(lap);
        QCOMPARE(Chart().RowCount(), 30);
    }

    // An empty channel set is ignored: the previous set and its single column remain.
    void emptyChannelSetChangesNothing() {
        Graph().LoadChannelSet({"RPM"});
        Graph().AddLap(MakeLap(1, 1, 20));
        Graph().LoadChannelSet({});
        QCOMPARE(Graph().ChannelSet(), QStringList{"RPM"});
        QCOMPARE(Chart().ColumnCount(), 1);
    }

    // The expected values are the numeric style codes the chart control returns. Axis 0 is the
    // time axis, where grid and ticks are turned off, and axis 1 is the value axis.
    void newGraphAppearance() {
        CChartControl& chart = Chart();
        QCOMPARE(chart.ChartType(), 3);
        QVERIFY(chart.ShowLegend());
        QCOMPARE(chart.LegendLocationType(), 4);
        QCOMPARE(chart.LegendHorzAlignment(), 0);
        QCOMPARE(chart.BackdropFillColor(), QColor(255, 255, 255));
        QCOMPARE(chart.BackdropFillStyle(), 1);
        QCOMPARE(chart.PlotBackdropFillColor(), QColor(255, 255, 255));
        QCOMPARE(chart.PlotBackdropFillStyle(), 1);
        QCOMPARE(chart.AxisGridMajorPenStyle(0), 0);
        QCOMPARE(chart.AxisTickStyle(0), 0);
        QVERIFY(chart.AxisGridMajorPenStyle(1) != 0); // the Y axis keeps the chart's default
        QCOMPARE(chart.WallPenStyle(), 0);
        QVERIFY(chart.AllowSelections());
        QVERIFY(!chart.AllowSeriesSelection());
    }

    void penWidths() {
        Graph().LoadChannelSet({"RPM", "Speed"});
        Graph().AddLap(MakeLap(1, 1, 20));
        // Every series, numbered from 1, takes the graph's width.
        Graph().LineWidth(40);
        for (int series = 1; series <= Chart().SeriesCount(); ++series)
            QCOMPARE(Chart().SeriesPenWidth(series), 40);
        Graph().AddLap(MakeLap(1, 2, 20)); // a redraw gives the new series the graph's width too
        QCOMPARE(Chart().SeriesCount(), 4);
        QCOMPARE(Chart().SeriesPenWidth(4), 40);
    }

    void everyChartTypeDraws_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("series");
        // Each type is checked with two channels over two laps, which gives 4 series; type 16
        // yields only 2 series from the same laps.
        for (int type : {3, 2, 1, 0, 5, 4})
            QTest::newRow(qPrintable(QString::number(type))) << type << 4;
        QTest::newRow("16") << 16 << 2;
    }
    void everyChartTypeDraws() {
        QFETCH(int, type);
        QFETCH(int, series);
        Graph().LoadChannelSet({"GForceX*100", "GForceY*100"});
        Graph().AddLap(MakeLap(1, 1, 200));
        Graph().AddLap(MakeLap(2, 1, 150));
        // ChartType takes a 16-bit value. Refresh and grab must then produce an image for the
        // type.
        Graph().ChartType(static_cast<std::int16_t>(type));
        Chart().Refresh();
        QCOMPARE(Chart().SeriesCount(), series);
        QVERIFY(!Chart().grab().isNull());
    }

    // Samples stand at their times from the lap's time stamps: at 10 a second exactly where rows
    // stood (0.1, 0.2 ...), at 1,000 a second a 14.85 s lap ends at 14.85 s. The Seconds box
    // shows the same time as the axis.
    void timeAxisFromTheTimeStamps_data() {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<double>("lastSecond");
        QTest::addColumn<int>("decimals");
        // The sample step sets the number of decimals. 150 samples at 100 ms end at 15.0 s, shown
        // with 1 decimal; 14,850 samples at 1 ms end at 14.85 s, shown with 3 decimals.
        QTest::newRow("10 a second") << 150 << 100 << 15.0 << 1;
        QTest::newRow("1,000 a second, a 14.85 s lap") << 14850 << 1 << 14.85 << 3;
    }
    void timeAxisFromTheTimeStamps() {
        QFETCH(int, samples);
        QFETCH(int, stepMs);
        QFETCH(double, lastSecond);
        QFETCH(int, decimals);
        Graph().LoadChannelSet({"RPM"});
        Graph().AddLap(MakeLap(1, 1, samples, 1000, stepMs));
        CChartControl& chart = Chart();
        chart.Refresh();
        const QLocale locale = QLocale::system();
        chart.Row(samples);
        QCOMPARE(chart.RowLabel(), locale.toString(lastSecond, 'f', decimals));
        // The first point sits one step after the lap's start, so its key is 0.1 s or 0.001 s.
        QCOMPARE(chart.DataPointLabel(1, 1), locale.toString(stepMs / 1000.0, 'f', decimals));
        const QCPRange shown = chart.Plot()->xAxis->range();
        QCOMPARE(shown.lower, 0.0);
        // The axis starts at 0 and ends at most 1% past the last sample. For a lap ending at 15.0
        // s, the upper bound lies in [15.0, 15.15).
        QVERIFY(shown.upper >= lastSecond && shown.upper < lastSecond * 1.01);
        QCOMPARE(chart.AxisTitle(0), QStringLiteral("Seconds"));

        auto* window = dynamic_cast<frmGraph*>(Graph().GraphForm());
        int cancel = 0;
        // Emitting PointSelected acts as a click on series 1 at the last sample, with cancel as an
        // out-parameter. The Seconds box must then show the same time as the axis.
        emit chart.PointSelected(1, samples, 0, &cancel);
        QCOMPARE(window->txtCurrentValue->text(), locale.toString(lastSecond, 'f', decimals));
    }

    // A lap longer than 16-bit row numbers reach is drawn whole.
    void lapOfAnyLength() {
        Graph().LoadChannelSet({"RPM", "Speed"});
        // 100,000 rows lie well past 32,767. The last row of the lap reads RPM 1000 + 100000 =
        // 101000 and Speed 100000.
        Graph().AddLap(MakeLap(1, 0, 100000));
        CChartControl& chart = Chart();
        QCOMPARE(chart.RowCount(), 100000);
        QCOMPARE(Cell(chart, 100000, 1), std::optional<double>(101000));
        QCOMPARE(Cell(chart, 100000, 2), std::optional<double>(100000));
        chart.Refresh();
        QVERIFY(!chart.grab().isNull());
    }

    // A lap's channels share its colour and differ by their dashes; laps take the palette in
    // order, and past its end come round again with other dashes.
    void lapColoursAndChannelDashes() {
        Graph().LoadChannelSet({"RPM", "Speed"});
        // Eight laps over two channels give 16 series, where series 2k − 1 and 2k belong to lap k.
        // Series 15 is lap 8's RPM.
        for (int lap = 1; lap <= 8; ++lap)
            Graph().AddLap(MakeLap(1, lap, 20));
        CChartControl& chart = Chart();
        QCOMPARE(chart.SeriesColor(1), QColor(0xE6, 0x9F, 0x00));
        QCOMPARE(chart.SeriesColor(2), chart.SeriesColor(1));
        QVERIFY(chart.SeriesPenStyle(2) != chart.SeriesPenStyle(1));
        QCOMPARE(chart.SeriesColor(3), QColor(0x56, 0xB4, 0xE9));
        QCOMPARE(chart.SeriesPenStyle(3), chart.SeriesPenStyle(1));
        QCOMPARE(chart.SeriesColor(15), chart.SeriesColor(1)); // lap 8
        QVERIFY(chart.SeriesPenStyle(15) != chart.SeriesPenStyle(1));
        QVERIFY(chart.SeriesPenStyle(15) != chart.SeriesPenStyle(2));
    }

    void secondsBoxShowsTheSelectedRow() {
        Graph().LoadChannelSet({"RPM"});
        Graph().AddLap(MakeLap(1, 1, 200));
        auto* window = dynamic_cast<frmGraph*>(Graph().GraphForm());
        QVERIFY(window);
        int cancel = 0;
        // Row 125 at 10 rows a second is 12.5 s.
        emit Chart().PointSelected(1, 125, 0, &cancel);
        QCOMPARE(window->txtCurrentValue->text(), QLocale::system().toString(12.5, 'f', 1));
        Graph().UpdateGraphDisplay(); // redraws keep the value
        QCOMPARE(window->txtCurrentValue->text(), QLocale::system().toString(12.5, 'f', 1));
    }

    // Channels of very different scales each get a pane of their own, with a value axis that fits
    // them and is titled with the channel; the panes share the time axis, labelled once.
    // Panes that go are kept for reuse: nothing of them shows, and they come back as new.
    void panesThatGoLeaveNoTrace() {
        // The one-axis picture is rendered before any split, so it can serve as the baseline.
        manager->PanePerChannel(false);
        Graph().LoadChannelSet({"RPM", "Speed", "GForceX*100"});
        Graph().AddLap(MakeLap(1, 1, 100, 20000));
        CChartControl& chart = Chart();
        QCOMPARE(chart.PaneCount(), 1);
        const QImage neverSplit = chart.Plot()->toPixmap(800, 500).toImage();
        manager->PanePerChannel(true);
        QCOMPARE(chart.PaneCount(), 3);
        QVERIFY(chart.Plot()->toPixmap(800, 500).toImage() != neverSplit);
        manager->PanePerChannel(false);
        QCOMPARE(chart.PaneCount(), 1);
        // Back to one axis, the render must match the baseline pixel for pixel, so the kept panes
        // draw nothing.
        QCOMPARE(chart.Plot()->toPixmap(800, 500).toImage(), neverSplit);
        manager->PanePerChannel(true);
        QCOMPARE(chart.PaneCount(), 3);
        // The reused third pane takes the third channel's title, and the panes stack downward.
        QCOMPARE(chart.Plot()->axisRect(2)->axis(QCPAxis::atLeft)->label(), QStringLiteral("GForceX*100"));
        QVERIFY(chart.Plot()->axisRect(1)->rect().bottom() < chart.Plot()->axisRect(2)->rect().top());
    }

    void onePanePerChannel() {
        Graph().LoadChannelSet({"RPM", "Speed", "GForceX*100"});
        // Lap 2 spans RPM values from 25001 to 25080, so the shared RPM pane must reach from 20001
        // up to 25080.
        Graph().AddLap(MakeLap(1, 1, 100, 20000)); // RPM 20001..20100, Speed 1..100, G -25..24
        Graph().AddLap(MakeLap(1, 2, 80, 25000));
        CChartControl& chart = Chart();
        QCOMPARE(chart.PaneCount(), 3);
        QCustomPlot* plot = chart.Plot();
        struct Expected {
            QString channel;
            double low, high;
        };
        const Expected expected[] = {{"RPM", 20001, 25080}, {"Speed", 1, 100}, {"GForceX*100", -25, 24}};
        for (int pane = 0; pane < 3; ++pane) {
            QCPAxisRect* rect = plot->axisRect(pane);
            const QCPRange range = rect->axis(QCPAxis::atLeft)->range();
            const Expected& e = expected[pane];
            QCOMPARE(rect->axis(QCPAxis::atLeft)->label(), e.channel);
            QVERIFY2(range.lower <= e.low && range.upper >= e.high, qPrintable(e.channel));
            // The axis must fit the data with at most 20% to spare. For example, the Speed span of
            // 99 allows an axis range under 118.8.
            QVERIFY2(range.size() < (e.high - e.low) * 1.2, qPrintable(e.channel)); // fits, no more
            QCOMPARE(rect->axis(QCPAxis::atBottom)->range(),
                     plot->axisRect(2)->axis(QCPAxis::atBottom)->range());
            // Only the bottom pane shows the time labels.
            QCOMPARE(rect->axis(QCPAxis::atBottom)->tickLabels(), pane == 2);
            // Both laps' series of the channel draw in its pane.
            for (int series : {pane + 1, pane + 4})
                QCOMPARE(chart.SeriesPlottable(series)->valueAxis(), rect->axis(QCPAxis::atLeft));
        }
        QVERIFY(plot->axisRect(0)->rect().bottom() < plot->axisRect(1)->rect().top());

        // One axis: today's picture; bar charts keep theirs too.
        manager->PanePerChannel(false);
        QCOMPARE(chart.PaneCount(), 1);
        // A single value axis has to cover every channel, from −25 up to 25080.
        QVERIFY(plot->yAxis->range().lower <= -25 && plot->yAxis->range().upper >= 25080);
        manager->PanePerChannel(true);
        QCOMPARE(chart.PaneCount(), 3);
        // Chart type 1 collapses to one pane, while type 5 splits again; the panes follow the
        // chart type.
        Graph().ChartType(1);
        QCOMPARE(chart.PaneCount(), 1);
        Graph().ChartType(5); // 2D area: panes again
        QCOMPARE(chart.PaneCount(), 3);
    }
    // Laps too long to read at once are read on another thread, the busy cursor showing: the
    // chart shows them when they have arrived, as it shows laps read at once.
    void longLapsDrawnWhenRead() {
        CGraph& graph = Graph();
        // With a threshold of 1 row, every lap is read on the worker thread.
        graph.ReadAheadRows(1); // every reading goes to the worker
        graph.LoadChannelSet({"RPM", "Speed"});
        graph.AddLap(MakeLap(1, 3, 120));
        CChartControl& chart = Chart();
        // The busy cursor is up straight after AddLap, while the read is still pending.
        // QTRY_COMPARE then runs the event loop until the columns arrive.
        QVERIFY(QApplication::overrideCursor());
        QTRY_COMPARE(chart.ColumnCount(), 2);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(chart.RowCount(), 120);
        QCOMPARE(Cell(chart, 1, 1), std::optional<double>(1001));
        QCOMPARE(Cell(chart, 120, 2), std::optional<double>(120));

        // A lap added while another is read is drawn too, once its own values have arrived.
        graph.AddLap(MakeLap(2, 1, 95, 5000));
        graph.AddLap(MakeLap(2, 2, 90, 7000));
        // Three laps over two channels give six columns. The third lap's RPM sits in column 5,
        // where row 90 reads 7000 + 90 = 7090.
        QTRY_COMPARE(chart.ColumnCount(), 6);
        QCOMPARE(Cell(chart, 95, 3), std::optional<double>(5095));
        QCOMPARE(Cell(chart, 90, 5), std::optional<double>(7090));
        QVERIFY(!QApplication::overrideCursor());
    }
};

KORVANE_TEST_MAIN(TestGraph)
#include "tst_Graph.moc"
