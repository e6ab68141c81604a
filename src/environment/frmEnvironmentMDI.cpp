/*
 * The main window of the program. It builds every menu action, lays the actions out in menus and
 * keeps a row of status bar panels. Most commands go through WithPanel, which loads the
 * environment panel when it is closed and stops stray exceptions from reaching the event loop. The
 * export and copy commands instead look at the kind of the active window, and they are enabled or
 * disabled each time another window is activated. Dropped files are loaded on a later turn of the
 * event loop. On teardown the panel is deleted before the window goes, and the message presenter
 * is unregistered.
 */
#include "environment/frmEnvironmentMDI.h"

#include "environment/frmLapStatistics.h"

#include "diagnostics/MDebug.h"
#include "diagnostics/UserMessages.h"
#include "environment/CEnvironment.h"
#include "environment/ChartExportCommands.h"
#include "environment/GraphViewCommands.h"
#include "environment/frmEnvironment.h"
#include "environment/frmLapStatistics.h"
#include "graphs/CGraphManager.h"
#include "graphs/IGraphWindow.h"
#include "platform/AboutBox.h"
#include "platform/FileDialogs.h"
#include "platform/HelpWindow.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/Twips.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

// The bar starts with one panel, so Panel(1) exists from the start. The handler is tied to the
// bar, so it ends with the bar. It undoes the hiding done by ShowNotice.
StatusBarPanels::StatusBarPanels(QStatusBar& bar) : bar_(bar) {
    Add();
    QObject::connect(&bar_, &QStatusBar::messageChanged, &bar_, [this](const QString& message) {
        // QStatusBar reports an empty message when a temporary message is cleared or times out;
        // that is when the panels come back.
        if (message.isEmpty())
            for (QLabel* panel : panels_)
                panel->show();
    });
}

// The panels are hidden by hand rather than left to the bar, so they stay out of the message's way
// whatever their layout state. The constructor's handler shows them again once the message is
// cleared.
void StatusBarPanels::ShowNotice(const QString& text) {
    for (QLabel* panel : panels_)
        panel->hide();
    bar_.showMessage(text);
}

void StatusBarPanels::Add() {
    // The label is parented to the bar, so the bar owns and deletes it; panels_ only keeps the
    // pointers, in the order they were added.
    auto* panel = new QLabel(&bar_);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bar_.addWidget(panel);
    panels_.push_back(panel);
}

QLabel& StatusBarPanels::Panel(int index) {
    // The 1-based index is shifted to 0-based: Panel(1) reads panels_[0]. Panel(0) turns into a
    // huge size_t and at() throws std::out_of_range, as it does for any index above Count().
    return *panels_.at(static_cast<std::size_t>(index - 1));
}

frmEnvironmentMDI::frmEnvironmentMDI(std::filesystem::path programFolder)
    : programFolder_(std::move(programFolder)) {
    // The presenter is registered before anything else, so any message raised while the window is
    // built already goes to it.
    UserMessages::SetPresenter(&presenter_);
    setWindowTitle(QStringLiteral("MDIForm1"));
    mdiArea = new QMdiArea(this);
    // The dark palette brush stands in for the workspace colour behind the child windows.
    mdiArea->setBackground(palette().brush(QPalette::Dark)); // the application workspace colour
    setCentralWidget(mdiArea);
    // Without this, dragEnterEvent and dropEvent below would never be called.
    setAcceptDrops(true);
    // The order matters: CreateMenus adds the actions that CreateActions makes, so the actions
    // must exist first.
    CreateActions();
    CreateMenus();
    CreateStatusBar();
}

frmEnvironmentMDI::~frmEnvironmentMDI() {
    // The area announces the windows it hides while it is destroyed; this window is gone by then.
    disconnect(mdiArea, nullptr, this, nullptr);
    // Child windows first: the panel's unloading releases the environment and its graph windows.
    if (panel_)
        delete panel_.data();
    // The presenter is cleared only when it is still this window's, so one registered later by
    // someone else is left in place.
    if (UserMessages::Presenter() == &presenter_)
        UserMessages::SetPresenter(nullptr);
}

void frmEnvironmentMDI::Start() {
    // primaryScreen can be null; then the geometry is left as it is. Otherwise the window's normal
    // size becomes the whole available area before it is maximised.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
    ShowPanel();
}

