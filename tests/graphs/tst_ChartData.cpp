// The chart's shared series data: spans of any run of values from the block spans, and the pixel
// columns of a dense series, both against a plain walk over every value.
#include "graphs/ChartData.h"
#include "graphs/ChartPixelColumns.h"
#include "support/TestMain.h"

#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <map>
#include <random>

namespace {

constexpr double Unset = std::numeric_limits<double>::quiet_NaN();

// A wandering signal with a few unset values, and a long unset run from a third to a half.
std::shared_ptr<const std::vector<double>> Signal(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> step(-1, 1);
    auto values = std::make_shared<std::vector<double>>(count);
    double value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value += step(random);
        const bool unset = random() % 97 == 0 || (i > count / 3 && i < count / 2);
        (*values)[i] = unset ? Unset : value;
    }
    return values;
}

ChartSpan Walk(const std::vector<double>& values, std::size_t first, std::size_t last) {
    ChartSpan span;
    for (std::size_t i = first; i < last; ++i)
        span.Add(values[i]);
    return span;
}

} // namespace

class TestChartData : public QObject {
    Q_OBJECT
private slots:
    // Runs of every length and place, across block edges, with unset values in between.
    void spansMatchAWalk_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("shorter than a block") << 9;
        QTest::newRow("a few blocks") << 100;
        QTest::newRow("many levels, odd length") << 100003;
    }
    void spansMatchAWalk() {
        QFETCH(int, count);
        const auto values = Signal(static_cast<std::size_t>(count), 7);
        const auto shared = ChartValues::Of(values);
        std::mt19937 random(11);
        for (int trial = 0; trial < 2000; ++trial) {
            std::size_t first = random() % static_cast<unsigned>(count);
            std::size_t last = random() % static_cast<unsigned>(count + 1);
            if (first > last)
                std::swap(first, last);
            const ChartSpan expected = Walk(*values, first, last);
            const ChartSpan got = shared->SpanOf(first, last);
            QCOMPARE(got.Empty(), expected.Empty());
            if (!expected.Empty()) {
                // Blocks keep single precision, rounded outwards.
                QVERIFY(got.low <= expected.low &&
                        got.low >= expected.low - 1e-4 * (1 + std::abs(expected.low)));
                QVERIFY(got.high >= expected.high &&
                        got.high <= expected.high + 1e-4 * (1 + std::abs(expected.high)));
            }
        }
        QVERIFY(shared->SpanOf(5, 5).Empty());
        QVERIFY(shared->SpanOf(std::size_t(count) / 3 + 1, std::size_t(count) / 2).Empty());
        QVERIFY(shared->SpanOf(0, std::size_t(count) + 50).high >= Walk(*values, 0, std::size_t(count)).high);
    }

    // Finding a key from a place before it gives what a search from the start gives, where keys
    // are uneven, repeat or pause.
    void lowerBoundFromAPlace() {
        std::mt19937 random(4);
        auto keys = std::make_shared<std::vector<double>>();
        double key = 0;
        for (int i = 0; i < 5000; ++i) {
            const auto kind = random() % 50;
            key += kind == 0 ? 3.0 : kind == 1 ? 0.0 : 0.001 * static_cast<double>(1 + random() % 3);
            keys->push_back(key);
        }
        ChartSeriesView series;
        series.values = ChartValues::Of(std::make_shared<const std::vector<double>>(keys->size(), 1.0));
        series.count = keys->size();
        series.keys = keys;
        series.keyShift = 0.5;
        for (int trial = 0; trial < 5000; ++trial) {
            const std::size_t from = random() % keys->size();
            const double wanted = series.Key(from) + static_cast<double>(random() % 4000) / 500.0;
            QCOMPARE(series.LowerBound(wanted, from), series.LowerBound(wanted));
        }
    }

    // The same vector gives the same object, so its blocks are built once.
    void oneObjectPerVector() {
        const auto values = Signal(50, 3);
        QCOMPARE(ChartValues::Of(values).get(), ChartValues::Of(values).get());
        QVERIFY(ChartValues::Of(values).get() != ChartValues::Of(Signal(50, 3)).get());
    }

    // A dense series' pixel columns reach exactly as far as the values in each pixel column do,
    // with keys (uneven steps, as logged time stamps are) and without.
    void pixelColumnsMatchAWalk_data() {
        QTest::addColumn<bool>("keyed");
        QTest::newRow("rows") << false;
        QTest::newRow("keys") << true;
    }
    void pixelColumnsMatchAWalk() {
        QFETCH(bool, keyed);
        constexpr std::size_t Count = 200000;
        ChartSeriesView series;
        const auto values = Signal(Count, 5);
        series.values = ChartValues::Of(values);
        series.count = Count;
        if (keyed) {
            auto keys = std::make_shared<std::vector<double>>(Count);
            std::mt19937 random(2);
            double key = 0;
            for (double& k : *keys)
                k = key += 0.001 * (0.5 + static_cast<double>(random() % 100) / 100.0);
            series.keys = keys;
        }
        QCustomPlot plot;
        plot.resize(700, 400);
        const double lastKey = series.Key(Count - 1);
        plot.xAxis->setRange(0, lastKey * 1.01);
        plot.yAxis->setRange(-400, 400);
        plot.replot(); // lays the axis rect out
        const std::vector<ChartPixelColumns::Column> columns =
            ChartPixelColumns::Build(series, *plot.xAxis, *plot.yAxis, 1.0);
        QVERIFY(columns.size() > 300); // a sixth of the values is one unset run

        // The walk: every value into the pixel column its key falls in.
        std::map<int, ChartSpan> walked;
        for (std::size_t i = 0; i < Count; ++i)
            walked[static_cast<int>(std::floor(plot.xAxis->coordToPixel(series.Key(i))))].Add((*values)[i]);
        std::size_t compared = 0;
        for (const ChartPixelColumns::Column& column : columns) {
            const auto found = walked.find(column.left);
            if (found == walked.end() || found->second.Empty())
                continue;
            // A value on a pixel's edge may fall either side of it.
            const double top = plot.yAxis->coordToPixel(found->second.high);
            const double bottom = plot.yAxis->coordToPixel(found->second.low);
            QVERIFY2(std::abs(column.top - top) < 1.5,
                     qPrintable(QStringLiteral("column %1").arg(column.left)));
            QVERIFY2(std::abs(column.bottom - bottom) < 1.5,
                     qPrintable(QStringLiteral("column %1").arg(column.left)));
            ++compared;
        }
        QVERIFY(compared > columns.size() * 9 / 10);
    }

    // Deep in a value zoom, values lie billions of pixels off the pane: the line still runs
    // through the pane from edge to edge where the series crosses it, and no span is turned over.
    void deepValueZoomKeepsTheLine() {
        constexpr std::size_t Count = 200000;
        auto values = std::make_shared<std::vector<double>>(Count);
        for (std::size_t i = 0; i < Count; ++i)
            (*values)[i] = -1000.0 + 2000.0 * static_cast<double>(i) / (Count - 1); // a ramp through 0
        ChartSeriesView series;
        series.values = ChartValues::Of(values);
        series.count = Count;
        QCustomPlot plot;
        plot.resize(700, 400);
        plot.xAxis->setRange(0, Count + 1);
        plot.yAxis->setRange(-2e-7, 2e-7);
        plot.replot();
        const QRect pane = plot.axisRect()->rect();
        const std::vector<ChartPixelColumns::Column> columns =
            ChartPixelColumns::Build(series, *plot.xAxis, *plot.yAxis, 1.0);
        const std::vector<QRect> spans = ChartPixelColumns::LineSpans(columns, 1.0);
        QVERIFY(!spans.empty());
        int across = 0;
        for (const QRect& span : spans) {
            QVERIFY(span.height() >= 1 && span.width() >= 1);
            if (span.top() <= pane.top() && span.bottom() >= pane.bottom())
                ++across;
        }
        QVERIFY(across >= 1);
        QVERIFY(across <= 3); // only where the ramp crosses 0

        // An area standing on -1000, as far below: right of the crossing its faces fill the pane.
        const std::vector<QRect> faces =
            ChartPixelColumns::FaceSpans(columns, plot.yAxis->coordToPixel(-1000));
        int filled = 0;
        for (const QRect& face : faces) {
            QVERIFY(face.height() >= 1);
            if (face.top() <= pane.top() && face.bottom() >= pane.bottom())
                ++filled;
        }
        QVERIFY2(filled >= static_cast<int>(faces.size()) / 2 - 3, qPrintable(QString::number(filled)));
    }
};

KORVANE_TEST_MAIN(TestChartData)
#include "tst_ChartData.moc"
