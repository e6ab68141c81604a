#include "graphs/ChartPlotBuilder.h"

#include "graphs/ChartBoxSeries.h"
#include "graphs/ChartCurveSeries.h"
#include "graphs/ChartLineSeries.h"
#include "graphs/ChartPlotItems.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Series colours by position, repeated past the end.
QColor SeriesColour(int series) {
    static const std::array<QColor, 16> palette{
        QColor(31, 119, 180),  QColor(214, 39, 40),  QColor(44, 160, 44), QColor(255, 127, 14),
        QColor(148, 103, 189), QColor(23, 190, 207), QColor(140, 86, 75), QColor(227, 119, 194),
        QColor(127, 127, 127), QColor(188, 189, 34), QColor(0, 0, 139),   QColor(139, 0, 0),
        QColor(0, 100, 0),     QColor(218, 165, 32), QColor(72, 61, 139), QColor(0, 128, 128)};
    return palette[static_cast<std::size_t>(series - 1) % palette.size()];
}

Qt::PenStyle PenStyleOf(ChartPenStyle style) {
    switch (style) {
    case ChartPenStyle::None:
        return Qt::NoPen;
    case ChartPenStyle::Solid:
        return Qt::SolidLine;
    case ChartPenStyle::Dash:
        return Qt::DashLine;
    case ChartPenStyle::DashDot:
        return Qt::DashDotLine;
    case ChartPenStyle::DashDotDot:
        return Qt::DashDotDotLine;
    case ChartPenStyle::Dot:
    case ChartPenStyle::Dit:
    case ChartPenStyle::DashDit:
    case ChartPenStyle::DashDitDit:
        break;
    }
    return Qt::DotLine;
}

// A series line's dashes and spaces in pixels, longer for thicker pens; empty for solid.
std::vector<double> DashPattern(ChartPenStyle style, double penPixels) {
    std::vector<double> pattern;
    switch (style) {
    case ChartPenStyle::None:
    case ChartPenStyle::Solid:
        return pattern;
    case ChartPenStyle::Dash:
        pattern = {8, 4};
        break;
    case ChartPenStyle::Dot:
        pattern = {2, 3};
        break;
    case ChartPenStyle::DashDot:
        pattern = {8, 3, 2, 3};
        break;
    case ChartPenStyle::DashDotDot:
        pattern = {8, 3, 2, 3, 2, 3};
        break;
    case ChartPenStyle::Dit:
        pattern = {2, 7};
        break;
    case ChartPenStyle::DashDit:
        pattern = {14, 4, 2, 4};
        break;
    case ChartPenStyle::DashDitDit:
        pattern = {14, 5};
        break;
    }
    const double stretch = std::max(1.0, penPixels / 1.5);
    for (double& length : pattern)
        length *= stretch;
    return pattern;
}

QPen SeriesPen(const QColor& colour, int width) {
    QPen pen(colour, ChartPlotBuilder::PenPixels(width));
    pen.setCapStyle(Qt::SquareCap); // covers the joints of segments drawn one by one
    return pen;
}

// Share of the plot that one series' step along the depth axis takes: all steps together take at
// most a quarter, so many series still leave room for the data.
double DepthFraction(int seriesCount) {
    return std::min(0.05, 0.25 / std::max(1, seriesCount));
}

std::size_t Rows(const ChartGrid& grid) {
    return static_cast<std::size_t>(std::max(0, grid.rowCount));
}

template <typename T> const T& At(const std::vector<T>& values, int series, const T& fallback) {
    const auto index = static_cast<std::size_t>(series - 1);
    return index < values.size() ? values[index] : fallback;
}

} // namespace

