#include "dialogs/frmLapsStartRow.h"

#include "analysis/SessionSignal.h"
#include "diagnostics/MDebug.h"
#include "dialogs/CListManager.h"
#include "dialogs/CRowList.h"
#include "dialogs/DialogControls.h"
#include "graphs/CChartControl.h"
#include "graphs/ChartData.h"
#include "graphs/ChartReadout.h"
#include "platform/TextCodec.h"
#include "platform/Twips.h"
#include "session/CDataSource.h"
#include "session/CLap.h"
#include "session/ChannelField.h"
#include "session/RowFields.h"

#include <QApplication>
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QStringList>
#include <QTimer>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using DialogControls::BoldLabel;
using DialogControls::Button;

// Where and how big the window is each time it is loaded, and where its controls sit, in twips.
constexpr int WindowTop = 3000;
constexpr double WindowLeftShare = 0.7; // of the environment panel's width
constexpr int WindowWidth = 13000;
constexpr int WindowHeight = 8400;

struct Place {
    int left, top, width, height;
};
constexpr Place Label2Place{400, 120, 12000, 285};
constexpr Place Label1Place{400, 420, 12000, 285};
constexpr Place FramePlace{400, 840, 4440, 7000};
// Inside the frame.
constexpr Place ListPlace{120, 360, 2100, 6200};
constexpr Place SavePlace{2340, 360, 1980, 495};
constexpr Place UseDetectedPlace{2340, 960, 1980, 660}; // two lines
constexpr Place FirstRowNotePlace{2340, 1740, 1980, 2400};

// Lap 1's start is looked for in this many rows from the data start row: ten minutes at 1,000
// samples a second, many laps at any rate, and a bounded cost on a session of millions of rows.
constexpr std::size_t DetectionRows = 600000;
constexpr Place CancelPlace{2340, 6065, 1980, 495};
// Right of the frame.
constexpr Place ChartPlace{5040, 840, 7560, 7160};

constexpr int Margin = 400;
constexpr int FrameBottomMargin = 600; // 1.5 margins: the frame caption takes room at its top

constexpr int SeriesPenWidth = 10;

void SetPlace(QWidget* widget, const Place& place) {
    widget->setGeometry(Twips::ToPixelsX(place.left), Twips::ToPixelsY(place.top),
                        Twips::ToPixelsX(place.width), Twips::ToPixelsY(place.height));
}

int Top(const QWidget* widget) {
    return Twips::FromPixelsY(widget->y());
}
int Left(const QWidget* widget) {
    return Twips::FromPixelsX(widget->x());
}
int Height(const QWidget* widget) {
    return Twips::FromPixelsY(widget->height());
}

void CheckSize(int twips) {
    if (twips < 0)
        throw std::invalid_argument("a size of " + std::to_string(twips) + " twips is negative");
}

void SetHeight(QWidget* widget, int twips) {
    CheckSize(twips);
    widget->resize(widget->width(), Twips::ToPixelsY(twips));
}

void SetWidth(QWidget* widget, int twips) {
    CheckSize(twips);
    widget->resize(Twips::ToPixelsX(twips), widget->height());
}

// One layout step; a step that fails (a size would be negative) is skipped.
template <typename Step> void LayoutStep(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
        // a window too small for this step keeps the previous layout of that control
    }
}

} // namespace

frmLapsStartRow::frmLapsStartRow(QWidget* parent) : CDialogBase("frmLapsStartRow", {}, parent) {
    setWindowTitle(QStringLiteral("Set Laps Start Row"));
    setSizeGripEnabled(true);
}

frmLapsStartRow::~frmLapsStartRow() = default;

std::optional<std::int32_t> frmLapsStartRow::DisplayDialog(const LapCollection& cllLaps,
                                                           const std::vector<std::string>&,
                                                           std::int32_t lLapsStartRow,
                                                           std::int32_t lDataStartRow) {
    ChartChannels_ = {"RPM"};
    StartRow_ = lLapsStartRow;
    dataStartRow_ = lDataStartRow;
    ShowLapsStartRowForm(cllLaps);
    hide();
    if (!RunModal()) // loads the window also when filling failed before touching a control
        return std::nullopt;
    return StartRow_;
}