int frmEnvironmentMDI::WidthTwips() const {
    // The outer frame width, frame included, in pixels, converted to twips along the horizontal
    // axis.
    return Twips::FromPixelsX(frameGeometry().width());
}

frmEnvironment& frmEnvironmentMDI::ShowPanel() {
    // panel_ is a QPointer and becomes null once the panel is destroyed, so a panel closed earlier
    // is built again here, with a new environment from Load.
    if (!panel_) {
        panel_ = new frmEnvironment(*this, dialogs);
        panel_->Load();
        // The graph layout and linking the settings remember, in the graphs and the menu.
        if (panel_->clsEnvironment) {
            GraphViewCommands::ApplyStored(*panel_->clsEnvironment);
            const CGraphManager& graphs = panel_->clsEnvironment->GraphManager();
            (graphs.PanePerChannel() ? mnuLayoutPanePerChannel : mnuLayoutOneAxis)->setChecked(true);
            mnuLinkTimeAxes->setChecked(graphs.LinkTimeAxes());
            (graphs.OverDistance() ? mnuXAxisDistance : mnuXAxisTime)->setChecked(true);
        }
    }
    panel_->show();
    return *panel_;
}

template <typename Command> void frmEnvironmentMDI::WithPanel(Command&& command) {
    // ShowPanel sits inside the try, so a failure while building or loading the panel is caught as
    // well. Only std::exception and its subclasses are caught.
    try {
        frmEnvironment& panel = ShowPanel();
        command(panel);
    } catch (const std::exception& error) {
        // The commands report their own failures; this keeps anything else out of the event loop.
        MDebug::ErrorMessage(std::string("frmEnvironmentMDI- ") + error.what());
    }
}

