/*
 * Turns a grid of columns and a look into QCustomPlot plottables, and maps between data points and
 * pixels once the chart is built. Build clears the previous chart and then splits the panes,
 * styles the backdrops and axes, and computes the ranges before it adds the series. It adds one
 * plottable per series and ends with a marker graph on the overlay layer. The ranges and depth
 * steps set in SetRanges feed each series' floor and depth shift, so they must exist before
 * AddSeries runs. Each series' view as drawn is kept in seriesData_, and the marker, the cursors
 * and the hit tests read it later through the axes of the series' pane.
 */
#include "graphs/ChartPlotBuilder.h"

#include "graphs/ChartAxisStyle.h"
#include "graphs/ChartBoxSeries.h"
#include "graphs/ChartCurveSeries.h"
#include "graphs/ChartHitTest.h"
#include "graphs/ChartLineSeries.h"
#include "graphs/ChartPens.h"
#include "graphs/ChartPlotItems.h"
#include "graphs/ChartRanges.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A negative row count counts as no rows.
std::size_t Rows(const ChartGrid& grid) {
    return static_cast<std::size_t>(std::max(0, grid.rowCount));
}

// An axis as the hit tests map it: its two ends where QCustomPlot draws them.
ChartAxisScale Scale(const QCPAxis& axis) {
    // The last field is the pixel span from the lower to the upper end, and it is negative where
    // values grow upward on screen. For example, a range of 0..10 drawn from pixel 400 up to pixel
    // 100 gives {0, 10, 400, -300}.
    const QCPRange range = axis.range();
    const double origin = axis.coordToPixel(range.lower);
    return {range.lower, range.upper, origin, axis.coordToPixel(range.upper) - origin};
}

// Series are numbered from 1, so series 3 reads values[2]. Series 0 wraps to a huge index, and any
// series past the end also yields the fallback.
template <typename T> const T& At(const std::vector<T>& values, int series, const T& fallback) {
    const auto index = static_cast<std::size_t>(series - 1);
    return index < values.size() ? values[index] : fallback;
}

} // namespace

// rowTicker_ keeps a reference to the grid. numberTicker_ is a plain numeric ticker for XY charts
// and for charts whose series stand at their keys.
ChartPlotBuilder::ChartPlotBuilder(QCustomPlot& plot, const ChartGrid& grid)
    : plot_(plot), panes_(plot), rowTicker_(new RowLabelTicker(grid)), numberTicker_(new QCPAxisTicker),
      legend_(plot) {
    // Build makes the legend entries itself, and only for labelled series.
    plot_.setAutoAddPlottableToLegend(false);
    plot_.xAxis->setTicker(rowTicker_);
    // The selection marker and the cursors sit alone on a buffered layer, so a click or a cursor
    // step repaints just that layer.
    plot_.layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmBuffered);
    marks_ = new ChartCursorMarks(plot_, QStringLiteral("overlay"));
    // The axis rect's size is known once the layout has run, just before painting.
    QObject::connect(&plot_, &QCustomPlot::afterLayout, &plot_, [this] {
        // KeepScalesEqual divides by the axis rect's size, so it waits for the layout.
        KeepScalesEqual();
        panes_.FitValueTicks();
    });
}

