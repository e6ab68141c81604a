// The laps list says why a session loaded with no lap although its lap settings are stored, and
// marks laps cut with a lap time that no lap can take: the warning sign on the entry, the reason in
// its tool tip.

#include "EnvironmentFixture.h"
#include "support/SessionFakes.h"
#include "support/TestMain.h"

#include <QtTest>

namespace {

// The entry of lap `lap` of session 1 in the laps list; null when there is none.
QListWidgetItem* LapEntry(const CListBox& laps, int lap) {
    const QString start = QStringLiteral("Session: 1 Lap: %1 ").arg(lap);
    for (int i = 0; i < laps.ListCount(); ++i)
        if (laps.item(i)->text().startsWith(start))
            return laps.item(i);
    return nullptr;
}

// Loads a session file of these data rows ("RPM Speed Milliseconds") and lap settings through
// "Load Session".
void LoadRows(EnvironmentFixture& f, const std::vector<std::string>& rows, const std::string& lapTimes) {
    TestSupport::SessionFileText file;
    file.rows = rows;
    file.section = {"LapTimes=" + lapTimes, "LapsStartRow=first"};
    TestSupport::WriteBytes(f.sessions / "Odd.CDR", file.Text());
    f.Load("Odd.CDR");
}

std::vector<std::string> Rows(int count, const std::function<std::string(int)>& stamp) {
    std::vector<std::string> rows;
    for (int k = 0; k < count; ++k)
        rows.push_back("9000 40 " + stamp(k));
    return rows;
}

} // namespace

class TestLapNotes : public QObject {
    Q_OBJECT
private slots:
    void lapZeroSaysWhyNoLapWasCut_data() {
        QTest::addColumn<QStringList>("stamps"); // of the data rows, from line 4 on
        QTest::addColumn<QString>("reason");
        const auto stamps = [](int count, const std::function<std::string(int)>& stamp) {
            QStringList list;
            for (const auto& row : Rows(count, stamp))
                list << QString::fromStdString(row);
            return list;
        };
        QTest::newRow("going backwards")
            << stamps(300, [](int k) { return std::to_string(30000 - 100 * k); })
            << "No lap was cut: the time stamps go back on line 5 (from 30000 ms to 29900 ms), and the "
               "time since the laps start row never passes lap 1's time of 10.00 s.";
        QTest::newRow("repeating") << stamps(300, [](int) { return std::string("5000"); })
                                   << "No lap was cut: the time stamps do not advance: every line from the "
                                      "laps start row on reads 5000 ms.";
        QTest::newRow("not numbers") << stamps(300, [](int k) {
            return k < 20 ? std::to_string(100 * k) : std::string("1.2.3");
        }) << "No lap was cut: the time stamp on line 24, '1.2.3', is not a number.";
        QTest::newRow("reaching 2^31 ms")
            << stamps(300, [](int k) { return std::to_string(2147483000LL + 100 * k); })
            << "No lap was cut: the time stamp on line 11, 2147483700 ms, is beyond the range of time "
               "stamps, -2147483648 to 2147483647 ms (24.8 days).";
        QTest::newRow("shorter than lap 1")
            << stamps(50, [](int k) { return std::to_string(100 * k); })
            << "No lap was cut: the recording from the laps start row lasts 4.9 s, not more than lap 1's "
               "time of 10.00 s.";
    }
    void lapZeroSaysWhyNoLapWasCut() {
        QFETCH(QStringList, stamps);
        QFETCH(QString, reason);
        EnvironmentFixture f;
        std::vector<std::string> rows;
        for (const auto& row : stamps)
            rows.push_back(row.toStdString());
        LoadRows(f, rows, "10.00 10.00 ");
        QCOMPARE(f.Environment().Sessions().Count(), std::size_t(1));
        const CListBox& laps = *f.Panel().lstLaps;
        QCOMPARE(laps.ListCount(), 1);
        QListWidgetItem* lapZero = LapEntry(laps, 0);
        QVERIFY(lapZero);
        QTRY_COMPARE(lapZero->toolTip(), reason); // worked out off the window's thread
        QVERIFY(!lapZero->icon().isNull());
        QCOMPARE(f.lapTimesShown + f.startRowShown, 0);
        QVERIFY(f.boxes.empty());
    }

    // Hand-edited lap times of -5 and 0 cut laps that are listed: each is marked with the reason;
    // the lap of a real time, and lap 0, are not.
    void lapTimesNoLapCanTakeAreMarked() {
        EnvironmentFixture f;
        LoadRows(f, Rows(300, [](int k) { return std::to_string(100 * k); }), "-5 0 10.00 ");
        const CListBox& laps = *f.Panel().lstLaps;
        QCOMPARE(laps.ListCount(), 4);
        QListWidgetItem* minusFive = LapEntry(laps, 1);
        QListWidgetItem* zero = LapEntry(laps, 2);
        QVERIFY(minusFive && zero);
        QCOMPARE(minusFive->toolTip(),
                 QString("The lap time -5 s is below 0 s: the lap ends where it begins and holds no rows."));
        QCOMPARE(zero->toolTip(), QString("The lap time 0 s is not above 0 s: the lap ends at the first time "
                                          "stamp after its first row's."));
        QVERIFY(!minusFive->icon().isNull() && !zero->icon().isNull());
        QVERIFY(LapEntry(laps, 0)->toolTip().isEmpty());
        QVERIFY(LapEntry(laps, 0)->icon().isNull());
    }
};

KORVANE_TEST_MAIN(TestLapNotes)
#include "tst_LapNotes.moc"
