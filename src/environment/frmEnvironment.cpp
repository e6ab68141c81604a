#include "environment/frmEnvironment.h"

#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "dialogs/CListBox.h"
#include "dialogs/CListManager.h"
#include "dialogs/DialogControls.h"
#include "environment/CEnvironment.h"
#include "environment/EntryText.h"
#include "environment/frmEnvironmentMDI.h"
#include "environment/frmLapStatistics.h"
#include "graphs/CGraph.h"
#include "graphs/CGraphManager.h"
#include "graphs/IGraphWindow.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <set>

namespace {

using DialogControls::BoldLabel;

QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Twips::ToPixelsX(left), Twips::ToPixelsY(top), Twips::ToPixelsX(width),
                 Twips::ToPixelsY(height));
}

template <typename Widget> Widget* Place(Widget* widget, int left, int top, int width, int height) {
    widget->setGeometry(TwipsRect(left, top, width, height));
    return widget;
}

// A label as wide as its text needs, at least as wide as laid out: the twips layout was made for
// a smaller font than some desktops use.
QLabel* FitToText(QLabel* label) {
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    return label;
}

// "Session lap" of a lap entry, or none when the entry is not one.
std::optional<std::pair<std::int16_t, std::string>> LapOfEntry(const std::string& entry) {
    try {
        return std::make_pair(EntryText::SessionNumber(entry), EntryText::LapKey(entry));
    } catch (const std::exception&) {
        return std::nullopt; // not a lap entry: it names no lap to match
    }
}

} // namespace

bool FolderBrowseDialog::Show() {
    auto chosen = Platform::BrowseForFolder(Owner, Caption, Prompt, InitialFolder);
    if (!chosen)
        return false;
    Folder = *chosen;
    return true;
}

frmEnvironment::frmEnvironment(frmEnvironmentMDI& mainWindow, SharedDialogs& dialogs)
    : QMdiSubWindow(nullptr), mainWindow_(mainWindow), dialogs_(dialogs) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Environment"));
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    BuildControls();
    ConnectCommands();
}

frmEnvironment::~frmEnvironment() {
    delete statistics_.data(); // its figures come from the environment, which goes now
    clsEnvironment.reset();
}

void frmEnvironment::BuildControls() {
    auto* client = new QWidget(this);
    // The layout is given in twips for a small dialog font; keep the texts inside their controls.
    QFont font = client->font();
    font.setPointSizeF(8.25);
    client->setFont(font);
    setWidget(client);
    cmdLoadData = Place(new QPushButton(QStringLiteral("Load Session"), client), 120, 120, 2175, 375);
    cmdMonitor = Place(new QPushButton(QStringLiteral("Monitor..."), client), 2400, 120, 2175, 375);
    cmdMonitor->setEnabled(false); // no command yet: disabled, so it does not look broken
    frmLists = Place(new QGroupBox(client), 120, 600, 4455, 10815);
    lblSessionsList = Place(BoldLabel(QStringLiteral("Sessions:"), frmLists), 240, 240, 2295, 255);
    lstSessions = Place(new CListBox(frmLists), 240, 480, 3975, 1620);
    cmdRemoveSessions =
        Place(new QPushButton(QStringLiteral("Close Selected Session(s)"), frmLists), 240, 2040, 3975, 255);
    cmdSetLapTimes = Place(new QPushButton(QStringLiteral("Set Lap Times"), frmLists), 240, 2400, 1935, 255);
    cmdSetLapsStartRow =
        Place(new QPushButton(QStringLiteral("Set Laps Start Row"), frmLists), 2280, 2400, 1935, 255);
    lblSelectInfo = FitToText(
        Place(new QLabel(QStringLiteral("Ctrl-click OR hold-click-drag to select multiple items."), frmLists),
              240, 2760, 3855, 255));
    Label1 = FitToText(Place(new QLabel(QStringLiteral("Ctrl-click selected item to deselect it."), frmLists),
                             240, 3000, 3495, 255));
    lblLapsList = Place(BoldLabel(QStringLiteral("Laps:"), frmLists), 240, 3360, 735, 255);
    lblChannelsList = Place(BoldLabel(QStringLiteral("Channels:"), frmLists), 2760, 3360, 975, 255);
    cmdLapSelector = Place(new QPushButton(QStringLiteral("Display Laps"), frmLists), 240, 3600, 2415, 255);
    cmdDisplayChannels =
        Place(new QPushButton(QStringLiteral("Display Channels"), frmLists), 2760, 3600, 1455, 255);
    lstLaps = Place(new CListBox(frmLists), 240, 3840, 2415, 5910);
    lstAllLaps = Place(new CListBox(frmLists), 240, 20000, 2415, 255); // outside the frame's visible area
    lstAllLaps->setVisible(false);
    lstChannels = Place(new CListBox(frmLists), 2760, 3840, 1455, 5910);
    cmdTractionCircle =
        Place(new QPushButton(QStringLiteral("Traction Circle"), frmLists), 240, 9960, 3975, 255);
    cmdCreateNewGraph =
        Place(new QPushButton(QStringLiteral("Add another Graph"), frmLists), 240, 10305, 3975, 255);
    // Where the desktop's font makes a hint wider than the frame, the frame (and the panel with
    // it) grows to hold the text rather than cut it off.
    for (const QLabel* label : {lblSelectInfo, Label1})
        extraWidth_ =
            std::max(extraWidth_, label->geometry().right() + Twips::ToPixelsX(240) - frmLists->width());
    frmLists->resize(frmLists->width() + extraWidth_, frmLists->height());
    NameForScreenReaders();
}

