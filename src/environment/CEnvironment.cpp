/*
 * Owns the loaded sessions, the settings, the displayed channels and the graph and progress
 * managers, and keeps the environment panel's lists in step with them. Loading goes LoadData, then
 * LoadSessions, then AddNewSession, then ReadSession, which reads each file on a background task.
 * The lists are rebuilt once per batch. Sessions are numbered from 1 in collection order. Closing
 * sessions renumbers the rest and their laps and drops the closed laps from every graph. Lap
 * warnings are computed by a worker; each result goes into lapWarnings_ and the laps list redraws
 * its notes. openSession_ is the file being loaded, and it is shared by the load methods.
 */
#include "environment/CEnvironment.h"

#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "dialogs/CListBox.h"
#include "dialogs/CProgressManager.h"
#include "dialogs/frmProgress.h"
#include "environment/LapStatisticsTable.h"
#include "environment/LapWarnings.h"
#include "environment/LapWarningsWorker.h"
#include "environment/SessionFileCopy.h"
#include "environment/SharedDialogs.h"
#include "environment/frmEnvironment.h"
#include "environment/frmEnvironmentMDI.h"
#include "graphs/CGraphManager.h"
#include "platform/BackgroundTask.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/SettingsLocation.h"
#include "platform/TextCodec.h"
#include "session/CUtils.h"

#include <QStatusBar>

#include <set>
#include <stdexcept>

CEnvironment::CEnvironment(frmEnvironment& panel, SharedDialogs& dialogs,
                           const std::filesystem::path& programFolder)
    : panel_(panel), dialogs_(dialogs), programFolder_(programFolder) {
    // The settings are created and read before the graph manager, whose style callback reads them.
    appSettings_ = std::make_unique<CAppSettings>();
    // An empty collection is the fallback until the settings supply one.
    displayChannels_ = std::make_shared<ChannelNameCollection>();
    progressManager_ = std::make_unique<CProgressManager>(panel_);
    const SettingsLocation::Choice settings = SettingsLocation::SettingsFile(programFolder_);
    appSettings_->ConfigFile(settings.file);
    appSettings_->ReadSettings(); // a failure shows its box; start-up goes on with what was read
    if (settings.madeNow) {
        // A first start from an installation: the samples there are read-only, and loading one
        // writes its lap settings. The user gets copies of their own.
        const std::filesystem::path samples(appSettings_->SourcePath());
        const std::filesystem::path writable = SettingsLocation::WritableSessionsFolder(samples);
        // The source path changes only when a distinct writable folder came back.
        if (!writable.empty() && writable != samples)
            appSettings_->SourcePath(writable.string());
    }
    graphManager_ = std::make_unique<CGraphManager>(
        panel_, [this](CGraphManager& manager) { StoredGraphStyle(manager); });
    // When the settings hold a collection, the environment shares that same object rather than a
    // copy.
    if (appSettings_->DisplayChannelsCollection())
        displayChannels_ = appSettings_->DisplayChannelsCollection();
    // Starts one above the empty session count. The code below keeps it there by raising it on
    // each added session and lowering it on each removed one.
    sessionIdCounter_ = 1;
    panel_.lstLaps->EntryNotes([this](const QVariant& tag) {
        // Only entries tagged with a LapRef get a note; every other entry gets empty text.
        return tag.metaType() == QMetaType::fromType<LapRef>() ? LapWarning(tag.value<LapRef>())
                                                               : std::string();
    });
    // Detection over a whole session takes long on a large one: the list shows at once, and the
    // marks that need the signal follow.
    warningsWorker_ = std::make_unique<LapWarningsWorker>([this](LapWarnings::Known known) {
        // Results are stored first, so the redraw finds them.
        lapWarnings_.Arrived(std::move(known));
        panel_.lstLaps->RefreshNotes();
    });
    // lapWarnings_ hands each detection job to the worker rather than running it itself.
    lapWarnings_.Runner([this](LapWarnings::Inputs inputs) { warningsWorker_->Run(std::move(inputs)); });
}

