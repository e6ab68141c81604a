/*
 * Builds the environment panel, a sub window holding the sessions, laps and channels lists with
 * their buttons, and forwards its commands to the CEnvironment that Load creates. Controls are
 * placed in twips converted to pixels. extraWidth_ records how far the hint labels run past the
 * frame, and both the frame and, in Load, the panel widen by that much. Each laps entry is tagged
 * with a LapRef leading back to a session and lap. Clicks on the lists rebuild the active graph's
 * laps or channels, and ShowGraphSelection maps back from a graph to selected entries.
 */
#include "environment/frmEnvironment.h"

#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "dialogs/CListBox.h"
#include "dialogs/CListManager.h"
#include "dialogs/DialogControls.h"
#include "environment/CEnvironment.h"
#include "environment/LapListModel.h"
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

// Each value converts on its own axis: left and width use the horizontal factor, top and height
// the vertical one.
QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Twips::ToPixelsX(left), Twips::ToPixelsY(top), Twips::ToPixelsX(width),
                 Twips::ToPixelsY(height));
}

// Returns the widget it was given, so creating, placing and storing a control fit in one
// expression.
template <typename Widget> Widget* Place(Widget* widget, int left, int top, int width, int height) {
    widget->setGeometry(TwipsRect(left, top, width, height));
    return widget;
}

// A label as wide as its text needs, at least as wide as laid out: the twips layout was made for
// a smaller font than some desktops use.
QLabel* FitToText(QLabel* label) {
    // Only ever widens: a label whose text needs less than its laid-out width keeps that width.
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    return label;
}

} // namespace

// Returns false when the browse is cancelled and leaves Folder unchanged; otherwise Folder holds
// the chosen path.
bool FolderBrowseDialog::Show() {
    auto chosen = Platform::BrowseForFolder(Owner, Caption, Prompt, InitialFolder);
    if (!chosen)
        return false;
    Folder = *chosen;
    return true;
}

// The buttons must exist before ConnectCommands wires them. The environment is not made here but
// in Load, so until then clsEnvironment is null.
frmEnvironment::frmEnvironment(frmEnvironmentMDI& mainWindow, SharedDialogs& dialogs)
    : QMdiSubWindow(nullptr), mainWindow_(mainWindow), dialogs_(dialogs) {
    // With WA_DeleteOnClose, closing the panel also deletes it, so the destructor runs after
    // closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Environment"));
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    BuildControls();
    ConnectCommands();
}

// statistics_ is a guarded pointer: a window that is already gone gives null, and deleting null
// does nothing. The environment goes second, after the window whose callback reads from it.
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
    // The all-laps model is given no place on the panel; lstLaps offers entries taken from it.
    lstAllLaps = new LapListModel(this);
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

// The label's text without its colon is used, so the sessions list is announced as "Sessions".
void frmEnvironment::NameForScreenReaders() {
    // Each list is announced by its label's text, and the label leads to it (its buddy).
    const std::pair<QLabel*, CListBox*> labelled[] = {
        {lblSessionsList, lstSessions}, {lblLapsList, lstLaps}, {lblChannelsList, lstChannels}};
    for (const auto& [label, list] : labelled) {
        label->setBuddy(list);
        list->setAccessibleName(label->text().remove(QLatin1Char(':')));
    }
    frmLists->setAccessibleName(QStringLiteral("Sessions, laps and channels"));
}