void ChartPlotBuilder::Build(const ChartGrid& grid, const ChartLook& look, ChartPoint selected) {
    legend_.Clear(); // first: each plottable going would search the legend for its entry
    // clearPlottables also removes the old marker graph and rings, so marker_ is nulled below to
    // keep PlaceMarker from touching a removed graph.
    plot_.clearPlottables();
    seriesPlottables_.clear();
    seriesData_.clear();
    stacks_.clear();
    marker_ = nullptr;

    type_ = look.chartType;
    // XY series take two columns each (X then Y), as AddCurve and SetRanges read them.
    seriesCount_ = ChartCodes::SeriesCount(type_, grid.ColumnCount());
    keyed_ = false;
    // XY charts never count as keyed, because their X values come from a column of their own.
    if (type_ != ChartKind::XY) {
        for (int column = 0; column < seriesCount_; ++column)
            keyed_ = keyed_ || grid.columns[static_cast<std::size_t>(column)].HasKeys();
    }
    equalScales_ = look.equalScales && type_ == ChartKind::XY;
    // This clears the cursors of the previous build.
    marks_->Lines({}, std::nullopt, std::nullopt);
    marks_->Dots(nullptr, {});
    // The order matters here. The backdrops and axes walk the panes made here, SetRanges needs
    // each series' pane, and AddSeries needs the ranges and depth steps that SetRanges sets.
    SplitPanes(look);
    ApplyBackdrops(look);
    ApplyAxes(look);
    legend_.Place(look.showLegend, look.legendLocation);
    SetRanges(grid, look);

    // The rings are added before the series, so they paint beneath them.
    if (type_ == ChartKind::XY && !look.rings.empty()) {
        auto* rings = new ChartRings(plot_.xAxis, plot_.yAxis);
        rings->SetRings(look.rings);
    }
    // The slots are filled by AddSeries, by series number.
    seriesPlottables_.resize(static_cast<std::size_t>(seriesCount_), nullptr);
    seriesData_.resize(static_cast<std::size_t>(seriesCount_));
    if (ChartCodes::Is3D(type_)) {
        // Back to front, so nearer series cover the ones behind.
        for (int series = seriesCount_; series >= 1; --series)
            AddSeries(grid, look, series);
    } else {
        for (int series = 1; series <= seriesCount_; ++series)
            AddSeries(grid, look, series);
    }
    // A series without a label (a column never labelled) gets no legend entry.
    std::vector<QCPAbstractLegendItem*> entries;
    // Null slots are skipped, and so is any series whose column label is empty.
    for (QCPAbstractPlottable* plottable : seriesPlottables_)
        if (plottable && !plottable->name().isEmpty())
            entries.push_back(new ChartLegendItem(plot_.legend, plottable, look.legendAlignment));
    legend_.Fill(std::move(entries));
    if (plot_.legend->itemCount() == 0)
        plot_.legend->setVisible(false); // no empty box beside an empty chart

    // The marker is added last, on the buffered overlay layer. PlaceMarker gives it its one point.
    marker_ = plot_.addGraph();
    marker_->setLayer(QStringLiteral("overlay"));
    marker_->setLineStyle(QCPGraph::lsNone);
    marker_->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::black, 2), QBrush(Qt::yellow), 11));
    PlaceMarker(grid, selected);
}

// The marker moves to the axes of the selected series' pane. A series out of range leaves the
// marker on its old axes, and PointCoords then gives no point, so the marker stays empty.
void ChartPlotBuilder::PlaceMarker(const ChartGrid&, ChartPoint selected) {
    if (!marker_)
        return;
    marker_->data()->clear();
    if (selected.series >= 1 && selected.series <= seriesCount_) {
        marker_->setKeyAxis(KeyAxis(selected.series));
        marker_->setValueAxis(ValueAxis(selected.series));
    }
    if (const auto point = PointCoords(selected.series, selected.row))
        marker_->addData(point->x(), point->y());
}

// Before the first build there is no marker, so a queued full replot is used instead.
void ChartPlotBuilder::ReplotMarker() {
    if (marker_)
        marker_->layer()->replot();
    else
        plot_.replot(QCustomPlot::rpQueuedRefresh);
}

