// Which row and series a click on the chart means, and where a row is drawn, worked out without a
// widget: a plot area whose keys 0..10 span pixels 10..110 and whose values 0..10 span pixels
// 210 (bottom) up to 10.
#include "graphs/ChartHitTest.h"
#include "support/TestMain.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double Unset = std::numeric_limits<double>::quiet_NaN();
const ChartAxisScale Keys{0, 10, 10, 100};
const ChartAxisScale Values{0, 10, 210, -200};
constexpr double Reach = 9; // QCustomPlot's selection tolerance and a pixel

ChartSeriesView View(std::vector<double> values, std::vector<double> keys = {}) {
    ChartSeriesView view;
    view.count = values.size();
    view.values = ChartValues::Of(std::make_shared<const std::vector<double>>(std::move(values)));
    if (!keys.empty())
        view.keys = std::make_shared<const std::vector<double>>(std::move(keys));
    return view;
}

// Rows 1..5 at keys 1..5: row 1 low at the left, row 2 high, row 3 unset, rows 4 and 5 halfway.
ChartSeriesView OverRows() {
    return View({2, 8, Unset, 5, 5});
}

} // namespace

Q_DECLARE_METATYPE(ChartKind)

class TestChartHitTest : public QObject {
    Q_OBJECT
private slots:
    void scalesMapBothWays() {
        QCOMPARE(Keys.Pixel(2), 30.0);
        QCOMPARE(Values.Pixel(8), 50.0); // values grow upwards
        QCOMPARE(Values.Coord(50), 8.0);
        QCOMPARE(Keys.Coord(Keys.Pixel(7.25)), 7.25);
    }

    // Rows count from 1; an unset value or a row past the end is not drawn; XY points take X and
    // Y from two views, as far as the shorter goes.
    void pointsAsDrawn() {
        const ChartSeriesView line = OverRows();
        const ChartSeriesView none;
        QCOMPARE(ChartHitTest::PointPixel(ChartKind::Line2D, line, none, 2, Keys, Values),
                 std::optional<QPointF>({30, 50}));
        QCOMPARE(ChartHitTest::PointCoords(ChartKind::Line2D, line, none, 3), std::optional<QPointF>());
        QCOMPARE(ChartHitTest::PointCoords(ChartKind::Line2D, line, none, 0), std::optional<QPointF>());
        QCOMPARE(ChartHitTest::PointCoords(ChartKind::Line2D, line, none, 6), std::optional<QPointF>());

        ChartSeriesView shifted = View({4}, {0.5});
        shifted.keyShift = 1; // 3D depth and side-by-side bars move what is drawn
        shifted.valueShift = 2;
        QCOMPARE(ChartHitTest::PointCoords(ChartKind::Line3D, shifted, none, 1),
                 std::optional<QPointF>({1.5, 6}));

        const ChartSeriesView xs = View({1, 2, 3});
        const ChartSeriesView ys = View({4, Unset});
        QCOMPARE(ChartHitTest::PointCoords(ChartKind::XY, xs, ys, 1), std::optional<QPointF>({1, 4}));
        QCOMPARE(ChartHitTest::PointCoords(ChartKind::XY, xs, ys, 2), std::optional<QPointF>());
        QCOMPARE(ChartHitTest::PointCoords(ChartKind::XY, xs, ys, 3), std::optional<QPointF>());
    }

    void nearestRow_data() {
        QTest::addColumn<ChartKind>("kind");
        QTest::addColumn<QPointF>("pixel");
        QTest::addColumn<int>("row");
        // (26, 170) is 6 px right of row 1's point and 4 px left of row 2's key, far below its point.
        QTest::newRow("line: nearest point") << ChartKind::Line2D << QPointF(26, 170) << 1;
        QTest::newRow("bar: nearest key, whatever the height") << ChartKind::Bar2D << QPointF(26, 170) << 2;
        QTest::newRow("area: nearest key") << ChartKind::Area3D << QPointF(26, 170) << 2;
        QTest::newRow("on a point") << ChartKind::Line2D << QPointF(30, 50) << 2;
        QTest::newRow("an unset row is skipped") << ChartKind::Line2D << QPointF(40, 110) << 4;
        QTest::newRow("of two as near, the first") << ChartKind::Line2D << QPointF(55, 110) << 4;
        QTest::newRow("left of the first row") << ChartKind::Line2D << QPointF(0, 0) << 1;
        QTest::newRow("right of the last row") << ChartKind::Line2D << QPointF(500, 210) << 5;
    }
    void nearestRow() {
        QFETCH(ChartKind, kind);
        QFETCH(QPointF, pixel);
        QFETCH(int, row);
        QCOMPARE(ChartHitTest::NearestRow(kind, OverRows(), {}, Keys, Values, pixel, Reach), row);
    }