void frmEnvironmentMDI::CreateActions() {
    // Each action gets an object name equal to its member name and is parented to this window,
    // which owns it.
    auto action = [this](const QString& caption, const char* name) {
        auto* created = new QAction(caption, this);
        created->setObjectName(QString::fromLatin1(name));
        return created;
    };
    mnuSourceDir = action(QStringLiteral("Source Folder"), "mnuSourceDir");
    mnuLoadSession = action(QStringLiteral("Load Session"), "mnuLoadSession");
    // The platform's standard Open key.
    mnuLoadSession->setShortcut(QKeySequence::Open);
    mnuSaveAs = action(QStringLiteral("Save As..."), "mnuSaveAs");
    mnuExportData = action(QStringLiteral("Export &Data..."), "mnuExportData");
    mnuExportChart = action(QStringLiteral("Export &Chart..."), "mnuExportChart");
    mnuCopyChart = action(QStringLiteral("&Copy Chart"), "mnuCopyChart");
    mnuCopyChart->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    mnuLapStatistics = action(QStringLiteral("Lap &Statistics"), "mnuLapStatistics");
    mnuExit = action(QStringLiteral("E&xit"), "mnuExit");
    mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnuEnvironmentShow = action(QStringLiteral("Show"), "mnuEnvironmentShow");
    mnuEnvironmentClose = action(QStringLiteral("Close"), "mnuEnvironmentClose");
    mnuGraphShow = action(QStringLiteral("Show"), "mnuGraphShow");
    mnuGraphCloseActive = action(QStringLiteral("Close"), "mnuGraphCloseActive");
    mnuGraphAdd = action(QStringLiteral("Add Graph"), "mnuGraphAdd");
    mnuGraphCloseAll = action(QStringLiteral("Close All"), "mnuGraphCloseAll");
    mnuGraphCloseAllExceptActive =
        action(QStringLiteral("Close All (Except Active)"), "mnuGraphCloseAllExceptActive");
    mnuSetLapTimes = action(QStringLiteral("Set Lap Times"), "mnuSetLapTimes");
    mnuSetLapsStartRow = action(QStringLiteral("Set Laps Start Row"), "mnuSetLapsStartRow");
    mnuLineWidth = action(QStringLiteral("Line Width (Active Graph)"), "mnuLineWidth");
    mnuLineWidthAll = action(QStringLiteral("Line Width (All Graphs)"), "mnuLineWidthAll");
    mnuGraphType = action(QStringLiteral("Graph Type"), "mnuGraphType");
    mnuLayoutPanePerChannel = action(QStringLiteral("One &Pane per Channel"), "mnuLayoutPanePerChannel");
    mnuLayoutOneAxis = action(QStringLiteral("One &Axis"), "mnuLayoutOneAxis");
    // A QActionGroup is exclusive by default, so exactly one layout stays checked. Pane per
    // channel is the default until ShowPanel applies the stored setting.
    auto* layouts = new QActionGroup(this);
    for (QAction* layout : {mnuLayoutPanePerChannel, mnuLayoutOneAxis}) {
        layout->setCheckable(true);
        layouts->addAction(layout);
    }
    mnuLayoutPanePerChannel->setChecked(true);
    mnuXAxisTime = action(QStringLiteral("&Time"), "mnuXAxisTime");
    mnuXAxisDistance = action(QStringLiteral("&Distance"), "mnuXAxisDistance");
    // The same exclusive grouping for the X axis, with time as the default.
    auto* xAxes = new QActionGroup(this);
    for (QAction* xAxis : {mnuXAxisTime, mnuXAxisDistance}) {
        xAxis->setCheckable(true);
        xAxes->addAction(xAxis);
    }
    mnuXAxisTime->setChecked(true);
    mnuLinkTimeAxes = action(QStringLiteral("&Link Time Axes"), "mnuLinkTimeAxes");
    mnuLinkTimeAxes->setCheckable(true);
    // Linked is the default until the stored setting replaces it.
    mnuLinkTimeAxes->setChecked(true);
    mnuBGColor = action(QStringLiteral("Background Color"), "mnuBGColor");
    mnuTractionCircleLineWidth = action(QStringLiteral("Line Width"), "mnuTractionCircleLineWidth");
    mnuAbout = action(QStringLiteral("About Korvane"), "mnuAbout");
    mnuHelpContents = action(QStringLiteral("Using Korvane"), "mnuHelpContents");
    mnuHelpContents->setShortcut(QKeySequence::HelpContents);
    // Every window of the area in turn (the area's own Ctrl+Tab only flips between the last two).
    mnuNextWindow = action(QStringLiteral("Next Window"), "mnuNextWindow");
    mnuNextWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    mnuPreviousWindow = action(QStringLiteral("Previous Window"), "mnuPreviousWindow");
    mnuPreviousWindow->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
    mnuCloseChartWindow = action(QStringLiteral("Close Chart Window"), "mnuCloseChartWindow");
    mnuCloseChartWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    for (QAction* windowCommand : {mnuNextWindow, mnuPreviousWindow, mnuCloseChartWindow})
        windowCommand->setShortcutContext(Qt::ApplicationShortcut);

    connect(mnuSourceDir, &QAction::triggered, this,
            [this] { WithPanel([](frmEnvironment& p) { p.BrowseSourceDir(); }); });
    connect(mnuLoadSession, &QAction::triggered, this,
            [this] { WithPanel([](frmEnvironment& p) { p.clsEnvironment->LoadData(); }); });
    // Closing a hidden window would not end the event loop: close while visible, then quit.
    connect(mnuExit, &QAction::triggered, this, [this] {
        // close() returns false when the close event was ignored; then the program keeps running.
        if (close())
            QCoreApplication::quit();
    });
    connect(mnuEnvironmentShow, &QAction::triggered, this, [this] { ShowPanel(); });
    connect(mnuEnvironmentClose, &QAction::triggered, this, [this] {
        // Nothing is built just to be closed: without a loaded panel the command does nothing.
        if (panel_) {
            panel_->hide();
            panel_->close();
        }
    });
    connect(mnuGraphShow, &QAction::triggered, this, [this] {
        WithPanel([](frmEnvironment& p) { p.clsEnvironment->GraphManager().GetActiveGraph(); });
    });
    connect(mnuGraphAdd, &QAction::triggered, this,
            [this] { WithPanel([](frmEnvironment& p) { p.clsEnvironment->GraphManager().CreateGraph(); }); });
    connect(mnuGraphCloseAll, &QAction::triggered, this, [this] {
        WithPanel([](frmEnvironment& p) { p.clsEnvironment->GraphManager().CloseAllGraphs(); });
    });
    connect(mnuGraphCloseAllExceptActive, &QAction::triggered, this, [this] {
        WithPanel([](frmEnvironment& p) { p.clsEnvironment->GraphManager().CloseAllGraphsExceptActive(); });
    });
    connect(mnuSetLapTimes, &QAction::triggered, this,
            [this] { WithPanel([](frmEnvironment& p) { p.SetLapTimes(); }); });
    connect(mnuLineWidth, &QAction::triggered, this,
            [this] { WithPanel([](frmEnvironment& p) { p.clsEnvironment->SetLineWidth(); }); });
    connect(mnuGraphType, &QAction::triggered, this,
            [this] { WithPanel([](frmEnvironment& p) { p.clsEnvironment->SetGraphType(); }); });
    for (QAction* layout : {mnuLayoutPanePerChannel, mnuLayoutOneAxis})
        connect(layout, &QAction::triggered, this, [this, layout] {
            // Both layout actions share one handler and are told apart by the captured pointer.
            // Triggering One Axis gives panes = false.
            const bool panes = layout == mnuLayoutPanePerChannel;
            WithPanel([panes](frmEnvironment& p) {
                GraphViewCommands::SetPanePerChannel(*p.clsEnvironment, panes);
            });
        });
    for (QAction* xAxis : {mnuXAxisTime, mnuXAxisDistance})
        connect(xAxis, &QAction::triggered, this, [this, xAxis] {
            const bool distance = xAxis == mnuXAxisDistance;
            WithPanel([distance](frmEnvironment& p) {
                GraphViewCommands::SetXAxisDistance(*p.clsEnvironment, distance);
            });
        });
    // A checkable action passes its new state, so `linked` is the state after the click.
    connect(mnuLinkTimeAxes, &QAction::triggered, this, [this](bool linked) {
        WithPanel(
            [linked](frmEnvironment& p) { GraphViewCommands::SetLinkTimeAxes(*p.clsEnvironment, linked); });
    });
    connect(mnuTractionCircleLineWidth, &QAction::triggered, this,
            [this] { WithPanel([](frmEnvironment& p) { p.clsEnvironment->SetTractionCircleLineWidth(); }); });
    connect(mnuSaveAs, &QAction::triggered, this,
            [this] { WithPanel([](frmEnvironment& p) { p.clsEnvironment->SaveSessionAs(); }); });
    connect(mnuSetLapsStartRow, &QAction::triggered, this,
            [this] { WithPanel([](frmEnvironment& p) { p.SetLapsStartRow(); }); });
    connect(mnuGraphCloseActive, &QAction::triggered, this, [this] {
        WithPanel([](frmEnvironment& p) { p.clsEnvironment->GraphManager().CloseActiveGraph(); });
    });
    connect(mnuAbout, &QAction::triggered, this, [this] { AboutBox::Show(this); });
    connect(mnuHelpContents, &QAction::triggered, this, [this] { HelpWindow::Show(this); });
    // The window switching commands work on the area directly and need no panel.
    connect(mnuNextWindow, &QAction::triggered, mdiArea, &QMdiArea::activateNextSubWindow);
    connect(mnuPreviousWindow, &QAction::triggered, mdiArea, &QMdiArea::activatePreviousSubWindow);
    connect(mnuCloseChartWindow, &QAction::triggered, this, [this] { CloseActiveChartWindow(); });
    connect(mnuLapStatistics, &QAction::triggered, this,
            [this] { WithPanel([](frmEnvironment& p) { p.ShowLapStatistics(); }); });
    connect(mnuExportData, &QAction::triggered, this, [this] { ExportData(); });
    connect(mnuExportChart, &QAction::triggered, this, [this] {
        // Export and copy also need no panel. They do nothing when the active window is not a
        // chart.
        if (IGraphWindow* window = ActiveChartWindow())
            ChartExportCommands::ExportChart(this, *window, ExportFolder());
    });
    connect(mnuCopyChart, &QAction::triggered, this, [this] {
        if (IGraphWindow* window = ActiveChartWindow())
            ChartExportCommands::CopyChart(*window);
    });
    // The export commands work on the active window: only some windows have a chart or data.
    connect(mdiArea, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow* window) { EnableWindowCommands(window); });
    // The export commands start disabled, since no window is active yet.
    EnableWindowCommands(nullptr);
    // Each child window's own menu closes it with Ctrl+W too, the panel's included; that would
    // make the key ambiguous, and closing the panel ends the environment. Ctrl+F4 stays theirs.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this] {
        // Every window is checked on each activation, because windows added since the last one
        // bring system menus of their own.
        for (QMdiSubWindow* window : mdiArea->subWindowList())
            if (QMenu* menu = window->systemMenu())
                for (QAction* item : menu->actions()) {
                    QList<QKeySequence> keys = item->shortcuts();
                    // removeAll returns how many entries it dropped, and the shortcuts are
                    // rewritten only when one was dropped. For example, {Ctrl+W, Ctrl+F4} becomes
                    // {Ctrl+F4}.
                    if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0)
                        item->setShortcuts(keys);
                }
    });
    // Commands not built yet are shown, but disabled, so they do not look broken.
    mnuLineWidthAll->setEnabled(false);
    mnuBGColor->setEnabled(false);
}