int ChartPlotBuilder::SeriesAt(QPointF pixel) const {
    // Points on the plot's edge are still hit from just outside it.
    const int slack = plot_.selectionTolerance() / 2;
    // Only the series in the pane under the pixel are tested. Outside every pane the result is 0.
    const int pane = panes_.PaneAt(pixel, slack);
    if (pane < 0)
        return 0;
    // A distance of -1 means not hit, as selectTest also reports. Series in other panes keep that
    // value.
    std::vector<double> distances(seriesPlottables_.size(), -1);
    for (std::size_t i = 0; i < distances.size(); ++i)
        if (PaneOf(static_cast<int>(i + 1)) == pane)
            distances[i] = seriesPlottables_[i]->selectTest(pixel, false);
    return ChartHitTest::NearestSeries(distances, plot_.selectionTolerance(), ChartCodes::Is3D(type_));
}

QCPAbstractPlottable* ChartPlotBuilder::SeriesPlottable(int series) const {
    if (series < 1 || series > static_cast<int>(seriesPlottables_.size()))
        return nullptr;
    return seriesPlottables_[static_cast<std::size_t>(series) - 1];
}

void ChartPlotBuilder::ApplyBackdrops(const ChartLook& look) {
    // The None style leaves the backdrop unpainted. Otherwise the outer plot and each pane get
    // their own colour.
    plot_.setBackground(look.backdropStyle == ChartFill::None ? QBrush(Qt::NoBrush)
                                                              : QBrush(look.backdropColor));
    for (QCPAxisRect* pane : panes_.Rects())
        pane->setBackground(look.plotStyle == ChartFill::None ? QBrush(Qt::NoBrush) : QBrush(look.plotColor));
}

void ChartPlotBuilder::ApplyAxes(const ChartLook& look) {
    const int panes = panes_.Count();
    for (int pane = 0; pane < panes; ++pane) {
        ChartAxisStyle::GridAndTicks(*panes_.X(pane), look.gridStyle[0], look.tickStyle[0]);
        ChartAxisStyle::GridAndTicks(*panes_.Y(pane), look.gridStyle[1], look.tickStyle[1]);
        // The panes share the time axis: only the bottom one labels it.
        const bool bottom = pane == panes - 1;
        QCPAxis* x = panes_.X(pane);
        // XY and keyed charts label numbers along the key axis. Other charts label rows from the
        // grid through the row ticker.
        x->setTicker(type_ == ChartKind::XY || keyed_ ? numberTicker_ : rowTicker_);
        x->setTickLabels(bottom);
        x->setLabel(bottom ? look.axisTitles[0] : QString());
        // When there are several panes, each value axis is titled with its channel instead of the
        // look's Y title.
        panes_.Y(pane)->setLabel(panes > 1 ? PaneTitle(pane) : look.axisTitles[1]);

        ChartAxisStyle::Outline(*panes_.Rect(pane), look.wallStyle);
    }
}