ChartPlotBuilder::ChartPlotBuilder(QCustomPlot& plot, const ChartGrid& grid)
    : plot_(plot), panes_(plot), rowTicker_(new RowLabelTicker(grid)), numberTicker_(new QCPAxisTicker),
      legend_(plot) {
    plot_.setAutoAddPlottableToLegend(false);
    plot_.xAxis->setTicker(rowTicker_);
    // The selection marker and the cursors sit alone on a buffered layer, so a click or a cursor
    // step repaints just that layer.
    plot_.layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmBuffered);
    marks_ = new ChartCursorMarks(plot_, QStringLiteral("overlay"));
    // The axis rect's size is known once the layout has run, just before painting.
    QObject::connect(&plot_, &QCustomPlot::afterLayout, &plot_, [this] {
        KeepScalesEqual();
        FitValueTicks();
    });
}

int ChartPlotBuilder::SeriesCount(ChartKind chartType, int columnCount) {
    return chartType == ChartKind::XY ? columnCount / 2 : columnCount;
}

// The widths handed to the pens are 0 or 1 before a line width is chosen, 10 for the laps start
// row chart and 20 to 60 for the five line widths. A tenth of the value in pixels keeps them in
// order; up to one pixel the pen is a cosmetic hairline, the cheapest line there is.
double ChartPlotBuilder::PenPixels(int width) {
    const double pixels = width / 10.0;
    return pixels <= 1.0 ? 0.0 : pixels;
}

void ChartPlotBuilder::Build(const ChartGrid& grid, const ChartLook& look, ChartPoint selected) {
    legend_.Clear(); // first: each plottable going would search the legend for its entry
    plot_.clearPlottables();
    seriesPlottables_.clear();
    seriesData_.clear();
    stacks_.clear();
    marker_ = nullptr;

    type_ = look.chartType;
    seriesCount_ = SeriesCount(type_, grid.ColumnCount());
    keyed_ = false;
    if (type_ != ChartKind::XY) {
        for (int column = 0; column < seriesCount_; ++column)
            keyed_ = keyed_ || grid.columns[static_cast<std::size_t>(column)].HasKeys();
    }
    equalScales_ = look.equalScales && type_ == ChartKind::XY;
    marks_->Lines({}, std::nullopt, std::nullopt);
    marks_->Dots(nullptr, {});
    SplitPanes(look);
    ApplyBackdrops(look);
    ApplyAxes(look);
    legend_.Place(look.showLegend, look.legendLocation);
    SetRanges(grid, look);

    if (type_ == ChartKind::XY && !look.rings.empty()) {
        auto* rings = new ChartRings(plot_.xAxis, plot_.yAxis);
        rings->SetRings(look.rings);
    }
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
    for (QCPAbstractPlottable* plottable : seriesPlottables_)
        if (plottable && !plottable->name().isEmpty())
            entries.push_back(new ChartLegendItem(plot_.legend, plottable, look.legendAlignment));
    legend_.Fill(std::move(entries));
    if (plot_.legend->itemCount() == 0)
        plot_.legend->setVisible(false); // no empty box beside an empty chart

    marker_ = plot_.addGraph();
    marker_->setLayer(QStringLiteral("overlay"));
    marker_->setLineStyle(QCPGraph::lsNone);
    marker_->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::black, 2), QBrush(Qt::yellow), 11));
    PlaceMarker(grid, selected);
}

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

void ChartPlotBuilder::ReplotMarker() {
    if (marker_)
        marker_->layer()->replot();
    else
        plot_.replot(QCustomPlot::rpQueuedRefresh);
}

int ChartPlotBuilder::SeriesAt(QPointF pixel) const {
    // Points on the plot's edge are still hit from just outside it.
    const int slack = plot_.selectionTolerance() / 2;
    const int pane = panes_.PaneAt(pixel, slack);
    if (pane < 0)
        return 0;
    // Top-most first (the last painted), so of equally near series the visible one wins.
    int found = 0;
    double nearest = plot_.selectionTolerance();
    const int count = static_cast<int>(seriesPlottables_.size());
    const bool frontFirst = ChartCodes::Is3D(type_); // 3D series are painted back to front
    for (int i = 0; i < count; ++i) {
        const int series = frontFirst ? i + 1 : count - i;
        const QCPAbstractPlottable* plottable = seriesPlottables_[static_cast<std::size_t>(series) - 1];
        if (PaneOf(series) != pane)
            continue;
        const double distance = plottable->selectTest(pixel, false);
        if (distance >= 0 && distance < nearest) {
            nearest = distance;
            found = series;
        }
    }
    return found;
}

