// Lap times as typed or pasted: which entries are lap times, how each is stored, and which are
// refused. The lap times dialog shows these rules; here they run without a window.
#include "analysis/LapTimeText.h"
#include "support/TestMain.h"

#include <QtTest>

namespace {

// Converts each accepted lap time, stored as text with two decimals such as "14.63", to a QString,
// keeping the order they were read in, so a whole row's result compares with one QCOMPARE.
QStringList Times(const LapTimeText::Entries& entries) {
    QStringList times;
    for (const std::string& time : entries.times)
        times << QString::fromStdString(time);
    return times;
}

// Refused entries come back from UTF-32 as typed, so an entry with non-ASCII digits compares
// unchanged against the expected text.
QStringList Refused(const LapTimeText::Entries& entries) {
    QStringList refused;
    for (const std::u32string& entry : entries.refused)
        refused << QString::fromStdU32String(entry);
    return refused;
}

} // namespace

class TestLapTimeText : public QObject {
    Q_OBJECT

private slots:
    // One lap time or several, "." or "," before the decimals, rounded on the digits as typed.
    void read_data() {
        // The text as typed or pasted; times lists the accepted entries in order, always with two
        // decimals; refused lists the rejected entries exactly as they stood.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QStringList>("refused");
        const QStringList none;
        const QStringList three{"15.41", "14.94", "15.01"};
        QTest::newRow("rounded") << "14.627" << QStringList{"14.63"} << none;
        QTest::newRow("half rounds up") << "14.625" << QStringList{"14.63"} << none;
        QTest::newRow("decimal comma") << "15,01" << QStringList{"15.01"} << none;
        QTest::newRow("decimal comma, one decimal") << "1,5" << QStringList{"1.50"} << none;
        QTest::newRow("no whole part") << ".5" << QStringList{"0.50"} << none;
        QTest::newRow("point at the end") << "5." << QStringList{"5.00"} << none;
        QTest::newRow("leading zeros") << "007.5" << QStringList{"7.50"} << none;
        QTest::newRow("blanks around") << "  14.9 " << QStringList{"14.90"} << none;
        QTest::newRow("smallest") << "0.01" << QStringList{"0.01"} << none;
        QTest::newRow("an hour") << "3600" << QStringList{"3600.00"} << none;
        // The limits apply to the rounded value: 3600.004 rounds to 3600.00 and is kept, while
        // 3600.01 stays over an hour and is refused.
        QTest::newRow("an hour, rounded") << "3600.004" << QStringList{"3600.00"} << none;
        QTest::newRow("three, blanks") << "15.41 14.94 15.01" << three << none;
        // A comma counts as the decimal mark inside an entry, so only semicolons and blanks
        // separate here; the trailing semicolon leaves an empty entry, which is neither a time nor
        // refused.
        QTest::newRow("three, semicolons and commas") << "15,41;14,94 ; 15,01;" << three << none;
        QTest::newRow("one a line") << "15.41\n14.94\n15.01\n" << three << none;
        QTest::newRow("CR LF lines, empty lines") << "15.41\r\n\r\n14.94\r\n15.01" << three << none;
        QTest::newRow("tabs") << "15.41\t14.94\t15.01" << three << none;
        QTest::newRow("Unicode spaces and breaks")
            << QString::fromUtf16(u"15.41\u00A014.94\u202815.01\u3000") << three << none;
        QTest::newRow("exponent") << "1e3" << none << QStringList{"1e3"};
        QTest::newRow("minus") << "-5" << none << QStringList{"-5"};
        QTest::newRow("plus") << "+5" << none << QStringList{"+5"};
        QTest::newRow("two points") << "15.01.2" << none << QStringList{"15.01.2"};
        QTest::newRow("point and comma") << "1.2,3" << none << QStringList{"1.2,3"};
        // A comma does not separate laps: with a point already before it, "15.01,14.94" is one
        // entry with two decimal marks and is refused whole.
        QTest::newRow("comma between laps") << "15.01,14.94" << none << QStringList{"15.01,14.94"};
        QTest::newRow("zero") << "0" << none << QStringList{"0"};
        // Rounding 0.004 gives 0.00, which is not above zero, so the entry is refused.
        QTest::newRow("rounds to zero") << "0.004" << none << QStringList{"0.004"};
        QTest::newRow("over an hour") << "3600.01" << none << QStringList{"3600.01"};
        QTest::newRow("99999") << "99999" << none << QStringList{"99999"};
        QTest::newRow("unit after the number") << "14.9s" << none << QStringList{"14.9s"};
        QTest::newRow("letters in front") << "abc14.9" << none << QStringList{"abc14.9"};
        QTest::newRow("only a point") << "." << none << QStringList{"."};
        QTest::newRow("non-ASCII digits") << QString::fromUtf16(u"\u0661\u0664.9") << none
                                          << QStringList{QString::fromUtf16(u"\u0661\u0664.9")};
        QTest::newRow("only separators") << " ; " << none << none;
        QTest::newRow("nothing") << "" << none << none;
        QTest::newRow("bad among good")
            << "15.41 1e3 15.01 x" << QStringList{"15.41", "15.01"} << QStringList{"1e3", "x"};
        // Splitting at tabs and line breaks leaves "Lap" and "1" as separate entries, so the lap
        // numbers are taken as times of 1.00 and 2.00; the test fixes that behaviour.
        QTest::newRow("lap numbers and times")
            << "Lap 1\t15.41\nLap 2\t14.94" << QStringList{"1.00", "15.41", "2.00", "14.94"}
            << QStringList{"Lap", "Lap"};
    }
    void read() {
        QFETCH(QString, text);
        QFETCH(QStringList, times);
        QFETCH(QStringList, refused);
        // Read takes UTF-32, so each Unicode space or line separator is one code point it can
        // treat as a break between entries.
        const LapTimeText::Entries entries = LapTimeText::Read(text.toStdU32String());
        QCOMPARE(Times(entries), times);
        QCOMPARE(Refused(entries), refused);
    }
};

// No window is opened, so the test runs without an application object.
KORVANE_TEST_APPLESS_MAIN(TestLapTimeText)
#include "tst_LapTimeText.moc"