void ChartPlotBuilder::SetRanges(const ChartGrid& grid, const ChartLook& look) {
    const bool xy = type_ == ChartKind::XY;
    ChartSpan values;
    std::vector<ChartSpan> paneSpans(static_cast<std::size_t>(panes_.Count()));
    ChartSpan keys;
    double keyStep = std::numeric_limits<double>::infinity();
    for (int series = 1; series <= seriesCount_; ++series) {
        // XY series read Y from the odd columns. For example, series 2 takes Y from column 3 and X
        // from column 2.
        const auto index = static_cast<std::size_t>(xy ? 2 * series - 1 : series - 1);
        const ChartSeriesView view = grid.columns[index].View(Rows(grid));
        const ChartSpan span = view.SpanOf(0, view.count);
        values.Add(span);
        // Each pane's span gathers only its own series, for use when the panes are split.
        paneSpans[static_cast<std::size_t>(PaneOf(series))].Add(span);
        if (xy) {
            const ChartSeriesView x = grid.columns[index - 1].View(Rows(grid));
            keys.Add(x.SpanOf(0, x.count));
        } else if (keyed_ && !view.Empty()) {
            keys.Add(view.Key(0));
            keys.Add(view.Key(view.count - 1));
            keyStep = std::min(keyStep, view.KeyStep());
        }
    }
    if (xy) {
        // Each ring widens both ranges symmetrically, so the whole outer ring stays in view.
        for (const ChartRing& ring : look.rings) {
            keys.Add(-ring.radius);
            keys.Add(ring.radius);
            values.Add(-ring.radius);
            values.Add(ring.radius);
        }
    }
    // Bar and area charts always include zero, so they have a baseline to stand on.
    const bool fromZero = ChartCodes::IsBarOrArea(type_);
    values_ = ChartRanges::Padded(values.low, values.high, fromZero);
    // Every pane starts with the overall range. Per-pane ranges replace it only when the panes are
    // split.
    paneValues_.assign(paneSpans.size(), values_);
    if (panes_.Count() > 1) {
        for (std::size_t pane = 0; pane < paneSpans.size(); ++pane)
            paneValues_[pane] = ChartRanges::Padded(paneSpans[pane].low, paneSpans[pane].high, fromZero);
    }
    depthKey_ = depthValue_ = 0;
    if (xy) {
        // shownKeys_ and shownValues_ are the unwidened ranges that KeepScalesEqual starts from
        // after each layout. XY charts have no depth, so the function returns here.
        shownKeys_ = ChartRanges::Padded(keys.low, keys.high, false);
        shownValues_ = values_;
        homeKeys_ = shownKeys_;
        plot_.xAxis->setRange(shownKeys_.low, shownKeys_.high);
        plot_.yAxis->setRange(values_.low, values_.high);
        return;
    }
    // Rows stand at 1, 2, 3 ...; keys (seconds) from 0 on, the last half a step from the edge.
    ChartRange shown{0.5, std::max(1, grid.rowCount) + 0.5};
    if (keyed_ && !keys.Empty()) {
        const double step = std::isfinite(keyStep) ? keyStep : 1;
        // If a series has a single key, its step is infinite and is taken as 1. For example, keys
        // 0..9 with step 1 give -0.5..9.5, and keys 10..19 give 0..19.5, because the range always
        // reaches back to 0.
        shown = {std::min(0.0, keys.low - step / 2), keys.high + step / 2};
    }
    if (ChartCodes::Is3D(type_)) {
        // For example, 4 series get a fraction of 0.05, so a key range of 10 gives a depth step of
        // 0.5.
        depthKey_ = ChartRanges::DepthFraction(seriesCount_) * (shown.high - shown.low);
        depthValue_ = ChartRanges::DepthFraction(seriesCount_) * (values_.high - values_.low);
        // Only one pane exists here, because splitting is limited to 2D lines and areas. The
        // backmost series sits (n-1) steps up and is 0.8 of a step deep, so n steps of headroom
        // cover it.
        paneValues_[0].high += std::max(1, seriesCount_) * depthValue_;
    }
    const double depthSteps = std::max(1, seriesCount_);
    // The keys get the same depth headroom on the right. In 2D charts depthKey_ is zero, so
    // nothing is added.
    homeKeys_ = {shown.low, shown.high + depthSteps * depthKey_};
    ShowKeyRange({homeKeys_.low, homeKeys_.high});
    for (int pane = 0; pane < panes_.Count(); ++pane)
        ShowHomeValues(pane);
}

void ChartPlotBuilder::ShowHomeValues(int pane) {
    // Panes that don't exist, or that have no home range yet, are ignored.
    if (pane < 0 || pane >= panes_.Count() || static_cast<std::size_t>(pane) >= paneValues_.size())
        return;
    const ChartRange& range = paneValues_[static_cast<std::size_t>(pane)];
    panes_.Y(pane)->setRange(range.low, range.high);
}

QCPRange ChartPlotBuilder::HomeValueRange(int pane) const {
    // An out-of-range pane gets a default QCPRange.
    if (pane < 0 || static_cast<std::size_t>(pane) >= paneValues_.size())
        return {};
    const ChartRange& range = paneValues_[static_cast<std::size_t>(pane)];
    return {range.low, range.high};
}

