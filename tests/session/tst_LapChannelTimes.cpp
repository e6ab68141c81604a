// The time of each value of a lap's channel, from the lap's own time stamps: seconds since the
// lap began, one per value, never decreasing.
#include "session/CLap.h"

#include <QtTest>

Q_DECLARE_METATYPE(std::vector<double>)

class TestLapChannelTimes : public QObject {
    Q_OBJECT
private slots:
    void times_data() {
        QTest::addColumn<QStringList>("rows"); // fields A, B, Milliseconds
        QTest::addColumn<QString>("stampChannel");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<std::vector<double>>("seconds");

        QTest::newRow("10 a second: the first sample one interval in")
            << QStringList{"1 2 100", "1 2 200", "1 2 300"} << ""
            << "A" << std::vector<double>{0.1, 0.2, 0.3};
        QTest::newRow("1,000 a second, from any stamp")
            << QStringList{"1 2 5000", "1 2 5001", "1 2 5002"} << ""
            << "A" << std::vector<double>{0.001, 0.002, 0.003};
        QTest::newRow("a row without a stamp keeps the time before")
            << QStringList{"1 2 100", "1 2 200", "1 2 ", "1 2 400"} << ""
            << "A" << std::vector<double>{0.1, 0.2, 0.2, 0.4};
        QTest::newRow("rows before the first stamp stand at its time")
            << QStringList{"1 2 x", "1 2 200", "1 2 300"} << ""
            << "A" << std::vector<double>{0.1, 0.1, 0.2};
        QTest::newRow("a stamp that goes back: one interval on")
            << QStringList{"1 2 100", "1 2 200", "1 2 50", "1 2 150"} << ""
            << "A" << std::vector<double>{0.1, 0.2, 0.3, 0.4};
        QTest::newRow("no stamp at all: ten a second") << QStringList{"1 2 x", "1 2", "1 2 y"} << ""
                                                       << "B" << std::vector<double>{0.1, 0.2, 0.3};
        QTest::newRow("empty rows are no samples") << QStringList{"1 2 100", "", "1 2 200"} << ""
                                                   << "B" << std::vector<double>{0.1, 0.2};
        QTest::newRow("a channel left out of a row: the times of its own rows")
            << QStringList{"1 2 100", " 2 200", "3 2 300"} << ""
            << "A" << std::vector<double>{0.1, 0.3};
        QTest::newRow("the time stamp channel named") << QStringList{"1 10 7", "1 20 7", "1 40 7"} << "B"
                                                      << "A" << std::vector<double>{0.01, 0.02, 0.04};
        QTest::newRow("no value at all: the one empty slot at the start")
            << QStringList{"1  100", "1  200"} << ""
            << "B" << std::vector<double>{0.1};
    }
    void times() {
        QFETCH(QStringList, rows);
        QFETCH(QString, stampChannel);
        QFETCH(QString, channel);
        QFETCH(std::vector<double>, seconds);
        auto map = std::make_shared<ChannelMap>();
        map->Add("0", "A");
        map->Add("1", "B");
        map->Add("2", "Milliseconds");
        std::vector<std::string> lines;
        for (const QString& row : rows)
            lines.push_back(row.toStdString());
        CLap lap;
        lap.ChannelMapping(map);
        lap.ChannelTimestamp(stampChannel.toStdString());
        lap.LapTime("1.00");
        lap.LoadLapData(TextLines::FromList(lines), 0);

        const auto times = lap.GetChannelTimes(channel.toStdString());
        QCOMPARE(times->size(), lap.GetChannelValues(channel.toStdString())->size());
        QCOMPARE(times->size(), seconds.size());
        for (std::size_t i = 0; i < seconds.size(); ++i)
            QVERIFY2(std::abs((*times)[i] - seconds[i]) < 1e-9,
                     qPrintable(QStringLiteral("value %1: %2").arg(i).arg((*times)[i])));
    }

    // Channels with a value in every row share one list; a start row beyond the rows gives none.
    void sharedAndEmpty() {
        auto map = std::make_shared<ChannelMap>();
        map->Add("0", "A");
        map->Add("1", "Milliseconds");
        CLap lap;
        lap.ChannelMapping(map);
        lap.LapTime("1.00");
        lap.LoadLapData(TextLines::FromList({"1 100", "2 200"}), 0);
        QCOMPARE(lap.GetChannelTimes("A").get(), lap.GetChannelTimes("Milliseconds").get());
        lap.LapStartRow(2);
        QVERIFY(lap.GetChannelTimes("A")->empty());
    }
};

QTEST_MAIN(TestLapChannelTimes)
#include "tst_LapChannelTimes.moc"