void frmEnvironment::NameForScreenReaders() {
    // Each list is announced by its label's text, and the label leads to it (its buddy).
    const std::pair<QLabel*, CListBox*> labelled[] = {
        {lblSessionsList, lstSessions}, {lblLapsList, lstLaps}, {lblChannelsList, lstChannels}};
    for (const auto& [label, list] : labelled) {
        label->setBuddy(list);
        list->setAccessibleName(label->text().remove(QLatin1Char(':')));
    }
    lstAllLaps->setAccessibleName(QStringLiteral("All laps"));
    frmLists->setAccessibleName(QStringLiteral("Sessions, laps and channels"));
}

void frmEnvironment::ConnectCommands() {
    // Every handler keeps its failures to itself: nothing reaches the event loop.
    auto guarded = [](const char* name, auto&& command) {
        return [name, command] {
            try {
                command();
            } catch (const std::exception& error) {
                MDebug::ErrorMessage(std::string("frmEnvironment::") + name + "- " + error.what());
            }
        };
    };
    connect(cmdLoadData, &QPushButton::clicked, this,
            guarded("cmdLoadData_Click", [this] { clsEnvironment->LoadData(); }));
    connect(cmdRemoveSessions, &QPushButton::clicked, this,
            guarded("cmdRemoveSessions_Click", [this] { clsEnvironment->CloseSelectedSessions(); }));
    connect(cmdSetLapTimes, &QPushButton::clicked, this, [this] { SetLapTimes(); });
    connect(cmdSetLapsStartRow, &QPushButton::clicked, this, [this] { SetLapsStartRow(); });
    connect(cmdLapSelector, &QPushButton::clicked, this,
            guarded("cmdLapSelector_Click", [this] { DisplayLapSelector(); }));
    connect(cmdDisplayChannels, &QPushButton::clicked, this,
            guarded("cmdDisplayChannels_Click", [this] { DisplayChannels(); }));
    connect(cmdTractionCircle, &QPushButton::clicked, this, [this] { TractionCircle(); });
    connect(cmdCreateNewGraph, &QPushButton::clicked, this,
            guarded("cmdCreateNewGraph_Click", [this] { CreateNewGraph(); }));
    connect(lstLaps, &CListBox::Clicked, this, [this] { lstLaps_Click(); });
    connect(lstChannels, &CListBox::Clicked, this, [this] { lstChannels_Click(); });
}

