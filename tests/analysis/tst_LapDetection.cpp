// Laps found in the signal: generated sessions whose true lap boundaries are known, a plain periodic
// signal, and signals that show no laps (nothing proposed, a reason given).
#include "analysis/LapDetection.h"
#include "support/TestMain.h"

#include "SessionGenerator.h"

#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

constexpr int Rpm = 2;
constexpr int Speed = 3;

struct Generated {
    sessiongen::SessionColumns columns;
    sessiongen::Result truth;
};

Generated Generate(std::uint64_t seed, int rate, double seconds, bool pitStop, bool slowLap) {
    sessiongen::Options options;
    options.seed = seed;
    options.rate = rate;
    options.seconds = seconds;
    options.noise = 1.0;
    options.pitStop = pitStop;
    options.slowLap = slowLap;
    Generated generated;
    generated.truth = sessiongen::Generate(options, generated.columns);
    return generated;
}

// Speed 40 ± 30 with a period of 15 s, sampled every 100 ms for `seconds`.
void Wave(double seconds, std::vector<double>& values, std::vector<double>& stamps) {
    for (int i = 0; i * 0.1 < seconds; ++i) {
        stamps.push_back(100.0 * i);
        values.push_back(40.0 + 30.0 * std::sin(2.0 * std::numbers::pi * i * 0.1 / 15.0));
    }
}

} // namespace

class TestLapDetection : public QObject {
    Q_OBJECT
private slots:
    // Sessions with sensor noise (spikes, jittering stamps, lost rows), some with a pit stop or a slow
    // lap. Every true boundary is found within 0.1 s, lap 1 from the true laps start row. In the
    // seven-minute one, placing the laps one lap length on from the start row alone would miss most
    // boundaries: the start row has to be carried over by lap 1's own signal.
    void generatedSessions_data() {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("pitStop");
        QTest::addColumn<bool>("slowLap");
        QTest::addColumn<int>("channel");
        QTest::newRow("10 samples a second, pit stop and slow lap")
            << 12 << 10 << 300.0 << true << true << Speed;
        QTest::newRow("the same from RPM") << 12 << 10 << 300.0 << true << true << Rpm;
        QTest::newRow("seven minutes, slow lap") << 1017 << 10 << 420.0 << false << true << Speed;
        QTest::newRow("100 samples a second") << 21 << 100 << 240.0 << false << false << Speed;
    }
    void generatedSessions() {
        QFETCH(int, seed);
        QFETCH(int, rate);
        QFETCH(double, seconds);
        QFETCH(bool, pitStop);
        QFETCH(bool, slowLap);
        QFETCH(int, channel);
        const Generated session = Generate(static_cast<std::uint64_t>(seed), rate, seconds, pitStop, slowLap);
        const auto& stamps = session.columns.stamps;
        LapDetection::Options options;
        options.lapOneRow = static_cast<std::size_t>(session.truth.lapsStartRow);
        const auto detection = LapDetection::Detect(
            session.columns.channels[static_cast<std::size_t>(channel)], stamps, options);
        QVERIFY2(detection.found, detection.reason.c_str());
        QVERIFY(detection.startFromRow);
        const auto& truth = session.truth.crossings;
        QCOMPARE(detection.boundaries.size(), truth.size());
        QCOMPARE(detection.boundaries[0].row, static_cast<std::size_t>(session.truth.lapsStartRow));
        for (std::size_t k = 0; k < truth.size(); ++k) {
            const auto& boundary = detection.boundaries[k];
            QVERIFY2(std::abs(boundary.seconds - truth[k].seconds) <= 0.1,
                     qPrintable(QStringLiteral("boundary %1: %2 s, truth %3 s")
                                    .arg(k)
                                    .arg(boundary.seconds)
                                    .arg(truth[k].seconds)));
            // The row is the first one at or after the boundary.
            if (k > 0) {
                QVERIFY(stamps[boundary.row] >= boundary.seconds * 1000.0);
                QVERIFY(stamps[boundary.row - 1] < boundary.seconds * 1000.0);
            }
        }
        QCOMPARE(detection.LapTimes().size(), session.truth.lapHundredths.size());
    }

