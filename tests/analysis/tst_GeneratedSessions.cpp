// The session generator's model, which the lap detection tests and benchmarks rely on: it still makes
// the bundled samples byte for byte, its true crossings agree with its lap times, and its pit stop, pit
// lane, off-track lap, slow lap and noise do what they say.
#include "SessionGenerator.h"
#include "support/TestMain.h"

#include "support/TestSupport.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// The file's bytes in memory.
struct FileBytes {
    void Text(std::string_view text) { bytes += text; }
    void Row(const sessiongen::Sample& row) {
        char line[192];
        bytes.append(line, sessiongen::FormatRow(line, line + sizeof line, row));
    }
    std::uint64_t Bytes() const { return bytes.size(); }
    std::string bytes;
};

struct Generated {
    sessiongen::SessionColumns columns;
    sessiongen::Result truth;
};

Generated Generate(sessiongen::Options options) {
    Generated generated;
    generated.truth = sessiongen::Generate(options, generated.columns);
    return generated;
}

std::vector<double> LapSeconds(const sessiongen::Result& truth) {
    std::vector<double> seconds;
    for (long long hundredths : truth.lapHundredths)
        seconds.push_back(static_cast<double>(hundredths) / 100.0);
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

class TestGeneratedSessions : public QObject {
    Q_OBJECT
private slots:
    void samples_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("seed");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("markers");
        QTest::addColumn<int>("lapSettings");
        QTest::newRow("Practice1") << "Practice1.CDR" << 101 << 210.0 << false
                                   << static_cast<int>(sessiongen::LapSettings::None);
        QTest::newRow("Qualifying") << "Qualifying.CDR" << 202 << 300.0 << true
                                    << static_cast<int>(sessiongen::LapSettings::Both);
        QTest::newRow("Final") << "Final.CDR" << 303 << 360.0 << false
                               << static_cast<int>(sessiongen::LapSettings::LapTimesOnly);
    }
    void samples() {
        QFETCH(QString, file);
        QFETCH(int, seed);
        QFETCH(double, seconds);
        QFETCH(bool, markers);
        QFETCH(int, lapSettings);
        sessiongen::Options options;
        options.seed = static_cast<std::uint64_t>(seed);
        options.seconds = seconds;
        options.markers = markers;
        options.lapSettings = static_cast<sessiongen::LapSettings>(lapSettings);
        FileBytes out;
        sessiongen::Generate(options, out);
        const std::string sample =
            TestSupport::ReadBytes(std::filesystem::path(KORVANE_SAMPLES_DIR) / file.toStdString());
        QVERIFY(out.bytes == sample);
    }

    // Each crossing lies in the sample interval before its row, lap 1 starts at the first, and the lap
    // times are the differences between crossings: also where a lap is crossed on the pit road, and
    // where one holds an excursion off the track.
    void crossings_data() {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("pitLane");
        QTest::addColumn<bool>("offTrack");
        QTest::addColumn<bool>("race");
        QTest::newRow("laps alike") << 5 << 20 << false << false << false;
        QTest::newRow("pit lane") << 6 << 10 << true << false << false;
        QTest::newRow("off-track lap") << 7 << 100 << false << true << false;
        QTest::newRow("both, race on the second track") << 8 << 10 << true << true << true;
    }
    void crossings() {
        QFETCH(int, seed);
        QFETCH(int, rate);
        QFETCH(bool, pitLane);
        QFETCH(bool, offTrack);
        QFETCH(bool, race);
        sessiongen::Options options;
        options.seed = static_cast<std::uint64_t>(seed);
        options.rate = rate;
        options.seconds = 400.0;
        options.pitLane = pitLane;
        options.offTrack = offTrack;
        options.standingStart = race;
        options.secondTrack = race;
        options.driverVariation = race;
        const Generated session = Generate(options);
        const auto& crossings = session.truth.crossings;
        QVERIFY(crossings.size() > 20);
        QCOMPARE(crossings.size(), session.truth.lapHundredths.size() + 1);
        QCOMPARE(crossings[0].row, session.truth.lapsStartRow);
        for (std::size_t k = 0; k < crossings.size(); ++k) {
            const auto row = static_cast<std::size_t>(crossings[k].row);
            const double ms = crossings[k].seconds * 1000.0;
            QVERIFY(session.columns.stamps[row - 1] < ms + 1.0 && ms <= session.columns.stamps[row] + 1.0);
            if (k > 0)
                QCOMPARE(std::llround((crossings[k].seconds - crossings[k - 1].seconds) * 100.0),
                         session.truth.lapHundredths[k - 1]);
        }
    }

    // The pit lane: the lap into the pits ends at the pit speed limit (the loop is crossed on the pit
    // road), and the next one, timed through the pits, holds a stop of 5 s or more and is at least
    // 5 s longer than the usual lap. On the track the car never drives that slowly at the line.
    void pitLane() {
        sessiongen::Options options;
        options.seed = 21;
        options.pitLane = true;
        options.seconds = 400.0;
        for (const bool secondTrack : {false, true}) {
            options.secondTrack = secondTrack;
            const Generated session = Generate(options);
            const std::vector<double> laps = LapSeconds(session.truth);
            const auto longest = std::max_element(laps.begin(), laps.end());
            QVERIFY2(*longest >= Median(laps) + 5.0, qPrintable(QString::number(*longest)));
            const auto lap = static_cast<std::size_t>(longest - laps.begin());
            const auto& speed = session.columns.channels[3];
            const auto& crossings = session.truth.crossings;
            for (std::size_t k = 1; k < crossings.size(); ++k) { // km/h: 12 is the highest limit
                const double atLine = speed[static_cast<std::size_t>(crossings[k].row)];
                QVERIFY2(k == lap ? atLine > 0.0 && atLine <= 12.6 : atLine > 20.0,
                         qPrintable(QString("crossing %1: %2 km/h").arg(k).arg(atLine)));
            }
            std::size_t standing = 0;
            std::size_t longestStanding = 0;
            for (auto row = crossings[lap].row; row < crossings[lap + 1].row; ++row) {
                standing = speed[static_cast<std::size_t>(row)] == 0.0 ? standing + 1 : 0;
                longestStanding = std::max(longestStanding, standing);
            }
            QVERIFY(longestStanding >= 50); // 5 s at 10 samples a second
        }
    }

    // The off-track lap: one lap at least 2 s longer than the usual one, in which the speed falls
    // faster than the brakes can take it (more than 7 km/h in 0.1 s) and the car then rolls below
    // 8 km/h for a second or more without stopping; no other lap does either.
    void offTrack() {
        sessiongen::Options options;
        options.seed = 22;
        options.seconds = 400.0;
        for (const bool offTrack : {false, true}) {
            options.offTrack = offTrack;
            const Generated session = Generate(options);
            const std::vector<double> laps = LapSeconds(session.truth);
            const auto& speed = session.columns.channels[3];
            const auto& crossings = session.truth.crossings;
            std::size_t lapsOff = 0;
            for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
                bool sharpDrop = false;
                std::size_t crawling = 0;
                std::size_t longestCrawl = 0;
                for (auto row = crossings[k].row; row < crossings[k + 1].row; ++row) {
                    const auto i = static_cast<std::size_t>(row);
                    sharpDrop = sharpDrop || speed[i - 1] - speed[i] > 7.0;
                    crawling = speed[i] > 0.0 && speed[i] < 8.0 ? crawling + 1 : 0;
                    longestCrawl = std::max(longestCrawl, crawling);
                }
                if (sharpDrop && longestCrawl >= 10) {
                    ++lapsOff;
                    QVERIFY2(laps[k] >= Median(laps) + 2.0, qPrintable(QString::number(laps[k])));
                }
            }
            QCOMPARE(lapsOff, offTrack ? 1u : 0u);
        }
    }

    // The pit stop: one lap at least 5 s longer than the usual one, holding a stop of 5 s or more.
    // The slow lap: one lap at least 15 % longer than the usual one.
    void pitStopAndSlowLap() {
        sessiongen::Options options;
        options.seed = 9;
        options.seconds = 400.0;
        options.pitStop = true;
        const Generated pit = Generate(options);
        const std::vector<double> pitLaps = LapSeconds(pit.truth);
        const double usual = Median(pitLaps);
        const auto longest = std::max_element(pitLaps.begin(), pitLaps.end());
        QVERIFY(*longest >= usual + 5.0);
        const auto lap = static_cast<std::size_t>(longest - pitLaps.begin());
        const auto& speed = pit.columns.channels[3];
        std::size_t standing = 0;
        std::size_t longestStanding = 0;
        for (auto row = pit.truth.crossings[lap].row; row < pit.truth.crossings[lap + 1].row; ++row) {
            standing = speed[static_cast<std::size_t>(row)] == 0.0 ? standing + 1 : 0;
            longestStanding = std::max(longestStanding, standing);
        }
        QVERIFY(longestStanding >= 50); // 5 s at 10 samples a second

        options.pitStop = false;
        options.slowLap = true;
        const std::vector<double> slowLaps = LapSeconds(Generate(options).truth);
        QVERIFY(*std::max_element(slowLaps.begin(), slowLaps.end()) >= 1.15 * Median(slowLaps));
    }

    // A race from a standing start: lap 1 begins at the car's first move, on every track, and the
    // crossings still give the lap times. Driver variation: some laps lose time in one place, so
    // their times spread wider than the pace alone makes them; the second track is another length.
    void standingStartVariationAndSecondTrack() {
        sessiongen::Options options;
        options.seed = 11;
        options.seconds = 300.0;
        options.standingStart = true;
        options.secondTrack = true;
        options.driverVariation = true;
        const Generated race = Generate(options);
        const auto& speed = race.columns.channels[3];
        const auto moves = static_cast<long long>(
            std::find_if(speed.begin(), speed.end(), [](double v) { return v > 0.0; }) - speed.begin());
        QVERIFY2(std::llabs(race.truth.lapsStartRow - moves) <= 1,
                 qPrintable(QString("%1 vs %2").arg(race.truth.lapsStartRow).arg(moves)));
        QCOMPARE(race.truth.crossings.size(), race.truth.lapHundredths.size() + 1);
        for (std::size_t k = 1; k < race.truth.crossings.size(); ++k)
            QCOMPARE(
                std::llround((race.truth.crossings[k].seconds - race.truth.crossings[k - 1].seconds) * 100.0),
                race.truth.lapHundredths[k - 1]);

        options.standingStart = false;
        options.secondTrack = false;
        options.seconds = 600.0;
        const std::vector<double> varied = LapSeconds(Generate(options).truth);
        options.driverVariation = false;
        const std::vector<double> alike = LapSeconds(Generate(options).truth);
        const auto spread = [](std::vector<double> laps) {
            laps.erase(laps.begin()); // the first lap after the out lap
            std::sort(laps.begin(), laps.end());
            return laps[laps.size() * 9 / 10] - laps[laps.size() / 10];
        };
        QVERIFY2(spread(varied) > spread(alike),
                 qPrintable(QString("%1 vs %2").arg(spread(varied)).arg(spread(alike))));
    }

    // Noise leaves the car's laps alone (it draws from a stream of its own); it jitters the stamps,
    // which still rise, and loses a few rows.
    void noise() {
        sessiongen::Options options;
        options.seed = 3;
        options.rate = 100;
        const Generated clean = Generate(options);
        options.noise = 1.0;
        const Generated noisy = Generate(options);
        QCOMPARE(noisy.truth.crossings.size(), clean.truth.crossings.size());
        for (std::size_t k = 0; k < clean.truth.crossings.size(); ++k)
            QCOMPARE(noisy.truth.crossings[k].seconds, clean.truth.crossings[k].seconds);
        QVERIFY(noisy.columns.stamps.size() < clean.columns.stamps.size());
        const auto& stamps = noisy.columns.stamps;
        QVERIFY(std::adjacent_find(stamps.begin(), stamps.end(), std::greater_equal<>()) == stamps.end());
        std::size_t uneven = 0;
        for (std::size_t i = 1; i < stamps.size(); ++i)
            uneven += stamps[i] - stamps[i - 1] != 10.0 ? 1 : 0;
        QVERIFY(uneven > stamps.size() / 4);
    }
};

KORVANE_TEST_MAIN(TestGeneratedSessions)
#include "tst_GeneratedSessions.moc"