void frmEnvironment::Load() {
    QMdiArea* area = mainWindow_.mdiArea;
    area->addSubWindow(this);
    // Placed and sized first: the first graph window places itself from the panel's right edge.
    const QRect outer(0, 0, Twips::ToPixelsX(4850) + extraWidth_, Twips::ToPixelsY(12000));
    setGeometry(outer);
    show();
    dialogs_.Host(this);
    clsEnvironment = std::make_unique<CEnvironment>(*this, dialogs_, mainWindow_.ProgramFolder());
    mainWindow_.setWindowTitle(TextCodec::FromFileText(clsEnvironment->AppSettings().AppName()));
    ShowSourcePath(clsEnvironment->AppSettings().SourcePath());
    objBD = std::make_unique<FolderBrowseDialog>();
    objBD->Owner = this;
    area->setActiveSubWindow(this);
}

void frmEnvironment::closeEvent(QCloseEvent* event) {
    dialogs_.displayChannels.Close(); // it would hand its choice to an environment that is gone
    if (statistics_)
        statistics_->close(); // its figures come from the environment
    dialogs_.Host(nullptr);
    clsEnvironment.reset(); // unloading the panel ends the environment
    QMdiSubWindow::closeEvent(event);
}

QMdiArea* frmEnvironment::MdiArea() {
    return mainWindow_.mdiArea;
}
int frmEnvironment::PanelLeft() const {
    return Twips::FromPixelsX(geometry().left());
}
int frmEnvironment::PanelWidth() const {
    return Twips::FromPixelsX(frameGeometry().width());
}
int frmEnvironment::MainWindowWidth() const {
    return mainWindow_.WidthTwips();
}
void frmEnvironment::TractionCircleCaption(const QString& caption) {
    cmdTractionCircle->setText(caption);
}

void frmEnvironment::ShowSourcePath(const std::string& path) {
    if (path.empty())
        return;
    StatusBarPanels& bar = *mainWindow_.StatusBar1;
    if (bar.Count() == 1)
        bar.Add();
    bar.Panel(1).setText(QStringLiteral("Current Data Source Path: "));
    bar.Panel(2).setText(TextCodec::FromPathBytes(path) + QStringLiteral(" "));
}

void frmEnvironment::BrowseSourceDir() {
    objBD->Caption = QStringLiteral("Browse folders");
    objBD->Prompt = QStringLiteral("Select folder to set as Data Source...");
    const std::string& current = clsEnvironment->AppSettings().SourcePath();
    objBD->InitialFolder = current.empty() ? QString() : TextCodec::FromPathBytes(current);
    if (!objBD->Show())
        return;
    clsEnvironment->SourcePath(TextCodec::ToPathBytes(objBD->Folder));
    ShowSourcePath(clsEnvironment->SourcePath());
}

void frmEnvironment::CreateNewGraph() {
    clsEnvironment->GraphManager().CreateGraph();
}

void frmEnvironment::lstLaps_Click() {
    try {
        std::vector<std::string> selected;
        CListManager().ListBoxSelectedItems(*lstLaps, selected);
        CGraph& graph = clsEnvironment->GraphManager().GetActiveGraph();
        const CGraph::RedrawBatch oneRedraw(graph);
        graph.RemoveAllLaps();
        for (const auto& entry : selected) {
            graph.AddLap(SessionOfEntry(entry).Laps().Item(EntryText::LapKey(entry)));
        }
        graph.DisplayGraph(true);
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("frmEnvironment::lstLaps_Click- ") + error.what());
    }
}

void frmEnvironment::lstChannels_Click() {
    try {
        std::vector<std::string> selected;
        CListManager().ListBoxSelectedItems(*lstChannels, selected);
        clsEnvironment->GraphManager().GetActiveGraph().LoadChannelNames(selected);
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("frmEnvironment::lstChannels_Click- ") + error.what());
    }
}

