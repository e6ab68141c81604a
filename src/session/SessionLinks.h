#pragma once

#include "common/Collection.h"
#include "session/AllChannelNames.h"
#include "session/ChannelMap.h"
#include "session/LapSettings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CAppSettings;
class CLap;

using ChannelNameCollection = Collection<std::string>; // item = key = channel name
using LapCollection = Collection<std::shared_ptr<CLap>>;

// What a session needs of the environment. The user interface implements it and hands it in;
// the core never includes a window.
class ISessionEnvironment {
public:
    virtual ~ISessionEnvironment() = default;
    // Every channel name met in any session file of this run.
    virtual AllChannelNames& AllChannelsCollection() = 0;
    // The application settings (the "TimestampChannel" setting).
    virtual const CAppSettings& AppSettings() const = 0;
    // Refill the hidden list of all laps after a session has cut its laps again.
    virtual void RefreshAllLapsList() = 0;
};

// What a session needs of the lap times dialog.
class ILapTimesDialog {
public:
    virtual ~ILapTimesDialog() = default;
    virtual void SessionHeading(const std::string& label) = 0; // the heading label's caption
    virtual void LetLapTimes(const LapTimesList& lapTimes) = 0;
    virtual void SessionNumber(std::int16_t number) = 0;
    // What the dialog may find lap times in: the whole session (lap 0), the name of its speed
    // channel, and whether lap 1 begins at lap 0's first row (the laps start row is set).
    virtual void DetectionSource(std::shared_ptr<const CLap> wholeSession, const std::string& speedChannel,
                                 bool fromFirstRow) {
        (void)wholeSession, (void)speedChannel, (void)fromFirstRow; // a dialog may not offer detection
    }
    // Shows the dialog modally; returns the lap times as the user left them after OK, and nothing
    // after Cancel or the close box: a cancelled dialog must leave the session file untouched.
    virtual std::optional<LapTimesList> DisplayDialog() = 0;
};

// What a session needs of the laps start row dialog.
class ILapsStartRowDialog {
public:
    virtual ~ILapsStartRowDialog() = default;
    // Shows the RPM channel of lap 0 from the data start row on; returns the chosen absolute line
    // index after Save, and nothing after Cancel or the close box.
    virtual std::optional<std::int32_t> DisplayDialog(const LapCollection& laps,
                                                      const std::vector<std::string>& channelNames,
                                                      std::int32_t lapsStartRow,
                                                      std::int32_t dataStartRow) = 0;
    // The speed channel's name, for the start row the dialog proposes from the signal.
    virtual void DetectionSource(const std::string& speedChannel) {
        (void)speedChannel; // a dialog may not propose a row
    }
};

// The dialogs and the environment that a session talks to; any of them may be absent (tests, tools).
struct SessionLinks {
    ISessionEnvironment* environment = nullptr;
    ILapTimesDialog* lapTimesDialog = nullptr;
    ILapsStartRowDialog* lapsStartRowDialog = nullptr;
};
