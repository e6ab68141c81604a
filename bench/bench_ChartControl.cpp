// The chart control under the graph model's load: a redraw writes every cell one call at a time
// (Row, RowLabel, Column, Data), then the event loop paints once. 6000 rows x 60 columns is ten
// laps of six channels of a ten-minute session; the bare replot of the same chart is the floor, also
// for 2D bar and 2D area charts. Run with QT_QPA_PLATFORM=offscreen (set here when
// missing).
#include "common/NumberConversion.h"
#include "graphs/CChartControl.h"

#include <QApplication>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 6000;
constexpr int Columns = 60;

// Logger-like texts: a slow swing with jitter on top, different per column.
struct ChartTexts {
    std::vector<std::vector<std::string>> values; // [column][row]
    QList<QString> rowLabels;
    QList<QString> columnLabels;
};

const ChartTexts& Texts() {
    static const ChartTexts texts = [] {
        ChartTexts t;
        std::uint32_t seed = 12345;
        const auto jitter = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) - 0.5;
        };
        t.values.resize(Columns);
        for (int c = 0; c < Columns; ++c) {
            for (int r = 1; r <= Rows; ++r) {
                const double value = 5000 + 3000 * std::sin(r / 40.0 + c) + 400 * jitter();
                t.values[static_cast<std::size_t>(c)].push_back(
                    NumberConversion::FormatNumber(std::round(value)));
            }
            t.columnLabels
                << QStringLiteral("Session: 1 - Lap: %1 - Channel %2").arg(c / 6 + 1).arg(c % 6 + 1);
        }
        for (int r = 1; r <= Rows; ++r)
            t.rowLabels << QString::number(r / 10.0, 'f', 1);
        return t;
    }();
    return texts;
}

// One redraw of the graph model, cell by cell.
void FillLikeTheModel(CChartControl& chart, int penWidth) {
    const ChartTexts& texts = Texts();
    chart.RowCount(1);
    chart.RowCount(Rows);
    chart.ColumnCount(Columns);
    for (int c = 1; c <= Columns; ++c) {
        chart.Column(c);
        chart.ColumnLabel(texts.columnLabels[c - 1]);
        const auto& column = texts.values[static_cast<std::size_t>(c - 1)];
        for (int r = 1; r <= Rows; ++r) {
            chart.Row(r);
            chart.RowLabel(texts.rowLabels[r - 1]);
            chart.Column(c);
            chart.Data(column[static_cast<std::size_t>(r - 1)]);
        }
    }
    for (int s = 1; s <= chart.SeriesCount(); ++s)
        chart.SeriesPenWidth(s, penWidth);
}

// Counts the paints of the plot widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void ProcessUntilPainted(CChartControl& chart, PaintCounter& counter) {
    const int before = counter.paints;
    while (counter.paints == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    (void)chart;
}

struct ShownChart {
    CChartControl chart;
    PaintCounter counter;

    explicit ShownChart(int chartType) {
        chart.resize(1600, 900);
        chart.ChartType(chartType);
        chart.Plot()->installEventFilter(&counter);
        chart.show();
        while (!chart.windowHandle() || !chart.windowHandle()->isExposed())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// Arguments: chart type, pen width.
void BM_FillAndPaint(benchmark::State& state) {
    ShownChart shown(static_cast<int>(state.range(0)));
    const int width = static_cast<int>(state.range(1));
    for (auto _ : state) {
        FillLikeTheModel(shown.chart, width);
        ProcessUntilPainted(shown.chart, shown.counter);
    }
    state.counters["cells"] = Rows * Columns;
}

// The grid writes alone (the rebuild and paint are left pending and never run).
void BM_FillOnly(benchmark::State& state) {
    CChartControl chart;
    for (auto _ : state)
        FillLikeTheModel(chart, 60);
}

// The floor: one replot and paint of the finished chart, nothing rebuilt.
void BM_BareReplot(benchmark::State& state) {
    ShownChart shown(static_cast<int>(state.range(0)));
    FillLikeTheModel(shown.chart, static_cast<int>(state.range(1)));
    ProcessUntilPainted(shown.chart, shown.counter);
    for (auto _ : state) {
        shown.chart.Plot()->replot(QCustomPlot::rpQueuedRefresh);
        ProcessUntilPainted(shown.chart, shown.counter);
    }
}

// Rebuild of the plottables from the grid and replot, without the writes.
void BM_RefreshOnly(benchmark::State& state) {
    ShownChart shown(static_cast<int>(state.range(0)));
    FillLikeTheModel(shown.chart, static_cast<int>(state.range(1)));
    ProcessUntilPainted(shown.chart, shown.counter);
    for (auto _ : state) {
        shown.chart.Refresh();
        ProcessUntilPainted(shown.chart, shown.counter);
    }
}

void ChartArguments(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"type", "pen"});
    bench->Args({3, 60})->Args({3, 1});
    bench->Unit(benchmark::kMillisecond);
}

void OtherTypes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"type", "pen"});
    for (int type : {2, 1, 0, 5, 4, 16})
        bench->Args({type, 20});
    bench->Unit(benchmark::kMillisecond);
}

// 2D bar and 2D area: every area fills down to the floor, the bars stand side by side.
void BarAndArea(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"type", "pen"});
    bench->Args({1, 20})->Args({5, 20});
    bench->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_FillAndPaint)->Apply(ChartArguments);
BENCHMARK(BM_BareReplot)->Apply(BarAndArea);
BENCHMARK(BM_BareReplot)->Apply(ChartArguments);
BENCHMARK(BM_RefreshOnly)->Apply(ChartArguments);
BENCHMARK(BM_FillOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillAndPaint)->Apply(OtherTypes);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
