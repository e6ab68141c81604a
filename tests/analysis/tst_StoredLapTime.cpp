// Lap times as the file keeps them: whatever the dialog lists, typed or measured, must read back
// through lap cutting as the same number.
#include "analysis/StoredLapTime.h"
#include "support/TestMain.h"

#include "common/NumberConversion.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestStoredLapTime : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs what a user might type with the text FromText keeps. An empty expected text
    // means the entry is refused. Accepted entries are kept with exactly two decimals and a point,
    // so 14.625 becomes "14.63" and ".5" becomes "0.50". The accepted range ends at 3600: "3600"
    // is kept, but "3600.006" is refused. Zero is refused, and so is anything that rounds to zero
    // at two places.
    void typed_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("stored"); // "" when refused
        QTest::newRow("rounded on the digits") << "14.625"
                                               << "14.63";
        QTest::newRow("comma") << "14,9"
                               << "14.90";
        QTest::newRow("whole") << "15"
                               << "15.00";
        QTest::newRow("point first") << ".5"
                                     << "0.50";
        QTest::newRow("an hour") << "3600"
                                 << "3600.00";
        QTest::newRow("past an hour") << "3600.006"
                                      << "";
        QTest::newRow("zero") << "0"
                              << "";
        QTest::newRow("rounds to zero") << "0.004"
                                        << "";
        QTest::newRow("two points") << "1.2.3"
                                    << "";
        // Only digits and a single decimal mark are accepted. A unit, a sign, a second point or a
        // lone point refuses the whole entry.
        QTest::newRow("unit") << "12.70 s"
                              << "";
        QTest::newRow("sign") << "-5"
                              << "";
        QTest::newRow("no digit") << "."
                                  << "";
    }
    void typed() {
        QFETCH(QString, entry);
        QFETCH(QString, stored);
        // The results are compared as QString, so a failing row prints both texts.
        QCOMPARE(QString::fromStdString(StoredLapTime::FromText(entry.toStdString())), stored);
    }

    // A measured duration is stored as a plain number that reads back within half a hundredth.
    void measured_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("stored");
        QTest::newRow("rounded up") << 12.695 << "12.70";
        QTest::newRow("rounded down") << 14.9149 << "14.91";
        // 1e-300 would store as "0.00", so it is refused like a typed zero.
        QTest::newRow("tiny") << 1e-300 << "";
        QTest::newRow("negative") << -14.9 << "";
        QTest::newRow("huge") << 1e300 << "";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "";
    }
    void measured() {
        QFETCH(double, seconds);
        QFETCH(QString, stored);
        const std::string text = StoredLapTime::FromSeconds(seconds);
        QCOMPARE(QString::fromStdString(text), stored);
        if (!text.empty()) {
            const auto back = NumberConversion::ToDouble(text);
            // Reading the text back must land within 0.005 of the measured value. The extra 1e-9
            // allows for binary rounding; for example, "12.70" read back from 12.695 is 0.005
            // away.
            QVERIFY(back && std::abs(*back - seconds) <= 0.005 + 1e-9);
        }
    }
};

KORVANE_TEST_MAIN(TestStoredLapTime)
#include "tst_StoredLapTime.moc"
