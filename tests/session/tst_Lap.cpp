/*
 * Tests CLap, which reads channel values and a lap time from space-separated rows. The channel
 * names given to ChannelMapping pick the field column. LoadLapData takes the rows and a start row.
 * It computes a lap time from the Milliseconds column unless one was set first; when the start row
 * can't give a time stamp, it leaves an empty time and logs a debug error. A copy of a lap can
 * read its channels, and AdoptReadings takes those readings over only while the lap is unchanged
 * since the copy.
 */
#include "diagnostics/MDebug.h"
#include "session/CLap.h"
#include "support/TestMain.h"

#include <QtTest>

namespace {

// ChannelMap::FromNames gives the mapping; the names' order here sets the field order the tests
// expect.
std::shared_ptr<ChannelMap> MapOf(const std::vector<std::string>& names) {
    return std::make_shared<ChannelMap>(ChannelMap::FromNames(names));
}

std::vector<std::string> ToStd(const QStringList& list) {
    std::vector<std::string> result;
    for (const auto& item : list)
        result.push_back(item.toStdString());
    return result;
}

} // namespace

class TestLap : public QObject {
    Q_OBJECT
private slots:
    void getChannel_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QStringList>("expected");

        // The rows hold an empty middle field in "4  6", an empty row, and a row "5" with only its
        // first field.
        const QStringList rows{"1 2 3", "4  6", "", "7 8 9", "5"};
        // Empty or missing fields are left out, so channel B keeps only "2" and "8".
        QTest::newRow("dense from slot 1, gaps left out") << rows << 0 << "B" << QStringList{"2", "8"};
        QTest::newRow("first channel") << rows << 0 << "A" << QStringList{"1", "4", "7", "5"};
        QTest::newRow("from the start row") << rows << 3 << "C" << QStringList{"9"};
        QTest::newRow("letter case of the name ignored") << rows << 0 << "c" << QStringList{"3", "6", "9"};
        // When nothing is found, the result is still one empty value as long as the start row lies
        // within the rows.
        QTest::newRow("unknown channel: one empty slot") << rows << 0 << "RPM" << QStringList{""};
        QTest::newRow("no value at all: one empty slot")
            << QStringList{"", "1"} << 0 << "B" << QStringList{""};
        QTest::newRow("start row on the last row") << rows << 4 << "A" << QStringList{"5"};
        // A start row past the last row gives no values at all, not even the one empty value.
        QTest::newRow("start row beyond the rows: no slot") << rows << 5 << "A" << QStringList{};
        QTest::newRow("unknown channel beyond the rows: no slot") << rows << 9 << "RPM" << QStringList{};
        QTest::newRow("values kept as text") << QStringList{"1 -0.50 3"} << 0 << "B" << QStringList{"-0.50"};
    }
    void getChannel() {
        QFETCH(QStringList, rows);
        QFETCH(int, startRow);
        QFETCH(QString, channel);
        QFETCH(QStringList, expected);
        CLap lap;
        lap.ChannelMapping(MapOf({"A", "B", "C"}));
        lap.LapTime("1.00"); // keeps LoadLapData from computing one
        lap.LoadLapData(TextLines::FromList(ToStd(rows)), startRow);
        QStringList got;
        for (auto value : lap.GetChannel(channel.toStdString()))
            got << QString::fromStdString(std::string(value));
        QCOMPARE(got, expected);
    }

    void lapZeroTime_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QString>("lapTime");
        QTest::addColumn<bool>("reported");

        QTest::newRow("running time")
            << QStringList{"H", "1 2 1000", "1 2 1100", "1 2 124400"} << 1 << "123.4" << false;
        QTest::newRow("whole seconds without decimals")
            << QStringList{"5 5 0", "5 5 120000"} << 0 << "120" << false;
        QTest::newRow("end rows with first field 0 do not count")
            << QStringList{"1 1 1000", "5 5 5000", "0 0 9000", "0 0 9100"} << 0 << "4" << false;
        QTest::newRow("short end rows do not count")
            << QStringList{"1 1 1000", "5 5 3000", "5 5"} << 0 << "2" << false;
        QTest::newRow("end row with a wordy stamp is skipped")
            << QStringList{"1 1 1000", "5 5 3000", "5 5 x", "6 6 x"} << 0 << "2" << false;
        QTest::newRow("empty start row reads 0") << QStringList{"", "1 1 2500"} << 0 << "2.5" << false;
        // When every row after the start has first field 0, the end reads as 0: (0 - 1000) / 1000
        // gives -1.
        QTest::newRow("no data row: end 0") << QStringList{"0 1 1000", "0 0 2000"} << 0 << "-1" << false;
        // These rows leave no usable start stamp, so the lap time stays empty and an error line is
        // logged.
        QTest::newRow("start row too short") << QStringList{"1 2", "1 2 3000"} << 0 << "" << true;
        QTest::newRow("start stamp empty") << QStringList{"1 2 ", "1 2 3000"} << 0 << "" << true;
        QTest::newRow("start stamp a word") << QStringList{"1 2 go", "1 2 3000"} << 0 << "" << true;
        QTest::newRow("start row beyond the rows") << QStringList{"1 2 1000"} << 3 << "" << true;
    }
    void lapZeroTime() {
        QFETCH(QStringList, rows);
        QFETCH(int, startRow);
        QFETCH(QString, lapTime);
        QFETCH(bool, reported);
        CLap lap;
        lap.ChannelMapping(MapOf({"A", "B", "Milliseconds"}));
        MDebug::Capture capture;
        lap.LoadLapData(TextLines::FromList(ToStd(rows)), startRow);
        QCOMPARE(QString::fromStdString(lap.LapTime()), lapTime);
        // Checks that the debug output holds a line with this error prefix only in the cases
        // marked as reported.
        QCOMPARE(capture.Has(MDebug::Channel::Debug, "CLap::Error-CalculateLapTime: "), reported);
    }

    void cutLapKeepsItsLapTime() {
        CLap lap;
        lap.ChannelMapping(MapOf({"A", "Milliseconds"}));
        lap.LapTime("14.63");
        // From these rows the computed time would be 14.7; the preset 14.63 must stay.
        lap.LoadLapData(TextLines::FromList({"", "1 0", "1 14700"}), 0);
        QCOMPARE(lap.LapTime(), std::string("14.63"));
    }
    // A copy of the lap reads on another thread and the lap takes its readings over, unless the
    // lap changed since the copy was made (then the readings are of other rows).
    void readingsOfACopyAreTakenOver() {
        const std::vector<std::string> names{"B", "C"};
        const auto made = [] {
            CLap lap;
            lap.ChannelMapping(MapOf({"A", "B", "C", "T"}));
            lap.LapTime("1.00");
            lap.LoadLapData(TextLines::FromList({"1 2 3 100", "4 5 6 200", "7 8 9 300"}), 0);
            return lap;
        };
        CLap lap = made();
        QCOMPARE(lap.RowsToRead(names), std::size_t(9)); // two channels and the time stamps
        CLap copy = lap;
        copy.ReadAll(names);
        QCOMPARE(copy.RowsToRead(names), std::size_t(0));
        lap.AdoptReadings(copy);
        QCOMPARE(lap.RowsToRead(names), std::size_t(0));
        // Values are the same as the copy's, so none of the rows were read again.
        QCOMPARE(lap.GetChannelValues("C"), copy.GetChannelValues("C")); // the same values, not read again
        // Adopting leaves channel B's time stamps equal to those of a freshly made lap.
        QCOMPARE(*lap.GetChannelTimes("B"), *made().GetChannelTimes("B"));

        CLap moved = made();
        CLap early = moved;
        early.ReadAll(names);
        // Moving the start row after the copy was made leaves its readings for the old rows, so
        // AdoptReadings must not take them.
        moved.LapStartRow(1);
        moved.AdoptReadings(early);
        // The start row moved to 1, so two rows are left for each of the three columns, 2 × 3 = 6,
        // and nothing was adopted.
        QCOMPARE(moved.RowsToRead(names), std::size_t(6));
        QCOMPARE(*moved.GetChannelValues("B"), (std::vector<double>{5, 8}));
    }
};

KORVANE_TEST_APPLESS_MAIN(TestLap)
#include "tst_Lap.moc"