QCPRange ChartPlotBuilder::KeyRange() const {
    // Every pane shares the key range, so the first pane's axis stands for all of them.
    return panes_.X(0)->range();
}

void ChartPlotBuilder::ShowKeyRange(const QCPRange& range) {
    for (int pane = 0; pane < panes_.Count(); ++pane)
        panes_.X(pane)->setRange(range);
}

void ChartPlotBuilder::SplitPanes(const ChartLook& look) {
    seriesPane_.assign(static_cast<std::size_t>(seriesCount_), 0);
    paneTitles_.clear();
    // Only 2D line and area charts split, and only when series names are given.
    const bool split = look.panePerChannel && (type_ == ChartKind::Line2D || type_ == ChartKind::Area2D) &&
                       !look.seriesNames.empty();
    if (split) {
        for (int series = 1; series <= seriesCount_; ++series) {
            // Series with the same channel share a pane, in order of first appearance. For
            // example, channels A, B, A give panes 0, 1, 0 with the titles A and B. Series past
            // the end of seriesNames all share the channel of a default name.
            const QString channel = At(look.seriesNames, series, ChartSeriesName()).channel;
            const auto found = std::find(paneTitles_.begin(), paneTitles_.end(), channel);
            // The index is taken before the push, so a new channel gets the position it is about
            // to fill.
            seriesPane_[static_cast<std::size_t>(series - 1)] = static_cast<int>(found - paneTitles_.begin());
            if (found == paneTitles_.end())
                paneTitles_.push_back(channel);
        }
    }
    // With no split there are no titles, and one pane remains.
    panes_.Resize(std::max<int>(1, static_cast<int>(paneTitles_.size())));
}

int ChartPlotBuilder::PaneOf(int series) const {
    // Unknown series fall into pane 0.
    if (series < 1 || series > static_cast<int>(seriesPane_.size()))
        return 0;
    return seriesPane_[static_cast<std::size_t>(series - 1)];
}

QString ChartPlotBuilder::PaneTitle(int pane) const {
    if (pane < 0 || pane >= static_cast<int>(paneTitles_.size()))
        return {};
    return paneTitles_[static_cast<std::size_t>(pane)];
}

QCPAxis* ChartPlotBuilder::KeyAxis(int series) const {
    return panes_.X(PaneOf(series));
}

QCPAxis* ChartPlotBuilder::ValueAxis(int series) const {
    return panes_.Y(PaneOf(series));
}

const ChartSeriesView* ChartPlotBuilder::SeriesView(int series) const {
    if (series < 1 || series > static_cast<int>(seriesData_.size()))
        return nullptr;
    return &seriesData_[static_cast<std::size_t>(series - 1)].view;
}

void ChartPlotBuilder::PlaceCursors(std::optional<double> first, std::optional<double> second) {
    if (type_ != ChartKind::XY) {
        // Charts over time draw a line through every pane at each given time.
        marks_->Lines(panes_.Rects(), first, second);
        return;
    }
    // The point each series reached at the time: the sample nearest to it, when it is within
    // the series' times.
    std::vector<ChartCursorMarks::Dot> dots;
    // In XY charts only the first time marks points, and the second is ignored. With no first
    // time, the dots are simply cleared.
    for (int series = 1; first && series <= static_cast<int>(seriesData_.size()); ++series) {
        const SeriesData& data = seriesData_[static_cast<std::size_t>(series - 1)];
        // The row is looked up in the series' stored view, bounded by the Y view's row count.
        const int row = ChartHitTest::RowAtTime(data.view, data.yView.count, *first);
        if (const auto point = PointCoords(series, row)) {
            const QCPAbstractPlottable* plottable = seriesPlottables_[static_cast<std::size_t>(series - 1)];
            // Each dot takes the colour of its series' brush, or black when there is no plottable.
            dots.push_back({*point, plottable ? plottable->brush().color() : QColor(Qt::black)});
        }
    }
    marks_->Dots(panes_.Rect(0), std::move(dots));
}

