// A lap's distance from its speed and time stamps, against traces worked out by hand.
#include "analysis/LapDistance.h"
#include "support/TestMain.h"

#include <QtTest>

#include <cmath>

namespace {

// "1,2,nan" -> numbers; "nan" for not a number.
std::vector<double> Numbers(const QString& text) {
    std::vector<double> numbers;
    // Splitting an empty string still yields one empty item, which would become a single 0;
    // returning early lets the "no samples" row pass truly empty vectors.
    if (text.isEmpty())
        return numbers;
    for (const QString& item : text.split(QLatin1Char(',')))
        numbers.push_back(item == "nan" ? std::nan("") : item.toDouble());
    return numbers;
}

} // namespace

// Each case calls LapDistance::Integrate and checks either the running distance per sample, the
// metres one unit of speed covers in a second, or the exact refusal message.
class TestLapDistance : public QObject {
    Q_OBJECT
private slots:
    void trace_data() {
        QTest::addColumn<QString>("speed");
        // The expected "metres" column is the distance covered up to each sample, one entry per
        // speed value.
        QTest::addColumn<QString>("stamps"); // milliseconds
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("metres");
        // 36 km/h is 10 m/s: a metre every 100 ms.
        QTest::newRow("constant speed") << "36,36,36,36,36"
                                        << "0,100,200,300,400"
                                        << "km/h"
                                        << "0,1,2,3,4";
        // 0, 10, 20, 30 m/s a second apart: trapezoids of 5, 15 and 25 m (a·t²/2 with a = 10).
        QTest::newRow("speed ramp") << "0,10,20,30"
                                    << "0,1000,2000,3000"
                                    << "m/s"
                                    << "0,5,20,45";
        // 10 m/s for 250 ms is 2.5 m; the next 750 ms adds 7.5 m, reaching 10 m.
        QTest::newRow("uneven time steps") << "10,10,10"
                                           << "0,250,1000"
                                           << "m/s"
                                           << "0,2.5,10";
        // The missing speed is taken as 10, so both one-second intervals add 10 m: 10, then 20.
        QTest::newRow("not a number counts as the last speed") << "10,nan,10"
                                                               << "0,1000,2000"
                                                               << "m/s"
                                                               << "0,10,20";
        // With no earlier speed, the first interval averages 0 and 10: 5 m over one second.
        QTest::newRow("not a number at the start counts as 0") << "nan,10"
                                                               << "0,1000"
                                                               << "m/s"
                                                               << "0,5";
        // Both -4 readings become 0, so the first interval adds nothing and the second averages 0
        // and 10 for 5 m.
        QTest::newRow("negative speed counts as 0") << "-4,-4,10"
                                                    << "0,1000,2000"
                                                    << "m/s"
                                                    << "0,0,5";
        // From 1000 back to 500 and 500 to 500 no time passes; 500 to 1500 at 10 m/s adds 10 m,
        // giving 20.
        QTest::newRow("stamp going back or repeating adds nothing") << "10,10,10,10,10"
                                                                    << "0,1000,500,500,1500"
                                                                    << "m/s"
                                                                    << "0,10,10,10,20";
        // The unreadable stamp's sample stays at 0 m; the next interval runs from the stamp at 0
        // to 2000, so 2 s at 10 m/s adds 20 m.
        QTest::newRow("stamp that is not a number is passed over") << "10,10,10"
                                                                   << "0,nan,2000"
                                                                   << "m/s"
                                                                   << "0,0,20";
        // The stamps count from the lap's start, where the trace is at 0 m: the first sample lies an
        // interval (or more) after it, reached at its own speed.
        QTest::newRow("first sample after the lap's start") << "36,36,36"
                                                            << "100,200,300"
                                                            << "km/h"
                                                            << "1,2,3";
        // The lap starts at stamp 0, so the first sample covers 2 s at its own 10 m/s (20 m); the
        // next second averages 10 and 20 for 15 m, giving 35.
        QTest::newRow("first sample late") << "10,20"
                                           << "2000,3000"
                                           << "m/s"
                                           << "20,35";
        // Empty input is not refused: the result has no error and no metres, whatever the unit.
        QTest::newRow("no samples") << ""
                                    << ""
                                    << "mph"
                                    << "";
    }
    void trace() {
        QFETCH(QString, speed);
        QFETCH(QString, stamps);
        QFETCH(QString, unit);
        QFETCH(QString, metres);
        const auto result = LapDistance::Integrate(Numbers(speed), Numbers(stamps), unit.toStdString());
        QVERIFY2(result.error.empty(), result.error.c_str());
        const std::vector<double> expected = Numbers(metres);
        // Checking the size first keeps the loop's indexing into result.metres in range.
        QCOMPARE(result.metres.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            QVERIFY2(std::abs(result.metres[i] - expected[i]) < 1e-9,
                     qPrintable(QStringLiteral("sample %1: %2").arg(i).arg(result.metres[i])));
    }

    // One second at 1 unit of speed, in metres.
    void units_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("metres");
        QTest::newRow("km/h") << "km/h" << 1.0 / 3.6;
        QTest::newRow("m/s") << "m/s" << 1.0;
        QTest::newRow("mph") << "mph" << 0.44704;
        // The unit is matched after trimming whitespace and ignoring letter case.
        QTest::newRow("letter case and blanks ignored") << " KM/H\t" << 1.0 / 3.6;
        QTest::newRow("MPH") << "MPH" << 0.44704;
    }
    void units() {
        QFETCH(QString, unit);
        QFETCH(double, metres);
        // Two readings of 1 one second apart make a trapezoid of exactly one unit-second, so
        // metres[1] is the unit's factor in metres per second.
        const std::vector<double> speed{1.0, 1.0};
        const std::vector<double> stamps{0.0, 1000.0};
        const auto result = LapDistance::Integrate(speed, stamps, unit.toStdString());
        QVERIFY2(result.error.empty(), result.error.c_str());
        QVERIFY(std::abs(result.metres[1] - metres) < 1e-12);
    }

    void refused_data() {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("stamps");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown unit") << "1,1"
                                      << "0,1000"
                                      << "knots"
                                      << "The speed unit \"knots\" is not known; use km/h, m/s or mph.";
        QTest::newRow("no unit") << "1"
                                 << "0"
                                 << ""
                                 << "The speed unit \"\" is not known; use km/h, m/s or mph.";
        // 1e308 m/s over 1e300 s overflows a double, so Integrate refuses instead of returning an
        // infinite distance.
        QTest::newRow("too large to add up")
            << "1e308,1e308"
            << "0,1e300"
            << "m/s"
            << "The lap's speeds or time stamps are too large to add up to a distance.";
        QTest::newRow("fewer stamps than speeds") << "1,1,1"
                                                  << "0,1000"
                                                  << "m/s"
                                                  << "The lap has 3 speed values but 2 time stamps.";
    }
    void refused() {
        QFETCH(QString, speed);
        QFETCH(QString, stamps);
        QFETCH(QString, unit);
        QFETCH(QString, error);
        const auto result = LapDistance::Integrate(Numbers(speed), Numbers(stamps), unit.toStdString());
        // The message must match in full, and a refusal returns no partial trace.
        QCOMPARE(QString::fromStdString(result.error), error);
        QVERIFY(result.metres.empty());
    }
};

KORVANE_TEST_MAIN(TestLapDistance)
#include "tst_LapDistance.moc"
