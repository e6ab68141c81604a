// A lap's distance at any channel's values and its time difference to another lap, on laps whose
// numbers can be worked out by hand.
#include "analysis/LapTraces.h"
#include "session/CLap.h"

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

} // namespace

class TestLapTraces : public QObject {
    Q_OBJECT
private slots:
    // 36 km/h is a metre every 100 ms; Throttle's values stand in rows 0, 2, 4 …: 0, 2, 4 … m.
    void distanceAtAnyChannel() {
        const auto lap = Lap(36, 9);
        const auto distance = LapTraces::DistanceOf(*lap, "Speed", LapDistance::SpeedUnit::KilometresPerHour);
        QVERIFY(distance.error.empty());
        QCOMPARE(*LapTraces::DistanceAt(*lap, distance, "Speed"),
                 (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(*LapTraces::DistanceAt(*lap, distance, "Throttle"), (std::vector<double>{0, 2, 4, 6, 8}));

        const auto none =
            LapTraces::DistanceOf(*lap, "Wheel speed", LapDistance::SpeedUnit::KilometresPerHour);
        QVERIFY(!none.error.empty());
        QVERIFY(!LapTraces::DistanceAt(*lap, none, "Throttle"));
    }

    // At half the speed a lap needs twice the time to each distance: 8 m take 0.8 s at 36 km/h and
    // 1.6 s at 18 km/h. Past the reference's last metre there is no difference.
    void deltaAgainstTheReference() {
        const auto fast = Lap(36, 9);  // 8 m
        const auto slow = Lap(18, 19); // 9 m
        const auto unit = LapDistance::SpeedUnit::KilometresPerHour;
        const auto reference = LapTraces::DistanceOf(*fast, "Speed", unit);
        const auto delta = LapTraces::DeltaSeconds(reference, LapTraces::DistanceOf(*slow, "Speed", unit));
        QVERIFY(delta);
        QCOMPARE(delta->size(), std::size_t(19));
        for (std::size_t k = 0; k <= 16;
             ++k) // sample k: k/2 m, reached after 0.1 k s (slow), 0.05 k s (fast)
            QVERIFY2(std::abs((*delta)[k] - 0.05 * static_cast<double>(k)) < 1e-9,
                     qPrintable(QString::number(k)));
        QVERIFY(std::isnan(delta->back()));
        QCOMPARE(LapTraces::DeltaSeconds(reference, LapTraces::DistanceOf(*fast, "Speed", unit))->front(),
                 0.0);
    }
};

QTEST_MAIN(TestLapTraces)
#include "tst_LapTraces.moc"