QCPAbstractPlottable* ChartPlotBuilder::SeriesPlottable(int series) const {
    if (series < 1 || series > static_cast<int>(seriesPlottables_.size()))
        return nullptr;
    return seriesPlottables_[static_cast<std::size_t>(series) - 1];
}

void ChartPlotBuilder::ApplyBackdrops(const ChartLook& look) {
    plot_.setBackground(look.backdropStyle == ChartFill::None ? QBrush(Qt::NoBrush)
                                                              : QBrush(look.backdropColor));
    for (QCPAxisRect* pane : panes_.Rects())
        pane->setBackground(look.plotStyle == ChartFill::None ? QBrush(Qt::NoBrush) : QBrush(look.plotColor));
}

void ChartPlotBuilder::ApplyAxes(const ChartLook& look) {
    const int panes = panes_.Count();
    for (int pane = 0; pane < panes; ++pane) {
        const std::array<QCPAxis*, 2> axes{panes_.X(pane), panes_.Y(pane)};
        for (std::size_t i = 0; i < axes.size(); ++i) {
            QCPAxis* axis = axes[i];
            const QPen gridPen(QColor(210, 210, 210), 0, PenStyleOf(look.gridStyle[i]));
            axis->grid()->setVisible(look.gridStyle[i] != ChartPenStyle::None);
            axis->grid()->setPen(gridPen);
            axis->grid()->setZeroLinePen(gridPen);
            axis->grid()->setSubGridVisible(false);
            axis->setSubTicks(false);
            // Zero-length marks rather than setTicks(false), which would take the labels too.
            switch (look.tickStyle[i]) {
            case ChartTickStyle::None:
                axis->setTickLength(0, 0);
                break;
            case ChartTickStyle::Centre:
                axis->setTickLength(3, 3);
                break;
            case ChartTickStyle::Inside:
                axis->setTickLength(5, 0);
                break;
            case ChartTickStyle::Outside:
                axis->setTickLength(0, 5);
                break;
            }
        }
        // The panes share the time axis: only the bottom one labels it.
        const bool bottom = pane == panes - 1;
        QCPAxis* x = panes_.X(pane);
        x->setTicker(type_ == ChartKind::XY || keyed_ ? numberTicker_ : rowTicker_);
        x->setTickLabels(bottom);
        x->setLabel(bottom ? look.axisTitles[0] : QString());
        panes_.Y(pane)->setLabel(panes > 1 ? PaneTitle(pane) : look.axisTitles[1]);

        // The outline round the plot: the two opposite axes, bare.
        for (QCPAxis* axis :
             {panes_.Rect(pane)->axis(QCPAxis::atTop), panes_.Rect(pane)->axis(QCPAxis::atRight)}) {
            axis->setVisible(look.wallStyle != ChartPenStyle::None);
            axis->setTicks(false);
            axis->setTickLabels(false);
            axis->grid()->setVisible(false);
            axis->setBasePen(QPen(Qt::black, 0, PenStyleOf(look.wallStyle)));
        }
    }
}

