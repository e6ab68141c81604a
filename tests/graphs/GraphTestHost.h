#pragma once

#include "graphs/IGraphHost.h"
#include "session/CLap.h"

#include <QMdiArea>
#include <memory>
#include <string>

// A bare MDI area standing in for the main window, with the environment panel's place and the
// main window's width as numbers (twips).
class GraphTestHost : public IGraphHost {
public:
    GraphTestHost() {
        area.resize(1600, 1000);
        area.show();
    }
    QMdiArea* MdiArea() override { return &area; }
    int PanelLeft() const override { return 0; }
    int PanelWidth() const override { return 4850; }
    int MainWindowWidth() const override { return 24000; }
    void TractionCircleCaption(const QString& caption) override { tractionCircleCaption = caption; }

    QMdiArea area;
    QString tractionCircleCaption = QStringLiteral("Update Traction Circle");
};

// A lap of `samples` rows "RPM Speed GForceX*100 GForceY*100 Milliseconds" whose RPM in row k
// is base + k and Speed is k, logged every `stepMs` milliseconds (10 a second by default).
inline std::shared_ptr<CLap> MakeLap(int session, int lapNumber, int samples, int base = 1000,
                                     int stepMs = 100) {
    auto map = std::make_shared<ChannelMap>(
        ChannelMap::FromNames({"RPM", "Speed", "GForceX*100", "GForceY*100", "Milliseconds"}));
    std::vector<std::string> rows{""};
    for (int k = 1; k <= samples; ++k)
        rows.push_back(std::to_string(base + k) + " " + std::to_string(k) + " " +
                       std::to_string(k % 50 - 25) + " " + std::to_string(25 - k % 50) + " " +
                       std::to_string(k * stepMs));
    auto lap = std::make_shared<CLap>();
    lap->ChannelMapping(map);
    lap->SessionNumber(static_cast<std::int16_t>(session));
    lap->LapNumber(static_cast<std::int16_t>(lapNumber));
    lap->LapTime("14.63");
    lap->LoadLapData(TextLines::FromList(rows), 0);
    return lap;
}