    // Without a start row lap 1 starts where the car first moves; the laps follow from there.
    void withoutStartRow() {
        const Generated session = Generate(12, 10, 300.0, true, true);
        const auto& speed = session.columns.channels[Speed];
        const auto detection = LapDetection::Detect(speed, session.columns.stamps);
        QVERIFY2(detection.found, detection.reason.c_str());
        QVERIFY(!detection.startFromRow);
        std::size_t moving = 0;
        while (speed[moving] == 0.0)
            ++moving;
        QVERIFY(std::abs(detection.boundaries[0].seconds * 1000.0 - session.columns.stamps[moving]) <= 100.0);
        const auto laps = static_cast<long long>(detection.boundaries.size()) - 1;
        QVERIFY(std::llabs(laps - static_cast<long long>(session.truth.lapHundredths.size())) <= 1);
    }

    // A plain wave: laps of 15 s from the start row.
    void wave() {
        std::vector<double> values;
        std::vector<double> stamps;
        Wave(120.0, values, stamps);
        LapDetection::Options options;
        options.lapOneRow = 20; // 2.0 s; half a sample earlier is where the lap is taken to start
        const auto detection = LapDetection::Detect(values, stamps, options);
        QVERIFY2(detection.found, detection.reason.c_str());
        QVERIFY(detection.repeat > 0.9);
        QCOMPARE(detection.boundaries[0].seconds, 1.95);
        const auto times = detection.LapTimes();
        QCOMPARE(times.size(), std::size_t(7));
        for (double time : times)
            QVERIFY2(std::abs(time - 15.0) < 0.02, qPrintable(QString::number(time)));
        QVERIFY(std::abs(detection.typicalLapSeconds - 15.0) < 0.02);
    }

    void nothingProposed_data() {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<std::vector<double>>("stamps");
        QTest::addColumn<int>("startRow"); // -1: none
        QTest::addColumn<QString>("reason");
        std::vector<double> tenMinutes;
        for (int i = 0; i < 6000; ++i)
            tenMinutes.push_back(100.0 * i);
        // Noise from a fixed linear congruential sequence, 0 to 100.
        std::vector<double> noise;
        std::uint32_t state = 12345;
        for (int i = 0; i < 6000; ++i) {
            state = state * 1664525u + 1013904223u;
            noise.push_back(static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 100.0);
        }
        QTest::newRow("noise") << noise << tenMinutes << -1 << "No lap pattern repeats";
        // A wandering signal correlates with itself at every lag.
        std::vector<double> walk;
        double value = 50.0;
        for (int i = 0; i < 6000; ++i) {
            state = state * 1664525u + 1013904223u;
            value = std::abs(value +
                             (static_cast<double>(state >> 8) / static_cast<double>(1u << 24) - 0.5) * 4.0);
            walk.push_back(value);
        }
        QTest::newRow("random walk") << walk << tenMinutes << -1 << "No lap pattern repeats";
        QTest::newRow("constant") << std::vector<double>(6000, 50.0) << tenMinutes << -1
                                  << "The signal does not change, so it shows no laps.";
        QTest::newRow("standing still") << std::vector<double>(6000, 0.0) << tenMinutes << -1
                                        << "The signal stays at or below zero: the car never moves.";
        std::vector<double> waveValues;
        std::vector<double> waveStamps;
        Wave(8.0, waveValues, waveStamps);
        QTest::newRow("too short")
            << waveValues << waveStamps << -1
            << "The recording holds 8 s of driving: too little to show two laps of at least 5 s.";
        waveValues.clear();
        waveStamps.clear();
        Wave(120.0, waveValues, waveStamps);
        QTest::newRow("start row past the end")
            << waveValues << waveStamps << 5000 << "The laps start row lies past the end of the recording.";
        // About one lap with a speed ramp: every repeat within the lap times allowed correlates below
        // zero, and the strongest of them is taken for the lap.
        std::vector<double> ramp;
        std::vector<double> rampStamps;
        for (int i = 1; i <= 314; ++i) {
            const double t = 0.1 * i;
            rampStamps.push_back(100.0 * i);
            ramp.push_back(40.0 + t + 15.0 * std::sin(2.0 * std::numbers::pi * t / 30.0) +
                           10.0 * std::sin(2.0 * std::numbers::pi * t / 6.0));
        }
        QTest::newRow("one lap with a speed ramp")
            << ramp << rampStamps << 0 << "No lap pattern repeats clearly enough: the best repeat";
        QTest::newRow("sizes differ") << std::vector<double>{1, 2, 3} << std::vector<double>{0, 100} << -1
                                      << "The channel has 3 values but 2 time stamps.";
        QTest::newRow("no number") << std::vector<double>(3, std::nan("")) << std::vector<double>{0, 100, 200}
                                   << -1 << "The channel has no value that is a number.";
        QTest::newRow("stamps out of order")
            << std::vector<double>{1, 2, 3} << std::vector<double>{std::nan(""), 100, 50} << -1
            << "The channel has fewer than two samples with time stamps in order.";
        QTest::newRow("stamp far off") << std::vector<double>{1, 2, 3} << std::vector<double>{0, 100, 2e9}
                                       << -1 << "The time stamps span 2000000 s for only 3 samples.";
        QTest::newRow("stamps at both ends of the doubles")
            << std::vector<double>{1, 2, 3} << std::vector<double>{-1e308, 0, 1e308} << -1
            << "The time stamps span more time than can be counted for only 3 samples.";
        QTest::newRow("values too large to average")
            << std::vector<double>{1e308, 1e308, 1e308, 1e308} << std::vector<double>{0, 10, 20, 30} << -1
            << "The channel's values are too large to work with.";
        QTest::newRow("nothing") << std::vector<double>{} << std::vector<double>{} << -1
                                 << "The channel has fewer than two samples with time stamps in order.";
    }
    void nothingProposed() {
        QFETCH(std::vector<double>, values);
        QFETCH(std::vector<double>, stamps);
        QFETCH(int, startRow);
        QFETCH(QString, reason);
        LapDetection::Options options;
        if (startRow >= 0)
            options.lapOneRow = static_cast<std::size_t>(startRow);
        const auto detection = LapDetection::Detect(values, stamps, options);
        QVERIFY(!detection.found);
        QVERIFY(detection.boundaries.empty());
        QVERIFY2(QString::fromStdString(detection.reason).startsWith(reason), detection.reason.c_str());
    }

