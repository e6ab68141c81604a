// The time of each value of a lap's channel, from the lap's own time stamps: seconds since the
// lap began, one per value, never decreasing.
#include "common/NumberConversion.h"
#include "session/CLap.h"
#include "support/TestMain.h"

#include <QtTest>

// Registers the vector type with Qt's meta-type system so it can be a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(std::vector<double>)

class TestLapChannelTimes : public QObject {
    Q_OBJECT
private slots:
    // Each row is split into the fields A, B and Milliseconds in that order. An empty stampChannel
    // sets no channel by name, and these rows then take their stamps from the Milliseconds field.
    // seconds holds the expected time of each value of the channel.
    void times_data() {
        QTest::addColumn<QStringList>("rows"); // fields A, B, Milliseconds
        QTest::addColumn<QString>("stampChannel");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<std::vector<double>>("seconds");

        // The first value stands one interval after the lap's start. With stamps 100, 200, 300 the
        // interval is 100 ms, so the times are 0.1, 0.2 and 0.3 s.
        QTest::newRow("10 a second: the first sample one interval in")
            << QStringList{"1 2 100", "1 2 200", "1 2 300"} << ""
            << "A" << std::vector<double>{0.1, 0.2, 0.3};
        // Times are measured from the first stamp, not from zero. Stamps 5000, 5001, 5002 give a 1
        // ms interval and so 0.001, 0.002 and 0.003 s.
        QTest::newRow("1,000 a second, from any stamp")
            << QStringList{"1 2 5000", "1 2 5001", "1 2 5002"} << ""
            << "A" << std::vector<double>{0.001, 0.002, 0.003};
        QTest::newRow("a row without a stamp keeps the time before")
            << QStringList{"1 2 100", "1 2 200", "1 2 ", "1 2 400"} << ""
            << "A" << std::vector<double>{0.1, 0.2, 0.2, 0.4};
        // The row with "x" has no stamp. It takes the time of the first stamp (200 ms, one 100 ms
        // interval in, so 0.1 s), and 300 ms then reads 0.2 s.
        QTest::newRow("rows before the first stamp stand at its time")
            << QStringList{"1 2 x", "1 2 200", "1 2 300"} << ""
            << "A" << std::vector<double>{0.1, 0.1, 0.2};
        // The stamp 50 is below 200, so it advances one 100 ms interval to 0.3 s. The stamp 150
        // then reads 0.4 s, one interval further on.
        QTest::newRow("a stamp that goes back: one interval on")
            << QStringList{"1 2 100", "1 2 200", "1 2 50", "1 2 150"} << ""
            << "A" << std::vector<double>{0.1, 0.2, 0.3, 0.4};
        QTest::newRow("no stamp at all: ten a second") << QStringList{"1 2 x", "1 2", "1 2 y"} << ""
                                                       << "B" << std::vector<double>{0.1, 0.2, 0.3};
        QTest::newRow("empty rows are no samples") << QStringList{"1 2 100", "", "1 2 200"} << ""
                                                   << "B" << std::vector<double>{0.1, 0.2};
        // The leading blank leaves A empty in the middle row. A therefore has two values, from
        // rows one and three, at 0.1 and 0.3 s.
        QTest::newRow("a channel left out of a row: the times of its own rows")
            << QStringList{"1 2 100", " 2 200", "3 2 300"} << ""
            << "A" << std::vector<double>{0.1, 0.3};
        // Here B is named as the stamp channel, so 10, 20, 40 ms are read from B and Milliseconds
        // is ignored.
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
        // Field indices follow the order of the names: A is 0, B is 1 and Milliseconds is 2.
        auto map = std::make_shared<ChannelMap>(ChannelMap::FromNames({"A", "B", "Milliseconds"}));
        std::vector<std::string> lines;
        for (const QString& row : rows)
            lines.push_back(row.toStdString());
        CLap lap;
        lap.ChannelMapping(map);
        lap.ChannelTimestamp(stampChannel.toStdString());
        lap.LapTime("1.00");
        lap.LoadLapData(TextLines::FromList(lines), 0);

        const auto times = lap.GetChannelTimes(channel.toStdString());
        // The times must line up one to one with the channel's values, so the two sizes are
        // compared before any time is checked.
        QCOMPARE(times->size(), lap.GetChannelValues(channel.toStdString())->size());
        QCOMPARE(times->size(), seconds.size());
        // Times come from dividing milliseconds, so they are compared within 1e-9 rather than
        // exactly.
        for (std::size_t i = 0; i < seconds.size(); ++i)
            QVERIFY2(std::abs((*times)[i] - seconds[i]) < 1e-9,
                     qPrintable(QStringLiteral("value %1: %2").arg(i).arg((*times)[i])));
    }

