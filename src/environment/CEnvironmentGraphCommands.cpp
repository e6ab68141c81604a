// The graph appearance commands of the environment: the chart type of the active graph and the
// line widths of the active graph and of the traction circle, asked in the property dialog,
// remembered under [Graph] and applied at once.
#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "dialogs/CListBox.h"
#include "dialogs/frmSetProperty.h"
#include "environment/CEnvironment.h"
#include "environment/GraphViewCommands.h"
#include "environment/SharedDialogs.h"
#include "graphs/CChartControl.h"
#include "graphs/CGraphManager.h"
#include "graphs/ChartCodes.h"
#include "platform/TextCodec.h"

#include <QLabel>
#include <QLineEdit>

namespace {

const std::vector<std::string> GraphTypeChoices{"2d Line", "3d Line", "2d Bar", "3d Bar",
                                                "2d Area", "3d Area", "XY Plot"};
const std::vector<std::string> LineWidthChoices{"1", "2", "3", "4", "5"};

} // namespace

std::int16_t CEnvironment::ChartTypeCode(const std::string& graphType) {
    // Whole texts are compared: "07" is not "7". A value is a place in GraphTypeChoices, from 1.
    static const std::pair<const char*, ChartKind> kinds[] = {
        {"1", ChartKind::Line2D}, {"2", ChartKind::Line3D}, {"3", ChartKind::Bar2D}, {"4", ChartKind::Bar3D},
        {"5", ChartKind::Area2D}, {"6", ChartKind::Area3D}, {"7", ChartKind::XY}};
    ChartKind chosen = ChartKind::Line2D;
    for (const auto& [value, kind] : kinds)
        if (graphType == value)
            chosen = kind;
    return static_cast<std::int16_t>(ChartCodes::Code(chosen));
}

void CEnvironment::AskGraphSetting(const char* key, const char* caption,
                                   const std::vector<std::string>& choices, bool preview) {
    const std::string current = appSettings_->ReadSetting("Graph", key);
    frmSetProperty& dialog = dialogs_.setProperty;
    dialog.EnsureLoaded();
    dialog.txtPropertyValue->setVisible(false);
    dialog.lstPropertyValue->setVisible(true);
    for (const auto& choice : choices)
        dialog.lstPropertyValue->AddItem(choice);
    dialog.MSChart1->setVisible(preview);
    dialog.lblPropertyName->setText(TextCodec::FromAscii(caption));
    dialog.lstPropertyValue->setAccessibleName(TextCodec::FromAscii(caption)); // what a screen reader says
    dialog.SetReturnValue(current);
    const std::string chosen = dialog.DisplayDialog();
    appSettings_->WriteSetting("Graph", key, chosen); // after Cancel too: the value read above
}

void CEnvironment::SetGraphType() {
    AskGraphSetting("GraphType", "Graph Type", GraphTypeChoices, false);
    const std::int16_t code = ChartTypeCode(appSettings_->ReadSetting("Graph", "GraphType"));
    try {
        graphManager_->SetActiveGraphType(code);
    } catch (const std::exception& error) {
        // No graph open: the choice is stored for the next command; nothing is shown.
        MDebug::DebugMessage(std::string("CEnvironment::SetGraphType- ") + error.what());
    }
}

void CEnvironment::SetLineWidth() {
    AskGraphSetting("LineWidthGraph", "Graph Line Thickness", LineWidthChoices, true);
    try {
        if (auto width = NumberConversion::ToInt16(appSettings_->ReadSetting("Graph", "LineWidthGraph")))
            graphManager_->SetActiveGraphLineWidth(*width);
    } catch (const std::exception&) {
        // swallowed: no graph open, or a width out of range
    }
}

void CEnvironment::SetTractionCircleLineWidth() {
    AskGraphSetting("LineWidthTractionCircle", "Traction Circle Line Thickness", LineWidthChoices, true);
    try {
        if (auto width =
                NumberConversion::ToInt16(appSettings_->ReadSetting("Graph", "LineWidthTractionCircle")))
            graphManager_->SetActiveTractionCircleGraphLineWidth(*width);
    } catch (const std::exception&) {
        // no traction circle open: the stored width applies when one is drawn
    }
}

namespace GraphViewCommands {

namespace {

ChartXAxis::Speed StoredSpeed(const CAppSettings& settings) {
    ChartXAxis::Speed speed;
    if (std::string channel = settings.ReadSetting("Session", "SpeedChannel"); !channel.empty())
        speed.channel = std::move(channel);
    speed.unit =
        LapDistance::ParseSpeedUnit(settings.ReadSetting("Session", "SpeedUnit")).value_or(speed.unit);
    return speed;
}

} // namespace

void ApplyStored(CEnvironment& environment) {
    CGraphManager& manager = environment.GraphManager();
    manager.LinkTimeAxes(environment.AppSettings().LinkTimeAxes());
    manager.PanePerChannel(environment.AppSettings().PanePerChannel());
    manager.OverDistance(environment.AppSettings().XAxisDistance(), StoredSpeed(environment.AppSettings()));
}

void SetXAxisDistance(CEnvironment& environment, bool overDistance) {
    environment.AppSettings().XAxisDistance(overDistance);
    environment.GraphManager().OverDistance(overDistance, StoredSpeed(environment.AppSettings()));
}

void SetPanePerChannel(CEnvironment& environment, bool panePerChannel) {
    environment.AppSettings().PanePerChannel(panePerChannel);
    environment.GraphManager().PanePerChannel(panePerChannel);
}

void SetLinkTimeAxes(CEnvironment& environment, bool linked) {
    environment.AppSettings().LinkTimeAxes(linked);
    environment.GraphManager().LinkTimeAxes(linked);
}

} // namespace GraphViewCommands