std::optional<std::string> frmEnvironment::SelectedSessionEntry(const QString& noneText,
                                                                const QString& severalText) {
    std::vector<std::string> selected;
    const auto count = CListManager().ListBoxSelectedItems(*lstSessions, selected);
    if (count != 1) {
        Platform::ShowMessage(MessageIcon::Exclamation, count == 0 ? noneText : severalText,
                              mainWindow_.windowTitle());
        return std::nullopt;
    }
    return selected.front();
}

CSession& frmEnvironment::SessionOfEntry(const std::string& entry) {
    const auto position = EntryText::SessionNumber(entry);
    if (position < 1)
        throw std::out_of_range("Subscript out of range: session " + std::to_string(position));
    return *clsEnvironment->Sessions().Item(static_cast<std::size_t>(position));
}

void frmEnvironment::SetLapTimes() {
    try {
        const auto entry =
            SelectedSessionEntry(QStringLiteral("Please select a Session to set lap times"),
                                 QStringLiteral("Please select one Session at a time to set lap times"));
        if (entry)
            SessionOfEntry(*entry).SetLapTimes(*entry);
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("frmEnvironment::SetLapTimes - ") + error.what());
    }
}

void frmEnvironment::SetLapsStartRow() {
    try {
        const auto entry =
            SelectedSessionEntry(QStringLiteral("Please select a Session to set laps start row"),
                                 QStringLiteral("Please select one Session at a time to set laps start row"));
        if (entry)
            SessionOfEntry(*entry).SetLapsStartRow();
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("frmEnvironment::SetLapsStartRow - ") + error.what());
    }
}

void frmEnvironment::DisplayLapSelector() {
    CListManager lists;
    std::vector<std::string> displayed;
    std::vector<std::string> all;
    lists.SaveListToArray(*lstLaps, displayed);
    lists.SaveListToArray(*lstAllLaps, all);
    const std::vector<std::string> chosen = dialogs_.lapsSelector.DisplayDialog(displayed, all);
    lists.PopulateList(*lstLaps, chosen, false);
}

void frmEnvironment::DisplayChannels() {
    frmDisplayChannels& dialog = dialogs_.displayChannels;
    if (dialog.IsOpen()) {
        dialog.BringToFront(); // never lists the channels a second time
        return;
    }
    // The dialog may outlive this panel (it is a window of its own): reach the panel guarded.
    dialog.OnApply = [panel =
                          QPointer<frmEnvironment>(this)](std::shared_ptr<ChannelNameCollection> displayed) {
        if (panel && panel->clsEnvironment)
            panel->clsEnvironment->DisplayChannelsCollection(std::move(displayed));
    };
    dialog.Open(clsEnvironment->AllChannelsCollection(), *clsEnvironment->DisplayChannelsCollection());
}

void frmEnvironment::TractionCircle() {
    std::vector<std::string> selected;
    CListManager().ListBoxSelectedItems(*lstLaps, selected);
    if (selected.empty()) {
        Platform::ShowMessage(MessageIcon::Information,
                              QStringLiteral("Please select at least one lap from the Laps list."),
                              mainWindow_.windowTitle());
        return;
    }
    try {
        CGraphManager& manager = clsEnvironment->GraphManager();
        CGraph& circle = manager.GetActiveTractionCircleGraph();
        const CGraph::RedrawBatch oneRedraw(circle);
        circle.RemoveAllLaps();
        // A width that is missing or not a number leaves the circle's default pen.
        if (const auto width = NumberConversion::ToInt16(
                clsEnvironment->AppSettings().ReadSetting("Graph", "LineWidthTractionCircle")))
            manager.SetActiveTractionCircleGraphLineWidth(*width);
        for (const auto& entry : selected) {
            circle.AddLap(SessionOfEntry(entry).Laps().Item(EntryText::LapKey(entry)));
        }
        cmdTractionCircle->setText(QStringLiteral("Update ") + QStringLiteral("Traction Circle"));
        circle.GraphFormWidth(9000);
        circle.GraphFormHeight(5000);
        if (auto* window = dynamic_cast<QMdiSubWindow*>(circle.GraphForm())) {
            mainWindow_.mdiArea->setActiveSubWindow(window);
            window->setFocus();
        }
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("frmEnvironment::cmdTractionCircle_Click- Error: ") + error.what());
    }
}

