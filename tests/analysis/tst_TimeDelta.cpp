// Time lost or gained against a reference lap, on laps whose difference is known.
#include "analysis/TimeDelta.h"
#include "support/TestMain.h"

#include <QtTest>

#include <cmath>

class TestTimeDelta : public QObject {
    Q_OBJECT
private slots:
    // The reference runs 10 m/s, the lap 8 m/s: at time t the lap has covered 8t metres, which the
    // reference covered at 0.8t, so the lap is 0.2t behind. Past the reference's 100 m: NaN.
    void constantSpeeds() {
        // The reference has eleven samples, one a second, 10 m apart, so it spans 0 to 100 m.
        std::vector<double> referenceMetres;
        std::vector<double> referenceSeconds;
        for (int i = 0; i <= 10; ++i) {
            referenceMetres.push_back(10.0 * i);
            referenceSeconds.push_back(i);
        }
        std::vector<double> metres;
        std::vector<double> seconds;
        // The lap has sixteen samples, one a second, 8 m apart, so it runs on to 120 m, past the
        // end of the reference.
        for (int i = 0; i <= 15; ++i) {
            metres.push_back(8.0 * i);
            seconds.push_back(i);
        }
        const auto result = TimeDelta::Compute({referenceMetres, referenceSeconds}, {metres, seconds});
        QVERIFY2(result.error.empty(), result.error.c_str());
        // Compute returns one delta for every lap sample, including the NaN ones.
        QCOMPARE(result.seconds.size(), metres.size());
        // Samples 0 to 12 reach at most 96 m, which is within the reference. For example, at i = 5
        // the lap is at 40 m after 5 s, and the reference was there at 4 s, so the delta is 1.0.
        for (int i = 0; i <= 12; ++i)
            QVERIFY2(std::abs(result.seconds[static_cast<std::size_t>(i)] - 0.2 * i) < 1e-12,
                     qPrintable(QString::number(result.seconds[static_cast<std::size_t>(i)])));
        // Samples 13 to 15 lie at 104, 112 and 120 m, beyond the reference's last distance.
        for (int i = 13; i <= 15; ++i)
            QVERIFY(std::isnan(result.seconds[static_cast<std::size_t>(i)]));
    }

    // Where the reference stood still, the moment it got there counts; between samples its time is
    // interpolated; a lap that goes back in distance is looked up afresh.
    void lookups_data() {
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("seconds");
        QTest::newRow("on a sample") << 10.0 << 1.0;
        QTest::newRow("between samples") << 15.0 << 1.5;
        // Three samples sit at 20 m, at 2, 3 and 5 s. The earliest of them, 2 s, is the one
        // returned.
        QTest::newRow("where it stood still") << 20.0 << 2.0;
        // After its stop the reference moves from 20 m to 30 m between 5 s and 6 s. 25 m is
        // halfway along that stretch, so the time is 5.5 s.
        QTest::newRow("after standing") << 25.0 << 5.5;
        QTest::newRow("start") << 0.0 << 0.0;
        QTest::newRow("end") << 30.0 << 6.0;
        // Distances beyond the last sample, below the first one, or NaN all give NaN rather than
        // an extrapolated time.
        QTest::newRow("past the end") << 30.5 << std::nan("");
        QTest::newRow("before the start") << -1.0 << std::nan("");
        QTest::newRow("not a number") << std::nan("") << std::nan("");
    }
    void lookups() {
        QFETCH(double, metres);
        QFETCH(double, seconds);
        const std::vector<double> referenceMetres{0, 10, 20, 20, 20, 30};
        const std::vector<double> referenceSeconds{0, 1, 2, 3, 5, 6};
        const double found = TimeDelta::TimeAtDistance({referenceMetres, referenceSeconds}, metres);
        if (std::isnan(seconds))
            QVERIFY(std::isnan(found));
        else
            QCOMPARE(found, seconds);
        // The same through Compute, after a sample further on (its search starts from there).
        const std::vector<double> lapMetres{25.0, metres};
        const std::vector<double> lapSeconds{0.0, 10.0};
        const auto result = TimeDelta::Compute({referenceMetres, referenceSeconds}, {lapMetres, lapSeconds});
        QVERIFY(result.error.empty());
        if (std::isnan(seconds))
            QVERIFY(std::isnan(result.seconds[1]));
        else
            QCOMPARE(result.seconds[1], 10.0 - seconds);
    }

