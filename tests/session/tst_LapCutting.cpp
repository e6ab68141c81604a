// Lap cutting as a table: lines of "value stamp" (milliseconds), a start row and lap times in,
// lap spans out. No files.
#include "session/LapCutting.h"
#include "support/TestMain.h"

#include <QtTest>
#include <random>

namespace {

// Lines "0 <stamp>" for each stamp; a stamp of -1 writes a line without a number. The last line
// has no line break (an empty line after it would read 0, as a session's last lines never do).
std::string Lines(const std::vector<int>& stamps) {
    std::string text;
    for (const int stamp : stamps)
        text += stamp < 0 ? std::string("0 x\r\n") : "0 " + std::to_string(stamp) + "\r\n";
    if (!text.empty())
        text.resize(text.size() - 2);
    return text;
}

// "lap:from-to" for each span.
QString Describe(const std::vector<LapCutting::LapSpan>& spans) {
    QStringList parts;
    for (const auto& span : spans)
        parts << QStringLiteral("%1:%2-%3").arg(span.lapNumber).arg(span.from).arg(span.to);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestLapCutting : public QObject {
    Q_OBJECT
private slots:
    void cut_data() {
        QTest::addColumn<QString>("stamps"); // comma separated, -1 for a line without a number
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QStringList>("lapTimes");
        QTest::addColumn<QString>("spans");
        // 10 samples a second: a 1.0 s lap is complete at the first line more than 1000 ms on.
        const QString tenHz = "0,100,200,300,400,500,600,700,800,900,1000,1100,1200,1300,1400,1500,1600,1700,"
                              "1800,1900,2000,2100,2200,2300,2400";
        QTest::newRow("two laps") << tenHz << 0 << QStringList{"1.00", "1.00"} << "1:0-11 2:11-22";
        QTest::newRow("from the start row") << tenHz << 3 << QStringList{"1.00"} << "1:3-14";
        QTest::newRow("lap time cut to tenths") << tenHz << 0 << QStringList{"1.09"} << "1:0-11";
        QTest::newRow("times run out") << tenHz << 0 << QStringList{"0.50"} << "1:0-6";
        QTest::newRow("a lap that does not end") << tenHz << 0 << QStringList{"1.00", "5.00"} << "1:0-11";
        QTest::newRow("wordy lap time stops before it")
            << tenHz << 0 << QStringList{"1.00", "fast", "1.00"} << "1:0-11";
        QTest::newRow("line without a stamp ends the walk")
            << "0,500,1000,1500,-1,2000,2500,3000" << 0 << QStringList{"1.00", "1.00"} << "1:0-3";
        // Each lap measures from its own first stamp, so a stamp that goes back only delays the end.
        QTest::newRow("backwards stamps")
            << "0,600,1200,300,1800,2400" << 0 << QStringList{"1.00", "1.00"} << "1:0-2 2:2-5";
        QTest::newRow("no lap times") << tenHz << 0 << QStringList{} << "";
        QTest::newRow("start row past the lines") << tenHz << 40 << QStringList{"1.00"} << "";
    }
    void cut() {
        QFETCH(QString, stamps);
        QFETCH(int, startRow);
        QFETCH(QStringList, lapTimes);
        QFETCH(QString, spans);
        std::vector<int> values;
        for (const QString& stamp : stamps.split(QLatin1Char(',')))
            values.push_back(stamp.toInt());
        const std::string text = Lines(values);
        const TextLines lines = TextLines::SplitAtCrLf(text);
        LapTimesList times;
        for (const QString& time : lapTimes)
            times.push_back(time.toStdString());
        const int first =
            startRow < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(startRow)] : 0;
        const auto start = static_cast<std::size_t>(startRow);
        QCOMPARE(Describe(LapCutting::Cut(lines, 1, start, first, times)), spans);
        const StampIndex index = StampIndex::Read(lines, 1);
        QCOMPARE(Describe(LapCutting::Cut(lines, 1, start, first, times, &index)), spans);
    }

    // With an index of the stamps, laps are found by a search where the stamps never go down and
    // walked elsewhere: both give the walk's laps from every start row and for lap times that end
    // laps on a stamp, just past one, in no time at all, or never.
    void searchAgreesWithWalk_data() {
        QTest::addColumn<QString>("stamps"); // comma separated, -1 for a line without a number
        QTest::addColumn<bool>("searched");  // from line 0 the laps are found by a search
        QTest::newRow("rising") << "0,100,200,300,400,500,600,700,800,900,1000,1100,1200" << true;
        QTest::newRow("uneven steps") << "0,7,250,251,900,1400,1401,1402,2600,2601,3900,5000" << true;
        QTest::newRow("repeated stamps") << "0,0,0,500,500,500,1000,1000,1500,1500,1500,2000" << true;
        QTest::newRow("all the same") << "300,300,300,300,300,300" << true;
        QTest::newRow("goes back once") << "0,600,1200,300,1800,2400,3000,3600" << false;
        QTest::newRow("goes back by one") << "0,500,1000,999,1500,2000,2500" << false;
        QTest::newRow("saw tooth") << "0,900,100,1000,200,1100,300,1200,400,1300" << false;
        QTest::newRow("missing in the middle") << "0,500,1000,1500,-1,2000,2500,3000" << true;
        QTest::newRow("missing first") << "-1,0,500,1000,1500,2000" << false;
        QTest::newRow("missing last") << "0,500,1000,1500,2000,-1" << true;
        QTest::newRow("missing every other") << "0,-1,1000,-1,2000,-1,3000,-1,4000" << true;
        QTest::newRow("goes back after a missing one") << "0,700,1400,-1,100,800,1500,2200" << true;
        QTest::newRow("goes back across a missing one") << "0,700,1400,-1,100,50,800,1500" << true;
        QTest::newRow("empty line reads 0") << "0,500,1000,-2,1500,2000" << false;
        QTest::newRow("negative stamps") << "-3000,-2000,-1500,-1000,0,1000,2000" << true;
        QTest::newRow("past 32 bits apart") << "-2000000000,-1999999500,2000000000,2100000000" << true;
    }
    void searchAgreesWithWalk() {
        QFETCH(QString, stamps);
        QFETCH(bool, searched);
        std::string text;
        std::vector<std::int32_t> values;
        for (const QString& stamp : stamps.split(QLatin1Char(','))) {
            values.push_back(stamp.toInt());
            text += stamp == "-1"   ? std::string("0 x\r\n")
                    : stamp == "-2" ? std::string("\r\n")
                                    : "0 " + stamp.toStdString() + "\r\n";
        }
        text.resize(text.size() - 2); // no empty line after the last
        const TextLines lines = TextLines::SplitAtCrLf(text);
        const StampIndex index = StampIndex::Read(lines, 1);
        QVERIFY(index.Usable());
        QCOMPARE(index.RisesOver(0, index.FirstWithoutStamp(0)) && index.FirstWithoutStamp(0) > 0, searched);
        const std::vector<LapTimesList> lapTimeLists = {
            {"0.50", "0.50", "0.50", "0.50", "0.50", "0.50", "0.50"},
            {"0.40", "0.49", "0.51", "1.00", "0.10"},
            {"0.00", "0.00", "0.00", "0.00", "1.00"},
            {"-1.00", "0.50", "-0.30", "0.20"},
            {"0.70", "fast", "0.70"},
            {"99.00"},
            {"0.50", "3000000.00", "0.50"},
            {},
        };
        for (std::size_t start = 0; start <= lines.size(); ++start) {
            if (start < values.size() && values[start] == -1)
                continue; // the caller refuses a start row without a stamp
            const std::int32_t first = start < values.size() && values[start] != -2 ? values[start] : 0;
            for (const LapTimesList& times : lapTimeLists)
                QVERIFY2(
                    Describe(LapCutting::Cut(lines, 1, start, first, times, &index)) ==
                        Describe(LapCutting::Walk(lines, 1, start, first, times)),
                    qPrintable(QStringLiteral("from line %1, %2 lap times").arg(start).arg(times.size())));
        }
    }

    // Random sessions, long enough for many laps: mostly rising stamps with repeats, some with a
    // stamp that goes back or a line without one. The search and the walk cut the same laps.
    void searchAgreesWithWalkOnRandomSessions() {
        std::mt19937 random(24);
        for (int session = 0; session < 60; ++session) {
            std::string text;
            std::vector<std::int32_t> values;
            std::int32_t stamp = static_cast<std::int32_t>(random() % 2000) - 1000;
            const int kind = session % 3; // rising, going back now and then, lines without stamps
            for (int line = 0; line < 3000; ++line) {
                stamp += static_cast<std::int32_t>(random() % 30);
                if (kind == 1 && random() % 500 == 0)
                    stamp -= static_cast<std::int32_t>(random() % 200);
                if (kind == 2 && random() % 700 == 0) {
                    values.push_back(-1);
                    text += "0 x\r\n";
                    continue;
                }
                values.push_back(stamp);
                text += "0 " + std::to_string(stamp) + "\r\n";
            }
            text.resize(text.size() - 2);
            const TextLines lines = TextLines::SplitAtCrLf(text);
            const StampIndex index = StampIndex::Read(lines, 1);
            LapTimesList times;
            for (int lap = 0; lap < 40; ++lap)
                times.push_back(
                    QString::number(static_cast<double>(random() % 400) / 100.0, 'f', 2).toStdString());
            for (int trial = 0; trial < 20; ++trial) {
                const std::size_t start = random() % values.size();
                if (values[start] == -1)
                    continue;
                QCOMPARE(Describe(LapCutting::Cut(lines, 1, start, values[start], times, &index)),
                         Describe(LapCutting::Walk(lines, 1, start, values[start], times)));
            }
        }
    }

    // A lap holds any number of rows: 40,000 rows of a 1,000-samples-a-second log make one lap.
    void lapsOfAnyLength() {
        std::vector<int> values;
        for (int i = 0; i < 45000; ++i)
            values.push_back(i);
        const std::string text = Lines(values);
        const auto spans = LapCutting::Cut(TextLines::SplitAtCrLf(text), 1, 0, 0, {"0.01", "40.00"});
        QCOMPARE(Describe(spans), QStringLiteral("1:0-1 2:1-40002"));
    }

    // A long walk reads its stamps a stretch of lines at a time, two stretches at once: it gives
    // the laps of a walk line by line, wherever a line without a stamp, the start row or the end
    // of the lap times falls (stretches are 65,536 lines; a stamp here is its line's number in ms).
    void longWalks_data() {
        QTest::addColumn<int>("badLine"); // -1: none
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("lapCount");
        QTest::addColumn<QString>("spans");
        const QString four = "1:0-60001 2:60001-120002 3:120002-180003 4:180003-240004";
        QTest::newRow("every stamp read") << -1 << 0 << 9 << four;
        QTest::newRow("no stamp on the last line of the first stretch") << 65535 << 0 << 9 << "1:0-60001";
        QTest::newRow("no stamp on the first line of the second") << 65536 << 0 << 9 << "1:0-60001";
        QTest::newRow("no stamp in the next pair of stretches")
            << 131072 << 0 << 9 << "1:0-60001 2:60001-120002";
        QTest::newRow("no stamp where a lap would end") << 120002 << 0 << 9 << "1:0-60001";
        QTest::newRow("lap times run out") << -1 << 0 << 2 << "1:0-60001 2:60001-120002";
        QTest::newRow("start row in the second stretch")
            << -1 << 70000 << 9 << "1:70000-130001 2:130001-190002 3:190002-250003";
    }
    void longWalks() {
        QFETCH(int, badLine);
        QFETCH(int, startRow);
        QFETCH(int, lapCount);
        QFETCH(QString, spans);
        std::vector<int> values;
        for (int i = 0; i < 300000; ++i)
            values.push_back(i == badLine ? -1 : i);
        const std::string text = Lines(values);
        const LapTimesList times(static_cast<std::size_t>(lapCount), "60.00");
        const TextLines lines = TextLines::SplitAtCrLf(text);
        QCOMPARE(Describe(LapCutting::Cut(lines, 1, static_cast<std::size_t>(startRow), startRow, times)),
                 spans);
        // The index is read on two threads, half the lines each: the halves meet where a lap runs.
        const StampIndex index = StampIndex::Read(lines, 1);
        QCOMPARE(
            Describe(LapCutting::Cut(lines, 1, static_cast<std::size_t>(startRow), startRow, times, &index)),
            spans);
    }
};

KORVANE_TEST_MAIN(TestLapCutting)
#include "tst_LapCutting.moc"