CEnvironment::~CEnvironment() {
    panel_.lstLaps->EntryNotes({}); // the list outlives the environment
    warningsWorker_.reset();
    sessions_.Clear();
    displayChannels_.reset();
    allChannels_.Clear();
    graphManager_.reset();
    appSettings_.reset();
    progressManager_.reset();
}

void CEnvironment::StoredGraphStyle(CGraphManager& manager) const {
    // ToInt16 yields no value for text that is not a number, and DefaultStyle receives that as it
    // is. The settings are read again each time the manager asks.
    const auto width = [this](const char* key) {
        return NumberConversion::ToInt16(appSettings_->ReadSetting("Graph", key));
    };
    manager.DefaultStyle(ChartTypeCode(appSettings_->ReadSetting("Graph", "GraphType")),
                         width("LineWidthGraph"), width("LineWidthTractionCircle"));
}

void CEnvironment::SourcePath(std::string path) {
    // Kept both here and in the settings, so later loads start in this folder.
    sourcePath_ = path;
    appSettings_->SourcePath(std::move(path));
}

void CEnvironment::DisplayChannelsCollection(std::shared_ptr<ChannelNameCollection> collection) {
    displayChannels_ = std::move(collection);
    UpdateChannelsList(*panel_.lstChannels);
    appSettings_->DisplayChannelsCollection(displayChannels_);
}

std::string CEnvironment::SessionEntry(std::int16_t number, const std::string& path) {
    // Number 2 and path "/logs/run.csv" give "Session: 2 - run.csv". SaveSessionAs finds a session
    // again by this text.
    return "Session: " + std::to_string(number) + " - " + CUtils::GetFileNameFromPath(path).value_or("");
}

std::string CEnvironment::LapEntry(std::int16_t sessionNumber, const CLap& lap) {
    // Session 1, lap 3 with time "72.4" give "Session: 1 Lap: 3 - 72.4s".
    return "Session: " + std::to_string(sessionNumber) + " " + "Lap: " + std::to_string(lap.LapNumber()) +
           " - " + lap.LapTime() + "s";
}

void CEnvironment::LoadData() {
    try {
        std::string folder = appSettings_->SourcePath();
        // With no stored folder, the file dialog opens in the program folder.
        if (folder.empty())
            folder = programFolder_.string();
        const QString chosen = Platform::GetOpenFileName(&panel_, TextCodec::FromPathBytes(folder));
        if (chosen.isEmpty())
            return; // cancelled
        LoadSessions({TextCodec::ToPathBytes(chosen)});
    } catch (const std::exception& error) {
        // Logged and not rethrown, so a failure leaves the current sessions as they are.
        MDebug::ErrorMessage(std::string("CEnvironment::") + "LoadData- " + error.what());
    }
}

void CEnvironment::LoadSessions(const std::vector<std::string>& paths) {
    bool loaded = false;
    // Reset for each batch, so a cancel in an earlier batch does not stop this one.
    loadCancelled_ = false;
    for (const auto& path : paths) {
        if (loadCancelled_)
            break; // Escape stops the files still to come too
        // AddNewSession, ReadSession and ShowLoadFailure read the file from openSession_, so it
        // must be set before each call.
        openSession_ = path;
        const std::size_t before = sessions_.Count();
        AddNewSession();
        allChannels_.LetGoOfUnused(); // a refused file's names are copied and its bytes freed
        // True once any file was added. With three files of which the second is refused, the lists
        // are still rebuilt, once, after the last file.
        loaded = loaded || sessions_.Count() > before;
    }
    if (!loaded)
        return; // a failed load has said why in its box; no dialog follows it
    UpdateLists(*panel_.lstSessions, *panel_.lstAllLaps, *panel_.lstChannels);
    panel_.DisplayLapSelector();
}

void CEnvironment::ShowLoadFailure(const std::string& reason) const {
    QString text = QStringLiteral("Error - Failed to open file: ") + TextCodec::FromPathBytes(openSession_);
    // The reason, when there is one, goes on a second line under the path.
    if (!reason.empty())
        text += QLatin1Char('\n') + TextCodec::FromFileText(reason);
    Platform::ShowMessage(MessageIcon::Critical, text, TextCodec::FromFileText(appSettings_->AppName()));
}

