// What Export Data writes for a graph's laps: times that are not numbers or too large to write
// never reach the file as numbers; their samples are kept, with an empty time.
#include "graphs/CGraph.h"
#include "graphs/CGraphManager.h"
#include "graphs/ChartDataTable.h"
#include "graphs/GraphTestHost.h"
#include "support/TestMain.h"

#include <QtTest>

namespace {

// A lap of rows "RPM Milliseconds": RPM 1, 2, 3 … beside the given stamps.
std::shared_ptr<CLap> LapWithStamps(const QStringList& stamps) {
    auto map = std::make_shared<ChannelMap>(ChannelMap::FromNames({"RPM", "Milliseconds"}));
    std::vector<std::string> rows{""};
    for (qsizetype k = 0; k < stamps.size(); ++k)
        rows.push_back(std::to_string(k + 1) + " " + stamps[k].toStdString());
    auto lap = std::make_shared<CLap>();
    lap->ChannelMapping(map);
    lap->SessionNumber(1);
    lap->LapNumber(1);
    lap->LapTime("1");
    lap->LoadLapData(TextLines::FromList(rows), 0);
    return lap;
}

// The data rows of the CSV, each as "time,value".
QStringList DataRows(const std::string& csv) {
    QStringList rows = QString::fromStdString(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    rows.removeFirst(); // the headings
    return rows;
}

} // namespace

class TestChartDataTable : public QObject {
    Q_OBJECT
private slots:
    void extremeStamps_data() {
        QTest::addColumn<QStringList>("stamps");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("ordinary") << QStringList{"0", "100", "200"} << QStringList{"0.1,1", "0.2,2", "0.3,3"};
        // A jump to the largest doubles: seconds of about 1e305, no microsecond count holds them.
        QTest::newRow("stamp of 1e308 last")
            << QStringList{"0", "100", "200", "1e308"} << QStringList{"0.1,1", "0.2,2", "0.3,3", ",4"};
        // Steps of 1e308 each: the first time is already too large, the last one infinite.
        QTest::newRow("stamps from -1e308")
            << QStringList{"-1e308", "0", "1e308"} << QStringList{",1", ",2", ",3"};
        QTest::newRow("up to the largest double") << QStringList{"0", "100", "1.7976931348623157e308", "200"}
                                                  << QStringList{"0.1,1", "0.2,2", ",3", ",4"};
        // 2^63 microseconds is about 9223372036854.8 s: below it the time is written, above not.
        QTest::newRow("a large time written")
            << QStringList{"0", "1000", "9.2e15"} << QStringList{"1,1", "2,2", "9200000000001.000448,3"};
        QTest::newRow("a time too large to write")
            << QStringList{"0", "1000", "9.3e15"} << QStringList{"1,1", "2,2", ",3"};
    }
    void extremeStamps() {
        QFETCH(QStringList, stamps);
        QFETCH(QStringList, rows);
        GraphTestHost host;
        CGraphManager manager(host);
        CGraph& graph = manager.GetActiveGraph();
        graph.LoadChannelSet({"RPM"});
        graph.AddLap(LapWithStamps(stamps));
        const std::string csv = ChartDataTable::Csv(graph);
        QVERIFY(csv.starts_with("Seconds,Session: 1 - Lap: 1 - RPM\r\n"));
        QCOMPARE(DataRows(csv), rows);
    }

    // Two laps, one of them with samples whose times cannot be written: every sample of both is
    // kept, the ones without a time after all the others, in their order.
    void samplesWithoutATimeComeLast() {
        GraphTestHost host;
        CGraphManager manager(host);
        CGraph& graph = manager.GetActiveGraph();
        graph.LoadChannelSet({"RPM"});
        graph.AddLap(LapWithStamps({"0", "100", "200", "1e308", "1.5e308"}));
        graph.AddLap(LapWithStamps({"0", "100"}));
        QCOMPARE(DataRows(ChartDataTable::Csv(graph)),
                 QStringList({"0.1,1,1", "0.2,2,2", "0.3,3,", ",4,", ",5,"}));
    }
};

KORVANE_TEST_MAIN(TestChartDataTable)
#include "tst_ChartDataTable.moc"