void ChartPlotBuilder::KeepScalesEqual() {
    if (!equalScales_)
        return;
    const QRect area = plot_.axisRect()->rect();
    if (area.width() < 1 || area.height() < 1)
        return;
    // The ranges are widened from the remembered shown ranges rather than the current axis ranges,
    // so repeated layouts don't keep growing them.
    const auto [keys, values] =
        ChartRanges::EqualScales(shownKeys_, shownValues_, area.width(), area.height());
    plot_.xAxis->setRange(keys.low, keys.high);
    plot_.yAxis->setRange(values.low, values.high);
}

void ChartPlotBuilder::AddSeries(const ChartGrid& grid, const ChartLook& look, int series) {
    const auto index = static_cast<std::size_t>(series - 1);
    QCPAbstractPlottable* plottable = nullptr;
    switch (type_) {
    case ChartKind::XY:
        plottable = AddCurve(grid, series);
        break;
    case ChartKind::Bar2D:
    case ChartKind::Bar3D:
        plottable = AddBars(grid, series);
        break;
    default:
        plottable = AddLine(grid, series);
        break;
    }
    // Colour, pen width and style come from the look's per-series lists, with defaults past their
    // end. The last argument marks bar series.
    ChartPens::DressSeries(*plottable, series, At(look.seriesColours, series, QColor()),
                           At(look.penWidths, series, 0), At(look.seriesStyles, series, ChartPenStyle::Solid),
                           type_ == ChartKind::Bar2D || type_ == ChartKind::Bar3D);
    // XY series take their label from the first (X) column of their pair.
    plottable->setName(grid.columnLabels[static_cast<qsizetype>(type_ == ChartKind::XY ? 2 * index : index)]);
    seriesPlottables_[index] = plottable;
}

QCPAbstractPlottable* ChartPlotBuilder::AddCurve(const ChartGrid& grid, int series) {
    const auto index = static_cast<std::size_t>(series - 1);
    SeriesData& data = seriesData_[index];
    // Columns 2i and 2i+1 hold series i+1's X and Y values.
    data.view = grid.columns[2 * index].View(Rows(grid));
    data.yView = grid.columns[2 * index + 1].View(Rows(grid));
    auto* curve = new ChartCurveSeries(KeyAxis(series), ValueAxis(series));
    curve->SetPoints(data.view, data.yView);
    return curve;
}

QCPAbstractPlottable* ChartPlotBuilder::AddBars(const ChartGrid& grid, int series) {
    const bool flat = type_ == ChartKind::Bar2D;
    const auto index = static_cast<std::size_t>(series - 1);
    ChartSeriesView view = grid.columns[index].View(Rows(grid));
    const double step = view.KeyStep();
    // Flat bars of one row share 0.8 of its width, series 1 leftmost; boxes stand one behind the
    // other, a step deep.
    const double width = 0.8 / std::max(1, seriesCount_);
    ChartBoxSeries::Geometry geometry;
    if (flat) {
        view.keyShift = (-0.4 + (series - 0.5) * width) * step;
        geometry = {width / 2 * step, Floor(series), 0, 0};
    } else {
        const QPointF shift = DepthShift(series);
        view.keyShift = shift.x();
        view.valueShift = shift.y();
        // A 3D box is 0.35 step either side of its key. Its floor is raised by its depth shift,
        // and it is 0.8 of a depth step deep, which leaves a gap before the series behind it.
        geometry = {0.35 * step, Floor(series) + shift.y(), 0.8 * depthKey_, 0.8 * depthValue_};
    }
    // The stored view carries the shifts, so the marker and the hit tests land where the series is
    // drawn.
    seriesData_[index].view = view;
    auto* bars = new ChartBoxSeries(KeyAxis(series), ValueAxis(series));
    bars->SetBoxes(std::move(view), geometry);
    // Only flat bars stack.
    if (flat)
        bars->SetStack(StackOf(series));
    return bars;
}

