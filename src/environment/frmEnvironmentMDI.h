#pragma once

#include "environment/SharedDialogs.h"
#include "environment/frmEnvironment.h"
#include "platform/QtMessagePresenter.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <memory>
#include <vector>

class CGraph;
class IGraphWindow;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

// The status bar along the main window's bottom edge: a row of panels, each sized to its
// contents and raised.
class StatusBarPanels {
public:
    explicit StatusBarPanels(QStatusBar& bar);
    int Count() const { return static_cast<int>(panels_.size()); }
    void Add();
    // Panel index from 1.
    QLabel& Panel(int index);
    // A message over the whole bar until the next one (or its clearing): the panels step aside
    // for it, also when they were not laid out yet when it came.
    void ShowNotice(const QString& text);

private:
    QStatusBar& bar_;
    std::vector<QLabel*> panels_;
};

// The main window: a multiple-document frame that holds the environment panel, the graph windows
// and the traction circle, with the menu bar and the status bar. It holds no data of its own:
// every command hands over to the panel, the environment or the graph manager.
class frmEnvironmentMDI : public QMainWindow {
    Q_OBJECT
public:
    explicit frmEnvironmentMDI(std::filesystem::path programFolder);
    ~frmEnvironmentMDI() override;

    // Shows the window maximised and loads the environment panel into it.
    void Start();

    QMdiArea* mdiArea;
    std::unique_ptr<StatusBarPanels> StatusBar1;
    SharedDialogs dialogs;

    QMenu* mnuFile;
    QAction* mnuSourceDir;
    QAction* mnuLoadSession;
    QAction* mnuSaveAs;
    QAction* mnuExportData;
    QAction* mnuExportChart;
    QAction* mnuLapStatistics;
    QAction* mnuExit;
    QMenu* mnuEdit;
    QAction* mnuCopyChart;
    QMenu* mnuView;
    QMenu* mnuEnvironment;
    QAction* mnuEnvironmentShow;
    QAction* mnuEnvironmentClose;
    QMenu* mnuGraphGroup;
    QAction* mnuGraphShow;
    QAction* mnuGraphCloseActive;
    QAction* mnuGraphAdd;
    QAction* mnuGraphCloseAll;
    QAction* mnuGraphCloseAllExceptActive;
    QMenu* mnuTools;
    QMenu* mnuSession;
    QAction* mnuSetLapTimes;
    QAction* mnuSetLapsStartRow;
    QMenu* mnuChart;
    QAction* mnuLineWidth;
    QAction* mnuLineWidthAll;
    QAction* mnuGraphType;
    QMenu* mnuGraphLayout;
    QAction* mnuLayoutPanePerChannel;
    QAction* mnuLayoutOneAxis;
    QAction* mnuLinkTimeAxes;
    QMenu* mnuGraphXAxis;
    QAction* mnuXAxisTime;
    QAction* mnuXAxisDistance;
    QAction* mnuBGColor;
    QMenu* mnuTractionCircle;
    QAction* mnuTractionCircleLineWidth;
    QMenu* mnuWindow;
    QAction* mnuNextWindow;
    QAction* mnuPreviousWindow;
    QAction* mnuCloseChartWindow;
    QMenu* mnuHelp;
    QAction* mnuHelpContents;
    QAction* mnuAbout;

    // The environment panel while it is loaded, else null.
    frmEnvironment* Panel() const { return panel_; }
    // The panel, loaded first when it is closed (and so with a fresh environment).
    frmEnvironment& ShowPanel();
    const std::filesystem::path& ProgramFolder() const { return programFolder_; }
    // Outer width in twips.
    int WidthTwips() const;
    // Loads the files as sessions, one after the other, the way "Load Session" does.
    void LoadFiles(const QStringList& files);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateStatusBar();
    void CloseActiveChartWindow();
    // File ▸ Export Data…: what the active window shows, as CSV.
    void ExportData();
    // The active chart window and its graph; null when the active window is no chart.
    IGraphWindow* ActiveChartWindow() const;
    const CGraph* ActiveChartGraph() const;
    // The source folder, where exports are suggested.
    QString ExportFolder() const;
    // Enables the commands that need a certain kind of active window.
    void EnableWindowCommands(QMdiSubWindow* active);
    // Runs a command that needs the environment, showing the panel first when it is closed.
    template <typename Command> void WithPanel(Command&& command);

    std::filesystem::path programFolder_;
    QtMessagePresenter presenter_; // the core's message boxes, shown for real while the window lives
    QPointer<frmEnvironment> panel_;
};
