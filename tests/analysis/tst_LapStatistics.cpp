// Lap statistics of a small fixture: channel figures, ranks with a tie, gaps, and the ideal lap from
// the best sectors.
#include "analysis/LapStatistics.h"
#include "support/TestMain.h"

#include <QtTest>

#include <cmath>

namespace {

const double NaN = std::nan("");

// Two laps with distance traces over the same 300 m. At 100 m and 200 m (interpolated between the
// samples):
//   lap 1: 5 s and 10 s, lap time 16 s: sectors 5, 5, 6
//   lap 2: 6 s and 10.5 s, lap time 15 s: sectors 6, 4.5, 4.5
// The ideal lap: 5 + 4.5 + 4.5 = 14 s.
const std::vector<double> Metres{0, 50, 150, 250, 300};
const std::vector<double> Lap1Seconds{0, 2.5, 7.5, 12.5, 16};
const std::vector<double> Lap2Seconds{0, 3, 9, 12, 15};

LapStatistics::LapInput Lap(int session, int lap, double lapTime,
                            std::vector<std::span<const double>> channels = {}) {
    LapStatistics::LapInput input;
    input.session = session;
    input.lap = lap;
    input.lapTime = lapTime;
    input.channels = std::move(channels);
    return input;
}

bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::abs(a - b) < 1e-9;
}

} // namespace

