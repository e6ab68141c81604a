#include "graphs/CGraph.h"

#include "diagnostics/MDebug.h"
#include "graphs/CChartControl.h"
#include "graphs/ChartColumnPlan.h"
#include "graphs/IGraphWindow.h"
#include "platform/TextCodec.h"

#include <QColor>
#include <QLocale>
#include <limits>
#include <stdexcept>

const QString& CGraph::RowLabelFor(int row) {
    // Labels are made once per row number and shared by every chart of the run.
    static std::vector<QString> labels;
    if (row >= static_cast<int>(labels.size())) {
        QLocale locale = QLocale::system();
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        const std::size_t from = labels.size();
        labels.resize(static_cast<std::size_t>(row) + 1024);
        for (std::size_t j = from; j < labels.size(); ++j)
            labels[j] = locale.toString(static_cast<double>(j) / 10.0, 'f', 1);
    }
    return labels[static_cast<std::size_t>(row)];
}

void CGraph::GraphForm(IGraphWindow* form) {
    form_ = form;
    formGuard_ = dynamic_cast<QObject*>(form);
}

IGraphWindow& CGraph::Form() const {
    if (!form_ || !formGuard_)
        throw std::runtime_error("Object variable not set: the graph has no window");
    return *form_;
}

std::string CGraph::FirstChannel() const {
    if (channels_.isEmpty())
        throw std::out_of_range("Subscript out of range: no channel selected");
    return channelBytes_.front();
}

QString CGraph::ColumnLabelFor(const CLap& lap, const QString& channel) const {
    QString label = QStringLiteral("Session: ") + QString::number(lap.SessionNumber()) +
                    QStringLiteral(" - ") + QStringLiteral("Lap: ") + QString::number(lap.LapNumber());
    if (showLegendChannelLabel_)
        label += QStringLiteral(" - ") + channel;
    return label;
}

void CGraph::ApplyChartSettings() {
    CChartControl& chart = Form().MSChart1();
    chart.ChartType(chartType_);
    chart.ShowLegend(isShowLegend_);
    chart.LegendLocationType(4);  // right of the plot
    chart.LegendHorzAlignment(0); // texts aligned left
    chart.BackdropFillColor(QColor(255, 255, 255));
    chart.BackdropFillStyle(1);
    chart.PlotBackdropFillColor(QColor(255, 255, 255));
    chart.PlotBackdropFillStyle(1);
    if (!showXAxisBars_) {
        chart.AxisGridMajorPenStyle(0, 0);
        chart.AxisTickStyle(0, 0);
    }
    if (!showYAxisBars_) {
        chart.AxisGridMajorPenStyle(1, 0);
        chart.AxisTickStyle(1, 0);
    }
    if (!showBorder_)
        chart.WallPenStyle(0);
    chart.AllowSelections(true);
    chart.AllowSeriesSelection(false);
}

void CGraph::UpdateGraphDisplay() {
    CChartControl* chart = nullptr;
    ChartColumnPlan::Plan plan;
    // Up to the plan of the first lap's columns, any failure ends the redraw.
    try {
        IGraphWindow& form = Form();
        form.Show();
        form.GraphNumber(graphNumber_);
        form.Caption(captionPrefix_ + QString::number(graphNumber_));
        form.ResizeMe();
        ApplyChartSettings();
        chart = &form.MSChart1();
        chart->RowCount(1);
        if (!laps_.Empty()) {
            std::vector<ChartColumnPlan::LapRows> rows;
            for (const auto& lap : laps_) {
                try {
                    rows.push_back({lap->GetChannelValues(FirstChannel())->size(), {}});
                } catch (const std::exception& error) {
                    rows.push_back({std::nullopt, error.what()});
                }
            }
            plan = ChartColumnPlan::Make(rows, static_cast<std::size_t>(channels_.size()));
            if (!plan.failure.empty())
                throw std::runtime_error(plan.failure);
            chart->RowCount(plan.rowCount);
            chart->ColumnCount(plan.columnCount);
        }
    } catch (const std::exception& error) {
        MDebug::DebugMessage(std::string("CGraph::UpdateGraphDisplay- ") + error.what());
        return;
    }

    for (const ChartColumnPlan::Column& planned : plan.columns) {
        // A failure while filling a column abandons the rest of that column.
        try {
            const CLap& lap = *laps_.Item(planned.lap);
            chart->Column(planned.column);
            chart->ColumnLabel(
                ColumnLabelFor(lap, channels_.at(static_cast<qsizetype>(planned.channel - 1))));
            const auto values = lap.GetChannelValues(channelBytes_.at(planned.channel - 1));
            const int rows = chart->RowCount();
            const int filled =
                static_cast<int>(std::min<std::size_t>(values->size(), static_cast<std::size_t>(rows)));
            for (int j = 1; j <= rows; ++j) {
                chart->Row(j);
                chart->RowLabel(RowLabelFor(j));
                chart->Column(planned.column);
                if (j <= filled)
                    chart->Data((*values)[static_cast<std::size_t>(j - 1)]);
            }
        } catch (const std::exception&) {
            // the column stays as far as it was filled
        }
    }

    for (int series = 1; series <= chart->SeriesCount(); ++series)
        chart->SeriesPenWidth(series, lineWidth_);
}

