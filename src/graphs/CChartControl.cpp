#include "graphs/CChartControl.h"

#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "graphs/ChartNavigation.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QResizeEvent>
#include <QTreeWidget>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

constexpr double Unset = std::numeric_limits<double>::quiet_NaN();

void CheckCount(int count, const char* what) {
    if (count < 1 || count > CChartControl::MaxCount)
        throw std::out_of_range(std::string(what) + " " + std::to_string(count) + " is outside 1 to 32767");
}

std::size_t AxisIndex(int axis) {
    if (axis != 0 && axis != 1)
        throw std::out_of_range("axis " + std::to_string(axis) + " does not exist");
    return static_cast<std::size_t>(axis);
}

} // namespace

CChartControl::CChartControl(QWidget* parent) : QWidget(parent), plot_(new QCustomPlot(this)) {
    plot_->setGeometry(rect());
    plot_->setFocusPolicy(Qt::StrongFocus);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(plot_);

    builder_ = std::make_unique<ChartPlotBuilder>(*plot_, grid_);
    readout_ = new ChartReadout(this);
    readout_->hide();
    // Clicks are hit-tested here rather than through QCustomPlot's click signals, which go to
    // whatever lies on top (an axis line at the plot's edge, the marker) instead of the series.
    navigation_ = new ChartNavigation(*plot_, *builder_);
    navigation_->clicked = [this](QMouseEvent* event) { OnClick(event); };
    navigation_->keyPressed = [this](QKeyEvent* event) { return OnKey(event); };
    navigation_->rangeChanged = [this](bool home) {
        const QCPRange range = builder_->KeyRange();
        timeZoom_.reset();
        if (!home)
            timeZoom_ = std::make_pair(range.lower, range.upper);
        emit TimeRangeChanged(range.lower, range.upper);
    };
    plot_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowSeriesMenu(LegendSeriesAt(at), plot_->mapToGlobal(at)); });
    QTreeWidget* table = readout_->Table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint& at) {
        // Readout line n is series n.
        ShowSeriesMenu(table->indexOfTopLevelItem(table->itemAt(at)) + 1, table->viewport()->mapToGlobal(at));
    });
    FillSampleData();
}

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
    if (!referencePicker_ || series < 1 || series > SeriesCount())
        return false;
    // A copy: picking redraws the graph, which sets the picker anew.
    const std::function<void(int)> pick = referencePicker_;
    pick(series);
    return true;
}

void CChartControl::ShowSeriesMenu(int series, QPoint global) {
    if (!referencePicker_ || series < 1)
        return;
    QMenu menu(this);
    const QAction* use = menu.addAction(QStringLiteral("Use as Reference"));
    const QPointer<CChartControl> alive(this);
    if (menu.exec(global) == use && alive)
        PickReference(series);
}

CChartControl::~CChartControl() {
    // The plot reads the row labels through its ticker: let it go before the grid.
    navigation_ = nullptr; // a child of the plot
    delete plot_;
    plot_ = nullptr;
}

void CChartControl::FillSampleData() {
    static constexpr double sample[5][4] = {
        {9, 4, 7, 2}, {6, 8, 3, 5}, {4, 10, 6, 7}, {7, 5, 9, 4}, {10, 7, 5, 8}};
    RowCount(5);
    ColumnCount(4);
    grid_.rowLabels.resize(5);
    for (int row = 1; row <= 5; ++row) {
        grid_.rowLabels[row - 1] = QStringLiteral("R%1").arg(row);
        for (int column = 1; column <= 4; ++column)
            grid_.columns[static_cast<std::size_t>(column - 1)].Set(static_cast<std::size_t>(row - 1),
                                                                    sample[row - 1][column - 1]);
    }
    for (int column = 1; column <= 4; ++column)
        grid_.columnLabels[column - 1] = QStringLiteral("C%1").arg(column);
    Changed(Change::Chart);
}

// --- Data grid ---

void CChartControl::RowCount(int count) {
    CheckCount(count, "row count");
    if (count == grid_.rowCount)
        return;
    grid_.rowCount = count;
    // Growing costs nothing: cells past a column's end read unset until written.
    for (ChartColumn& column : grid_.columns)
        column.Truncate(static_cast<std::size_t>(count));
    if (grid_.rowLabels.size() > count)
        grid_.rowLabels.resize(count);
    row_ = std::min(row_, count);
    if (selected_.row > count)
        selected_ = {};
    Changed(Change::Chart);
}

