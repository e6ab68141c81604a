// The laps list looks for laps in the signal after every load, to hold the stored lap times against
// it. Signals in which that search finds nothing must still load.
#include "environment/EnvironmentFixture.h"
#include "support/TestMain.h"

#include <QtTest>

using Fixture = EnvironmentFixture;

class TestLapDetectionOnLoad : public QObject {
    Q_OBJECT
private slots:
    // About one lap with a speed ramp: the signal's repeats all correlate below zero. The file
    // stores its lap times and laps start row, so it loads without a dialog straight into the list.
    void oneLapWithASpeedRampLoads() {
        Fixture f;
        const char* name = "session_one_lap_speed_ramp.CDR";
        std::filesystem::copy_file(std::filesystem::path(KORVANE_TEST_DATA_DIR) / name, f.sessions / name);
        const std::string original = TestSupport::ReadBytes(f.sessions / name);
        f.Load(name);
        QCOMPARE(f.lapTimesShown, 0);
        QCOMPARE(f.startRowShown, 0);
        QVERIFY(f.boxes.empty());
        const CListBox& laps = *f.Panel().lstLaps;
        QCOMPARE(laps.ListCount(), 2);
        QVERIFY2(laps.item(0)->text().startsWith(QStringLiteral("Session: 1 Lap: 0 ")),
                 qPrintable(laps.item(0)->text()));
        QCOMPARE(laps.item(1)->text(), QStringLiteral("Session: 1 Lap: 1 - 30.90s"));
        QCOMPARE(TestSupport::ReadBytes(f.sessions / name), original);
    }
};

KORVANE_TEST_MAIN(TestLapDetectionOnLoad)
#include "tst_LapDetectionOnLoad.moc"