    // Every lap is at 0 m at its start, before its first sample: a reference logged at 10 samples a
    // second is 1 m on at its first one (0.1 s), and reached 0.5 m at 0.05 s.
    void fromTheLapsStart_data() {
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("seconds");
        QTest::newRow("the lap's start") << 0.0 << 0.0;
        QTest::newRow("before the first sample") << 0.5 << 0.05;
        QTest::newRow("first sample") << 1.0 << 0.1;
        QTest::newRow("between samples") << 1.5 << 0.15;
        QTest::newRow("below 0 m") << -0.1 << std::nan("");
    }
    void fromTheLapsStart() {
        QFETCH(double, metres);
        QFETCH(double, seconds);
        // The first reference sample is already at 1 m and 0.1 s. The lookup interpolates from an
        // implied 0 m at 0 s, so 0.5 m gives 0.05 s.
        const std::vector<double> referenceMetres{1, 2, 3};
        const std::vector<double> referenceSeconds{0.1, 0.2, 0.3};
        const double found = TimeDelta::TimeAtDistance({referenceMetres, referenceSeconds}, metres);
        if (std::isnan(seconds))
            QVERIFY(std::isnan(found));
        else
            QVERIFY2(std::abs(found - seconds) < 1e-12, qPrintable(QString::number(found)));
    }

    // Each row gives one bad input and the exact message Compute must return. Samples in the
    // messages are counted from 1, so the third distance, 5 after 10, is "sample 3".
    void refused_data() {
        QTest::addColumn<std::vector<double>>("referenceMetres");
        QTest::addColumn<std::vector<double>>("referenceSeconds");
        QTest::addColumn<std::vector<double>>("lapMetres");
        QTest::addColumn<QString>("error");
        QTest::newRow("reference goes back")
            << std::vector<double>{0, 10, 5} << std::vector<double>{0, 1, 2} << std::vector<double>{0}
            << "The reference lap's distance goes back at sample 3.";
        QTest::newRow("reference not a number")
            << std::vector<double>{0, std::nan("")} << std::vector<double>{0, 1} << std::vector<double>{0}
            << "The reference lap has a value that is not a number at sample 2.";
        QTest::newRow("reference below 0 m")
            << std::vector<double>{-1, 0} << std::vector<double>{0, 1} << std::vector<double>{0}
            << "The reference lap's distance starts below 0 m.";
        QTest::newRow("empty reference") << std::vector<double>{} << std::vector<double>{}
                                         << std::vector<double>{0} << "The reference lap has no samples.";
        QTest::newRow("reference sizes differ")
            << std::vector<double>{0, 1} << std::vector<double>{0} << std::vector<double>{0}
            << "The reference lap has 2 distances but 1 times.";
        QTest::newRow("lap sizes differ")
            << std::vector<double>{0, 1} << std::vector<double>{0, 1} << std::vector<double>{0, 1}
            << "The lap has 2 distances but 1 times.";
    }
    void refused() {
        QFETCH(std::vector<double>, referenceMetres);
        QFETCH(std::vector<double>, referenceSeconds);
        QFETCH(std::vector<double>, lapMetres);
        QFETCH(QString, error);
        // The lap always has one time. In the last row its two distances therefore trip the lap's
        // own size check, while the other rows leave the lap consistent.
        const std::vector<double> lapSeconds{0.0};
        const auto result = TimeDelta::Compute({referenceMetres, referenceSeconds}, {lapMetres, lapSeconds});
        QCOMPARE(QString::fromStdString(result.error), error);
        // A refused input yields no deltas at all, not a partial list.
        QVERIFY(result.seconds.empty());
    }

    void fastestLap() {
        // FastestLap returns the index of the smallest positive time and keeps the first of any
        // ties, so index 1 wins over index 2. NaN, zero and negative times are passed over.
        QCOMPARE(TimeDelta::FastestLap(std::vector<double>{15.2, 14.9, 14.9, std::nan(""), 0.0, -1.0}),
                 std::optional<std::size_t>(1));
        // If no time qualifies, or the list is empty, the result is empty rather than an index.
        QCOMPARE(TimeDelta::FastestLap(std::vector<double>{std::nan(""), 0.0}), std::optional<std::size_t>());
        QCOMPARE(TimeDelta::FastestLap(std::vector<double>{}), std::optional<std::size_t>());
    }

    void secondsSinceStart() {
        // Times are taken relative to the first sample and divided by 1000. For example, 1600
        // minus 1500 gives 0.1.
        QCOMPARE(TimeDelta::SecondsSinceStart(std::vector<double>{1500, 1600, 2500}),
                 (std::vector<double>{0.0, 0.1, 1.0}));
    }
};

KORVANE_TEST_MAIN(TestTimeDelta)
#include "tst_TimeDelta.moc"
