/*
 * Wraps a QCustomPlot that draws a grid of numeric columns as series, with a selectable data
 * point, time cursors and a readout panel beside the plot. Setters change the grid (`grid_`), the
 * look (`look_`) or the selection (`selected_`) and then call Changed, which marks either the
 * whole chart or only the marker as dirty. Changed queues a single RunQueuedRefresh, which
 * rebuilds through ChartPlotBuilder or just moves the marker. Hidden or zero-sized controls
 * postpone that work until showEvent or resizeEvent. Queries that read the built plot (panes, time
 * range, plottables, pixel positions) refresh first when something is dirty. `row_` and `column_`
 * are 1-based and choose the cell that the label and Data accessors use.
 */
#include "graphs/CChartControl.h"

#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "graphs/ChartCursors.h"
#include "graphs/ChartNavigation.h"
#include "graphs/ChartPlotBuilder.h"
#include "graphs/ChartSeriesMenu.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QResizeEvent>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// Marks an unset cell: Data() reads NaN back as nullopt.
constexpr double Unset = std::numeric_limits<double>::quiet_NaN();

} // namespace

// The plot is a child filling the control, and focus passes to it so key presses reach
// ChartNavigation.
CChartControl::CChartControl(QWidget* parent) : QWidget(parent), plot_(new QCustomPlot(this)) {
    plot_->setGeometry(rect());
    plot_->setFocusPolicy(Qt::StrongFocus);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(plot_);

    // The builder keeps a reference to `grid_`, which is why the destructor deletes the plot while
    // the grid still exists.
    builder_ = std::make_unique<ChartPlotBuilder>(*plot_, grid_);
    readout_ = new ChartReadout(this);
    readout_->hide();
    cursors_ = new ChartCursors(this);
    connect(cursors_, &ChartCursors::Changed, this, [this] { UpdateCursors(); });
    connect(cursors_, &ChartCursors::Placed, this, &CChartControl::CursorsChanged);
    // Clicks are hit-tested here rather than through QCustomPlot's click signals, which go to
    // whatever lies on top (an axis line at the plot's edge, the marker) instead of the series.
    navigation_ = new ChartNavigation(*plot_, *builder_);
    navigation_->clicked = [this](QMouseEvent* event) { OnClick(event); };
    navigation_->keyPressed = [this](QKeyEvent* event) { return OnKey(event); };
    // Going home clears `timeZoom_`, so Rebuild stops restoring a zoom; any other range change is
    // remembered and reapplied after each rebuild.
    navigation_->rangeChanged = [this](bool home) {
        const QCPRange range = builder_->KeyRange();
        timeZoom_.reset();
        if (!home)
            timeZoom_ = std::make_pair(range.lower, range.upper);
        emit TimeRangeChanged(range.lower, range.upper);
    };
    menu_ = new ChartSeriesMenu(*this, *plot_, *readout_->Table(),
                                [this](QPointF at) { return LegendSeriesAt(at); });
    connect(menu_, &ChartSeriesMenu::Chosen, this, &CChartControl::PickReference);
    FillSampleData();
}

// Returns the 1-based series whose plottable owns the legend entry under the point, or 0 when the
// point is not on a legend entry or no series matches.
int CChartControl::LegendSeriesAt(QPointF point) const {
    auto* item = dynamic_cast<QCPPlottableLegendItem*>(plot_->layoutElementAt(point));
    if (!item)
        return 0;
    for (int series = 1; series <= SeriesCount(); ++series)
        if (builder_->SeriesPlottable(series) == item->plottable())
            return series;
    return 0;
}

bool CChartControl::PickReference(int series) {
    // Returns false, picking nothing, when no picker is set or the series number is outside 1 to
    // SeriesCount().
    if (!referencePicker_ || series < 1 || series > SeriesCount())
        return false;
    // A copy: picking redraws the graph, which sets the picker anew.
    const std::function<void(int)> pick = referencePicker_;
    // Calling the copy keeps the callable alive even if the redraw replaces `referencePicker_`
    // while it runs.
    pick(series);
    return true;
}

void CChartControl::ReferencePicker(std::function<void(int series)> pick) {
    referencePicker_ = std::move(pick);
    // The series menu offers a reference choice only while a picker is set.
    menu_->Offered(referencePicker_ != nullptr);
}

