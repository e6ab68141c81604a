#include "graphs/CChartControl.h"
#include "graphs/CGraph.h"
#include "graphs/CGraphManager.h"
#include "graphs/ChartReadout.h"
#include "graphs/GraphFixture.h"
#include "graphs/IGraphWindow.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QtTest>
#include <cmath>

namespace {

// A lap of `samples` rows "Speed Milliseconds" at a constant speed (km/h), one row every 100 ms:
// at 36 km/h each row is one metre on. `speedName` other than "Speed": a session without speed.
std::shared_ptr<CLap> ConstantLap(int session, int lapNumber, int samples, int kmh, const char* lapTime,
                                  const char* speedName = "Speed") {
    auto map = std::make_shared<ChannelMap>(ChannelMap::FromNames({speedName, "Milliseconds"}));
    std::vector<std::string> rows{""};
    for (int k = 1; k <= samples; ++k)
        rows.push_back(std::to_string(kmh) + " " + std::to_string(k * 100));
    auto lap = std::make_shared<CLap>();
    lap->ChannelMapping(map);
    lap->SessionNumber(static_cast<std::int16_t>(session));
    lap->LapNumber(static_cast<std::int16_t>(lapNumber));
    lap->LapTime(lapTime);
    lap->LoadLapData(TextLines::FromList(rows), 0);
    return lap;
}

bool Near(std::optional<double> value, double expected) {
    return value && std::abs(*value - expected) < 1e-9;
}

double Key(CChartControl& chart, int series, int point) {
    return QLocale::system().toDouble(chart.DataPointLabel(series, point));
}

} // namespace

class TestGraphDistance : public QObject, public GraphFixture {
    Q_OBJECT
private slots:
    void init() { Start(); }
    void cleanup() { Stop(); }

    // 36 km/h is 1 m per 100 ms row, 72 km/h 2 m, from 0 m at the lap's start, 100 ms before its
    // first row.
    void keysSwitchBetweenMetresAndSeconds() {
        CGraph& graph = Graph();
        graph.LoadChannelSet({"Speed"});
        graph.AddLap(ConstantLap(1, 1, 20, 36, "2.0"));
        graph.AddLap(ConstantLap(1, 2, 20, 72, "2.0"));
        manager->OverDistance(true, {});
        CChartControl& chart = Chart();
        chart.Refresh();
        QCOMPARE(chart.AxisTitle(0), QStringLiteral("Metres"));
        for (int point : {1, 2, 11, 20}) {
            QCOMPARE(Key(chart, 1, point), 1.0 * point);
            QCOMPARE(Key(chart, 2, point), 2.0 * point);
        }
        chart.ShowCursors(10.0, std::nullopt);
        QVERIFY2(chart.Readout()->Title()->text().startsWith(QStringLiteral("Distance: 10")),
                 qPrintable(chart.Readout()->Title()->text()));
        QVERIFY(chart.Readout()->Title()->text().endsWith(QStringLiteral(" m")));

        // m/s: the same rows cover 3.6 times as much.
        manager->OverDistance(false, {"Speed", LapDistance::SpeedUnit::MetresPerSecond});
        manager->OverDistance(true, {"Speed", LapDistance::SpeedUnit::MetresPerSecond});
        chart.Refresh();
        QCOMPARE(Key(chart, 1, 10), 36.0);

        manager->OverDistance(false, {});
        chart.Refresh();
        QCOMPARE(chart.AxisTitle(0), QStringLiteral("Seconds"));
        QCOMPARE(Key(chart, 1, 1), 0.1);
        QCOMPARE(Key(chart, 2, 20), 2.0);
        QVERIFY(chart.Readout()->Title()->text().startsWith(QStringLiteral("Time: ")));
    }

    // A session without the speed channel: its lap is drawn empty over distance, and says why.
    void lapWithoutSpeedIsNamedAndLeftEmpty() {
        CGraph& graph = Graph();
        graph.LoadChannelSet({"Speed"});
        graph.AddLap(ConstantLap(1, 1, 20, 36, "2.0"));
        graph.AddLap(ConstantLap(2, 1, 20, 36, "2.0", "Velocity"));
        manager->OverDistance(true, {});
        CChartControl& chart = Chart();
        chart.Refresh();
        chart.Column(2);
        QVERIFY2(chart.ColumnLabel().contains(QStringLiteral("no distance")),
                 qPrintable(chart.ColumnLabel()));
        QVERIFY(!chart.DataPointPosition(2, 1));
        QCOMPARE(Key(chart, 1, 20), 20.0);
    }

    // Lap 1 runs at 10 m/s, lap 2 at 5 m/s, both from 0.1 s: at d metres lap 2 has lost d / 10 s.
    void deltaTimeAgainstTheReference() {
        CGraph& graph = Graph();
        graph.LoadChannelSet({"Speed"});
        graph.AddLap(ConstantLap(1, 1, 20, 36, "3.0"));
        graph.AddLap(ConstantLap(1, 2, 20, 18, "4.0"));
        CChartControl& chart = Chart();
        QCOMPARE(chart.ColumnCount(), 2); // over time: no Δ pane
        manager->OverDistance(true, {});
        QCOMPARE(chart.ColumnCount(), 4);                                          // Δ of lap 1, of lap 2
        QCOMPARE(graph.ReferenceLap(), std::make_optional(LapColours::Lap(1, 1))); // the fastest
        chart.Refresh();
        QCOMPARE(chart.PaneCount(), 2);
        for (int k : {1, 2, 10, 20}) {
            QVERIFY(Near(Cell(chart, k, 3), 0.0));
            QVERIFY2(Near(Cell(chart, k, 4), 0.05 * k), qPrintable(QString::number(k)));
            QCOMPARE(Key(chart, 4, k), 0.5 * k); // at lap 2's own metres
        }
        chart.ShowCursors(5.0, std::nullopt);
        const ChartReadoutRow& lap2 = chart.ReadoutRows().at(3);
        QCOMPARE(lap2.channel, QStringLiteral("Δ time"));
        QVERIFY(Near(lap2.reading.first, 0.5));

        // Readout line (and series) 2 is lap 2's speed: lap 2 becomes the reference.
        QVERIFY(chart.PickReference(2));
        QCOMPARE(graph.ReferenceLap(), std::make_optional(LapColours::Lap(1, 2)));
        chart.Refresh();
        for (int k : {1, 2, 10}) {
            QVERIFY(Near(Cell(chart, k, 4), 0.0));
            QVERIFY2(Near(Cell(chart, k, 3), -0.1 * k), qPrintable(QString::number(k)));
        }
        QCOMPARE(Cell(chart, 15, 3), std::optional<double>()); // past where lap 2 got to
        chart.ShowCursors(5.0, std::nullopt);
        QVERIFY(Near(chart.ReadoutRows().at(2).reading.first, -0.5));

        graph.RemoveLap(2); // the picked lap goes: one lap, no Δ pane
        QCOMPARE(chart.ColumnCount(), 1);
        QCOMPARE(graph.ReferenceLap(), std::nullopt);
    }
};

KORVANE_TEST_MAIN(TestGraphDistance)
#include "tst_GraphDistance.moc"
