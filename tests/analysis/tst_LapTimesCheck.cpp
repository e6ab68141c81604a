// Entered lap times held against the boundaries found in the signal.
#include "analysis/LapDetection.h"
#include "analysis/LapTimesCheck.h"

#include "SessionGenerator.h"

#include <QtTest>

#include <cmath>

class TestLapTimesCheck : public QObject {
    Q_OBJECT
private slots:
    // Boundaries found at 10, 25, 40 and 55 s; the recording ends at 58 s; lap 1 starts at 10 s.
    void fixture_data() {
        QTest::addColumn<std::vector<double>>("lapTimes");
        QTest::addColumn<QStringList>("warnings"); // per lap, then the overrun
        const QString off = "The end of this lap is %1 s from where the signal says the lap ends.";
        QTest::newRow("as found") << std::vector<double>{15, 15, 15} << QStringList{"", "", ""};
        QTest::newRow("within 0.3 s") << std::vector<double>{15.2, 14.9, 15.1} << QStringList{"", "", ""};
        QTest::newRow("lap 2 entered 0.5 s long, lap 3 as much short")
            << std::vector<double>{15, 15.5, 14.5} << QStringList{"", off.arg("0.50"), ""};
        QTest::newRow("lap 2 entered 0.52 s short: every later end is off too")
            << std::vector<double>{15, 14.48, 15} << QStringList{"", off.arg("0.52"), off.arg("0.52")};
        QTest::newRow("running past the end")
            << std::vector<double>{15, 15, 15, 6.2}
            << QStringList{"", "", "", "", "The lap times run 3.20 s past the end of the recording."};
        QTest::newRow("no lap times") << std::vector<double>{} << QStringList{};
    }
    void fixture() {
        QFETCH(std::vector<double>, lapTimes);
        QFETCH(QStringList, warnings);
        const std::vector<double> boundaries{10, 25, 40, 55};
        const auto report = LapTimesCheck::Check(10.0, lapTimes, boundaries, 58.0);
        QStringList found;
        for (const auto& lap : report.laps)
            found << QString::fromStdString(lap.warning);
        if (!report.overrunWarning.empty())
            found << QString::fromStdString(report.overrunWarning);
        QCOMPARE(found, warnings);
        QStringList all;
        for (const auto& warning : report.Warnings())
            all << QString::fromStdString(warning);
        warnings.removeAll(QString());
        QCOMPARE(all, warnings);
    }

    // A lap ending past the recording has nothing to be compared with; without boundaries found
    // only the overrun is checked.
    void nothingToCompare() {
        const auto past =
            LapTimesCheck::Check(10.0, std::vector<double>{15, 40}, std::vector<double>{10, 25}, 58.0);
        QVERIFY(std::abs(past.laps[0].offsetSeconds) < 1e-12);
        QVERIFY(std::isnan(past.laps[1].offsetSeconds));
        QVERIFY(past.laps[1].warning.empty());
        QVERIFY(std::abs(past.overrunSeconds - 7.0) < 1e-12);
        const auto none =
            LapTimesCheck::Check(10.0, std::vector<double>{15, 15}, std::vector<double>{}, 58.0);
        QVERIFY(std::isnan(none.laps[0].offsetSeconds));
        QVERIFY(none.Warnings().empty());
    }

    // A generated session's true lap times, one entered 0.5 s too long: that lap is the first warned,
    // by about 0.5 s.
    void generatedSession() {
        sessiongen::Options options;
        options.seed = 12;
        options.noise = 1.0;
        options.seconds = 300.0;
        sessiongen::SessionColumns columns;
        const auto truth = sessiongen::Generate(options, columns);
        LapDetection::Options detect;
        detect.lapOneRow = static_cast<std::size_t>(truth.lapsStartRow);
        const auto detection = LapDetection::Detect(columns.channels[3], columns.stamps, detect);
        QVERIFY2(detection.found, detection.reason.c_str());
        std::vector<double> boundaries;
        for (const auto& boundary : detection.boundaries)
            boundaries.push_back(boundary.seconds);
        std::vector<double> lapTimes;
        for (long long hundredths : truth.lapHundredths)
            lapTimes.push_back(static_cast<double>(hundredths) / 100.0);
        const double start = detection.boundaries[0].seconds;

        const auto right = LapTimesCheck::Check(start, lapTimes, boundaries, detection.endSeconds);
        QVERIFY(right.Warnings().empty());

        lapTimes[4] += 0.5;
        const auto wrong = LapTimesCheck::Check(start, lapTimes, boundaries, detection.endSeconds);
        for (std::size_t k = 0; k < 4; ++k)
            QVERIFY(wrong.laps[k].warning.empty());
        QVERIFY(std::abs(wrong.laps[4].offsetSeconds - 0.5) < 0.1);
        QVERIFY(QString::fromStdString(wrong.laps[4].warning).startsWith("The end of this lap is 0."));
    }
};

QTEST_MAIN(TestLapTimesCheck)
#include "tst_LapTimesCheck.moc"