    // Settings far past any recording are named as they are, not as a whole number they overflow.
    void lapTimesSearchedPastWholeNumbers() {
        std::vector<double> values;
        std::vector<double> stamps;
        Wave(120.0, values, stamps);
        LapDetection::Options options;
        options.shortestLapSeconds = 1e300;
        options.longestLapSeconds = 1e301;
        const auto detection = LapDetection::Detect(values, stamps, options);
        QVERIFY(!detection.found);
        QCOMPARE(
            QString::fromStdString(detection.reason),
            QStringLiteral("The recording holds 120 s of driving: too little to show two laps of at least "
                           "1e+300 s."));
    }

    // Halfway between the row's stamp and the one before it that counts (stamps that do not rise are
    // passed over).
    void rowStartSeconds_data() {
        QTest::addColumn<std::vector<double>>("stamps");
        QTest::addColumn<int>("row");
        QTest::addColumn<double>("seconds");
        const std::vector<double> even{0, 100, 200, 300};
        QTest::newRow("first row") << even << 0 << 0.0;
        QTest::newRow("between two") << even << 2 << 0.15;
        QTest::newRow("past the stamps") << even << 4 << std::nan("");
        const std::vector<double> uneven{0, 100, 100, 50, 300};
        QTest::newRow("repeated stamp: the next that rises") << uneven << 2 << 0.2;
        QTest::newRow("stamp going back: the next that rises") << uneven << 3 << 0.2;
    }
    void rowStartSeconds() {
        QFETCH(std::vector<double>, stamps);
        QFETCH(int, row);
        QFETCH(double, seconds);
        const double found = LapDetection::RowStartSeconds(stamps, static_cast<std::size_t>(row));
        if (std::isnan(seconds))
            QVERIFY(std::isnan(found));
        else
            QCOMPARE(found, seconds);
    }
};

KORVANE_TEST_MAIN(TestLapDetection)
#include "tst_LapDetection.moc"
