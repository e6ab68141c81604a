#include "environment/CEnvironment.h"

#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "dialogs/CListBox.h"
#include "dialogs/CListManager.h"
#include "dialogs/CProgressManager.h"
#include "dialogs/frmProgress.h"
#include "environment/EntryText.h"
#include "environment/SharedDialogs.h"
#include "environment/frmEnvironment.h"
#include "graphs/CGraphManager.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "session/CUtils.h"

#include <stdexcept>

CEnvironment::CEnvironment(frmEnvironment& panel, SharedDialogs& dialogs,
                           const std::filesystem::path& programFolder)
    : panel_(panel), dialogs_(dialogs), programFolder_(programFolder) {
    appSettings_ = std::make_unique<CAppSettings>();
    displayChannels_ = std::make_shared<ChannelNameCollection>();
    progressManager_ = std::make_unique<CProgressManager>();
    appSettings_->ConfigFile(programFolder_ / "AppConfig.cfg");
    appSettings_->ReadSettings(); // a failure shows its box; start-up goes on with what was read
    graphManager_ = std::make_unique<CGraphManager>(panel_);
    if (appSettings_->DisplayChannelsCollection())
        displayChannels_ = appSettings_->DisplayChannelsCollection();
    sessionIdCounter_ = 1;
}

CEnvironment::~CEnvironment() {
    sessions_.Clear();
    displayChannels_.reset();
    allChannels_.Clear();
    graphManager_.reset();
    appSettings_.reset();
    progressManager_.reset();
}

void CEnvironment::SourcePath(std::string path) {
    sourcePath_ = path;
    appSettings_->SourcePath(std::move(path));
}

void CEnvironment::DisplayChannelsCollection(std::shared_ptr<ChannelNameCollection> collection) {
    displayChannels_ = std::move(collection);
    UpdateChannelsList(*panel_.lstChannels);
    appSettings_->DisplayChannelsCollection(displayChannels_);
}

std::string CEnvironment::SessionEntry(std::int16_t number, const std::string& path) {
    return "Session: " + std::to_string(number) + " - " + CUtils::GetFileNameFromPath(path).value_or("");
}

std::string CEnvironment::LapEntry(std::int16_t sessionNumber, const CLap& lap) {
    return "Session: " + std::to_string(sessionNumber) + " " + "Lap: " + std::to_string(lap.LapNumber()) +
           " - " + lap.LapTime() + "s";
}

void CEnvironment::LoadData() {
    try {
        std::string folder = appSettings_->SourcePath();
        if (folder.empty())
            folder = programFolder_.string();
        const QString chosen = Platform::GetOpenFileName(&panel_, QString::fromLatin1(folder));
        if (chosen.isEmpty())
            return; // cancelled
        openSession_ = chosen.toLatin1().toStdString();
        AddNewSession();
        UpdateLists(*panel_.lstSessions, *panel_.lstAllLaps, *panel_.lstChannels);
        panel_.DisplayLapSelector();
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CEnvironment::") + "LoadData- " + error.what());
    }
}

std::int16_t CEnvironment::AddNewSession() {
    try {
        auto session =
            std::make_shared<CSession>(SessionLinks{this, &dialogs_.lapTimes, &dialogs_.lapsStartRow});
        session->SourcePath(openSession_);
        session->SessionNumber(sessionIdCounter_);
        session->DisplayName(SessionEntry(sessionIdCounter_, openSession_));
        if (session->LoadSource()) {
            sessions_.Add(session);
            ++sessionIdCounter_;
        }
        return static_cast<std::int16_t>(sessionIdCounter_ - 1);
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CEnvironment::AddNewSession - ") + error.what());
        Platform::ShowMessage(MessageIcon::Critical,
                              QStringLiteral("Error - Failed to open file: ") +
                                  QString::fromLatin1(openSession_),
                              QString::fromLatin1(appSettings_->AppName()));
        return 0;
    }
}

void CEnvironment::UpdateLists(CListBox& lbSessions, CListBox& lbLaps, CListBox& lbChannels) {
    try {
        UpdateSessionsList(lbSessions);
        UpdateLapsList(lbLaps);
        UpdateChannelsList(lbChannels);
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CEnvironment::") + "UpdateLists- " + error.what());
    }
}

void CEnvironment::UpdateSessionsList(CListBox& lbUpdateList) {
    lbUpdateList.Clear();
    for (const auto& session : sessions_)
        lbUpdateList.AddItem(session->DisplayName());
    if (lbUpdateList.ListCount() > 0)
        lbUpdateList.Selected(lbUpdateList.ListCount() - 1, true);
}

void CEnvironment::UpdateLapsList(CListBox& lbUpdateList) {
    lbUpdateList.Clear();
    std::vector<std::string> entries;
    for (const auto& session : sessions_)
        for (const auto& lap : session->Laps())
            entries.push_back(LapEntry(session->SessionNumber(), *lap));
    if (!entries.empty())
        CListManager().AddListItems(lbUpdateList, entries);
}

void CEnvironment::UpdateChannelsList(CListBox& lbUpdateList) {
    try {
        lbUpdateList.Clear();
        if (displayChannels_)
            for (const auto& name : *displayChannels_)
                lbUpdateList.AddItem(name);
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CEnvrionment::UpdateChannelsList- ") + error.what());
    }
}

void CEnvironment::CloseSelectedSessions() {
    std::vector<std::string> selected;
    CListManager().ListBoxSelectedItems(*panel_.lstSessions, selected);
    for (const auto& entry : selected) {
        const auto number = EntryText::SessionNumber(entry);
        for (std::size_t position = 1; position <= sessions_.Count(); ++position) {
            if (sessions_.Item(position)->SessionNumber() == number) {
                sessions_.Remove(position);
                --sessionIdCounter_;
                break;
            }
        }
    }
    for (std::size_t position = 1; position <= sessions_.Count(); ++position) {
        auto& session = sessions_.Item(position);
        const auto number = static_cast<std::int16_t>(position);
        session->DisplayName(SessionEntry(number, session->SourcePath()));
        session->SessionNumber(number);
    }
    UpdateLists(*panel_.lstSessions, *panel_.lstLaps, *panel_.lstChannels);
    // The hidden pool of all laps follows too, so the laps selector never offers a closed
    // session's laps under a number that now names another session.
    UpdateLapsList(*panel_.lstAllLaps);
}

void CEnvironment::RefreshAllLapsList() {
    UpdateLapsList(*panel_.lstAllLaps);
}