void CChartControl::ColumnCount(int count) {
    CheckCount(count, "column count");
    if (count == grid_.ColumnCount())
        return;
    grid_.columns.resize(static_cast<std::size_t>(count));
    grid_.columnLabels.resize(count);
    look_.penWidths.resize(static_cast<std::size_t>(count), 0);
    look_.seriesColours.resize(static_cast<std::size_t>(count));
    look_.seriesStyles.resize(static_cast<std::size_t>(count), ChartPenStyle::Solid);
    column_ = std::min(column_, count);
    if (selected_.series > SeriesCount())
        selected_ = {};
    Changed(Change::Chart);
}

void CChartControl::CheckRow(int row) const {
    if (row < 1 || row > grid_.rowCount)
        throw std::out_of_range("row " + std::to_string(row) + " is outside the grid");
}

void CChartControl::CheckColumn(int column) const {
    if (column < 1 || column > grid_.ColumnCount())
        throw std::out_of_range("column " + std::to_string(column) + " is outside the grid");
}

void CChartControl::Row(int row) {
    CheckRow(row);
    row_ = row;
}

void CChartControl::Column(int column) {
    CheckColumn(column);
    column_ = column;
}

QString CChartControl::RowLabel() const {
    return grid_.RowLabelOf(row_);
}

void CChartControl::RowLabel(const QString& label) {
    if (grid_.rowLabels.size() < row_)
        grid_.rowLabels.resize(row_);
    grid_.rowLabels[row_ - 1] = label;
    Changed(Change::Chart);
}

void CChartControl::NumberedRows(bool numbered) {
    grid_.numberedRows = numbered;
    Changed(Change::Chart);
}

QString CChartControl::ColumnLabel() const {
    return grid_.columnLabels.at(column_ - 1);
}

void CChartControl::ColumnLabel(const QString& label) {
    grid_.columnLabels[column_ - 1] = label;
    Changed(Change::Chart);
}

std::optional<double> CChartControl::Data() const {
    const double value =
        grid_.columns[static_cast<std::size_t>(column_ - 1)].Value(static_cast<std::size_t>(row_ - 1));
    if (std::isnan(value))
        return std::nullopt;
    return value;
}

void CChartControl::Data(std::string_view text) {
    Data(NumberConversion::ToDouble(text).value_or(Unset));
}

void CChartControl::Data(double value) {
    grid_.columns[static_cast<std::size_t>(column_ - 1)].Set(static_cast<std::size_t>(row_ - 1),
                                                             std::isfinite(value) ? value : Unset);
    Changed(Change::Chart);
}

void CChartControl::ColumnSeries(int column, std::shared_ptr<const ChartValues> values, std::size_t count,
                                 std::shared_ptr<const std::vector<double>> keys, double scale) {
    CheckColumn(column);
    if (values)
        count = std::min(count, values->Size());
    else
        count = 0;
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::out_of_range("a column of " + std::to_string(count) + " values is too long");
    if (keys && keys->size() < count)
        throw std::invalid_argument("a column of " + std::to_string(count) + " values has only " +
                                    std::to_string(keys->size()) + " keys");
    if (!std::isfinite(scale))
        throw std::invalid_argument("the scale of a column is not a number");
    grid_.columns[static_cast<std::size_t>(column - 1)].Whole(std::move(values), count, std::move(keys),
                                                              scale);
    grid_.rowCount = std::max(grid_.rowCount, static_cast<int>(count));
    Changed(Change::Chart);
}

QString CChartControl::DataPointLabel(int series, int dataPoint) const {
    if (series < 1 || series > SeriesCount())
        throw std::out_of_range("series " + std::to_string(series) + " does not exist");
    CheckRow(dataPoint);
    // An XY series is labelled by the column giving its X.
    const int column = look_.chartType == ChartKind::XY ? 2 * series - 1 : series;
    const ChartColumn& source = grid_.columns[static_cast<std::size_t>(column - 1)];
    const auto at = static_cast<std::size_t>(dataPoint - 1);
    if (source.HasKeys() && at < source.Count())
        return ChartGrid::KeyLabel(source.Key(at), source.KeyDecimals());
    return grid_.RowLabelOf(dataPoint);
}