    // XY points do not ascend: every point is looked at, by its distance in both directions.
    void nearestRowOfXyAndOfNothing() {
        const ChartSeriesView xs = View({5, 1, 5, 9});
        const ChartSeriesView ys = View({5, 1, Unset, 9});
        QCOMPARE(ChartHitTest::NearestRow(ChartKind::XY, xs, ys, Keys, Values,
                                          {Keys.Pixel(8), Values.Pixel(8)}, Reach),
                 4);
        QCOMPARE(ChartHitTest::NearestRow(ChartKind::XY, xs, ys, Keys, Values,
                                          {Keys.Pixel(5), Values.Pixel(0)}, Reach),
                 2); // row 3 lies right below but has no Y
        QCOMPARE(ChartHitTest::NearestRow(ChartKind::Line2D, {}, {}, Keys, Values, {30, 50}, Reach), 0);
        QCOMPARE(ChartHitTest::NearestRow(ChartKind::Line2D, View({Unset, Unset}), {}, Keys, Values, {30, 50},
                                          Reach),
                 0);
    }

    void nearestSeries_data() {
        QTest::addColumn<std::vector<double>>("distances");
        QTest::addColumn<bool>("frontFirst");
        QTest::addColumn<int>("series");
        QTest::newRow("none hit") << std::vector<double>{-1, -1} << false << 0;
        QTest::newRow("beyond the tolerance") << std::vector<double>{8, 9} << false << 0;
        QTest::newRow("the nearer") << std::vector<double>{2, 1, 3} << false << 2;
        QTest::newRow("as near: the last painted on top") << std::vector<double>{1, 1, 4} << false << 2;
        QTest::newRow("3D, as near: the front one") << std::vector<double>{4, 1, 1} << true << 2;
        QTest::newRow("no series") << std::vector<double>{} << false << 0;
    }
    void nearestSeries() {
        QFETCH(std::vector<double>, distances);
        QFETCH(bool, frontFirst);
        QFETCH(int, series);
        QCOMPARE(ChartHitTest::NearestSeries(distances, 8, frontFirst), series);
    }

    void rowAtTime_data() {
        QTest::addColumn<double>("time");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("row");
        QTest::newRow("on a sample") << 0.5 << 4 << 3;
        QTest::newRow("nearer the earlier") << 0.3 << 4 << 2;
        QTest::newRow("as near: the later") << 0.375 << 4 << 3;
        QTest::newRow("the first sample") << 0.0 << 4 << 1;
        QTest::newRow("before the first") << -0.01 << 4 << 0;
        QTest::newRow("after the last") << 0.76 << 4 << 0;
        QTest::newRow("past the samples counted") << 0.75 << 3 << 0;
        QTest::newRow("no samples") << 0.0 << 0 << 0;
    }
    void rowAtTime() {
        QFETCH(double, time);
        QFETCH(int, count);
        QFETCH(int, row);
        const ChartSeriesView series = View({1, 2, 3, 4}, {0, 0.25, 0.5, 0.75});
        QCOMPARE(ChartHitTest::RowAtTime(series, static_cast<std::size_t>(count), time), row);
        QCOMPARE(ChartHitTest::RowAtTime(View({1, 2, 3, 4}), 4, 2.0), 0); // rows, not times
    }
};

KORVANE_TEST_MAIN(TestChartHitTest)
#include "tst_ChartHitTest.moc"
