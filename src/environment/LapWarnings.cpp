#include "environment/LapWarnings.h"

#include "analysis/SessionSignal.h"
#include "session/CLap.h"
#include "session/CSession.h"
#include "session/ChannelField.h"
#include "session/LapCuttingNotes.h"

std::string LapWarnings::Settings(const CSession& session) {
    std::string settings = std::to_string(session.UserSetLapsStartRow());
    for (const auto& time : session.GetLapTimes())
        settings += ' ' + time;
    return settings;
}

namespace {

void AddWarning(std::vector<std::string>& warnings, std::size_t lap, const std::string& warning) {
    if (warning.empty() || lap < 1)
        return;
    if (warnings.size() < lap)
        warnings.resize(lap);
    std::string& text = warnings[lap - 1];
    text += (text.empty() ? "" : " ") + warning;
}

} // namespace

LapWarnings::Known LapWarnings::Make(const CSession& session, const std::string& speedChannel) {
    Known known;
    known.settings = Settings(session);
    if (session.Laps().Count() == 0 || !session.IsLapTimesSet() || !session.IsLapsStartRowSet())
        return known;
    const std::shared_ptr<CLap>& wholeSession = session.Laps().Item(1);
    known.wholeSession = wholeSession;
    // What the lap times themselves say, whatever the signal says.
    for (const auto& lap : session.Laps())
        if (lap->LapNumber() > 0)
            AddWarning(known.warnings, static_cast<std::size_t>(lap->LapNumber()),
                       LapCuttingNotes::LapTimeNote(lap->LapTime()));
    if (session.Laps().Count() == 1 && session.UserSetLapsStartRow() >= 0)
        known.noLapReason = LapCuttingNotes::WhyNoLap(
            session.Lines(),
            session.Channels() ? ChannelField(*session.Channels(), session.ChannelTimestamp()) : std::nullopt,
            session.ChannelTimestamp(), static_cast<std::size_t>(session.UserSetLapsStartRow()),
            session.GetLapTimes());

    // Lap 1 begins at lap 0's first row only when that is the laps start row.
    if (wholeSession->LapStartRow() != session.UserSetLapsStartRow())
        return known;
    const LapDetection::Detection detection = SessionSignal::Detect(*wholeSession, speedChannel, true);
    const LapTimesCheck::Report report =
        SessionSignal::Check(*wholeSession, speedChannel, session.GetLapTimes(), detection);
    for (const auto& lap : report.laps)
        if (lap.lap >= 1)
            AddWarning(known.warnings, static_cast<std::size_t>(lap.lap), lap.warning);
    // The overrun belongs to the last lap that was cut: the laps past the recording have no entry.
    if (!report.overrunWarning.empty()) {
        const auto last = static_cast<std::size_t>(session.Laps().Item(session.Laps().Count())->LapNumber());
        AddWarning(known.warnings, last, report.overrunWarning);
    }
    return known;
}

const LapWarnings::Known& LapWarnings::Current(const CSession& session, const std::string& speedChannel) {
    auto found = known_.find(session.SessionNumber());
    const bool stale =
        found == known_.end() || found->second.settings != Settings(session) ||
        (session.Laps().Count() > 0 && found->second.wholeSession.lock() != session.Laps().Item(1));
    if (stale)
        found = known_.insert_or_assign(session.SessionNumber(), Make(session, speedChannel)).first;
    return found->second;
}

std::string LapWarnings::For(const CSession& session, std::int16_t lap, const std::string& speedChannel) {
    const Known& known = Current(session, speedChannel);
    if (lap == 0)
        return known.noLapReason;
    if (lap < 1 || static_cast<std::size_t>(lap) > known.warnings.size())
        return {};
    return known.warnings[static_cast<std::size_t>(lap) - 1];
}