// --- Look ---

void CChartControl::ChartType(int type) {
    look_.chartType = ChartCodes::KindFrom(type);
    if (selected_.series > SeriesCount())
        selected_ = {};
    Changed(Change::Chart);
}

void CChartControl::ShowLegend(bool show) {
    look_.showLegend = show;
    Changed(Change::Chart);
}

void CChartControl::LegendLocationType(int location) {
    look_.legendLocation = ChartCodes::From(location, ChartLegendPlace::Custom, "legend location");
    Changed(Change::Chart);
}

void CChartControl::LegendHorzAlignment(int alignment) {
    look_.legendAlignment = ChartCodes::From(alignment, ChartLegendAlignment::Centre, "legend alignment");
    Changed(Change::Chart);
}

void CChartControl::BackdropFillColor(const QColor& colour) {
    look_.backdropColor = colour;
    Changed(Change::Chart);
}

void CChartControl::BackdropFillStyle(int style) {
    look_.backdropStyle = ChartCodes::From(style, ChartFill::Brush, "fill style");
    Changed(Change::Chart);
}

void CChartControl::PlotBackdropFillColor(const QColor& colour) {
    look_.plotColor = colour;
    Changed(Change::Chart);
}

void CChartControl::PlotBackdropFillStyle(int style) {
    look_.plotStyle = ChartCodes::From(style, ChartFill::Brush, "fill style");
    Changed(Change::Chart);
}

int CChartControl::AxisGridMajorPenStyle(int axis) const {
    return ChartCodes::Code(look_.gridStyle[AxisIndex(axis)]);
}

void CChartControl::AxisGridMajorPenStyle(int axis, int style) {
    const std::size_t index = AxisIndex(axis);
    look_.gridStyle[index] = ChartCodes::From(style, ChartPenStyle::DashDitDit, "pen style");
    Changed(Change::Chart);
}

int CChartControl::AxisTickStyle(int axis) const {
    return ChartCodes::Code(look_.tickStyle[AxisIndex(axis)]);
}

void CChartControl::AxisTickStyle(int axis, int style) {
    const std::size_t index = AxisIndex(axis);
    look_.tickStyle[index] = ChartCodes::From(style, ChartTickStyle::Outside, "tick style");
    Changed(Change::Chart);
}

void CChartControl::WallPenStyle(int style) {
    look_.wallStyle = ChartCodes::From(style, ChartPenStyle::DashDitDit, "pen style");
    Changed(Change::Chart);
}

QString CChartControl::AxisTitle(int axis) const {
    return look_.axisTitles[AxisIndex(axis)];
}

void CChartControl::AxisTitle(int axis, const QString& title) {
    look_.axisTitles[AxisIndex(axis)] = title;
    Changed(Change::Chart);
}

void CChartControl::EqualScales(bool equal) {
    look_.equalScales = equal;
    Changed(Change::Chart);
}

void CChartControl::ReferenceRings(std::vector<ChartRing> rings) {
    look_.rings = std::move(rings);
    Changed(Change::Chart);
}

void CChartControl::SeriesNames(std::vector<ChartSeriesName> names, bool panePerChannel) {
    look_.seriesNames = std::move(names);
    look_.panePerChannel = panePerChannel;
    Changed(Change::Chart);
}

int CChartControl::PaneCount() {
    if (chartDirty_)
        Refresh();
    return builder_->Panes().Count();
}

int CChartControl::SeriesCount() const {
    return ChartPlotBuilder::SeriesCount(look_.chartType, grid_.ColumnCount());
}

int CChartControl::SeriesPenWidth(int series) const {
    if (series < 1 || series > SeriesCount())
        throw std::out_of_range("series " + std::to_string(series) + " does not exist");
    return look_.penWidths[static_cast<std::size_t>(series - 1)];
}

void CChartControl::CheckSeries(int series) const {
    if (series < 1 || series > SeriesCount())
        throw std::out_of_range("series " + std::to_string(series) + " does not exist");
}

QColor CChartControl::SeriesColor(int series) const {
    CheckSeries(series);
    return look_.seriesColours[static_cast<std::size_t>(series - 1)];
}

