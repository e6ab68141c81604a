// The lap × channel column plan as a table: rows, columns, which lap and channel each column
// draws, and what a lap that cannot be read does to the plan.
#include "graphs/ChartColumnPlan.h"
#include "support/TestMain.h"

#include <QtTest>

using ChartColumnPlan::LapRows;

// Registers the vector of LapRows with Qt's metatype system, which QTest needs before it can carry
// it as a data column in plan_data.
Q_DECLARE_METATYPE(std::vector<LapRows>)

namespace {

// A readable lap: the first member holds its row count and the second an empty failure text.
LapRows Rows(std::size_t count) {
    return {count, {}};
}
// A lap with no row count and an error text; when it is the first lap, the plan carries this text
// as its failure.
LapRows Unreadable() {
    return {std::nullopt, "Subscript out of range"};
}

// "lap.channel>column" for every planned column.
QString Describe(const ChartColumnPlan::Plan& plan) {
    // For example, two laps of two channels give "1.1>1 1.2>2 2.1>3 2.2>4". A plan with no columns
    // gives the empty string.
    QStringList columns;
    for (const auto& column : plan.columns)
        columns << QStringLiteral("%1.%2>%3").arg(column.lap).arg(column.channel).arg(column.column);
    return columns.join(QLatin1Char(' '));
}

} // namespace

class TestChartColumnPlan : public QObject {
    Q_OBJECT
private slots:
    void plan_data() {
        QTest::addColumn<std::vector<LapRows>>("laps");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("columnCount");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("failure");
        // Even with no laps the plan reports one row, but no columns.
        QTest::newRow("no laps") << std::vector<LapRows>{} << 2 << 1 << 0 << ""
                                 << "";
        QTest::newRow("two laps, two channels")
            << std::vector<LapRows>{Rows(150), Rows(149)} << 2 << 150 << 4 << "1.1>1 1.2>2 2.1>3 2.2>4"
            << "";
        QTest::newRow("longest lap sets the rows")
            << std::vector<LapRows>{Rows(10), Rows(30), Rows(20)} << 1 << 30 << 3 << "1.1>1 2.1>2 3.1>3"
            << "";
        // The second lap's two columns, 3 and 4, stay empty but keep their numbers, so the third
        // lap draws into 5 and 6 and the count is 6.
        QTest::newRow("unreadable later lap keeps its place")
            << std::vector<LapRows>{Rows(5), Unreadable(), Rows(7)} << 2 << 7 << 6
            << "1.1>1 1.2>2 3.1>5 3.2>6"
            << "";
        // A failing lap at the end adds nothing to the count: with one channel it would have taken
        // column 2, yet the count stays 1.
        QTest::newRow("unreadable last lap")
            << std::vector<LapRows>{Rows(5), Unreadable()} << 1 << 5 << 1 << "1.1>1"
            << "";
        // A failing first lap yields only the failure text. plan() does not compare the counts of
        // such a row.
        QTest::newRow("unreadable first lap ends the plan")
            << std::vector<LapRows>{Unreadable(), Rows(5)} << 1 << 1 << 0 << ""
            << "Subscript out of range";
        // Rows have no limit: a lap of a whole session is drawn whole.
        QTest::newRow("a later lap past 16-bit rows")
            << std::vector<LapRows>{Rows(5), Rows(32768)} << 1 << 32768 << 2 << "1.1>1 2.1>2"
            << "";
        // Row counts are size_t, so a count far past 16 bits comes through unchanged.
        QTest::newRow("a whole session's rows")
            << std::vector<LapRows>{Rows(6400000)} << 1 << 6400000 << 1 << "1.1>1"
            << "";
        QTest::newRow("32767 rows") << std::vector<LapRows>{Rows(32767)} << 1 << 32767 << 1 << "1.1>1"
                                    << "";
    }
    void plan() {
        QFETCH(std::vector<LapRows>, laps);
        QFETCH(int, channels);
        QFETCH(int, rowCount);
        QFETCH(int, columnCount);
        QFETCH(QString, columns);
        QFETCH(QString, failure);
        const auto plan = ChartColumnPlan::Make(laps, static_cast<std::size_t>(channels));
        QCOMPARE(QString::fromStdString(plan.failure), failure);
        QCOMPARE(Describe(plan), columns);
        // Row and column counts are checked only when no failure is expected.
        if (failure.isEmpty()) {
            QCOMPARE(plan.rowCount, std::size_t(rowCount));
            QCOMPARE(plan.columnCount, columnCount);
        }
    }

    // Columns past the 16-bit limit: the laps that would need them draw nothing.
    void columnLimit() {
        // Three laps at 16000 channels each would need 48000 columns. The plan stops at 32000, so
        // only the first two laps get columns, and the last column belongs to lap 2.
        const std::vector<LapRows> laps(3, Rows(2));
        const auto plan = ChartColumnPlan::Make(laps, 16000);
        QCOMPARE(plan.columnCount, 32000);
        QCOMPARE(plan.columns.size(), std::size_t(32000));
        QCOMPARE(plan.columns.back().lap, std::size_t(2));
    }
};

KORVANE_TEST_MAIN(TestChartColumnPlan)
#include "tst_ChartColumnPlan.moc"