CChartControl::~CChartControl() {
    // The plot reads the row labels through its ticker: let it go before the grid.
    navigation_ = nullptr; // a child of the plot
    delete plot_;
    plot_ = nullptr;
}

void CChartControl::FillSampleData() {
    // Five rows by four columns of sample values; the counts are set before FillSample so the grid
    // already has that shape.
    RowCount(5);
    ColumnCount(4);
    grid_.FillSample();
    Changed(Change::Chart);
}

// --- Data grid ---

void CChartControl::RowCount(int count) {
    // When the grid reports no resize, nothing else changes and no refresh is queued.
    if (!grid_.ResizeRows(count))
        return;
    // The current row and the selection follow the shrink; for example, with row_ 7 and count 5,
    // row_ becomes 5, and a selected row 6 is dropped.
    row_ = std::min(row_, count);
    if (selected_.row > count)
        selected_ = {};
    Changed(Change::Chart);
}

void CChartControl::ColumnCount(int count) {
    if (!grid_.ResizeColumns(count))
        return;
    // Per-series look vectors are sized by column count; new entries get width 0, the default
    // colour and a solid line.
    look_.penWidths.resize(static_cast<std::size_t>(count), 0);
    look_.seriesColours.resize(static_cast<std::size_t>(count));
    look_.seriesStyles.resize(static_cast<std::size_t>(count), ChartPenStyle::Solid);
    column_ = std::min(column_, count);
    // The series count may fall with the column count, so a selection on a series that is gone is
    // cleared.
    if (selected_.series > SeriesCount())
        selected_ = {};
    Changed(Change::Chart);
}

void CChartControl::RowLabel(const QString& label) {
    // Labels grow on demand: with row_ 3 and one label, the list is resized to three before index
    // 2 is written.
    if (grid_.rowLabels.size() < row_)
        grid_.rowLabels.resize(row_);
    grid_.rowLabels[row_ - 1] = label;
    Changed(Change::Chart);
}

void CChartControl::ColumnLabel(const QString& label) {
    grid_.columnLabels[column_ - 1] = label;
    Changed(Change::Chart);
}

std::optional<double> CChartControl::Data() const {
    const double value =
        grid_.columns[static_cast<std::size_t>(column_ - 1)].Value(static_cast<std::size_t>(row_ - 1));
    // Both an unset cell and a cell that was given a non-finite value read back as nullopt,
    // because Data(double) stores those as NaN.
    if (std::isnan(value))
        return std::nullopt;
    return value;
}

void CChartControl::Data(std::string_view text) {
    // Text that does not parse as a number unsets the cell.
    Data(NumberConversion::ToDouble(text).value_or(Unset));
}

void CChartControl::Data(double value) {
    grid_.columns[static_cast<std::size_t>(column_ - 1)].Set(static_cast<std::size_t>(row_ - 1),
                                                             std::isfinite(value) ? value : Unset);
    Changed(Change::Chart);
}

void CChartControl::ColumnSeries(int column, std::shared_ptr<const ChartValues> values, std::size_t count,
                                 std::shared_ptr<const std::vector<double>> keys, double scale) {
    // The column takes shared values and keys as a whole, with `count` and `scale` passed on,
    // rather than cell by cell.
    grid_.Whole(column, std::move(values), count, std::move(keys), scale);
    Changed(Change::Chart);
}

QString CChartControl::DataPointLabel(int series, int dataPoint) const {
    // XY series are labelled by their X column, 2·series−1; for example, series 2 uses column 3.
    SeriesIndex(series); // throws for a series the chart does not have
    // An XY series is labelled by the column giving its X.
    return grid_.PointLabel(look_.chartType == ChartKind::XY ? 2 * series - 1 : series, dataPoint);
}

// --- Look ---

std::size_t CChartControl::AxisIndex(int axis) {
    // Only axes 0 and 1 exist; the result indexes the two-element per-axis style arrays.
    if (axis != 0 && axis != 1)
        throw std::out_of_range("axis " + std::to_string(axis) + " does not exist");
    return static_cast<std::size_t>(axis);
}

void CChartControl::Kind(ChartKind kind) {
    look_.chartType = kind;
    // Changing the kind can change how many series the columns make, so a selection beyond the new
    // count is dropped.
    if (selected_.series > SeriesCount())
        selected_ = {};
    Changed(Change::Chart);
}