void ChartPlotBuilder::SetRanges(const ChartGrid& grid, const ChartLook& look) {
    const bool xy = type_ == ChartKind::XY;
    ChartSpan values;
    std::vector<ChartSpan> paneSpans(static_cast<std::size_t>(panes_.Count()));
    ChartSpan keys;
    double keyStep = std::numeric_limits<double>::infinity();
    for (int series = 1; series <= seriesCount_; ++series) {
        const auto index = static_cast<std::size_t>(xy ? 2 * series - 1 : series - 1);
        const ChartSeriesView view = grid.columns[index].View(Rows(grid));
        const ChartSpan span = view.SpanOf(0, view.count);
        values.Add(span);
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
        for (const ChartRing& ring : look.rings) {
            keys.Add(-ring.radius);
            keys.Add(ring.radius);
            values.Add(-ring.radius);
            values.Add(ring.radius);
        }
    }
    const auto padded = [](double from, double to, bool fromZero) {
        if (!(from <= to)) {
            from = 0;
            to = 1;
        }
        if (fromZero) {
            from = std::min(from, 0.0);
            to = std::max(to, 0.0);
        }
        if (from == to) {
            from -= 1;
            to += 1;
        }
        const double margin = (to - from) * 0.05;
        return Range{fromZero && from == 0 ? from : from - margin, fromZero && to == 0 ? to : to + margin};
    };
    const bool fromZero = ChartCodes::IsBarOrArea(type_);
    values_ = padded(values.low, values.high, fromZero);
    paneValues_.assign(paneSpans.size(), values_);
    if (panes_.Count() > 1) {
        for (std::size_t pane = 0; pane < paneSpans.size(); ++pane)
            paneValues_[pane] = padded(paneSpans[pane].low, paneSpans[pane].high, fromZero);
    }
    depthKey_ = depthValue_ = 0;
    if (xy) {
        shownKeys_ = padded(keys.low, keys.high, false);
        shownValues_ = values_;
        homeKeys_ = shownKeys_;
        plot_.xAxis->setRange(shownKeys_.low, shownKeys_.high);
        plot_.yAxis->setRange(values_.low, values_.high);
        return;
    }
    // Rows stand at 1, 2, 3 ...; keys (seconds) from 0 on, the last half a step from the edge.
    Range shown{0.5, std::max(1, grid.rowCount) + 0.5};
    if (keyed_ && !keys.Empty()) {
        const double step = std::isfinite(keyStep) ? keyStep : 1;
        shown = {std::min(0.0, keys.low - step / 2), keys.high + step / 2};
    }
    if (ChartCodes::Is3D(type_)) {
        depthKey_ = DepthFraction(seriesCount_) * (shown.high - shown.low);
        depthValue_ = DepthFraction(seriesCount_) * (values_.high - values_.low);
        paneValues_[0].high += std::max(1, seriesCount_) * depthValue_;
    }
    const double depthSteps = std::max(1, seriesCount_);
    homeKeys_ = {shown.low, shown.high + depthSteps * depthKey_};
    ShowKeyRange({homeKeys_.low, homeKeys_.high});
    for (int pane = 0; pane < panes_.Count(); ++pane)
        ShowHomeValues(pane);
}

void ChartPlotBuilder::ShowHomeValues(int pane) {
    if (pane < 0 || pane >= panes_.Count() || static_cast<std::size_t>(pane) >= paneValues_.size())
        return;
    const Range& range = paneValues_[static_cast<std::size_t>(pane)];
    panes_.Y(pane)->setRange(range.low, range.high);
}

QCPRange ChartPlotBuilder::HomeValueRange(int pane) const {
    if (pane < 0 || static_cast<std::size_t>(pane) >= paneValues_.size())
        return {};
    const Range& range = paneValues_[static_cast<std::size_t>(pane)];
    return {range.low, range.high};
}

QCPRange ChartPlotBuilder::KeyRange() const {
    return panes_.X(0)->range();
}

void ChartPlotBuilder::ShowKeyRange(const QCPRange& range) {
    for (int pane = 0; pane < panes_.Count(); ++pane)
        panes_.X(pane)->setRange(range);
}

void ChartPlotBuilder::FitValueTicks() {
    // Low panes get fewer value labels, so they do not run into each other. The panes' heights are
    // known only once the layout has run: a change lays the plot out again within the same replot
    // (the ticks are worked out in the layout's first phase), rather than asking for a second one.
    bool changed = false;
    for (QCPAxisRect* pane : panes_.Rects()) {
        QCPAxisTicker& ticker = *pane->axis(QCPAxis::atLeft)->ticker();
        const int wanted = panes_.Count() > 1 ? std::clamp(pane->rect().height() / 30, 2, 5) : 5;
        if (ticker.tickCount() != wanted) {
            ticker.setTickCount(wanted);
            changed = true;
        }
    }
    if (changed) {
        QCPLayoutGrid& layout = *plot_.plotLayout();
        layout.update(QCPLayoutElement::upPreparation);
        layout.update(QCPLayoutElement::upMargins);
        layout.update(QCPLayoutElement::upLayout);
    }
}

