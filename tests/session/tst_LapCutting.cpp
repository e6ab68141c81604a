// Lap cutting as a table: lines of "value stamp" (milliseconds), a start row and lap times in,
// lap spans out. No files.
#include "session/LapCutting.h"

#include <QtTest>

namespace {

// Lines "0 <stamp>" for each stamp; a stamp of -1 writes a line without a number.
std::string Lines(const std::vector<int>& stamps) {
    std::string text;
    for (const int stamp : stamps)
        text += stamp < 0 ? std::string("0 x\r\n") : "0 " + std::to_string(stamp) + "\r\n";
    return text;
}

// "lap:from-to" for each span.
QString Describe(const std::vector<LapCutting::LapSpan>& spans) {
    QStringList parts;
    for (const auto& span : spans)
        parts << QStringLiteral("%1:%2-%3").arg(span.lapNumber).arg(span.from).arg(span.to);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestLapCutting : public QObject {
    Q_OBJECT
private slots:
    void cut_data() {
        QTest::addColumn<QString>("stamps"); // comma separated, -1 for a line without a number
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QStringList>("lapTimes");
        QTest::addColumn<QString>("spans");
        // 10 samples a second: a 1.0 s lap is complete at the first line more than 1000 ms on.
        const QString tenHz = "0,100,200,300,400,500,600,700,800,900,1000,1100,1200,1300,1400,1500,1600,1700,"
                              "1800,1900,2000,2100,2200,2300,2400";
        QTest::newRow("two laps") << tenHz << 0 << QStringList{"1.00", "1.00"} << "1:0-11 2:11-22";
        QTest::newRow("from the start row") << tenHz << 3 << QStringList{"1.00"} << "1:3-14";
        QTest::newRow("lap time cut to tenths") << tenHz << 0 << QStringList{"1.09"} << "1:0-11";
        QTest::newRow("times run out") << tenHz << 0 << QStringList{"0.50"} << "1:0-6";
        QTest::newRow("a lap that does not end") << tenHz << 0 << QStringList{"1.00", "5.00"} << "1:0-11";
        QTest::newRow("wordy lap time stops before it")
            << tenHz << 0 << QStringList{"1.00", "fast", "1.00"} << "1:0-11";
        QTest::newRow("line without a stamp ends the walk")
            << "0,500,1000,1500,-1,2000,2500,3000" << 0 << QStringList{"1.00", "1.00"} << "1:0-3";
        // Each lap measures from its own first stamp, so a stamp that goes back only delays the end.
        QTest::newRow("backwards stamps")
            << "0,600,1200,300,1800,2400" << 0 << QStringList{"1.00", "1.00"} << "1:0-2 2:2-5";
        QTest::newRow("no lap times") << tenHz << 0 << QStringList{} << "";
        QTest::newRow("start row past the lines") << tenHz << 40 << QStringList{"1.00"} << "";
    }
    void cut() {
        QFETCH(QString, stamps);
        QFETCH(int, startRow);
        QFETCH(QStringList, lapTimes);
        QFETCH(QString, spans);
        std::vector<int> values;
        for (const QString& stamp : stamps.split(QLatin1Char(',')))
            values.push_back(stamp.toInt());
        const std::string text = Lines(values);
        const TextLines lines = TextLines::SplitAtCrLf(text);
        LapTimesList times;
        for (const QString& time : lapTimes)
            times.push_back(time.toStdString());
        const int first =
            startRow < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(startRow)] : 0;
        QCOMPARE(Describe(LapCutting::Cut(lines, 1, static_cast<std::size_t>(startRow), first, times)),
                 spans);
    }

    // A lap holds any number of rows: 40,000 rows of a 1,000-samples-a-second log make one lap.
    void lapsOfAnyLength() {
        std::vector<int> values;
        for (int i = 0; i < 45000; ++i)
            values.push_back(i);
        const std::string text = Lines(values);
        const auto spans = LapCutting::Cut(TextLines::SplitAtCrLf(text), 1, 0, 0, {"0.01", "40.00"});
        QCOMPARE(Describe(spans), QStringLiteral("1:0-1 2:1-40002"));
    }

    // A long walk reads its stamps a stretch of lines at a time, two stretches at once: it gives
    // the laps of a walk line by line, wherever a line without a stamp, the start row or the end
    // of the lap times falls (stretches are 65,536 lines; a stamp here is its line's number in ms).
    void longWalks_data() {
        QTest::addColumn<int>("badLine"); // -1: none
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("lapCount");
        QTest::addColumn<QString>("spans");
        const QString four = "1:0-60001 2:60001-120002 3:120002-180003 4:180003-240004";
        QTest::newRow("every stamp read") << -1 << 0 << 9 << four;
        QTest::newRow("no stamp on the last line of the first stretch") << 65535 << 0 << 9 << "1:0-60001";
        QTest::newRow("no stamp on the first line of the second") << 65536 << 0 << 9 << "1:0-60001";
        QTest::newRow("no stamp in the next pair of stretches")
            << 131072 << 0 << 9 << "1:0-60001 2:60001-120002";
        QTest::newRow("no stamp where a lap would end") << 120002 << 0 << 9 << "1:0-60001";
        QTest::newRow("lap times run out") << -1 << 0 << 2 << "1:0-60001 2:60001-120002";
        QTest::newRow("start row in the second stretch")
            << -1 << 70000 << 9 << "1:70000-130001 2:130001-190002 3:190002-250003";
    }
    void longWalks() {
        QFETCH(int, badLine);
        QFETCH(int, startRow);
        QFETCH(int, lapCount);
        QFETCH(QString, spans);
        std::vector<int> values;
        for (int i = 0; i < 300000; ++i)
            values.push_back(i == badLine ? -1 : i);
        const std::string text = Lines(values);
        const LapTimesList times(static_cast<std::size_t>(lapCount), "60.00");
        QCOMPARE(Describe(LapCutting::Cut(TextLines::SplitAtCrLf(text), 1, static_cast<std::size_t>(startRow),
                                          startRow, times)),
                 spans);
    }
};

QTEST_MAIN(TestLapCutting)
#include "tst_LapCutting.moc"