void frmLapsStartRow::Load(QWidget& body) {
    BuildControls(body);
    const int left = static_cast<int>(WindowLeftShare * PanelWidth());
    move(Twips::ToPixelsX(left), Twips::ToPixelsY(WindowTop));
    resize(Twips::ToPixelsX(WindowWidth), Twips::ToPixelsY(WindowHeight));
    // A hidden window gets its resize event only when shown: lay out for the size now.
    body.setGeometry(rect());
    ResizeMe();
    lstSelectStartRow->setAccessibleName(QStringLiteral("Rows"));
    MSChart1->setAccessibleName(QStringLiteral("RPM chart"));
}

void frmLapsStartRow::Unloaded() {
    ++reading_; // values still being read fill nothing
    detecting_ = false;
    if (busy_)
        QApplication::restoreOverrideCursor();
    busy_ = false;
    laps_.reset();
    rowValues_.reset();
    detectedPosition_.reset();
    SelectingFromList_ = false;
}

// The controls are placed by hand (twips), not by a layout.
void frmLapsStartRow::BuildControls(QWidget& body) {
    Label2 = BoldLabel(
        QStringLiteral("Click on the graph and/or scroll the list to determine the laps start row. "), &body);
    SetPlace(Label2, Label2Place);
    Label1 = BoldLabel(QStringLiteral("Then click 'Save Start Row' button."), &body);
    SetPlace(Label1, Label1Place);

    frameDataList = new QGroupBox(QStringLiteral("RPM"), &body);
    frameDataList->setAutoFillBackground(true);
    QPalette grey = frameDataList->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    frameDataList->setPalette(grey);
    SetPlace(frameDataList, FramePlace);

    lstSelectStartRow = new CRowList(frameDataList);
    SetPlace(lstSelectStartRow, ListPlace);
    cmdSaveLapsStart = Button(QStringLiteral("<-- Save Start Row"), frameDataList);
    SetPlace(cmdSaveLapsStart, SavePlace);
    cmdCancel = Button(QStringLiteral("Cancel"), frameDataList);
    SetPlace(cmdCancel, CancelPlace);
    // Named for what the signal shows, the car setting off: that is lap 1's start only after a
    // standing start.
    cmdUseDetected = Button(QStringLiteral("Car sets off\n(race start)"), frameDataList);
    cmdUseDetected->setAccessibleName(QStringLiteral("Car sets off (race start)"));
    SetPlace(cmdUseDetected, UseDetectedPlace);
    cmdUseDetected->setEnabled(false);
    // Entry 0 is kept like any other row; the file stores it as a word, since a stored 0 means
    // "not set" in files of earlier versions.
    lblFirstRowNote = new QLabel(QStringLiteral("Entry 0, the first data row, can be saved too: lap 1 then "
                                                "begins with the recording, and the file keeps it as "
                                                "LapsStartRow=%1.")
                                     .arg(QLatin1String(CDataSource::FirstDataRowValue.data(),
                                                        qsizetype(CDataSource::FirstDataRowValue.size()))),
                                 frameDataList);
    lblFirstRowNote->setWordWrap(true);
    lblFirstRowNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetPlace(lblFirstRowNote, FirstRowNotePlace);

    MSChart1 = new CChartControl(&body);
    SetPlace(MSChart1, ChartPlace);
    // A chart that cannot be filled shows nothing rather than the control's sample grid.
    MSChart1->ChartType(3); // 2D line
    MSChart1->ShowLegend(false);
    MSChart1->BackdropFillColor(QColor(255, 255, 255));
    MSChart1->BackdropFillStyle(1);
    MSChart1->RowCount(1);
    MSChart1->ColumnCount(1);
    MSChart1->Row(1);
    MSChart1->Column(1);
    MSChart1->Data(std::numeric_limits<double>::quiet_NaN());
    MSChart1->RowLabel(QString());
    MSChart1->ColumnLabel(QString());
    MSChart1->NumberedRows(true); // the RPM is drawn against the row numbers 1..n
    // The cursor names the list entry it stands on, and a click selects that entry.
    MSChart1->Readout()->OverRows(0);

    // The chart reports the clicked point; the list selects the pressed entry before `pressed`
    // is emitted, for any mouse button.
    connect(MSChart1, &CChartControl::PointSelected, this, [this](int, int dataPoint, int, int*) {
        Guarded("MSChart1_PointSelected", [this, dataPoint] { MSChart1_PointSelected(dataPoint); });
    });
    connect(MSChart1, &CChartControl::CursorsChanged, this, [this](double first, double) {
        Guarded("MSChart1_CursorsChanged", [this, first] { MSChart1_CursorMoved(first); });
    });
    connect(lstSelectStartRow, &QAbstractItemView::pressed, this,
            [this] { Guarded("lstSelectStartRow_MouseDown", [this] { SelectChartPointFromList(); }); });
    connect(cmdSaveLapsStart, &QPushButton::clicked, this,
            [this] { Guarded("cmdSaveLapsStart_Click", [this] { cmdSaveLapsStart_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdUseDetected, &QPushButton::clicked, this,
            [this] { Guarded("cmdUseDetected_Click", [this] { cmdUseDetected_Click(); }); });
}

frmLapsStartRow::RowValues frmLapsStartRow::ReadRows(const std::shared_ptr<CLap>& lap) const {
    RowValues read = ReadRows(*lap, ChartChannels_.front());
    read.lap = lap;
    return read;
}

frmLapsStartRow::RowValues frmLapsStartRow::ReadRows(const CLap& lap, const std::string& channel) {
    RowValues read;
    read.hasSlot =
        lap.LapStartRow() >= 0 && static_cast<std::size_t>(lap.LapStartRow()) < lap.GetLapData().size();
    if (lap.ChannelMapping())
        read.field = ChannelField(*lap.ChannelMapping(), channel).value_or(-1);
    std::vector<float>& values = *read.values;
    if (read.hasSlot) // at most one value a row: no growing and copying of millions of values
        values.reserve(lap.GetLapData().size() - static_cast<std::size_t>(lap.LapStartRow()));
    bool first = true;
    lap.VisitChannel(channel, [&](std::size_t row, std::string_view text) {
        if (first) {
            read.firstRow = row;
            first = false;
        }
        // Rows are kept only from the first one that does not follow on.
        if (!read.rows && row != read.firstRow + values.size()) {
            read.rows = std::make_shared<std::vector<std::uint32_t>>();
            read.rows->reserve(values.size() + 1);
            for (std::size_t k = 0; k < values.size(); ++k)
                read.rows->push_back(static_cast<std::uint32_t>(read.firstRow + k));
        }
        if (read.rows)
            read.rows->push_back(static_cast<std::uint32_t>(row));
        // Single precision holds every RPM a logger writes; beyond its range a value stands at the edge.
        constexpr double Largest = std::numeric_limits<float>::max();
        const double value = CLap::ValueOf(text);
        values.push_back(std::isnan(value) ? std::numeric_limits<float>::quiet_NaN()
                                           : static_cast<float>(std::clamp(value, -Largest, Largest)));
    });
    if (values.capacity() - values.size() > values.size() / 8)
        values.shrink_to_fit();
    read.drawn = ChartValues::Of(std::shared_ptr<const std::vector<float>>(read.values));
    read.drawn->Prepare();
    return read;
}

void frmLapsStartRow::ShowLapsStartRowForm(const LapCollection& cllLaps) {
    try {
        laps_ = cllLaps;
        const std::shared_ptr<CLap>& lap = laps_->Item(1);
        if (!lap)
            throw std::invalid_argument("the session has no whole-session lap");
        EnsureLoaded();
        detectedPosition_.reset();
        detecting_ = false;
        cmdUseDetected->setEnabled(false);
        cmdUseDetected->setToolTip(QStringLiteral("Looking for the start of lap 1 in the signal"));
        // The values from the data start row on, read from a copy: the session's lap keeps its own
        // start row and what it has read.
        CLap from = *lap;
        from.LapStartRow(dataStartRow_);
        lap->LapStartRow(StartRow_);
        const std::size_t rows =
            from.GetLapData().size() -
            std::min(from.GetLapData().size(), static_cast<std::size_t>(std::max(dataStartRow_, 0)));
        const int request = ++reading_;
        if (rows < backgroundRows_) {
            RowValues read = ReadRows(from, ChartChannels_.front());
            read.lap = lap;
            ShowRows(std::move(read));
            return;
        }
        lstSelectStartRow->Clear();
        if (!busy_)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        busy_ = true;
        worker_.Run<RowValues>(
            [from = std::move(from), channel = ChartChannels_.front()] { return ReadRows(from, channel); },
            [this, request, lap](RowValues read) {
                if (request != reading_ || !IsLoaded() || !laps_ || laps_->Item(1) != lap)
                    return; // closed, or opened again since
                if (busy_)
                    QApplication::restoreOverrideCursor();
                busy_ = false;
                read.lap = lap;
                Guarded("ShowRows", [&] { ShowRows(std::move(read)); });
            });
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("frmLapsStartRow::ShowLapsStartRowForm- ") + error.what());
    }
}

void frmLapsStartRow::ShowRows(RowValues read) {
    rowValues_ = std::move(read);
    FillRowList();
    UpdateGraphDisplay();
    CListManager().SelectListItem(*lstSelectStartRow, StartRowPosition());
    QTimer::singleShot(0, this, [this] { Guarded("DetectStartRow", [this] { DetectStartRow(); }); });
}

// Entries "k - value" numbered from 0, their texts read back from the session's lines when shown.
void frmLapsStartRow::FillRowList() {
    const RowValues& read = *rowValues_;
    if (read.hasSlot && read.values->empty()) {
        lstSelectStartRow->Clear(); // no RPM value at all: nothing to list
        return;
    }
    const int count =
        read.hasSlot ? static_cast<int>(std::min<std::size_t>(
                           read.values->size(), static_cast<std::size_t>(std::numeric_limits<int>::max())))
                     : 0;
    CListManager().PopulateList(
        *lstSelectStartRow, count,
        [lap = read.lap, field = read.field, first = read.firstRow, rows = read.rows](int k) {
            const auto position = static_cast<std::size_t>(k);
            const TextLines& lines = lap->GetLapData();
            const std::size_t row = rows ? (*rows)[position] : first + position;
            const std::string_view text = row < lines.size() ? lines[row] : std::string_view();
            return text.empty() ? std::string() : std::string(RowFields::Field(text, field));
        });
}

void frmLapsStartRow::UpdateGraphDisplay() {
    try {
        if (!IsLoaded())
            throw std::logic_error("the window is not loaded");
        MSChart1->AxisGridMajorPenStyle(0, 0);
        MSChart1->AxisTickStyle(0, 0);
        MSChart1->PlotBackdropFillColor(QColor(255, 255, 255));
        MSChart1->PlotBackdropFillStyle(1);

        if (!laps_)
            throw std::logic_error("no laps were handed over");
        const std::shared_ptr<CLap>& lap = laps_->Item(1);
        if (!lap)
            throw std::invalid_argument("the session has no whole-session lap");
        if (!rowValues_ || rowValues_->lap != lap) {
            if (busy_)
                return; // drawn when the values arrive
            lap->LapStartRow(dataStartRow_);
            rowValues_ = ReadRows(lap);
            lap->LapStartRow(StartRow_);
        }

        MSChart1->RowCount(1);
        MSChart1->ColumnCount(static_cast<int>(ChartChannels_.size()));
        MSChart1->Column(1);
        MSChart1->ColumnLabel(TextCodec::FromFileText(ChartChannels_.front()));
        const std::shared_ptr<const std::vector<float>> values = rowValues_->values;
        MSChart1->ColumnSeries(1, ChartValues::Of(values), values->size());
        for (int series = 1; series <= MSChart1->SeriesCount(); ++series)
            MSChart1->SeriesPenWidth(series, SeriesPenWidth);
    } catch (const std::exception& error) {
        MDebug::DebugMessage(std::string("frmLapsStartRow::UpdateGraphDisplay- ") + error.what());
    }
}

void frmLapsStartRow::MSChart1_PointSelected(int dataPoint) {
    if (SelectingFromList_)
        return;
    const int position = dataPoint - 1;
    if (position < 0 || position >= lstSelectStartRow->ListCount())
        return; // a point without a list entry selects nothing
    lstSelectStartRow->clearSelection();
    lstSelectStartRow->Selected(position, true);
    lstSelectStartRow->TopIndex(position);
}

// A click puts the chart's cursor on the sample nearest the pointer along the rows, and its
// readout names that entry: the click selects it (the point nearest the pointer, which the
// chart reports first, may lie on another row where the line is steep), and the highlighted
// point follows.
void frmLapsStartRow::MSChart1_CursorMoved(double key) {
    if (SelectingFromList_ || !std::isfinite(key))
        return;
    const double position = std::round(key) - 1;
    if (position < 0 || position >= lstSelectStartRow->ListCount())
        return;
    const int entry = static_cast<int>(position);
    lstSelectStartRow->clearSelection();
    lstSelectStartRow->Selected(entry, true);
    lstSelectStartRow->TopIndex(entry);
    SelectingFromList_ = true;
    try {
        MSChart1->SelectPart(CChartControl::PartDataPoint, 1, entry + 1, 0, 0);
    } catch (const std::exception&) {
        // an entry without a chart point highlights nothing
    }
    SelectingFromList_ = false;
}

// The list keeps the focus, so the arrow keys go on moving through its entries.
void frmLapsStartRow::SelectChartPointFromList() {
    MSChart1->AllowSelections(true);
    SelectingFromList_ = true;
    try {
        const std::vector<int> selected = lstSelectStartRow->SelectedPositions();
        const int position = selected.empty() ? -1 : selected.front();
        MSChart1->SelectPart(CChartControl::PartDataPoint, 1, position + 1, 0, 0);
        // A cursor already placed moves to the pressed entry, so the readout names it.
        if (MSChart1->CursorTime(1))
            MSChart1->ShowCursors(position + 1.0, std::nullopt);
    } catch (const std::exception&) {
        // An entry without a chart point (a session longer than the chart) highlights nothing.
    }
    SelectingFromList_ = false;
}

void frmLapsStartRow::cmdSaveLapsStart_Click() {
    // With no entry selected the row passed in stays.
    const std::vector<int> selected = lstSelectStartRow->SelectedPositions();
    if (!selected.empty()) {
        const std::int64_t row = std::int64_t(selected.front()) + dataStartRow_;
        if (row <= std::numeric_limits<std::int32_t>::max())
            StartRow_ = static_cast<std::int32_t>(row);
    }
    accept();
}

void frmLapsStartRow::DetectStartRow() {
    if (!IsLoaded() || !laps_ || !rowValues_ || detectedPosition_ || detecting_)
        return;
    const std::shared_ptr<CLap>& lap = laps_->Item(1);
    if (!lap)
        return;
    detecting_ = true;
    // The signal of a bounded stretch from the data start row on, like the list; lap 1 is not tied
    // to any row, so the detection starts it where the car first moves. The stretch is a lap of
    // its own over the same bytes: the session's lap keeps no values of it, and it is read on the
    // worker.
    const TextLines& rows = lap->GetLapData();
    const std::size_t begin = std::min(static_cast<std::size_t>(std::max(dataStartRow_, 0)), rows.size());
    CLap stretch;
    stretch.ChannelMapping(lap->ChannelMapping());
    stretch.ChannelTimestamp(lap->ChannelTimestamp());
    stretch.LetLapData(rows.Slice(begin, std::min(rows.size(), begin + DetectionRows)));
    const int request = reading_;
    worker_.Run<StartFound>(
        [stretch = std::move(stretch), speedChannel = speedChannel_, begin] {
            StartFound found;
            try {
                found.channel = SessionSignal::Channel(stretch, speedChannel);
                found.detection = SessionSignal::Detect(stretch, speedChannel, false);
                if (found.detection.found && !found.detection.boundaries.empty()) {
                    const std::size_t wanted = found.detection.boundaries.front().row;
                    std::size_t k = 0;
                    stretch.VisitChannel(found.channel, [&](std::size_t row, std::string_view) {
                        if (k++ == wanted)
                            found.line = begin + row;
                    });
                }
            } catch (const std::exception& error) {
                found.detection = {};
                found.detection.reason = error.what();
            }
            return found;
        },
        [this, request](const StartFound& found) {
            if (request != reading_ || !IsLoaded() || !rowValues_)
                return; // closed, or opened again since
            detecting_ = false;
            Guarded("StartRowFound", [&] { StartRowFound(found); });
        });
}

void frmLapsStartRow::StartRowFound(const StartFound& found) {
    detectedPosition_ = -1;
    const std::optional<std::size_t>& line = found.line;
    const LapDetection::Detection& detection = found.detection;
    const std::string& channel = found.channel;
    const RowValues& read = *rowValues_;
    if (line && *line >= read.firstRow) {
        std::size_t position = *line - read.firstRow;
        if (read.rows)
            position = static_cast<std::size_t>(
                std::lower_bound(read.rows->begin(), read.rows->end(), *line) - read.rows->begin());
        if (position < static_cast<std::size_t>(lstSelectStartRow->ListCount()))
            detectedPosition_ = static_cast<int>(position);
    }
    if (*detectedPosition_ < 0) {
        cmdUseDetected->setToolTip(
            detection.found ? QStringLiteral("The start found in the signal lies outside the listed rows.")
                            : TextCodec::FromFileText(detection.reason));
        return;
    }
    cmdUseDetected->setEnabled(true);
    // Without a position on the track, the line itself cannot be seen in the signal: what it
    // shows is where the car sets off.
    cmdUseDetected->setToolTip(
        QStringLiteral("Row %1: where the car sets off (%2). In a race from a standing start lap 1 begins "
                       "here. In practice and qualifying lap 1 begins at the first crossing of the line, "
                       "later than this: pick that row on the chart. Selects the row; Save still decides.")
            .arg(*detectedPosition_)
            .arg(TextCodec::FromFileText(channel)));
    MarkDetectedRow();
}

void frmLapsStartRow::MarkDetectedRow() {
    if (!detectedPosition_ || *detectedPosition_ < 0 || !MSChart1)
        return;
    const std::optional<QPointF> at = MSChart1->DataPointPosition(1, *detectedPosition_ + 1);
    QCustomPlot* plot = MSChart1->Plot();
    if (!at || !plot)
        return;
    const double key = plot->xAxis->pixelToCoord(at->x());
    if (!detectedLine_) {
        detectedLine_ = new QCPItemStraightLine(plot);
        detectedLine_->setPen(QPen(QColor(0xD5, 0x5E, 0x00), 2, Qt::DashLine));
        detectedLabel_ = new QCPItemText(plot);
        detectedLabel_->setText(QStringLiteral("Car sets off (race start)"));
        detectedLabel_->setColor(QColor(0xD5, 0x5E, 0x00));
        detectedLabel_->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        detectedLabel_->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    detectedLine_->point1->setCoords(key, 0.0);
    detectedLine_->point2->setCoords(key, 1.0);
    detectedLabel_->position->setCoords(key, 0.02);
    plot->replot(QCustomPlot::rpQueuedReplot);
}

// Selects the proposed row as a click on it would; Save still decides.
void frmLapsStartRow::cmdUseDetected_Click() {
    if (!detectedPosition_ || *detectedPosition_ < 0 || *detectedPosition_ >= lstSelectStartRow->ListCount())
        return;
    lstSelectStartRow->clearSelection();
    lstSelectStartRow->Selected(*detectedPosition_, true);
    lstSelectStartRow->TopIndex(*detectedPosition_);
    SelectChartPointFromList();
}

int frmLapsStartRow::StartRowPosition() const {
    const std::int64_t position = std::int64_t(StartRow_) - dataStartRow_;
    if (position < 0 || position > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(position);
}

void frmLapsStartRow::ResizeMe() {
    if (!IsLoaded())
        return;
    const int formWidth = Twips::FromPixelsX(width());
    const int formHeight = Twips::FromPixelsY(height());
    LayoutStep([&] { SetHeight(frameDataList, formHeight - Top(frameDataList) - FrameBottomMargin); });
    LayoutStep(
        [&] { SetHeight(lstSelectStartRow, Height(frameDataList) - Top(lstSelectStartRow) - Margin); });
    LayoutStep([&] {
        const int top = Top(lstSelectStartRow) + Height(lstSelectStartRow) - Height(cmdCancel);
        cmdCancel->move(cmdCancel->x(), Twips::ToPixelsY(top));
    });
    LayoutStep([&] { SetWidth(MSChart1, formWidth - Left(MSChart1) - Margin); });
    LayoutStep([&] { SetHeight(MSChart1, formHeight - Top(MSChart1) - Margin); });
}

void frmLapsStartRow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ResizeMe();
}