void CChartControl::SeriesColor(int series, const QColor& colour) {
    CheckSeries(series);
    look_.seriesColours[static_cast<std::size_t>(series - 1)] = colour;
    Changed(Change::Chart);
}

int CChartControl::SeriesPenStyle(int series) const {
    CheckSeries(series);
    return ChartCodes::Code(look_.seriesStyles[static_cast<std::size_t>(series - 1)]);
}

void CChartControl::SeriesPenStyle(int series, int style) {
    CheckSeries(series);
    if (style == 0)
        throw std::invalid_argument("a series line cannot have pen style 0");
    look_.seriesStyles[static_cast<std::size_t>(series - 1)] =
        ChartCodes::From(style, ChartPenStyle::DashDitDit, "pen style");
    Changed(Change::Chart);
}

void CChartControl::SeriesPenWidth(int series, int width) {
    CheckSeries(series);
    if (width < 0 || width > MaxCount)
        throw std::out_of_range("pen width " + std::to_string(width) + " is outside 0 to 32767");
    look_.penWidths[static_cast<std::size_t>(series - 1)] = width;
    Changed(Change::Chart);
}

// --- Selection ---

void CChartControl::AllowSelections(bool allow) {
    allowSelections_ = allow;
}

void CChartControl::AllowSeriesSelection(bool allow) {
    allowSeriesSelection_ = allow;
}

void CChartControl::SelectPart(int partType, int series, int dataPoint, int, int) {
    if (partType != PartDataPoint)
        throw std::invalid_argument("part type " + std::to_string(partType) + " cannot be selected");
    if (series < 1 || series > SeriesCount())
        throw std::out_of_range("series " + std::to_string(series) + " does not exist");
    CheckRow(dataPoint);
    selected_ = {series, dataPoint};
    Changed(Change::Marker);
}

void CChartControl::OnClick(QMouseEvent* event) {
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
    const double time = ChartReadings::NearestSampleTime(
        SeriesViews(), builder_->Panes().X(pane)->pixelToCoord(event->position().x()));
    if (event->modifiers().testFlag(Qt::ShiftModifier) && cursor1_)
        cursor2_ = time;
    else
        cursor1_ = time;
    UpdateCursors();
    SignalCursors();
}

void CChartControl::SelectPointAt(QMouseEvent* event) {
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
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // One sample along; with Shift the second cursor.
        std::optional<double>& cursor =
            event->modifiers().testFlag(Qt::ShiftModifier) && cursor2_ ? cursor2_ : cursor1_;
        if (!cursor || !builder_->Zoomable())
            return false;
        if (const auto next = ChartReadings::NextSampleTime(SeriesViews(), *cursor,
                                                            event->key() == Qt::Key_Right ? 1 : -1)) {
            cursor = *next;
            UpdateCursors();
            SignalCursors();
        }
        return true;
    }
    case Qt::Key_Escape:
        if (cursor2_)
            cursor2_.reset();
        else if (cursor1_)
            cursor1_.reset();
        else
            return false;
        UpdateCursors();
        SignalCursors();
        return true;
    default:
        return false;
    }
}

std::vector<const ChartSeriesView*> CChartControl::SeriesViews() const {
    std::vector<const ChartSeriesView*> views;
    for (int series = 1; series <= SeriesCount(); ++series)
        if (const ChartSeriesView* view = builder_->SeriesView(series))
            views.push_back(view);
    return views;
}

int CChartControl::TimeDecimals() const {
    for (const ChartColumn& column : grid_.columns)
        if (column.HasKeys())
            return column.KeyDecimals();
    return 0;
}

std::optional<double> CChartControl::CursorTime(int cursor) const {
    if (cursor != 1 && cursor != 2)
        throw std::out_of_range("cursor " + std::to_string(cursor) + " does not exist");
    return cursor == 1 ? cursor1_ : cursor2_;
}

void CChartControl::ShowCursors(std::optional<double> first, std::optional<double> second) {
    if (first && !std::isfinite(*first))
        first.reset();
    if (second && !std::isfinite(*second))
        second.reset();
    if (!first)
        second.reset();
    if (first == cursor1_ && second == cursor2_)
        return;
    cursor1_ = first;
    cursor2_ = second;
    UpdateCursors();
}