void ChartPlotBuilder::SplitPanes(const ChartLook& look) {
    seriesPane_.assign(static_cast<std::size_t>(seriesCount_), 0);
    paneTitles_.clear();
    const bool split = look.panePerChannel && (type_ == ChartKind::Line2D || type_ == ChartKind::Area2D) &&
                       !look.seriesNames.empty();
    if (split) {
        for (int series = 1; series <= seriesCount_; ++series) {
            const QString channel = At(look.seriesNames, series, ChartSeriesName()).channel;
            const auto found = std::find(paneTitles_.begin(), paneTitles_.end(), channel);
            seriesPane_[static_cast<std::size_t>(series - 1)] = static_cast<int>(found - paneTitles_.begin());
            if (found == paneTitles_.end())
                paneTitles_.push_back(channel);
        }
    }
    panes_.Resize(std::max<int>(1, static_cast<int>(paneTitles_.size())));
}

int ChartPlotBuilder::PaneOf(int series) const {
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
        marks_->Lines(panes_.Rects(), first, second);
        return;
    }
    // The point each series reached at the time: the sample nearest to it, when it is within
    // the series' times.
    std::vector<ChartCursorMarks::Dot> dots;
    for (int series = 1; first && series <= static_cast<int>(seriesData_.size()); ++series) {
        const ChartSeriesView& view = seriesData_[static_cast<std::size_t>(series - 1)].view;
        if (view.Empty() || !view.keys)
            continue;
        const std::size_t count =
            std::min(view.count, seriesData_[static_cast<std::size_t>(series - 1)].yView.count);
        if (count == 0 || *first < view.Key(0) || *first > view.Key(count - 1))
            continue;
        std::size_t at = std::min(view.LowerBound(*first), count - 1);
        if (at > 0 && *first - view.Key(at - 1) < view.Key(at) - *first)
            --at;
        if (const auto point = PointCoords(series, static_cast<int>(at + 1))) {
            const QCPAbstractPlottable* plottable = seriesPlottables_[static_cast<std::size_t>(series - 1)];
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
    const double width = area.width();
    const double height = area.height();
    const double perPixel =
        std::max((shownKeys_.high - shownKeys_.low) / width, (shownValues_.high - shownValues_.low) / height);
    const double keyCentre = (shownKeys_.low + shownKeys_.high) / 2;
    const double valueCentre = (shownValues_.low + shownValues_.high) / 2;
    plot_.xAxis->setRange(keyCentre - perPixel * width / 2, keyCentre + perPixel * width / 2);
    plot_.yAxis->setRange(valueCentre - perPixel * height / 2, valueCentre + perPixel * height / 2);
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
    const QColor chosen = At(look.seriesColours, series, QColor());
    const QColor colour = chosen.isValid() ? chosen : SeriesColour(series);
    const bool bars = type_ == ChartKind::Bar2D || type_ == ChartKind::Bar3D;
    const int width = At(look.penWidths, series, 0);
    plottable->setPen(SeriesPen(bars ? colour.darker(150) : colour, width));
    plottable->setBrush(colour);
    const std::vector<double> dashes =
        DashPattern(At(look.seriesStyles, series, ChartPenStyle::Solid), std::max(1.0, PenPixels(width)));
    if (auto* line = dynamic_cast<ChartLineSeries*>(plottable))
        line->SetDash(dashes);
    else if (auto* curve = dynamic_cast<ChartCurveSeries*>(plottable))
        curve->SetDash(dashes);
    plottable->setName(grid.columnLabels[static_cast<qsizetype>(type_ == ChartKind::XY ? 2 * index : index)]);
    seriesPlottables_[index] = plottable;
}

QCPAbstractPlottable* ChartPlotBuilder::AddCurve(const ChartGrid& grid, int series) {
    const auto index = static_cast<std::size_t>(series - 1);
    SeriesData& data = seriesData_[index];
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
        geometry = {0.35 * step, Floor(series) + shift.y(), 0.8 * depthKey_, 0.8 * depthValue_};
    }
    seriesData_[index].view = view;
    auto* bars = new ChartBoxSeries(KeyAxis(series), ValueAxis(series));
    bars->SetBoxes(std::move(view), geometry);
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
    seriesData_[index].view = view;
    auto* line = new ChartLineSeries(KeyAxis(series), ValueAxis(series));
    line->SetLine(std::move(view), geometry);
    if (type_ == ChartKind::Area2D)
        line->SetStack(StackOf(series));
    return line;
}