void frmEnvironmentMDI::CreateMenus() {
    // The menus appear in the menu bar in the order they are added here.
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->addAction(mnuSourceDir);
    mnuFile->addAction(mnuLoadSession);
    mnuFile->addSeparator();
    mnuFile->addAction(mnuSaveAs);
    mnuFile->addAction(mnuExportChart);
    mnuFile->addAction(mnuExportData);
    mnuFile->addSeparator();
    mnuFile->addAction(mnuExit);

    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuEdit->addAction(mnuCopyChart);

    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuEnvironment = mnuView->addMenu(QStringLiteral("&Environment"));
    mnuEnvironment->addAction(mnuEnvironmentShow);
    mnuEnvironment->addAction(mnuEnvironmentClose);
    mnuGraphGroup = mnuView->addMenu(QStringLiteral("&Graph"));
    mnuGraphGroup->addAction(mnuGraphShow);
    mnuGraphGroup->addAction(mnuGraphCloseActive);
    mnuGraphGroup->addAction(mnuGraphAdd);
    mnuGraphGroup->addAction(mnuGraphCloseAll);
    mnuGraphGroup->addAction(mnuGraphCloseAllExceptActive);
    mnuView->addAction(mnuLapStatistics);

    mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    mnuSession = mnuTools->addMenu(QStringLiteral("&Session"));
    mnuSession->addAction(mnuSetLapTimes);
    mnuSession->addAction(mnuSetLapsStartRow);
    // This Graph submenu under Tools is mnuChart. It is a different menu from mnuGraphGroup under
    // View.
    mnuChart = mnuTools->addMenu(QStringLiteral("&Graph"));
    mnuChart->addAction(mnuLineWidth);
    mnuChart->addAction(mnuLineWidthAll);
    mnuChart->addAction(mnuGraphType);
    mnuGraphLayout = mnuChart->addMenu(QStringLiteral("La&yout"));
    mnuGraphLayout->addAction(mnuLayoutPanePerChannel);
    mnuGraphLayout->addAction(mnuLayoutOneAxis);
    mnuGraphXAxis = mnuChart->addMenu(QStringLiteral("&X Axis"));
    mnuGraphXAxis->addAction(mnuXAxisTime);
    mnuGraphXAxis->addAction(mnuXAxisDistance);
    mnuChart->addAction(mnuLinkTimeAxes);
    mnuChart->addAction(mnuBGColor);
    mnuTractionCircle = mnuTools->addMenu(QStringLiteral("T&raction Circle"));
    mnuTractionCircle->addAction(mnuTractionCircleLineWidth);

    mnuWindow = menuBar()->addMenu(QStringLiteral("&Window"));
    mnuWindow->addAction(mnuNextWindow);
    mnuWindow->addAction(mnuPreviousWindow);
    mnuWindow->addAction(mnuCloseChartWindow);

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->addAction(mnuHelpContents);
    mnuHelp->addAction(mnuAbout);
}

