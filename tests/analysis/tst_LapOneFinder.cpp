// Lap 1 found from the entered lap times: on a track whose laps lose time in different places the
// right start matches to the hundredth, and input that cannot place lap 1 says why.
#include "analysis/LapOneFinder.h"
#include "support/TestMain.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// 100 samples a second of a car on a 100 m lap: 10 m/s, except where a lap loses time, 5 m/s over
// a stretch of its own. The car stands for `standing` seconds, then drives out 30 m before the
// line. Lap k's time is known exactly from the profile.
struct Track {
    std::vector<double> speed;
    std::vector<double> stampsMs;
    std::vector<double> lapTimes;
    double lapOneStart = 0.0;
};

Track Drive(double standing, const std::vector<double>& slowAt) {
    constexpr double Length = 100.0;
    constexpr double Dt = 0.01;
    Track track;
    double t = 0.0;
    for (; t < standing; t += Dt) {
        track.speed.push_back(0.0);
        track.stampsMs.push_back(std::round(t * 1000.0));
    }
    double position = -30.0; // the pit exit, before the line
    int lap = -1;            // the out lap
    double lapStart = 0.0;
    const auto speedAt = [&](double where, int k) {
        if (k < 0 || k >= int(slowAt.size()))
            return 10.0;
        return where >= slowAt[std::size_t(k)] && where < slowAt[std::size_t(k)] + 15.0 ? 5.0 : 10.0;
    };
    while (lap < int(slowAt.size())) {
        const double v = speedAt(position, lap);
        track.speed.push_back(v);
        track.stampsMs.push_back(std::round(t * 1000.0));
        const double next = position + v * Dt;
        if (next >= (lap < 0 ? 0.0 : Length)) {
            const double crossing = t + ((lap < 0 ? 0.0 : Length) - position) / v;
            if (lap < 0)
                track.lapOneStart = crossing;
            else
                track.lapTimes.push_back(std::round((crossing - lapStart) * 100.0) / 100.0);
            lapStart = crossing;
            ++lap;
            position = next - (lap == 0 ? 0.0 : Length);
        } else {
            position = next;
        }
        t += Dt;
    }
    for (int i = 0; i < 300; ++i, t += Dt) { // rolls on past the last line
        track.speed.push_back(10.0);
        track.stampsMs.push_back(std::round(t * 1000.0));
    }
    return track;
}

} // namespace

class TestLapOneFinder : public QObject {
    Q_OBJECT
private slots:
    // Laps losing time in different places tell the line from any other point: one lap loses it
    // just after the line, another just before.
    void findsTheLineFromVaryingLaps() {
        const Track track = Drive(8.0, {20.0, 60.0, 0.0, 80.0, 40.0, 90.0});
        const auto found = LapOneFinder::Find(track.speed, track.stampsMs, track.lapTimes);
        QVERIFY2(!found.candidates.empty(), found.reason.c_str());
        const auto& best = found.candidates.front();
        QVERIFY2(std::abs(best.seconds - track.lapOneStart) <= 0.02,
                 qPrintable(QString("%1 vs %2").arg(best.seconds).arg(track.lapOneStart)));
        QVERIFY(best.rmsSeconds < 0.02);
        QCOMPARE(best.row, std::size_t(std::ceil(best.seconds * 100.0 - 1e-9)));
        if (found.candidates.size() > 1)
            QVERIFY(found.candidates[1].rmsSeconds > 10 * best.rmsSeconds + 0.05);

        // Another session's lap times match nowhere well.
        const Track other = Drive(3.0, {50.0, 10.0, 90.0, 30.0, 65.0, 0.0});
        const auto poor = LapOneFinder::Find(track.speed, track.stampsMs, other.lapTimes);
        QVERIFY(!poor.candidates.empty());
        QVERIFY(poor.candidates.front().rmsSeconds > 0.1);
    }

    void refusesWhatCannotPlaceLapOne_data() {
        QTest::addColumn<std::vector<double>>("lapTimes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("one lap") << std::vector<double>{15.0} << "At least two lap times";
        QTest::newRow("zero") << std::vector<double>{15.0, 0.0} << "not above 0 s";
        QTest::newRow("not a number") << std::vector<double>{15.0, NAN} << "not above 0 s";
        QTest::newRow("longer than the recording") << std::vector<double>{400.0, 400.0} << "add up to more";
    }
    void refusesWhatCannotPlaceLapOne() {
        QFETCH(std::vector<double>, lapTimes);
        QFETCH(QString, reason);
        const Track track = Drive(2.0, {20.0, 60.0, 5.0});
        const auto found = LapOneFinder::Find(track.speed, track.stampsMs, lapTimes);
        QVERIFY(found.candidates.empty());
        QVERIFY2(QString::fromStdString(found.reason).contains(reason), found.reason.c_str());

        // A car that never moves, and stamps that go back.
        const std::vector<double> twoLaps{5.0, 5.0};
        const std::vector<double> still(track.speed.size(), 0.0);
        QVERIFY(!LapOneFinder::Find(still, track.stampsMs, twoLaps).reason.empty());
        std::vector<double> back = track.stampsMs;
        back[100] = 0.0;
        QVERIFY(QString::fromStdString(LapOneFinder::Find(track.speed, back, twoLaps).reason)
                    .contains("go back"));
    }
};

KORVANE_TEST_MAIN(TestLapOneFinder)
#include "tst_LapOneFinder.moc"
