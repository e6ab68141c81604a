#pragma once

#include "common/Collection.h"
#include "environment/LapListModel.h"
#include "environment/LapStatisticsTable.h"
#include "environment/LapWarnings.h"
#include "session/CSession.h"
#include "session/SessionLinks.h"
#include "settings/CAppSettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CGraphManager;
class CProgressManager;
class CListBox;
class frmEnvironment;
struct SharedDialogs;

// The controller at the centre of the program: the settings, the loaded sessions, the channel
// collections and the graph manager. The environment panel creates it while it loads and
// releases it when it unloads; showing the panel again makes a fresh one.
class LapWarningsWorker;

class CEnvironment : public ISessionEnvironment {
public:
    using SessionList = Collection<std::shared_ptr<CSession>>;

    // Runs the start-up sequence: settings read from "AppConfig.cfg" in the program's folder,
    // empty collections, the graph manager (graph window 1), the display channels, counter 1.
    CEnvironment(frmEnvironment& panel, SharedDialogs& dialogs, const std::filesystem::path& programFolder);
    // The end sequence: sessions, channel collections, graph manager and settings let go, in order.
    ~CEnvironment() override;
    CEnvironment(const CEnvironment&) = delete;
    CEnvironment& operator=(const CEnvironment&) = delete;

    CAppSettings& AppSettings() { return *appSettings_; }
    const CAppSettings& AppSettings() const override { return *appSettings_; }
    SessionList& Sessions() { return sessions_; }
    std::int16_t SessionIdCounter() const { return sessionIdCounter_; }
    void SessionIdCounter(std::int16_t counter) { sessionIdCounter_ = counter; }
    const std::string& OpenSession() const { return openSession_; }
    void OpenSession(std::string path) { openSession_ = std::move(path); }
    // Assigning passes the folder on to the settings, which write it at once.
    const std::string& SourcePath() const { return sourcePath_; }
    void SourcePath(std::string path);
    // Assigning refills the panel's channels list and writes the setting; the environment and the
    // settings then share the one collection.
    const std::shared_ptr<ChannelNameCollection>& DisplayChannelsCollection() const {
        return displayChannels_;
    }
    void DisplayChannelsCollection(std::shared_ptr<ChannelNameCollection> collection);
    AllChannelNames& AllChannelsCollection() override { return allChannels_; }
    CGraphManager& GraphManager() { return *graphManager_; }
    CProgressManager& ProgressManager() { return *progressManager_; }

    // Session management and the lists.
    void LoadData();
    // Loads each file (path bytes as the file system names them) as "Load Session" does, then
    // rebuilds the lists and offers the laps selector once, unless no file loaded.
    void LoadSessions(const std::vector<std::string>& paths);
    // Hands the graph manager the graph type and line widths stored in the settings.
    void StoredGraphStyle(CGraphManager& manager) const;
    std::int16_t AddNewSession();
    // What the lists show: the sessions, every lap of every session, the display channels.
    std::vector<std::string> SessionEntries() const;
    std::vector<LapListModel::Entry> LapEntries() const;
    std::vector<std::string> ChannelEntries() const;
    // The warning about a lap's lap time, from the session's signal; empty when there is none.
    std::string LapWarning(const LapRef& lap);
    // The lap statistics of every lap of every session for the displayed channels.
    LapStatisticsTable LapStatistics() const;
    // What the lap statistics are made of (LapStatisticsTable::Make).
    LapStatisticsTable::Inputs LapStatisticsInputs() const;
    // The lists filled from the entries above; each session entry carries its session number, each
    // lap entry its LapRef.
    void UpdateLists(CListBox& lbSessions, LapListModel& lbLaps, CListBox& lbChannels);
    void UpdateSessionsList(CListBox& lbUpdateList);
    void UpdateLapsList(LapListModel& lbUpdateList);
    void UpdateChannelsList(CListBox& lbUpdateList);
    void CloseSelectedSessions();
    // File ▸ Save As: writes a copy of the chosen session's file, lap settings included, under a
    // new name. Nothing is loaded.
    void SaveSessionAs();

    void RefreshAllLapsList() override;

    // Graph appearance commands: ask in the property dialog, remember under [Graph], apply.
    void SetGraphType();
    void SetLineWidth();
    void SetTractionCircleLineWidth();
    // The chart type code of a GraphType setting (anything but "1" to "7" is the 2D line).
    static std::int16_t ChartTypeCode(const std::string& graphType);

    // The lap entry text: "Session: 1 Lap: 3 - 14.63s".
    static std::string LapEntry(std::int16_t sessionNumber, const CLap& lap);
    // The session entry text: "Session: 1 - Run1.CDR".
    static std::string SessionEntry(std::int16_t number, const std::string& path);

private:
    // The loaded sessions and the displayed channels, as the lap statistics take them.
    std::pair<std::vector<std::shared_ptr<CSession>>, std::vector<std::string>> StatisticsSources() const;
    // The lap a graph should draw for `lap` now: itself, its successor after the session cut its
    // laps again, or null when that lap is gone.
    std::shared_ptr<CLap> CurrentLap(const std::shared_ptr<CLap>& lap);
    // Reads the session's file off the user interface thread (CSession::ReadSource).
    bool ReadSession(CSession& session);
    // The box of a session file that failed to open, with the reason on its second line.
    void ShowLoadFailure(const std::string& reason) const;
    void AskGraphSetting(const char* key, const char* caption, const std::vector<std::string>& choices,
                         bool preview);

    frmEnvironment& panel_;
    SharedDialogs& dialogs_;
    std::filesystem::path programFolder_;
    std::unique_ptr<CAppSettings> appSettings_;
    SessionList sessions_;
    std::shared_ptr<ChannelNameCollection> displayChannels_;
    AllChannelNames allChannels_;
    std::unique_ptr<CGraphManager> graphManager_;
    std::unique_ptr<CProgressManager> progressManager_;
    std::int16_t sessionIdCounter_ = 1;
    std::string openSession_;
    std::string sourcePath_;
    bool loadCancelled_ = false; // Escape stopped the last read
    LapWarnings lapWarnings_;
    std::unique_ptr<LapWarningsWorker> warningsWorker_;
};