IGraphWindow* frmEnvironmentMDI::ActiveChartWindow() const {
    // Null when no window is active or when the active one is not a graph window, such as the
    // panel or the statistics window.
    return dynamic_cast<IGraphWindow*>(mdiArea->activeSubWindow());
}

const CGraph* frmEnvironmentMDI::ActiveChartGraph() const {
    IGraphWindow* window = ActiveChartWindow();
    if (!window || !panel_)
        return nullptr;
    const CGraphManager& manager = panel_->clsEnvironment->GraphManager();
    // Both the graph collection and the traction circle collection are searched, and the graph
    // whose form is the active window is returned. Empty slots are skipped.
    for (const auto* graphs : {&manager.GraphCollection(), &manager.TractionCircleCollection()})
        for (const auto& graph : *graphs)
            if (graph && graph->GraphForm() == window)
                return graph.get();
    return nullptr;
}

QString frmEnvironmentMDI::ExportFolder() const {
    // Empty when no panel is loaded; the export dialogs then suggest a file name with no folder.
    return panel_ ? TextCodec::FromPathBytes(panel_->clsEnvironment->SourcePath()) : QString();
}

void frmEnvironmentMDI::EnableWindowCommands(QMdiSubWindow* active) {
    // Chart commands need a graph window. Export Data also accepts the lap statistics window: with
    // that window active, chart is false but Export Data stays enabled.
    const bool chart = dynamic_cast<IGraphWindow*>(active) != nullptr;
    mnuExportChart->setEnabled(chart);
    mnuCopyChart->setEnabled(chart);
    mnuExportData->setEnabled(chart || dynamic_cast<frmLapStatistics*>(active) != nullptr);
}