// guarded logs any std::exception under the handler's name. SetLapTimes, SetLapsStartRow and
// TractionCircle are connected without it because each catches its own.
void frmEnvironment::ConnectCommands() {
    // Every handler keeps its failures to itself: nothing reaches the event loop.
    auto guarded = [](const char* name, auto&& command) {
        // The command is copied into the returned lambda, so it lives as long as the connection
        // that holds it.
        return [name, command] {
            try {
                command();
            } catch (const std::exception& error) {
                MDebug::ErrorMessage(std::string("frmEnvironment::") + name + "- " + error.what());
            }
        };
    };
    // Both commands reach clsEnvironment, which exists only between Load and close.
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

// Adds the panel to the main window's MDI area, then makes the environment, its title and the
// source path display.
void frmEnvironment::Load() {
    QMdiArea* area = mainWindow_.mdiArea;
    area->addSubWindow(this);
    // Placed and sized first: the first graph window places itself from the panel's right edge.
    const QRect outer(0, 0, Twips::ToPixelsX(4850) + extraWidth_, Twips::ToPixelsY(12000));
    setGeometry(outer);
    show();
    // The shared dialogs get this panel as their host before the environment that is given them is
    // constructed.
    dialogs_.Host(this);
    clsEnvironment = std::make_unique<CEnvironment>(*this, dialogs_, mainWindow_.ProgramFolder());
    mainWindow_.setWindowTitle(TextCodec::FromFileText(clsEnvironment->AppSettings().AppName()));
    ShowSourcePath(clsEnvironment->AppSettings().SourcePath());
    // The folder dialog belongs to the panel and is told its owner once here; BrowseSourceDir sets
    // its caption, prompt and starting folder on each use.
    objBD = std::make_unique<FolderBrowseDialog>();
    objBD->Owner = this;
    area->setActiveSubWindow(this);
}

// Everything that could call into the environment is shut first, then the dialogs lose their host,
// and only then does the environment go. The destructor's reset then finds it already null.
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
// The panel's left edge, read back in twips.
int frmEnvironment::PanelLeft() const {
    return Twips::FromPixelsX(geometry().left());
}
// Uses the frame geometry, so the width includes the window's border.
int frmEnvironment::PanelWidth() const {
    return Twips::FromPixelsX(frameGeometry().width());
}
int frmEnvironment::MainWindowWidth() const {
    return mainWindow_.WidthTwips();
}
void frmEnvironment::TractionCircleCaption(const QString& caption) {
    cmdTractionCircle->setText(caption);
}

// An empty path leaves the status bar as it is. A bar with one panel gets a second, so panel 1
// holds the caption and panel 2 the path.
void frmEnvironment::ShowSourcePath(const std::string& path) {
    if (path.empty())
        return;
    StatusBarPanels& bar = *mainWindow_.StatusBar1;
    if (bar.Count() == 1)
        bar.Add();
    bar.Panel(1).setText(QStringLiteral("Current Data Source Path: "));
    // The path is stored as bytes and decoded only for display.
    bar.Panel(2).setText(TextCodec::FromPathBytes(path) + QStringLiteral(" "));
}

// A cancelled browse keeps the current source path. A chosen folder is stored as path bytes, and
// the status bar then shows the value read back from the environment.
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

// The active graph's laps are replaced by the selected entries, with oneRedraw held across the
// removal, additions and DisplayGraph. If an untagged entry makes LapOfEntry throw, the laps added
// before it stay, and the error is logged.
void frmEnvironment::lstLaps_Click() {
    try {
        const std::vector<int> selected = lstLaps->SelectedPositions();
        CGraph& graph = clsEnvironment->GraphManager().GetActiveGraph();
        const CGraph::RedrawBatch oneRedraw(graph);
        graph.RemoveAllLaps();
        for (const int position : selected)
            graph.AddLap(LapOfEntry(position));
        graph.DisplayGraph(true);
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("frmEnvironment::lstLaps_Click- ") + error.what());
    }
}

// The selected channel texts become the active graph's channel names, replacing the ones it had.
void frmEnvironment::lstChannels_Click() {
    try {
        std::vector<std::string> selected;
        CListManager().ListBoxSelectedItems(*lstChannels, selected);
        clsEnvironment->GraphManager().GetActiveGraph().LoadChannelNames(selected);
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("frmEnvironment::lstChannels_Click- ") + error.what());
    }
}

// Exactly one selected session yields its position. None or several show the matching message
// under the main window's title and give nullopt.
std::optional<int> frmEnvironment::SelectedSessionPosition(const QString& noneText,
                                                           const QString& severalText) {
    const std::vector<int> selected = lstSessions->SelectedPositions();
    if (selected.size() != 1) {
        Platform::ShowMessage(MessageIcon::Exclamation, selected.empty() ? noneText : severalText,
                              mainWindow_.windowTitle());
        return std::nullopt;
    }
    return selected.front();
}

// Session numbers start at 1, as Item counts them; 0 or a negative number throws out_of_range
// before any lookup.
CSession& frmEnvironment::SessionNumbered(std::int16_t number) {
    if (number < 1)
        throw std::out_of_range("Subscript out of range: session " + std::to_string(number));
    return *clsEnvironment->Sessions().Item(static_cast<std::size_t>(number));
}

// The entry's tag carries the session number as text. A tag that is not a number throws
// invalid_argument, naming the entry's text.
CSession& frmEnvironment::SessionOfEntry(int position) {
    bool isNumber = false;
    const int number = lstSessions->Tag(position).toInt(&isNumber);
    if (!isNumber)
        throw std::invalid_argument("Type mismatch: '" + lstSessions->List(position) + "' names no session");
    return SessionNumbered(static_cast<std::int16_t>(number));
}