void CChartControl::AxisGridMajorPenStyle(int axis, int style) {
    const std::size_t index = AxisIndex(axis);
    look_.gridStyle[index] = ChartCodes::From(style, ChartPenStyle::DashDitDit, "pen style");
    Changed(Change::Chart);
}

void CChartControl::AxisTickStyle(int axis, int style) {
    const std::size_t index = AxisIndex(axis);
    look_.tickStyle[index] = ChartCodes::From(style, ChartTickStyle::Outside, "tick style");
    Changed(Change::Chart);
}

int CChartControl::PaneCount() {
    // A pending rebuild runs first so the builder's panes reflect the current settings.
    if (chartDirty_)
        Refresh();
    return builder_->Panes().Count();
}

std::size_t CChartControl::SeriesIndex(int series) const {
    // Turns a 1-based series number into an index into the per-series look vectors, throwing for
    // anything outside 1 to SeriesCount().
    if (series < 1 || series > SeriesCount())
        throw std::out_of_range("series " + std::to_string(series) + " does not exist");
    return static_cast<std::size_t>(series - 1);
}

void CChartControl::SeriesPenStyle(int series, int style) {
    const std::size_t index = SeriesIndex(series);
    // Zero is refused for a series line, unlike the grid-line style above, which passes straight
    // to ChartCodes::From.
    if (style == 0)
        throw std::invalid_argument("a series line cannot have pen style 0");
    look_.seriesStyles[index] = ChartCodes::From(style, ChartPenStyle::DashDitDit, "pen style");
    Changed(Change::Chart);
}

void CChartControl::SeriesPenWidth(int series, int width) {
    const std::size_t index = SeriesIndex(series);
    if (width < 0 || width > MaxCount)
        throw std::out_of_range("pen width " + std::to_string(width) + " is outside 0 to 32767");
    look_.penWidths[index] = width;
    Changed(Change::Chart);
}

// --- Selection ---

void CChartControl::SelectPart(int partType, int series, int dataPoint, int, int) {
    // Only data points can be selected; the last two arguments are ignored. A valid choice redraws
    // only the marker.
    if (partType != PartDataPoint)
        throw std::invalid_argument("part type " + std::to_string(partType) + " cannot be selected");
    SeriesIndex(series); // throws for a series the chart does not have
    grid_.CheckRow(dataPoint);
    selected_ = {series, dataPoint};
    Changed(Change::Marker);
}

void CChartControl::OnClick(QMouseEvent* event) {
    // SelectPointAt emits a signal whose handler may delete this control, so the control's
    // survival is checked before anything else is touched.
    const QPointer<CChartControl> alive(this);
    // The point first: placing a cursor may bring the readout and so move the plot.
    SelectPointAt(event);
    if (!alive)
        return;
    // A click on a chart over time puts cursor 1 there, with Shift cursor 2 (cursor 1 when none).
    if (!builder_->Zoomable() || chartDirty_)
        return;
    const int pane = builder_->Panes().PaneAt(event->position());
    if (pane < 0)
        return;
    // The clicked pixel is turned into time on that pane's X axis and then moved to the nearest
    // sample of the shown series.
    const double time = ChartReadings::NearestSampleTime(
        SeriesViews(), builder_->Panes().X(pane)->pixelToCoord(event->position().x()));
    cursors_->Click(time, event->modifiers().testFlag(Qt::ShiftModifier));
}

void CChartControl::SelectPointAt(QMouseEvent* event) {
    // Point selection needs selections allowed, series selection off and the left button; a click
    // off any series gives row 0 and selects nothing.
    if (!allowSelections_ || allowSeriesSelection_ || event->button() != Qt::LeftButton)
        return;
    try {
        const int series = builder_->SeriesAt(event->position());
        const int row = series > 0 ? builder_->NearestRow(series, event->position()) : 0;
        if (row <= 0)
            return;
        int flags = 0;
        if (event->modifiers().testFlag(Qt::ShiftModifier))
            flags |= MouseFlagShift;
        if (event->modifiers().testFlag(Qt::ControlModifier))
            flags |= MouseFlagControl;
        const ChartPoint previous = selected_;
        selected_ = {series, row};
        int cancel = 0;
        const QPointer<CChartControl> alive(this);
        // A handler can veto by setting `cancel` to nonzero, which restores the previous
        // selection; the marker is redrawn in either case.
        emit PointSelected(series, row, flags, &cancel);
        if (!alive)
            return;
        if (cancel != 0)
            selected_ = previous;
        Changed(Change::Marker);
    } catch (const std::exception& e) {
        MDebug::ErrorMessage(std::string("CChartControl::PointSelected - ") + e.what());
    }
}

