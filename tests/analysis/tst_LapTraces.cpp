// A lap's distance at any channel's values and its time difference to another lap, on laps whose
// numbers can be worked out by hand.
#include "analysis/LapTraces.h"
#include "session/CLap.h"
#include "support/TestMain.h"

#include <QtTest>

#include <cmath>

namespace {

// A lap logged every 100 ms at a constant speed (km/h); Throttle has a value in every other row only.
std::shared_ptr<CLap> Lap(double speedKmh, int samples) {
    std::vector<std::string> rows;
    for (int k = 0; k < samples; ++k)
        rows.push_back(std::to_string(speedKmh) + " " + (k % 2 ? std::string() : std::to_string(50 + k)) +
                       " " + std::to_string(100 * k));
    auto map = std::make_shared<ChannelMap>(ChannelMap::FromNames({"Speed", "Throttle", "Milliseconds"}));
    auto lap = std::make_shared<CLap>();
    lap->ChannelMapping(map);
    lap->LoadLapData(TextLines::FromList(rows), 0);
    return lap;
}

// 20 s at 36 km/h, `rate` rows a second with Throttle in every row and Speed in every `speedEvery`th
// row from row `firstSpeedRow` (1 = the lap's first row). The stamps run on from an earlier lap.
std::shared_ptr<CLap> DrivenLap(int rate, int speedEvery, int firstSpeedRow) {
    const int rows = 20 * rate;
    const double interval = 1000.0 / rate;
    std::vector<std::string> lines;
    for (int k = 1; k <= rows; ++k) {
        const bool speed = k >= firstSpeedRow && (k - firstSpeedRow) % speedEvery == 0;
        lines.push_back((speed ? std::string("36") : std::string()) + " 50 " +
                        std::to_string(61230.0 + k * interval));
    }
    auto map = std::make_shared<ChannelMap>(ChannelMap::FromNames({"Speed", "Throttle", "Milliseconds"}));
    auto lap = std::make_shared<CLap>();
    lap->ChannelMapping(map);
    lap->LoadLapData(TextLines::FromList(lines), 0);
    return lap;
}

// Every Δ is 0 where `reference` got as far as the lap.
void VerifyNoTimeLost(const LapTraces::Distance& reference, const LapTraces::Distance& lap) {
    const auto delta = LapTraces::DeltaSeconds(reference, lap);
    QVERIFY(delta);
    QCOMPARE(delta->size(), lap.metres->size());
    for (std::size_t k = 0; k < delta->size(); ++k) {
        const double metres = (*lap.metres)[k];
        if (std::isnan((*delta)[k]))
            QVERIFY2(metres > reference.metres->back(), qPrintable(QStringLiteral("sample %1").arg(k)));
        else
            QVERIFY2(
                std::abs((*delta)[k]) < 1e-9,
                qPrintable(QStringLiteral("sample %1 at %2 m: %3 s").arg(k).arg(metres).arg((*delta)[k])));
    }
}

} // namespace

class TestLapTraces : public QObject {
    Q_OBJECT
private slots:
    // 36 km/h is a metre every 100 ms, and the lap's first row lies 100 ms after its start; Throttle's
    // values stand in rows 0, 2, 4 …: 1, 3, 5 … m.
    void distanceAtAnyChannel() {
        const auto lap = Lap(36, 9);
        const auto distance = LapTraces::DistanceOf(*lap, "Speed", LapDistance::SpeedUnit::KilometresPerHour);
        QVERIFY(distance.error.empty());
        QCOMPARE(*LapTraces::DistanceAt(*lap, distance, "Speed"),
                 (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(*LapTraces::DistanceAt(*lap, distance, "Throttle"), (std::vector<double>{1, 3, 5, 7, 9}));

        const auto none =
            LapTraces::DistanceOf(*lap, "Wheel speed", LapDistance::SpeedUnit::KilometresPerHour);
        QVERIFY(!none.error.empty());
        QVERIFY(!LapTraces::DistanceAt(*lap, none, "Throttle"));
    }

    // At half the speed a lap needs twice the time to each distance: 9 m take 0.9 s at 36 km/h and
    // 1.8 s at 18 km/h. Past the reference's last metre there is no difference.
    void deltaAgainstTheReference() {
        const auto fast = Lap(36, 9);  // 9 m
        const auto slow = Lap(18, 19); // 9.5 m
        const auto unit = LapDistance::SpeedUnit::KilometresPerHour;
        const auto reference = LapTraces::DistanceOf(*fast, "Speed", unit);
        const auto delta = LapTraces::DeltaSeconds(reference, LapTraces::DistanceOf(*slow, "Speed", unit));
        QVERIFY(delta);
        QCOMPARE(delta->size(), std::size_t(19));
        // Sample k: (k + 1) / 2 m, reached after 0.1 (k + 1) s (slow), 0.05 (k + 1) s (fast).
        for (std::size_t k = 0; k <= 17; ++k)
            QVERIFY2(std::abs((*delta)[k] - 0.05 * static_cast<double>(k + 1)) < 1e-9,
                     qPrintable(QString::number(k)));
        QVERIFY(std::isnan(delta->back()));
        QCOMPARE(LapTraces::DeltaSeconds(reference, LapTraces::DistanceOf(*fast, "Speed", unit))->front(),
                 0.0);
    }

    // The same driving logged at any rate, or with speed in every other row, measures the same
    // distance to the same moment: both traces start at the lap's start at 0 m, so nothing is lost
    // against a lap logged at 10 samples a second, either way round, and every lap is 200 m at its end.
    void sameDrivingAtAnyRate_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("speedEvery");
        QTest::addColumn<int>("firstSpeedRow");
        QTest::newRow("10 Hz") << 10 << 1 << 1;
        QTest::newRow("50 Hz") << 50 << 1 << 1;
        QTest::newRow("100 Hz") << 100 << 1 << 1;
        QTest::newRow("1 kHz") << 1000 << 1 << 1;
        QTest::newRow("speed every other row") << 10 << 2 << 1;
        QTest::newRow("lap starting on a row without speed") << 10 << 2 << 2;
        QTest::newRow("1 kHz, speed every other row from the second") << 1000 << 2 << 2;
    }
    void sameDrivingAtAnyRate() {
        QFETCH(int, rate);
        QFETCH(int, speedEvery);
        QFETCH(int, firstSpeedRow);
        const auto unit = LapDistance::SpeedUnit::KilometresPerHour;
        const auto tenHertz = DrivenLap(10, 1, 1);
        const auto lap = DrivenLap(rate, speedEvery, firstSpeedRow);
        const auto reference = LapTraces::DistanceOf(*tenHertz, "Speed", unit);
        const auto distance = LapTraces::DistanceOf(*lap, "Speed", unit);
        QVERIFY2(distance.error.empty(), distance.error.c_str());
        VerifyNoTimeLost(reference, distance);
        VerifyNoTimeLost(distance, reference);
        // Throttle has a value in every row, the last one at the lap's end.
        const auto throttle = LapTraces::DistanceAt(*lap, distance, "Throttle");
        QVERIFY(throttle);
        QVERIFY2(std::abs(throttle->back() - 200.0) < 1e-6, qPrintable(QString::number(throttle->back())));
        QVERIFY2(std::abs(throttle->front() - 36.0 / 3.6 / rate) < 1e-9,
                 qPrintable(QString::number(throttle->front())));
    }
};

KORVANE_TEST_MAIN(TestLapTraces)
#include "tst_LapTraces.moc"