// Only entries tagged with a LapRef lead to a lap; OfferLaps adds untagged ones for texts that
// have no lap behind them any more. lapKey is the key the session's laps are looked up by.
std::shared_ptr<CLap> frmEnvironment::LapOfEntry(int position) {
    const QVariant tag = lstLaps->Tag(position);
    if (tag.metaType() != QMetaType::fromType<LapRef>())
        throw std::invalid_argument("Type mismatch: '" + lstLaps->List(position) + "' names no lap");
    const LapRef lap = tag.value<LapRef>();
    return SessionNumbered(lap.session).Laps().Item(lap.lapKey);
}

// One element per entry, in list order, so each index is that entry's position in lstLaps;
// untagged entries give nullopt.
std::vector<std::optional<LapRef>> frmEnvironment::LapsOfEntries() const {
    std::vector<std::optional<LapRef>> laps;
    laps.reserve(static_cast<std::size_t>(lstLaps->ListCount()));
    for (int i = 0; i < lstLaps->ListCount(); ++i) {
        const QVariant tag = lstLaps->Tag(i);
        laps.push_back(tag.metaType() == QMetaType::fromType<LapRef>() ? std::optional(tag.value<LapRef>())
                                                                       : std::nullopt);
    }
    return laps;
}

void frmEnvironment::SetLapTimes() {
    try {
        const auto position =
            SelectedSessionPosition(QStringLiteral("Please select a Session to set lap times"),
                                    QStringLiteral("Please select one Session at a time to set lap times"));
        if (position)
            SessionOfEntry(*position).SetLapTimes(lstSessions->List(*position)); // the entry heads the dialog
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("frmEnvironment::SetLapTimes - ") + error.what());
    }
}

void frmEnvironment::SetLapsStartRow() {
    try {
        const auto position = SelectedSessionPosition(
            QStringLiteral("Please select a Session to set laps start row"),
            QStringLiteral("Please select one Session at a time to set laps start row"));
        if (position)
            SessionOfEntry(*position).SetLapsStartRow();
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("frmEnvironment::SetLapsStartRow - ") + error.what());
    }
}

// The dialog gets the entries now shown and every entry there is, and whatever it returns replaces
// the list through OfferLaps.
void frmEnvironment::DisplayLapSelector() {
    std::vector<std::string> displayed;
    CListManager().SaveListToArray(*lstLaps, displayed);
    std::vector<std::string> all = lstAllLaps->Texts();
    if (all.empty())
        all.emplace_back(); // the dialog takes list copies: an empty list is one empty text
    OfferLaps(dialogs_.lapsSelector.DisplayDialog(displayed, all));
}

void frmEnvironment::AddLapEntry(const std::string& text, const LapRef& lap) {
    lstLaps->AddItem(text, QVariant::fromValue(lap));
}

// Rebuilds lstLaps from texts alone, looking each one up in lstAllLaps to recover its LapRef. The
// list is cleared first, so no selection survives.
void frmEnvironment::OfferLaps(const std::vector<std::string>& entries) {
    lstLaps->Clear();
    if (entries.empty() || entries.front().empty())
        return; // the copy of an empty list
    for (const std::string& entry : entries) {
        if (const auto row = lstAllLaps->RowOf(entry))
            AddLapEntry(entry, lstAllLaps->At(*row).lap);
        else
            lstLaps->AddItem(entry); // no lap behind it any more: a click on it says so
    }
}

// Offers every lap in lstAllLaps order, each tagged with its LapRef, and selects none.
void frmEnvironment::OfferAllLaps() {
    lstLaps->Clear();
    for (int row = 0; row < lstAllLaps->Count(); ++row)
        AddLapEntry(lstAllLaps->At(row).text, lstAllLaps->At(row).lap);
}

// While the dialog is open it is only raised, and the OnApply set at its last Open stays.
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
    // OnApply is set before Open, so the dialog's first choice already reaches this panel.
    dialog.Open(clsEnvironment->AllChannelsCollection(), *clsEnvironment->DisplayChannelsCollection());
}