bool CChartControl::OnKey(QKeyEvent* event) {
    // Returns whether the cursors used the key, so ChartNavigation can handle it otherwise.
    return cursors_->Key(event->key(), event->modifiers().testFlag(Qt::ShiftModifier), SeriesViews(),
                         builder_->Zoomable());
}

// Series without a view are skipped, so positions in the result are not series numbers.
std::vector<const ChartSeriesView*> CChartControl::SeriesViews() const {
    std::vector<const ChartSeriesView*> views;
    for (int series = 1; series <= SeriesCount(); ++series)
        if (const ChartSeriesView* view = builder_->SeriesView(series))
            views.push_back(view);
    return views;
}

std::optional<double> CChartControl::CursorTime(int cursor) const {
    return cursors_->Time(cursor);
}

void CChartControl::ShowCursors(std::optional<double> first, std::optional<double> second) {
    cursors_->Show(first, second);
}

const std::vector<ChartReadoutRow>& CChartControl::ReadoutRows() const {
    return cursors_->Rows();
}

bool CChartControl::ReadoutWanted() const {
    // The readout appears only while cursor 1 is placed and the chart is not XY.
    return cursors_->First().has_value() && look_.chartType != ChartKind::XY;
}

void CChartControl::UpdateCursors(bool repaint) {
    // Showing or hiding the readout changes the plot's width and whether the legend is drawn (see
    // Rebuild), so it needs a full rebuild, not just a replot.
    if (ReadoutWanted() != readoutShown_) {
        // The readout comes or goes: the plot narrows or widens, and the legend gives way to it.
        readoutShown_ = ReadoutWanted();
        LayOut();
        Changed(Change::Chart);
    }
    if (!chartDirty_)
        builder_->PlaceCursors(cursors_->First(), cursors_->Second()); // else the rebuild places them
    std::vector<ChartReadoutRow> rows;
    std::vector<const ChartSeriesView*> views; // per series, unlike SeriesViews()
    for (int series = 1; readoutShown_ && series <= SeriesCount(); ++series) {
        // One entry per series, null included, so views and rows stay aligned by series.
        views.push_back(builder_->SeriesView(series));
        const QCPAbstractPlottable* plottable = builder_->SeriesPlottable(series);
        ChartReadoutRow& row = rows.emplace_back();
        row.colour = plottable ? plottable->brush().color() : QColor();
        const auto index = static_cast<std::size_t>(series - 1);
        if (index < look_.seriesNames.size()) {
            row.lap = look_.seriesNames[index].lap;
            row.channel = look_.seriesNames[index].channel;
        } else {
            // Without series names, the column label stands in as the lap; QList::value gives an
            // empty string past the end.
            row.lap = grid_.columnLabels.value(series - 1);
        }
    }
    cursors_->Read(std::move(rows), views);
    if (readoutShown_)
        readout_->Show(*cursors_->First(), cursors_->Second(), cursors_->Rows(), grid_.KeyDecimals());
    // Rebuild passes false because it replots the whole plot itself.
    if (repaint && !chartDirty_ && isVisible())
        builder_->ReplotMarker();
}

std::pair<double, double> CChartControl::TimeRange() {
    // Refreshing first makes the range come from the current data rather than a stale build.
    if (chartDirty_)
        Refresh();
    const QCPRange range = builder_->KeyRange();
    return {range.lower, range.upper};
}

void CChartControl::ShowTimeRange(double low, double high) {
    // Ignored for non-finite bounds, an empty or reversed range (5 to 5, say) or an XY chart.
    if (!std::isfinite(low) || !std::isfinite(high) || !(low < high) || look_.chartType == ChartKind::XY)
        return;
    // Stored even while dirty so the pending rebuild applies it.
    timeZoom_ = std::make_pair(low, high);
    if (chartDirty_)
        return; // the rebuild shows it
    builder_->ShowKeyRange({low, high});
    if (isVisible())
        plot_->replot(QCustomPlot::rpQueuedReplot);
}