std::shared_ptr<ChartSeriesStack> ChartPlotBuilder::StackOf(int series) {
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
    const Range& values = panes_.Count() > 1 && pane < paneValues_.size() ? paneValues_[pane] : values_;
    return std::clamp(0.0, values.low, values.high);
}

std::optional<QPointF> ChartPlotBuilder::PointCoords(int series, int row) const {
    if (series < 1 || series > static_cast<int>(seriesData_.size()) || row < 1)
        return std::nullopt;
    const SeriesData& data = seriesData_[static_cast<std::size_t>(series - 1)];
    const auto at = static_cast<std::size_t>(row - 1);
    if (type_ == ChartKind::XY) {
        if (data.view.Empty() || data.yView.Empty() || at >= std::min(data.view.count, data.yView.count))
            return std::nullopt;
        const double x = data.view.Value(at);
        const double y = data.yView.Value(at);
        if (!std::isfinite(x) || !std::isfinite(y))
            return std::nullopt;
        return QPointF(x, y);
    }
    if (data.view.Empty() || at >= data.view.count)
        return std::nullopt;
    const double value = data.view.Value(at);
    if (!std::isfinite(value))
        return std::nullopt;
    return QPointF(data.view.Key(at), value);
}

int ChartPlotBuilder::NearestRow(int series, QPointF pixel) const {
    if (series < 1 || series > static_cast<int>(seriesData_.size()))
        return 0;
    const ChartSeriesView& view = seriesData_[static_cast<std::size_t>(series - 1)].view;
    std::size_t first = 0;
    std::size_t last = view.Empty() ? 0 : view.count;
    // Bars and areas cover the whole height of a row: there the row under the pointer counts.
    const bool byKey = ChartCodes::IsBarOrArea(type_);
    if (type_ != ChartKind::XY && last > 0) {
        // Keys ascend: only the rows near the pointer, and the nearest on either side.
        const double reach = plot_.selectionTolerance() + 1;
        const double low = KeyAxis(series)->pixelToCoord(pixel.x() - reach);
        const double high = KeyAxis(series)->pixelToCoord(pixel.x() + reach);
        first = view.LowerBound(std::min(low, high));
        last = std::min(view.count, view.LowerBound(std::max(low, high)) + 1);
        first = first > 0 ? first - 1 : 0;
    }
    int nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t at = first; at < last; ++at) {
        const auto point = PointCoords(series, static_cast<int>(at + 1));
        if (!point)
            continue;
        const double dx = KeyAxis(series)->coordToPixel(point->x()) - pixel.x();
        const double dy = byKey ? 0.0 : ValueAxis(series)->coordToPixel(point->y()) - pixel.y();
        const double distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            nearest = static_cast<int>(at + 1);
        }
    }
    return nearest;
}

std::optional<QPointF> ChartPlotBuilder::PointPixel(int series, int row) const {
    const auto point = PointCoords(series, row);
    if (!point)
        return std::nullopt;
    return QPointF(KeyAxis(series)->coordToPixel(point->x()), ValueAxis(series)->coordToPixel(point->y()));
}