QCPAbstractPlottable* ChartPlotBuilder::AddLine(const ChartGrid& grid, int series) {
    const auto index = static_cast<std::size_t>(series - 1);
    ChartSeriesView view = grid.columns[index].View(Rows(grid));
    const QPointF shift = DepthShift(series);
    view.keyShift = shift.x();
    view.valueShift = shift.y();
    // With depth a series is four fifths of a step deep.
    ChartLineSeries::Geometry geometry{0.8 * depthKey_, 0.8 * depthValue_, std::nullopt};
    // Areas are opaque: a translucent face over thousands of rows costs many times the paint.
    if (type_ == ChartKind::Area2D || type_ == ChartKind::Area3D)
        geometry.floor = Floor(series);
    // As with bars, the stored view keeps the depth shift for the marker and the hit tests.
    seriesData_[index].view = view;
    auto* line = new ChartLineSeries(KeyAxis(series), ValueAxis(series));
    line->SetLine(std::move(view), geometry);
    // Only flat areas stack. 3D areas stand one behind the other instead.
    if (type_ == ChartKind::Area2D)
        line->SetStack(StackOf(series));
    return line;
}

std::shared_ptr<ChartSeriesStack> ChartPlotBuilder::StackOf(int series) {
    // There is one shared stack per value axis, so all the flat bars or areas of a pane stack
    // together. The stacks are made lazily and dropped on the next build.
    std::shared_ptr<ChartSeriesStack>& stack = stacks_[ValueAxis(series)];
    if (!stack)
        stack = std::make_shared<ChartSeriesStack>();
    return stack;
}

QPointF ChartPlotBuilder::DepthShift(int series) const {
    // Series 1 stands in front, each later one a step further back (right and up).
    return {(series - 1) * depthKey_, (series - 1) * depthValue_};
}

double ChartPlotBuilder::Floor(int series) const {
    const auto pane = static_cast<std::size_t>(PaneOf(series));
    const ChartRange& values = panes_.Count() > 1 && pane < paneValues_.size() ? paneValues_[pane] : values_;
    // The floor is zero held within the pane's value range. For example, a range of 2..9 would
    // give 2.
    return std::clamp(0.0, values.low, values.high);
}

std::optional<QPointF> ChartPlotBuilder::PointCoords(int series, int row) const {
    if (series < 1 || series > static_cast<int>(seriesData_.size()))
        return std::nullopt;
    const SeriesData& data = seriesData_[static_cast<std::size_t>(series - 1)];
    return ChartHitTest::PointCoords(type_, data.view, data.yView, row);
}

int ChartPlotBuilder::NearestRow(int series, QPointF pixel) const {
    if (series < 1 || series > static_cast<int>(seriesData_.size()))
        return 0;
    const SeriesData& data = seriesData_[static_cast<std::size_t>(series - 1)];
    // The tolerance is one pixel wider than the one used for picking a series.
    return ChartHitTest::NearestRow(type_, data.view, data.yView, Scale(*KeyAxis(series)),
                                    Scale(*ValueAxis(series)), pixel, plot_.selectionTolerance() + 1);
}

std::optional<QPointF> ChartPlotBuilder::PointPixel(int series, int row) const {
    if (series < 1 || series > static_cast<int>(seriesData_.size()))
        return std::nullopt;
    const SeriesData& data = seriesData_[static_cast<std::size_t>(series - 1)];
    // The scales are taken from the axes as they are now, so the result follows any zoom or pan.
    return ChartHitTest::PointPixel(type_, data.view, data.yView, row, Scale(*KeyAxis(series)),
                                    Scale(*ValueAxis(series)));
}