// The lap check runs before the try block, so the message shows without touching the graph
// manager.
void frmEnvironment::TractionCircle() {
    const std::vector<int> selected = lstLaps->SelectedPositions();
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
        for (const int position : selected)
            circle.AddLap(LapOfEntry(position));
        // From now on the button reads "Update Traction Circle", since another click replaces the
        // circle's laps.
        cmdTractionCircle->setText(QStringLiteral("Update ") + QStringLiteral("Traction Circle"));
        // The form's size is set again on every run, so an update also brings back 9000 by 5000.
        circle.GraphFormWidth(9000);
        circle.GraphFormHeight(5000);
        // Only a form that is an MDI sub window is activated and focused; any other form leaves
        // the focus where it was.
        if (auto* window = dynamic_cast<QMdiSubWindow*>(circle.GraphForm())) {
            mainWindow_.mdiArea->setActiveSubWindow(window);
            window->setFocus();
        }
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("frmEnvironment::cmdTractionCircle_Click- Error: ") + error.what());
    }
}

// The window is made once and kept in statistics_; later calls only show and activate it. Both
// callbacks capture this: one fetches the table inputs from the environment, the other draws a
// chosen lap through DrawLap.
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

// Does nothing until the statistics window has been opened.
void frmEnvironment::RefreshLapStatistics() {
    if (statistics_)
        statistics_->Refresh();
}

// A lap chosen outside the lists (the lap statistics) joins what the active graph draws, and the
// lists show the graph's selection again.
void frmEnvironment::DrawLap(std::shared_ptr<CLap> lap) {
    // Laps are compared by pointer, so a lap that is already drawn is not added twice. The graph
    // is redrawn either way.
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

// Each graph lap becomes a LapRef with its number as text, so session 2, lap 5 gives {2, "5"} and
// compares equal to the entry's tag. Untagged entries are never selected, and channels are matched
// by their text.
void frmEnvironment::ShowGraphSelection(const CGraph& graph) {
    std::set<LapRef> laps;
    for (const auto& lap : graph.LapSet())
        laps.insert(LapRef{lap->SessionNumber(), std::to_string(lap->LapNumber())});
    std::vector<int> lapPositions;
    const std::vector<std::optional<LapRef>> entries = LapsOfEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] && laps.count(*entries[i]))
            lapPositions.push_back(static_cast<int>(i));
    lstLaps->SelectOnly(lapPositions);

    std::vector<int> channelPositions;
    for (int i = 0; i < lstChannels->ListCount(); ++i)
        if (std::find(graph.ChannelBytes().begin(), graph.ChannelBytes().end(), lstChannels->List(i)) !=
            graph.ChannelBytes().end())
            channelPositions.push_back(i);
    lstChannels->SelectOnly(channelPositions);
}

// The lists follow whichever graph becomes active.
void frmEnvironment::ActiveGraphChanged(const CGraph& graph) {
    ShowGraphSelection(graph);
}

// Rebuilds lstLaps from lstAllLaps, keeping the laps that were shown and those that were selected.
// A session counts as whole only when every one of its laps in previousPool was displayed. For
// example, if laps 1 to 3 of session 1 were all shown and lap 4 now exists, lap 4 is offered too;
// if lap 2 was hidden, only laps 1 and 3 remain.
void frmEnvironment::RefreshDisplayedLaps(const std::vector<LapRef>& previousPool) {
    std::set<LapRef> displayed;
    std::set<LapRef> selected;
    const std::vector<std::optional<LapRef>> shown = LapsOfEntries();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i]) {
            displayed.insert(*shown[i]);
            if (lstLaps->Selected(static_cast<int>(i)))
                selected.insert(*shown[i]);
        }
    }
    // A session all of whose laps were on offer keeps offering all of them, new ones included.
    std::set<std::int16_t> wholeSessions;
    std::set<std::int16_t> partSessions;
    for (const LapRef& lap : previousPool)
        (displayed.count(lap) ? wholeSessions : partSessions).insert(lap.session);
    // A single hidden lap makes the session partial, even when other laps of it put it among the
    // whole sessions.
    for (const auto session : partSessions)
        wholeSessions.erase(session);

    std::vector<int> offered; // rows of the all-laps list
    std::vector<int> selectedPositions;
    // Positions are counted in the new list: offered.size() before the push is where this entry
    // will sit.
    for (int row = 0; row < lstAllLaps->Count(); ++row) {
        const LapRef& lap = lstAllLaps->At(row).lap;
        if (!(displayed.count(lap) || wholeSessions.count(lap.session)))
            continue;
        if (selected.count(lap))
            selectedPositions.push_back(static_cast<int>(offered.size()));
        offered.push_back(row);
    }
    // The old entries are cleared only after their laps and selection have been read into the
    // sets.
    lstLaps->Clear();
    for (const int row : offered)
        AddLapEntry(lstAllLaps->At(row).text, lstAllLaps->At(row).lap);
    lstLaps->SelectOnly(selectedPositions);
}