class TestLapStatistics : public QObject {
    Q_OBJECT
private slots:
    // Minimum, maximum and mean leave out values that are not numbers; a channel without one has none.
    void channelFigures_data() {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("mean");
        QTest::newRow("plain") << std::vector<double>{3, -1, 4, 1, 5} << -1.0 << 5.0 << 2.4;
        QTest::newRow("not a number left out") << std::vector<double>{NaN, 2, NaN, 6} << 2.0 << 6.0 << 4.0;
        QTest::newRow("infinity left out")
            << std::vector<double>{1, INFINITY, 3, -INFINITY} << 1.0 << 3.0 << 2.0;
        // Longer than the loop's lanes, with a NaN in its middle and in its tail.
        QTest::newRow("long") << std::vector<double>{1,  2,  3,  4,  5,  6,  7,  NaN, 9,
                                                     10, 11, 12, 13, 14, 15, 16, NaN}
                              << 1.0 << 16.0 << 128.0 / 15.0;
        QTest::newRow("only not a number") << std::vector<double>{NaN, NaN} << NaN << NaN << NaN;
        QTest::newRow("no values") << std::vector<double>{} << NaN << NaN << NaN;
    }
    void channelFigures() {
        QFETCH(std::vector<double>, values);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, mean);
        const std::vector<LapStatistics::LapInput> laps{Lap(1, 1, 15.0, {values})};
        const auto result = LapStatistics::Compute(laps);
        QVERIFY(result.error.empty());
        const auto figures = result.rows.at(0).channels.at(0);
        QVERIFY2(Same(figures.min, min), qPrintable(QString::number(figures.min)));
        QVERIFY2(Same(figures.max, max), qPrintable(QString::number(figures.max)));
        QVERIFY2(Same(figures.mean, mean), qPrintable(QString::number(figures.mean)));
    }

    // Ranks within each session, equal times sharing one; a lap without a time has no rank or gap.
    void ranks() {
        const std::vector<LapStatistics::LapInput> laps{
            Lap(1, 1, 15.0), Lap(1, 2, 14.5), Lap(2, 1, 13.0),
            Lap(1, 3, 14.5), Lap(1, 4, 16.0), Lap(1, 5, NaN),
        };
        const auto result = LapStatistics::Compute(laps);
        QVERIFY(result.error.empty());
        QCOMPARE(result.rows.size(), laps.size());
        struct Expected {
            int rank;
            bool best;
            double gap;
        };
        const Expected expected[] = {{3, false, 0.5}, {1, true, 0.0},  {1, true, 0.0},
                                     {1, true, 0.0},  {4, false, 1.5}, {0, false, NaN}};
        for (std::size_t i = 0; i < laps.size(); ++i) {
            const auto& row = result.rows[i];
            QCOMPARE(row.session, laps[i].session);
            QCOMPARE(row.lap, laps[i].lap);
            QCOMPARE(row.rank, expected[i].rank);
            QCOMPARE(row.best, expected[i].best);
            QVERIFY2(Same(row.gapToBest, expected[i].gap), qPrintable(QStringLiteral("row %1").arg(i)));
        }
    }

    void idealLapFromDistanceSectors() {
        std::vector<LapStatistics::LapInput> laps{Lap(1, 1, 16.0), Lap(1, 2, 15.0)};
        laps[0].metres = Metres;
        laps[0].seconds = Lap1Seconds;
        laps[1].metres = Metres;
        laps[1].seconds = Lap2Seconds;
        const auto result = LapStatistics::Compute(laps, 3);
        QVERIFY(result.error.empty());
        QCOMPARE(result.ideal.size(), std::size_t(1));
        const auto& ideal = result.ideal[0];
        QCOMPARE(ideal.session, 1);
        QVERIFY(ideal.basis == LapStatistics::SectorBasis::Distance);
        QVERIFY2(Same(ideal.time, 14.0), qPrintable(QString::number(ideal.time)));
        QCOMPARE(ideal.sectorTimes.size(), std::size_t(3));
        QVERIFY(Same(ideal.sectorTimes[0], 5.0) && Same(ideal.sectorTimes[1], 4.5) &&
                Same(ideal.sectorTimes[2], 4.5));
        QCOMPARE(ideal.sectorLaps, (std::vector<int>{1, 2, 2}));
    }

    // Sector boundaries lie at k/N of each lap's own distance: over 330 m they are at 110 m and 220 m,
    // crossed at 5 s and 10 s (at 100 m and 200 m it would be about 4.55 s and 9.55 s).
    void sectorsFollowEachLapsOwnDistance() {
        const std::vector<double> longer{0, 55, 165, 275, 330};
        std::vector<LapStatistics::LapInput> laps{Lap(1, 1, 16.0)};
        laps[0].metres = longer;
        laps[0].seconds = Lap1Seconds;
        const auto result = LapStatistics::Compute(laps, 3);
        QVERIFY(Same(result.ideal[0].sectorTimes[0], 5.0) && Same(result.ideal[0].sectorTimes[1], 5.0) &&
                Same(result.ideal[0].sectorTimes[2], 6.0));
    }

    // A trace counts from the lap's start (0 s, 0 m), before its first sample: 30 m at 10 m/s, first
    // logged at 0.5 s and 5 m, splits into three sectors of 10 m and 1 s.
    void sectorsCountFromTheLapsStart() {
        const std::vector<double> metres{5, 15, 25, 30};
        const std::vector<double> seconds{0.5, 1.5, 2.5, 3.0};
        std::vector<LapStatistics::LapInput> laps{Lap(1, 1, 3.0)};
        laps[0].metres = metres;
        laps[0].seconds = seconds;
        const auto result = LapStatistics::Compute(laps, 3);
        QVERIFY(result.ideal[0].basis == LapStatistics::SectorBasis::Distance);
        for (const double time : result.ideal[0].sectorTimes)
            QVERIFY2(Same(time, 1.0), qPrintable(QString::number(time)));
    }

    // Without a distance trace on every timed lap, the sectors are equal shares of the lap time, so the
    // ideal lap is the best lap; sessions get one ideal lap each.
    void idealLapFromTimeSectors() {
        std::vector<LapStatistics::LapInput> laps{Lap(1, 1, 16.0), Lap(1, 2, 15.0), Lap(2, 7, 20.0)};
        laps[0].metres = Metres;
        laps[0].seconds = Lap1Seconds;
        const auto result = LapStatistics::Compute(laps, 4);
        QCOMPARE(result.ideal.size(), std::size_t(2));
        QVERIFY(result.ideal[0].basis == LapStatistics::SectorBasis::Time);
        QVERIFY(Same(result.ideal[0].time, 15.0));
        QCOMPARE(result.ideal[0].sectorLaps, (std::vector<int>{2, 2, 2, 2}));
        QCOMPARE(result.ideal[1].session, 2);
        QVERIFY(Same(result.ideal[1].time, 20.0));
    }

    void withoutTimedLaps() {
        const std::vector<LapStatistics::LapInput> laps{Lap(3, 1, NaN), Lap(3, 2, 0.0)};
        const auto result = LapStatistics::Compute(laps);
        QCOMPARE(result.ideal.size(), std::size_t(1));
        QVERIFY(std::isnan(result.ideal[0].time));
        QVERIFY(result.ideal[0].sectorTimes.empty());
    }

    void sectorCountRefused() {
        const std::vector<LapStatistics::LapInput> laps{Lap(1, 1, 15.0)};
        QCOMPARE(QString::fromStdString(LapStatistics::Compute(laps, 0).error),
                 QStringLiteral("The number of sectors must be from 1 to 1000, not 0."));
        QVERIFY(LapStatistics::Compute(laps, 0).rows.empty());
    }
};

KORVANE_TEST_MAIN(TestLapStatistics)
#include "tst_LapStatistics.moc"