void CGraph::AddLap(std::shared_ptr<CLap> newLap) {
    try {
        if (!newLap)
            throw std::invalid_argument("no lap");
        laps_.Add(std::move(newLap));
    } catch (const std::exception& error) {
        MDebug::DebugMessage(std::string("Lap already added to graph - ") + error.what());
        return;
    }
    UpdateGraphDisplay();
}

void CGraph::RemoveLap(std::int16_t lapNum) {
    if (lapNum < 1)
        throw std::out_of_range("Subscript out of range");
    laps_.Remove(static_cast<std::size_t>(lapNum));
    UpdateGraphDisplay();
}

void CGraph::RemoveAllLaps() {
    laps_ = LapList();
    UpdateGraphDisplay();
}

void CGraph::LapSet(LapList laps) {
    laps_ = std::move(laps);
    UpdateGraphDisplay();
}

void CGraph::LoadChannelSet(const QStringList& myChannels) {
    std::vector<std::string> names;
    for (const QString& channel : myChannels)
        names.push_back(TextCodec::ToFileText(channel));
    LoadChannelNames(names);
}

void CGraph::LoadChannelNames(const std::vector<std::string>& names) {
    if (names.empty())
        return; // the user deselected every channel: keep what is drawn
    channelBytes_ = names;
    channels_.clear();
    for (const auto& name : names)
        channels_ << TextCodec::FromFileText(name);
    UpdateGraphDisplay();
}

void CGraph::GraphNumber(std::int16_t number) {
    graphNumber_ = number;
    Form().SetGraphNumber(number);
}

void CGraph::ChartType(std::int16_t type) {
    chartType_ = type;
    UpdateGraphDisplay();
}

void CGraph::LineWidth(std::int16_t width) {
    lineWidth_ = width;
    try {
        CChartControl& chart = Form().MSChart1();
        for (int series = 1; series <= chart.SeriesCount(); ++series)
            chart.SeriesPenWidth(series, width);
    } catch (const std::exception&) {
        // no window: the width is kept and applied at the next redraw
    }
}

void CGraph::GraphFormWidth(int twips) {
    formWidth_ = twips;
    if (GraphForm())
        form_->Width(twips);
}

void CGraph::GraphFormHeight(int twips) {
    formHeight_ = twips;
    if (GraphForm())
        form_->Height(twips);
}

void CGraph::DisplayGraph(bool isDisplayed) {
    if (!isDisplayed) {
        Form().Hide();
        return;
    }
    Form().Show();
    UpdateGraphDisplay();
}

void CGraph::CloseGraph() {
    IGraphWindow& form = Form();
    form.Hide();
    form.CloseWindow();
}

void CGraph::PositionGraph(std::int16_t iTop, std::int16_t iLeft) {
    Form().Top(iTop);
    Form().Left(iLeft);
}

void CGraph::SetCaption(const QString& sCaption) {
    Form().Caption(sCaption);
}