void CChartControl::SignalCursors() {
    constexpr double None = std::numeric_limits<double>::quiet_NaN();
    emit CursorsChanged(cursor1_.value_or(None), cursor2_.value_or(None));
}

bool CChartControl::ReadoutWanted() const {
    return cursor1_.has_value() && look_.chartType != ChartKind::XY;
}

void CChartControl::UpdateCursors(bool repaint) {
    if (!cursor1_)
        cursor2_.reset();
    if (ReadoutWanted() != readoutShown_) {
        // The readout comes or goes: the plot narrows or widens, and the legend gives way to it.
        readoutShown_ = ReadoutWanted();
        LayOut();
        Changed(Change::Chart);
    }
    if (!chartDirty_)
        builder_->PlaceCursors(cursor1_, cursor2_); // else the rebuild places them
    readoutRows_.clear();
    if (readoutShown_) {
        for (int series = 1; series <= SeriesCount(); ++series) {
            const ChartSeriesView* view = builder_->SeriesView(series);
            const QCPAbstractPlottable* plottable = builder_->SeriesPlottable(series);
            ChartReadoutRow row;
            row.colour = plottable ? plottable->brush().color() : QColor();
            const auto index = static_cast<std::size_t>(series - 1);
            if (index < look_.seriesNames.size()) {
                row.lap = look_.seriesNames[index].lap;
                row.channel = look_.seriesNames[index].channel;
            } else {
                row.lap = grid_.columnLabels.value(series - 1);
            }
            if (view)
                row.reading = ChartReadings::Read(*view, *cursor1_, cursor2_);
            readoutRows_.push_back(std::move(row));
        }
        readout_->Show(*cursor1_, cursor2_, readoutRows_, TimeDecimals());
    }
    if (repaint && !chartDirty_ && isVisible())
        builder_->ReplotMarker();
}

std::pair<double, double> CChartControl::TimeRange() {
    if (chartDirty_)
        Refresh();
    const QCPRange range = builder_->KeyRange();
    return {range.lower, range.upper};
}

void CChartControl::ShowTimeRange(double low, double high) {
    if (!std::isfinite(low) || !std::isfinite(high) || !(low < high) || look_.chartType == ChartKind::XY)
        return;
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
    QMetaObject::invokeMethod(this, &CChartControl::RunQueuedRefresh, Qt::QueuedConnection);
}

void CChartControl::RunQueuedRefresh() {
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
    plot_->setVisible(!empty);
    if (!empty) {
        LayOut();
        if (chartDirty_ || markerDirty_)
            Changed(chartDirty_ ? Change::Chart : Change::Marker);
    }
}

void CChartControl::Rebuild() {
    if (rect().isEmpty()) {
        chartDirty_ = true; // built when the control gets an area (resizeEvent)
        return;
    }
    try {
        // A hidden control gets its resize events only when shown: size the plot here so a
        // refresh before the first showing (a screenshot, a test) lays out at the right size.
        LayOut();
        if (plot_->viewport() != plot_->rect())
            plot_->setViewport(plot_->rect());
        // The readout lists every series with its colour: the legend gives way to it.
        ChartLook look = look_;
        look.showLegend = look_.showLegend && !readoutShown_;
        builder_->Build(grid_, look, selected_);
        chartDirty_ = markerDirty_ = false;
        if (timeZoom_ && builder_->Zoomable())
            builder_->ShowKeyRange({timeZoom_->first, timeZoom_->second});
        UpdateCursors(false);
        plot_->replot(QCustomPlot::rpQueuedRefresh);
    } catch (const std::exception& e) {
        MDebug::ErrorMessage(std::string("CChartControl::Refresh - ") + e.what());
    }
}

void CChartControl::ShowNothing() {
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

void CChartControl::Refresh() {
    Rebuild();
}

std::optional<QPointF> CChartControl::DataPointPosition(int series, int dataPoint) {
    if (chartDirty_ || markerDirty_)
        Refresh();
    return builder_->PointPixel(series, dataPoint);
}

QCPAbstractPlottable* CChartControl::SeriesPlottable(int series) {
    if (chartDirty_)
        Refresh();
    return builder_->SeriesPlottable(series);
}