std::int16_t CEnvironment::AddNewSession() {
    std::shared_ptr<CSession> session;
    try {
        session = std::make_shared<CSession>(SessionLinks{this, &dialogs_.lapTimes, &dialogs_.lapsStartRow});
        session->SourcePath(openSession_);
        session->SessionNumber(sessionIdCounter_);
        session->DisplayName(SessionEntry(sessionIdCounter_, openSession_));
        // ReadSession also sets loadCancelled_, which decides the branch below.
        const bool read = ReadSession(*session);
        // Said once, whether or not the file turns out to be a session.
        if (!session->LoadNotice().empty())
            panel_.MainWindow().StatusBar1->ShowNotice(TextCodec::FromFileText(session->LoadNotice()));
        // The counter rises only for an added session, so a refused file uses no number.
        if (read && session->CompleteLoad()) {
            sessions_.Add(session);
            ++sessionIdCounter_;
        } else if (loadCancelled_) {
            // A cancel shows only a five-second status message, with no box.
            panel_.MainWindow().statusBar()->showMessage(
                QStringLiteral("Load cancelled: ") + TextCodec::FromPathBytes(openSession_), 5000);
        } else if (!session->LoadError().empty()) {
            // Not a session file; a file that could not be read at all has had its box already.
            MDebug::ErrorMessage("CEnvironment::AddNewSession - " + session->LoadError());
            ShowLoadFailure(session->LoadError());
        }
        // With the counter at 3, a success adds session 3 and returns 3. A failure returns 2, the
        // newest earlier session.
        return static_cast<std::int16_t>(sessionIdCounter_ - 1);
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CEnvironment::AddNewSession - ") + error.what());
        // The session's own error is preferred to the exception's text when it has one.
        ShowLoadFailure(session && !session->LoadError().empty() ? session->LoadError() : error.what());
        return 0;
    }
}

// The file is read and split on a worker thread; the window keeps painting and Escape stops it.
bool CEnvironment::ReadSession(CSession& session) {
    const std::string timestampSetting = session.TimestampSetting();
    const QString name =
        TextCodec::FromPathBytes(CUtils::GetFileNameFromPath(openSession_).value_or(openSession_));
    BackgroundTask task(panel_.MainWindow(),
                        QStringLiteral("Reading ") + name + QStringLiteral("… (Esc cancels)"));
    bool read = false;
    // The progress fields go to the reader as pointers; `read` is looked at only after Run
    // returns.
    task.Run([&](BackgroundTask::Progress& progress) {
        read = session.ReadSource(timestampSetting,
                                  ReadControl{&progress.cancel, &progress.done, &progress.total});
    });
    // Runs whether or not the read succeeded.
    session.RegisterChannels();
    // Escape counts as a cancel only when the read did not finish, so an Escape that came too late
    // still loads the file.
    loadCancelled_ = task.Cancelled() && !read;
    return read;
}

std::string CEnvironment::LapWarning(const LapRef& lap) {
    const auto number = NumberConversion::ToInt16(lap.lapKey);
    // A lap key that is not a number gets no warning.
    if (!number)
        return {};
    for (const auto& session : sessions_)
        if (session->SessionNumber() == lap.session)
            return lapWarnings_.For(*session, *number, [&session] { return session->SpeedChannelSetting(); });
    return {};
}

std::pair<std::vector<std::shared_ptr<CSession>>, std::vector<std::string>>
CEnvironment::StatisticsSources() const {
    // Copies the shared pointers and channel names, so the statistics work on their own lists.
    std::vector<std::shared_ptr<CSession>> sessions;
    for (const auto& session : sessions_)
        sessions.push_back(session);
    std::vector<std::string> channels;
    for (const auto& name : *displayChannels_)
        channels.push_back(name);
    return {std::move(sessions), std::move(channels)};
}