frmLapStatistics& frmEnvironment::ShowLapStatistics() {
    if (!statistics_) {
        statistics_ = new frmLapStatistics([this] { return clsEnvironment->LapStatisticsInputs(); },
                                           [this](std::shared_ptr<CLap> lap) { DrawLap(std::move(lap)); });
        mainWindow_.mdiArea->addSubWindow(statistics_);
    }
    statistics_->show();
    mainWindow_.mdiArea->setActiveSubWindow(statistics_);
    return *statistics_;
}

frmLapStatistics* frmEnvironment::LapStatisticsWindow() const {
    return statistics_;
}

void frmEnvironment::RefreshLapStatistics() {
    if (statistics_)
        statistics_->Refresh();
}

// A lap chosen outside the lists (the lap statistics) joins what the active graph draws, and the
// lists show the graph's selection again.
void frmEnvironment::DrawLap(std::shared_ptr<CLap> lap) {
    try {
        CGraph& graph = clsEnvironment->GraphManager().GetActiveGraph();
        bool drawn = false;
        for (const auto& shown : graph.LapSet())
            drawn = drawn || shown == lap;
        if (!drawn)
            graph.AddLap(std::move(lap));
        graph.DisplayGraph(true);
        ShowGraphSelection(graph);
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("frmEnvironment::DrawLap- ") + error.what());
    }
}

void frmEnvironment::ShowGraphSelection(const CGraph& graph) {
    std::set<std::pair<std::int16_t, std::string>> laps;
    for (const auto& lap : graph.LapSet())
        laps.emplace(lap->SessionNumber(), std::to_string(lap->LapNumber()));
    std::vector<int> lapPositions;
    for (int i = 0; i < lstLaps->ListCount(); ++i)
        if (const auto key = LapOfEntry(lstLaps->List(i)); key && laps.count(*key))
            lapPositions.push_back(i);
    lstLaps->SelectOnly(lapPositions);

    std::vector<int> channelPositions;
    for (int i = 0; i < lstChannels->ListCount(); ++i)
        if (std::find(graph.ChannelBytes().begin(), graph.ChannelBytes().end(), lstChannels->List(i)) !=
            graph.ChannelBytes().end())
            channelPositions.push_back(i);
    lstChannels->SelectOnly(channelPositions);
}

void frmEnvironment::ActiveGraphChanged(const CGraph& graph) {
    ShowGraphSelection(graph);
}

void frmEnvironment::RefreshDisplayedLaps(const std::vector<std::string>& previousPool) {
    using LapKey = std::pair<std::int16_t, std::string>;
    std::set<LapKey> displayed;
    std::set<LapKey> selected;
    for (int i = 0; i < lstLaps->ListCount(); ++i) {
        if (const auto key = LapOfEntry(lstLaps->List(i))) {
            displayed.insert(*key);
            if (lstLaps->Selected(i))
                selected.insert(*key);
        }
    }
    // A session all of whose laps were on offer keeps offering all of them, new ones included.
    std::set<std::int16_t> wholeSessions;
    std::set<std::int16_t> partSessions;
    for (const auto& entry : previousPool)
        if (const auto key = LapOfEntry(entry))
            (displayed.count(*key) ? wholeSessions : partSessions).insert(key->first);
    for (const auto session : partSessions)
        wholeSessions.erase(session);

    std::vector<std::string> entries;
    std::vector<int> selectedPositions;
    for (int i = 0; i < lstAllLaps->ListCount(); ++i) {
        const std::string entry = lstAllLaps->List(i);
        const auto key = LapOfEntry(entry);
        if (!key || !(displayed.count(*key) || wholeSessions.count(key->first)))
            continue;
        if (selected.count(*key))
            selectedPositions.push_back(static_cast<int>(entries.size()));
        entries.push_back(entry);
    }
    lstLaps->Clear();
    for (const auto& entry : entries)
        lstLaps->AddItem(entry);
    lstLaps->SelectOnly(selectedPositions);
}