    // Channels read together in one walk give what each gives read alone.
    void channelsReadTogether() {
        auto map = std::make_shared<ChannelMap>(ChannelMap::FromNames({"A", "B", "Milliseconds"}));
        // Short rows, a row past 64 bytes, decimals short and long.
        const auto rows =
            TextLines::FromList({"H", "1 -2.5 100", " x 200", "", "4  300", "5 6",
                                 "7 1234567.123456789 " + std::string(70, '9'), "-0.125 1.5 5"});
        // Both laps load the same rows from start row 1, which skips the "H" line. Only one of
        // them reads all its channels in one walk.
        CLap together;
        CLap alone;
        for (CLap* lap : {&together, &alone}) {
            lap->ChannelMapping(map);
            lap->LapTime("1.00");
            lap->LoadLapData(rows, 1);
        }
        // Asks for a lower-case "b" and a name not in the map. Neither may change what any channel
        // reads compared with reading that channel alone.
        together.ReadChannels({"A", "b", "Milliseconds", "Unknown"});
        for (const char* channel : {"A", "B", "Milliseconds", "Unknown"}) {
            const auto read = *together.GetChannelValues(channel);
            const auto expected = *alone.GetChannelValues(channel);
            QCOMPARE(read.size(), expected.size());
            for (std::size_t i = 0; i < read.size(); ++i)
                QVERIFY((std::isnan(read[i]) && std::isnan(expected[i])) || read[i] == expected[i]);
        }
        const auto b = *together.GetChannelValues("B");
        // After "H": "-2.5"; then "x" reads as NaN; the empty line gives nothing; "4  300" has an
        // empty B; then "6", the long decimal, and "1.5". That makes five values.
        QCOMPARE(b.size(), std::size_t(5)); // "x" is no number, the empty value no value
        QCOMPARE(b[0], -2.5);
        QVERIFY(std::isnan(b[1]));
        QCOMPARE(b[2], 6.0);
        QCOMPARE(b[3], 1234567.123456789);
        QCOMPARE(b[4], 1.5);
        QCOMPARE(together.GetChannelValues("A")->back(), -0.125);
    }

    // Values read without the library read as the library reads them, to the last bit.
    void valuesReadAsTheLibraryReadsThem() {
        const std::vector<std::string> texts{
            "0",  "-0",  "12",  "-37", "300.5", "0.1", "-2.125", "00012.50",  "12345678.1234567", "1.",
            ".5", "1e3", "12x", "",    "-",     "+5",  "1.2.3",  "123456789", "0.333333333333"};
        const TextLines lines = TextLines::FromList(texts);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const double read = CLap::ValueOf(lines[i]);
            const std::optional<double> expected = NumberConversion::ToDouble(texts[i]);
            // A text the library rejects must read as NaN. signbit is compared as well, so "-0"
            // must keep its sign even though -0 == 0.
            QVERIFY2(expected ? read == *expected && std::signbit(read) == std::signbit(*expected)
                              : std::isnan(read),
                     texts[i].c_str());
        }
    }

    // Channels with a value in every row share one list; a start row beyond the rows gives none.
    void sharedAndEmpty() {
        auto map = std::make_shared<ChannelMap>(ChannelMap::FromNames({"A", "Milliseconds"}));
        CLap lap;
        lap.ChannelMapping(map);
        lap.LapTime("1.00");
        lap.LoadLapData(TextLines::FromList({"1 100", "2 200"}), 0);
        // Every row has both A and Milliseconds, so both channels must hand out the very same time
        // list object, which is why the pointers are compared.
        QCOMPARE(lap.GetChannelTimes("A").get(), lap.GetChannelTimes("Milliseconds").get());
        // Only rows 0 and 1 exist, so a start row of 2 leaves no rows and the time list is empty.
        lap.LapStartRow(2);
        QVERIFY(lap.GetChannelTimes("A")->empty());
    }
};

KORVANE_TEST_MAIN(TestLapChannelTimes)
#include "tst_LapChannelTimes.moc"