LapStatisticsTable CEnvironment::LapStatistics() const {
    const auto [sessions, channels] = StatisticsSources();
    // Gather builds the table at once; InputsOf below only collects the same inputs.
    return LapStatisticsTable::Gather(sessions, channels, *appSettings_);
}

LapStatisticsTable::Inputs CEnvironment::LapStatisticsInputs() const {
    const auto [sessions, channels] = StatisticsSources();
    return LapStatisticsTable::InputsOf(sessions, channels, *appSettings_);
}

void CEnvironment::UpdateLists(CListBox& lbSessions, LapListModel& lbLaps, CListBox& lbChannels) {
    // One catch covers all three steps, so a throw while filling the sessions list skips the laps
    // and channels.
    try {
        UpdateSessionsList(lbSessions);
        UpdateLapsList(lbLaps);
        UpdateChannelsList(lbChannels);
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CEnvironment::") + "UpdateLists- " + error.what());
    }
}

std::vector<std::string> CEnvironment::SessionEntries() const {
    std::vector<std::string> entries;
    for (const auto& session : sessions_)
        entries.push_back(session->DisplayName());
    return entries;
}

std::vector<LapListModel::Entry> CEnvironment::LapEntries() const {
    std::vector<LapListModel::Entry> entries;
    for (const auto& session : sessions_) {
        const LapCollection& laps = session->Laps();
        // Lap positions count from 1. A position without a key gives an empty key, which
        // LapWarning treats as no lap.
        for (std::size_t position = 1; position <= laps.Count(); ++position)
            entries.push_back({LapEntry(session->SessionNumber(), *laps.Item(position)),
                               LapRef{session->SessionNumber(), laps.KeyAt(position).value_or("")}});
    }
    return entries;
}

std::vector<std::string> CEnvironment::ChannelEntries() const {
    std::vector<std::string> entries;
    if (displayChannels_)
        for (const auto& name : *displayChannels_)
            entries.push_back(name);
    return entries;
}

void CEnvironment::UpdateSessionsList(CListBox& lbUpdateList) {
    lbUpdateList.Clear();
    for (const auto& session : sessions_)
        lbUpdateList.AddItem(session->DisplayName(), QVariant(int(session->SessionNumber())));
    if (lbUpdateList.ListCount() > 0)
        lbUpdateList.Selected(lbUpdateList.ListCount() - 1, true);
}

void CEnvironment::UpdateLapsList(LapListModel& lbUpdateList) {
    lbUpdateList.Reset(LapEntries());
    panel_.RefreshLapStatistics(); // the laps changed: so does their table
}

void CEnvironment::UpdateChannelsList(CListBox& lbUpdateList) {
    try {
        lbUpdateList.Clear();
        for (const auto& name : ChannelEntries())
            lbUpdateList.AddItem(name);
        panel_.RefreshLapStatistics();
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CEnvrionment::UpdateChannelsList- ") + error.what());
    }
}

void CEnvironment::CloseSelectedSessions() {
    std::vector<std::int16_t> selected;
    // Entries whose tag is not a number are skipped.
    for (const int position : panel_.lstSessions->SelectedPositions()) {
        bool isNumber = false;
        const int number = panel_.lstSessions->Tag(position).toInt(&isNumber);
        if (isNumber)
            selected.push_back(static_cast<std::int16_t>(number));
    }
    std::set<const CLap*> closedLaps;
    for (const std::int16_t number : selected) {
        for (std::size_t position = 1; position <= sessions_.Count(); ++position) {
            if (sessions_.Item(position)->SessionNumber() == number) {
                for (const auto& lap : sessions_.Item(position)->Laps())
                    closedLaps.insert(lap.get());
                sessions_.Remove(position);
                // Keeps the counter one above the session count, so the next load takes the next
                // free number.
                --sessionIdCounter_;
                // At most one session carries a given number.
                break;
            }
        }
    }
    // Sessions are renumbered 1 to n in order. With sessions 1, 2 and 3 and session 2 closed, the
    // old session 3 becomes "Session: 2 - …", and so do its laps.
    for (std::size_t position = 1; position <= sessions_.Count(); ++position) {
        auto& session = sessions_.Item(position);
        const auto number = static_cast<std::int16_t>(position);
        session->DisplayName(SessionEntry(number, session->SourcePath()));
        session->SessionNumber(number);
        for (const auto& lap : session->Laps())
            lap->SessionNumber(number); // legends name the session by its number now
    }
    // A closed session's laps leave every graph; the others redraw with their new numbers.
    graphManager_->ReplaceLaps([&closedLaps](const std::shared_ptr<CLap>& lap) {
        return closedLaps.count(lap.get()) ? nullptr : lap;
    });
    // The pool of all laps follows too, so the laps selector never offers a closed session's laps
    // under a number that now names another session; the laps list offers all of them.
    UpdateLists(*panel_.lstSessions, *panel_.lstAllLaps, *panel_.lstChannels);
    panel_.OfferAllLaps();
    if (!graphManager_->GraphCollection().Empty())
        panel_.ShowGraphSelection(graphManager_->GetActiveGraph());
    // The names the list of all channels took from the closed sessions are copied, so that
    // their files' bytes are freed.
    allChannels_.LetGoOfUnused();
}