void CChartControl::LayOut() {
    const QRect area = rect();
    if (area.isEmpty())
        return;
    if (!readoutShown_) {
        readout_->hide();
        plot_->setGeometry(area);
        return;
    }
    // One width whether one cursor or two: the plot does not jump when the second comes.
    const int width = std::clamp(static_cast<int>(area.width() * 0.36), std::min(200, area.width() / 2), 560);
    plot_->setGeometry(area.adjusted(0, 0, -width, 0));
    readout_->setGeometry(area.right() + 1 - width, area.top(), width, area.height());
    readout_->show();
}

// --- Painting ---

void CChartControl::Changed(Change change) {
    (change == Change::Chart ? chartDirty_ : markerDirty_) = true;
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    // Queued, so many setters in one turn lead to one refresh.
    QMetaObject::invokeMethod(this, &CChartControl::RunQueuedRefresh, Qt::QueuedConnection);
}

void CChartControl::RunQueuedRefresh() {
    // Cleared before the work so that changes made during the refresh queue another.
    refreshQueued_ = false;
    // A hidden chart waits for its showing (showEvent queues the refresh again).
    if (!isVisible())
        return;
    if (chartDirty_) {
        Rebuild();
    } else if (markerDirty_) {
        markerDirty_ = false;
        builder_->PlaceMarker(grid_, selected_);
        builder_->ReplotMarker();
    }
}

void CChartControl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Work postponed while hidden is queued again now, unless a refresh is already queued.
    if ((chartDirty_ || markerDirty_) && !refreshQueued_) {
        refreshQueued_ = true;
        QMetaObject::invokeMethod(this, &CChartControl::RunQueuedRefresh, Qt::QueuedConnection);
    }
}

void CChartControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The plot cannot paint into an empty buffer (Qt warns at every try): keep it hidden while
    // the control has no area, and bring it up to date when it gets one again.
    const bool empty = rect().isEmpty();
    // Hiding the plot while the control has no area avoids painting into an empty buffer.
    plot_->setVisible(!empty);
    if (!empty) {
        LayOut();
        if (chartDirty_ || markerDirty_)
            Changed(chartDirty_ ? Change::Chart : Change::Marker);
    }
}

void CChartControl::Rebuild() {
    if (rect().isEmpty()) {
        // Kept dirty so the rebuild happens once the control has an area.
        chartDirty_ = true; // built when the control gets an area (resizeEvent)
        return;
    }
    try {
        // A hidden control gets its resize events only when shown: size the plot here so a
        // refresh before the first showing (a screenshot, a test) lays out at the right size.
        LayOut();
        // Keeps the plot's viewport in step with the geometry LayOut just gave it.
        if (plot_->viewport() != plot_->rect())
            plot_->setViewport(plot_->rect());
        // The readout lists every series with its colour: the legend gives way to it.
        ChartLook look = look_;
        look.showLegend = look_.showLegend && !readoutShown_;
        builder_->Build(grid_, look, selected_);
        // Cleared only after Build succeeds; if it throws, the chart stays dirty and the next
        // refresh tries again.
        chartDirty_ = markerDirty_ = false;
        if (timeZoom_ && builder_->Zoomable())
            builder_->ShowKeyRange({timeZoom_->first, timeZoom_->second});
        // Runs after the flags are cleared, so it places the cursors on the new plot.
        UpdateCursors(false);
        plot_->replot(QCustomPlot::rpQueuedRefresh);
    } catch (const std::exception& e) {
        MDebug::ErrorMessage(std::string("CChartControl::Refresh - ") + e.what());
    }
}

void CChartControl::ShowNothing() {
    // Shrinks to one cell before pointing at it, so row_ and column_ are valid when the empty
    // label and unset value are written.
    RowCount(1);
    ColumnCount(1);
    Column(1);
    ColumnLabel(QString());
    Row(1);
    RowLabel(QString());
    Data(std::string_view()); // not a number: the cell is unset
    SeriesNames({}, look_.panePerChannel);
    ShowCursors(std::nullopt, std::nullopt);
}

std::optional<QPointF> CChartControl::DataPointPosition(int series, int dataPoint) {
    // Either kind of change can move the point's pixel, so both flags force a refresh.
    if (chartDirty_ || markerDirty_)
        Refresh();
    return builder_->PointPixel(series, dataPoint);
}

QCPAbstractPlottable* CChartControl::SeriesPlottable(int series) {
    // Only a chart rebuild replaces plottables, so a marker-only change needs no refresh here.
    if (chartDirty_)
        Refresh();
    return builder_->SeriesPlottable(series);
}
