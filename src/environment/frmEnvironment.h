#pragma once

#include "dialogs/IDialogHost.h"
#include "environment/LapRef.h"
#include "graphs/IGraphHost.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CEnvironment;
class CLap;
class CListBox;
class CSession;
class LapListModel;
class frmEnvironmentMDI;
class frmLapStatistics;
class QGroupBox;
class QLabel;
class QPushButton;
struct SharedDialogs;

// The folder browser the panel chooses the source folder with.
struct FolderBrowseDialog {
    QWidget* Owner = nullptr;
    QString Caption;
    QString Prompt;
    QString InitialFolder;
    QString Folder;
    // True when the user confirmed a folder (then in Folder).
    bool Show();
};

// The environment panel: the sessions, laps and channels lists and the commands that load and
// close sessions, open the lap dialogs and feed the active graph. Loading it places it at the
// top left of the main window and creates the one environment; closing it releases it.
class frmEnvironment : public QMdiSubWindow, public IGraphHost, public IDialogHost {
    Q_OBJECT
public:
    frmEnvironment(frmEnvironmentMDI& mainWindow, SharedDialogs& dialogs);
    ~frmEnvironment() override;

    std::unique_ptr<CEnvironment> clsEnvironment;
    std::unique_ptr<FolderBrowseDialog> objBD;

    QPushButton* cmdLoadData;
    QPushButton* cmdMonitor;
    QGroupBox* frmLists;
    QLabel* lblSessionsList;
    CListBox* lstSessions;
    QPushButton* cmdRemoveSessions;
    QPushButton* cmdSetLapTimes;
    QPushButton* cmdSetLapsStartRow;
    QLabel* lblSelectInfo;
    QLabel* Label1;
    QLabel* lblLapsList;
    QLabel* lblChannelsList;
    QPushButton* cmdLapSelector;
    QPushButton* cmdDisplayChannels;
    CListBox* lstLaps;
    // Every lap of every session as of its last rebuild: the pool the laps selector offers laps
    // from. A model, not a widget: it is never shown.
    LapListModel* lstAllLaps;
    CListBox* lstChannels;
    QPushButton* cmdTractionCircle;
    QPushButton* cmdCreateNewGraph;

    // Runs the loading sequence: place, environment, caption, status bar, folder browser.
    void Load();

    void BrowseSourceDir();
    void CreateNewGraph();
    void SetLapTimes();
    void SetLapsStartRow();
    void DisplayLapSelector();
    void DisplayChannels();
    void TractionCircle();
    // View ▸ Lap Statistics: shows the window (made when it is not open).
    frmLapStatistics& ShowLapStatistics();
    // Fills the lap statistics window again when it is open.
    void RefreshLapStatistics();
    frmLapStatistics* LapStatisticsWindow() const;

    // Selects in the laps and channels lists exactly what the graph draws, without redrawing it.
    void ShowGraphSelection(const CGraph& graph);
    // After lap settings changed: the laps list offers the laps that still exist, with their new
    // times, keeping their selection. `previousPool` is the all-laps list from before the change.
    void RefreshDisplayedLaps(const std::vector<LapRef>& previousPool);
    // The laps list offers these entries of the all-laps list, in this order (a list copy, as the
    // laps selector returns it); its selection is cleared.
    void OfferLaps(const std::vector<std::string>& entries);
    // The laps list offers every lap of the all-laps list.
    void OfferAllLaps();

    // IGraphHost; the first three serve IDialogHost too.
    QMdiArea* MdiArea() override;
    int PanelLeft() const override;
    int PanelWidth() const override;
    void ActiveGraphChanged(const CGraph& graph) override;
    int MainWindowWidth() const override;
    frmEnvironmentMDI& MainWindow() const { return mainWindow_; }
    void TractionCircleCaption(const QString& caption) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void NameForScreenReaders();
    void ConnectCommands();
    void lstLaps_Click();
    void DrawLap(std::shared_ptr<CLap> lap);
    void lstChannels_Click();
    void ShowSourcePath(const std::string& path);
    // The position of the one selected session entry; for none or several, the opener's message box.
    std::optional<int> SelectedSessionPosition(const QString& noneText, const QString& severalText);
    // The session with this number (its position among the sessions); throws when there is none.
    CSession& SessionNumbered(std::int16_t number);
    // The session of the sessions list entry at `position`, and the lap of the laps list entry at
    // `position`; both throw when the entry stands for none.
    CSession& SessionOfEntry(int position);
    std::shared_ptr<CLap> LapOfEntry(int position);
    // The lap behind each laps list entry; none for an entry that stands for no lap.
    std::vector<std::optional<LapRef>> LapsOfEntries() const;
    void AddLapEntry(const std::string& text, const LapRef& lap);

    frmEnvironmentMDI& mainWindow_;
    SharedDialogs& dialogs_;
    QPointer<frmLapStatistics> statistics_;
    int extraWidth_ = 0; // pixels added to the laid-out width so that every hint fits
};