void frmEnvironmentMDI::ExportData() {
    // A chart window is checked first, then the statistics window. For any other window the
    // command does nothing.
    if (const CGraph* graph = ActiveChartGraph()) {
        ChartExportCommands::ExportData(this, *graph, ExportFolder());
        return;
    }
    auto* statistics = dynamic_cast<frmLapStatistics*>(mdiArea->activeSubWindow());
    if (!statistics)
        return;
    const QString folder = ExportFolder();
    // With the folder /data the suggestion is /data/Lap statistics.csv; with no folder, just the
    // file name.
    const QString chosen =
        Platform::GetSaveFileName(this, QStringLiteral("Export Data"), QStringLiteral("CSV files (*.csv)"),
                                  folder.isEmpty() ? QStringLiteral("Lap statistics.csv")
                                                   : folder + QStringLiteral("/Lap statistics.csv"));
    // An empty result means the user cancelled the dialog.
    if (chosen.isEmpty())
        return;
    // ExportCsv returns a failure text only when writing failed; the message box appears only
    // then.
    if (const auto failure = statistics->ExportCsv(TextCodec::ToPath(chosen)))
        Platform::ShowMessage(MessageIcon::Critical,
                              QStringLiteral("The data could not be written to ") + chosen +
                                  QLatin1Char('\n') + TextCodec::FromFileText(*failure),
                              windowTitle());
}

void frmEnvironmentMDI::CreateStatusBar() {
    // The bar comes with its one panel from the StatusBarPanels constructor.
    StatusBar1 = std::make_unique<StatusBarPanels>(*statusBar());
}

void frmEnvironmentMDI::CloseActiveChartWindow() {
    // Only chart windows: the panel is closed from the View menu, not by a stray Ctrl+W.
    QMdiSubWindow* active = mdiArea->activeSubWindow();
    // The null check comes first: with no active window there is nothing to close.
    if (active && dynamic_cast<IGraphWindow*>(active))
        active->close();
}

void frmEnvironmentMDI::closeEvent(QCloseEvent* event) {
    // Unloading the frame unloads every child window, the panel (and so the environment) among them.
    mdiArea->closeAllSubWindows();
    // The base handler then accepts the event, so the window closes.
    QMainWindow::closeEvent(event);
}

void frmEnvironmentMDI::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag that carries URLs is accepted here; drop events keep only the local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void frmEnvironmentMDI::dropEvent(QDropEvent* event) {
    // Only local file URLs are kept, in the order they were dropped.
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    // When nothing local was dropped the drop is left unaccepted and nothing is loaded.
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // Loading opens modal dialogs: run it on the next turn of the event loop, so the program the
    // files were dragged from is not kept waiting for the drop to end.
    QTimer::singleShot(0, this, [this, files] { LoadFiles(files); });
}

void frmEnvironmentMDI::LoadFiles(const QStringList& files) {
    // The list is captured by reference, which is fine because WithPanel runs the command before
    // returning. All files go to one LoadSessions call, and a closed panel is loaded first.
    WithPanel([&files](frmEnvironment& panel) {
        std::vector<std::string> paths;
        for (const QString& file : files)
            paths.push_back(TextCodec::ToPathBytes(file));
        panel.clsEnvironment->LoadSessions(paths);
    });
}