std::shared_ptr<CLap> CEnvironment::CurrentLap(const std::shared_ptr<CLap>& lap) {
    const auto number = lap->SessionNumber();
    // A number outside 1 to the session count leaves the lap as it is. Inside that range the
    // number is used as a position, which holds because of the renumbering.
    if (number < 1 || static_cast<std::size_t>(number) > sessions_.Count())
        return lap;
    const LapCollection& laps = sessions_.Item(static_cast<std::size_t>(number))->Laps();
    for (const auto& current : laps)
        if (current == lap)
            return lap;
    // The session cut its laps again: the lap of the same number, if it is still there.
    const auto* replacement = laps.Find(std::to_string(lap->LapNumber()));
    // A lap of the session keyed by the same lap number replaces the old one; if there is none,
    // nullptr drops the lap from the graphs.
    return replacement ? *replacement : nullptr;
}

void CEnvironment::SaveSessionAs() {
    const std::vector<std::string> entries = SessionEntries();
    std::string folder = appSettings_->SourcePath();
    // With sessions loaded, the dialog starts in the folder of the last one; otherwise in the
    // stored source folder.
    if (!sessions_.Empty())
        folder =
            std::filesystem::path(sessions_.Item(sessions_.Count())->SourcePath()).parent_path().string();
    const auto choice = dialogs_.saveAs.DisplayDialog(entries, TextCodec::FromPathBytes(folder));
    if (!choice)
        return;
    for (const auto& session : sessions_) {
        // The choice names its session by list text, so only the first session with that display
        // name is copied.
        if (session->DisplayName() != choice->sessionEntry)
            continue;
        const QString error =
            SessionFileCopy::Copy(TextCodec::FromPathBytes(session->SourcePath()), choice->target);
        // Copy returns empty text on success; otherwise its text goes under the target path in the
        // box.
        if (!error.isEmpty())
            Platform::ShowMessage(MessageIcon::Critical,
                                  QStringLiteral("Error - Failed to save file: ") + choice->target +
                                      QLatin1Char('\n') + error,
                                  TextCodec::FromFileText(appSettings_->AppName()));
        return;
    }
}

void CEnvironment::RefreshAllLapsList() {
    std::vector<LapRef> previousPool;
    // The old pool is captured before the rebuild, so the panel can map its displayed laps onto
    // the new entries.
    for (int row = 0; row < panel_.lstAllLaps->Count(); ++row)
        previousPool.push_back(panel_.lstAllLaps->At(row).lap);
    UpdateLapsList(*panel_.lstAllLaps);
    panel_.RefreshDisplayedLaps(previousPool);
    // Each graph lap is swapped for the current lap of its session, or dropped when that session
    // no longer has one.
    graphManager_->ReplaceLaps([this](const std::shared_ptr<CLap>& lap) { return CurrentLap(lap); });
    if (!graphManager_->GraphCollection().Empty())
        panel_.ShowGraphSelection(graphManager_->GetActiveGraph());
}
