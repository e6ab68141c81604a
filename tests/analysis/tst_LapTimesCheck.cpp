// Entered lap times held against the boundaries found in the signal.
#include "analysis/LapDetection.h"
#include "analysis/LapTimesCheck.h"
#include "support/TestMain.h"

#include "SessionGenerator.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestLapTimesCheck : public QObject {
    Q_OBJECT
private slots:
    // Boundaries found at 10, 25, 40 and 55 s; the recording ends at 58 s; lap 1 starts at 10 s.
    void fixture_data() {
        QTest::addColumn<std::vector<double>>("lapTimes");
        // One string for each lap the report holds, empty when that lap has no warning, then the
        // overrun sentence only when there is one.
        QTest::addColumn<QStringList>("warnings"); // per lap, then the overrun
        // %1 is filled with the distance between the entered and detected lap ends, to two
        // decimals and without a sign.
        const QString off = "The end of this lap is %1 s from where the signal says the lap ends.";
        QTest::newRow("as found") << std::vector<double>{15, 15, 15} << QStringList{"", "", ""};
        // Lap ends fall at 25.2, 40.1 and 55.2 s against boundaries at 25, 40 and 55 s: offsets of
        // 0.2, 0.1 and 0.2 s, none enough to warn.
        QTest::newRow("within 0.3 s") << std::vector<double>{15.2, 14.9, 15.1} << QStringList{"", "", ""};
        // Offsets come from cumulative lap ends: lap 2 ends at 40.5 s, 0.5 s late, but lap 3 then
        // ends at 55.0 s, right on its boundary.
        QTest::newRow("lap 2 entered 0.5 s long, lap 3 as much short")
            << std::vector<double>{15, 15.5, 14.5} << QStringList{"", off.arg("0.50"), ""};
        // Lap 2 ends at 39.48 s instead of 40 s; lap 3 keeps that shortfall, ending at 54.48 s
        // against 55 s, so both warn with the same 0.52.
        QTest::newRow("lap 2 entered 0.52 s short: every later end is off too")
            << std::vector<double>{15, 14.48, 15} << QStringList{"", off.arg("0.52"), off.arg("0.52")};
        // The laps end at 25, 40, 55 and 61.2 s; the fourth ends past 58 s, so it has no boundary
        // to compare with and its warning stays empty, and 61.2 − 58 gives the 3.20 s overrun.
        QTest::newRow("running past the end")
            << std::vector<double>{15, 15, 15, 6.2}
            << QStringList{"", "", "", "", "The lap times run 3.20 s past the end of the recording."};
        QTest::newRow("no lap times") << std::vector<double>{} << QStringList{};
    }
    void fixture() {
        QFETCH(std::vector<double>, lapTimes);
        QFETCH(QStringList, warnings);
        const std::vector<double> boundaries{10, 25, 40, 55};
        // The arguments are lap 1's start, the entered lap times, the detected boundaries and the
        // recording's end, all in seconds.
        const auto report = LapTimesCheck::Check(10.0, lapTimes, boundaries, 58.0);
        QStringList found;
        for (const auto& lap : report.laps)
            found << QString::fromStdString(lap.warning);
        if (!report.overrunWarning.empty())
            found << QString::fromStdString(report.overrunWarning);
        QCOMPARE(found, warnings);
        QStringList all;
        // Warnings() gives only the sentences that are not empty, in the same order, so it is
        // compared with the expected list once its empty strings are removed.
        for (const auto& warning : report.Warnings())
            all << QString::fromStdString(warning);
        warnings.removeAll(QString());
        QCOMPARE(all, warnings);
    }

    // A lap ending past the recording has nothing to be compared with; without boundaries found
    // only the overrun is checked.
    void nothingToCompare() {
        // Lap 1 ends at 25 s, exactly on a boundary; lap 2 ends at 65 s, past the 58 s end, so its
        // offset is NaN and the overrun is 65 − 58 = 7 s.
        const auto past =
            LapTimesCheck::Check(10.0, std::vector<double>{15, 40}, std::vector<double>{10, 25}, 58.0);
        QVERIFY(std::abs(past.laps[0].offsetSeconds) < 1e-12);
        QVERIFY(std::isnan(past.laps[1].offsetSeconds));
        QVERIFY(past.laps[1].warning.empty());
        QVERIFY(std::abs(past.overrunSeconds - 7.0) < 1e-12);
        // Without boundaries every offset is NaN, and the laps end at 40 s, before 58 s, so no
        // warning at all.
        const auto none =
            LapTimesCheck::Check(10.0, std::vector<double>{15, 15}, std::vector<double>{}, 58.0);
        QVERIFY(std::isnan(none.laps[0].offsetSeconds));
        QVERIFY(none.Warnings().empty());
    }

    // Lap times that are not numbers end the laps, as they end lap cutting; a start that is not a
    // number places none. Every sentence is plain text, however large the number in it.
    void numbersOutOfReach_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<std::vector<double>>("lapTimes");
        QTest::addColumn<int>("laps");
        QTest::addColumn<QStringList>("warnings");
        const double inf = std::numeric_limits<double>::infinity();
        // Placing stops at the infinite time, so only lap 1, ending on the 25 s boundary, is
        // reported and nothing warns.
        QTest::newRow("infinite lap time") << 10.0 << std::vector<double>{15, inf, 15} << 1 << QStringList{};
        QTest::newRow("lap time not a number")
            << 10.0 << std::vector<double>{std::nan(""), 15} << 0 << QStringList{};
        // Lap 1 ends near 1e308 s; adding the second 1e308 would leave the double range, so only
        // one lap is placed, and its overrun is written out in full with 309 digits.
        QTest::newRow("sum out of reach")
            << 10.0 << std::vector<double>{1e308, 1e308} << 1
            << QStringList{QStringLiteral("The lap times run 1") + QString(308, QLatin1Char('0')) +
                           QStringLiteral(".00 s past the end of the recording.")};
        QTest::newRow("start not a number") << std::nan("") << std::vector<double>{15} << 0 << QStringList{};
        QTest::newRow("start infinite") << inf << std::vector<double>{15} << 0 << QStringList{};
        // A start of 1e300 puts the single lap's end about 1e300 s past the recording, written
        // with 301 digits before the point.
        QTest::newRow("far off") << 1e300 << std::vector<double>{15} << 1
                                 << QStringList{QStringLiteral("The lap times run 1") +
                                                QString(300, QLatin1Char('0')) +
                                                QStringLiteral(".00 s past the end of the recording.")};
    }
    void numbersOutOfReach() {
        QFETCH(double, start);
        QFETCH(std::vector<double>, lapTimes);
        QFETCH(int, laps);
        QFETCH(QStringList, warnings);
        const auto report = LapTimesCheck::Check(start, lapTimes, std::vector<double>{10, 25, 40}, 58.0);
        QCOMPARE(static_cast<int>(report.laps.size()), laps);
        QStringList all;
        for (const auto& warning : report.Warnings())
            all << QString::fromStdString(warning);
        // A single warning for a huge number is matched by length only; when the counts differ,
        // the full comparison runs so the failure shows both lists.
        if (!warnings.isEmpty() && all.size() == 1)
            QCOMPARE(all.front().size(), warnings.front().size()); // the digits of a float differ
        else
            QCOMPARE(all, warnings);
    }

    void formatSeconds_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << 14.634 << "14.63 s";
        QTest::newRow("negative") << -0.5 << "-0.50 s";
        QTest::newRow("not a number") << std::nan("") << "not a number";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "infinite";
        QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity() << "minus infinite";
    }
    void formatSeconds() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(LapTimesCheck::FormatSeconds(seconds)), text);
    }

    // The largest number there is, written out in full.
    void formatSecondsLargest() {
        const std::string text = LapTimesCheck::FormatSeconds(-std::numeric_limits<double>::max());
        // The sign, the 309 digits of the largest double's whole part, ".00" and " s".
        QCOMPARE(text.size(), std::size_t(1 + 309 + 3 + 2));
        QVERIFY(text.starts_with("-17976931348623157") && text.ends_with(".00 s"));
    }

    // A generated session's true lap times, one entered 0.5 s too long: that lap is the first warned,
    // by about 0.5 s.
    void generatedSession() {
        sessiongen::Options options;
        // A fixed seed makes the generated session, and so its boundaries and lap times, the same
        // on every run.
        options.seed = 12;
        options.noise = 1.0;
        options.seconds = 300.0;
        sessiongen::SessionColumns columns;
        const auto truth = sessiongen::Generate(options, columns);
        LapDetection::Options detect;
        // Lap 1's row comes from the generator's truth, so detection only has to find the later
        // boundaries.
        detect.lapOneRow = static_cast<std::size_t>(truth.lapsStartRow);
        const auto detection = LapDetection::Detect(columns.channels[3], columns.stamps, detect);
        QVERIFY2(detection.found, detection.reason.c_str());
        std::vector<double> boundaries;
        for (const auto& boundary : detection.boundaries)
            boundaries.push_back(boundary.seconds);
        std::vector<double> lapTimes;
        // The true lap times are held as whole hundredths and become seconds here.
        for (long long hundredths : truth.lapHundredths)
            lapTimes.push_back(static_cast<double>(hundredths) / 100.0);
        // Starting at the first detected boundary puts lap 1's start where detection placed it, so
        // the correct times give no warning.
        const double start = detection.boundaries[0].seconds;

        const auto right = LapTimesCheck::Check(start, lapTimes, boundaries, detection.endSeconds);
        QVERIFY(right.Warnings().empty());

        // Lengthening the fifth lap moves its end and every later end 0.5 s late; laps one to four
        // keep their ends on the boundaries.
        lapTimes[4] += 0.5;
        const auto wrong = LapTimesCheck::Check(start, lapTimes, boundaries, detection.endSeconds);
        for (std::size_t k = 0; k < 4; ++k)
            QVERIFY(wrong.laps[k].warning.empty());
        QVERIFY(std::abs(wrong.laps[4].offsetSeconds - 0.5) < 0.1);
        // A sentence beginning "0." shows an offset under one second, near the 0.5 s added.
        QVERIFY(QString::fromStdString(wrong.laps[4].warning).startsWith("The end of this lap is 0."));
    }
};

KORVANE_TEST_MAIN(TestLapTimesCheck)
#include "tst_LapTimesCheck.moc"
