/*
 * Keeps, per session number, the warnings shown beside each lap and lap 0's note, and decides when
 * they must be worked out again. Current compares the stored entry's lap settings version and lap
 * 0 object with the session's; when they differ it calls Gather. Gather fills the quick part from
 * the lap times alone and copies what the signal needs only when a signal or no-lap check applies.
 * Compute then reads the signal from those copies and adds its warnings lap by lap, either at once
 * or through the runner, whose result comes back through Arrived.
 */
#include "environment/LapWarnings.h"

#include "analysis/SessionSignal.h"
#include "session/CSession.h"
#include "session/ChannelField.h"
#include "session/LapCuttingNotes.h"

namespace {

// Appends a warning to lap `lap`'s text, joined by a space to any earlier one. The vector grows so
// that index lap - 1 exists: lap 3 on an empty vector makes three texts, the first two empty. An
// empty warning or lap 0 adds nothing, so neither creates entries.
void AddWarning(std::vector<std::string>& warnings, std::size_t lap, const std::string& warning) {
    if (warning.empty() || lap < 1)
        return;
    if (warnings.size() < lap)
        warnings.resize(lap);
    std::string& text = warnings[lap - 1];
    text += (text.empty() ? "" : " ") + warning;
}

} // namespace

// The quick part starts out complete, so a session without laps, lap times or a laps start row
// needs no further work; complete is cleared only once a signal or no-lap check applies.
LapWarnings::Inputs LapWarnings::Gather(const CSession& session, const std::string& speedChannel) {
    Inputs inputs;
    Known& known = inputs.quick;
    known.sessionNumber = session.SessionNumber();
    known.version = session.LapSettingsVersion();
    known.complete = true;
    if (session.Laps().Count() == 0 || !session.IsLapTimesSet() || !session.IsLapsStartRowSet())
        return inputs;
    // Item is counted from 1 here, and item 1 is lap 0. Known holds it weakly, so Current can tell
    // when the session's laps were made anew.
    const std::shared_ptr<CLap>& wholeSession = session.Laps().Item(1);
    known.wholeSession = wholeSession;
    // What the lap times themselves say, whatever the signal says.
    for (const auto& lap : session.Laps())
        if (lap->LapNumber() > 0)
            AddWarning(known.warnings, static_cast<std::size_t>(lap->LapNumber()),
                       LapCuttingNotes::LapTimeNote(lap->LapTime()));
    // Only lap 0 exists, yet a laps start row was set: no lap was cut, and Compute works out why
    // from the text lines.
    inputs.noLapCut = session.Laps().Count() == 1 && session.UserSetLapsStartRow() >= 0;
    // Lap 1 begins at lap 0's first row only when that is the laps start row.
    inputs.checkSignal = wholeSession->LapStartRow() == session.UserSetLapsStartRow();
    if (!inputs.noLapCut && !inputs.checkSignal)
        return inputs;
    // From here the result waits on Compute. Everything it reads is copied below, so Compute works
    // from the inputs alone and never from the session.
    known.complete = false;
    inputs.wholeSession = *wholeSession;
    inputs.lapTimes = session.GetLapTimes();
    inputs.lapsStartRow = session.UserSetLapsStartRow();
    inputs.speedChannel = speedChannel;
    // The last item's lap number is where Compute puts the warning about lap times that run past
    // the recording.
    inputs.lastLapNumber = session.Laps().Item(session.Laps().Count())->LapNumber();
    if (inputs.noLapCut) {
        inputs.lines = session.Lines();
        // Without a channels list there is no stamp field, and WhyNoLap gets nullopt.
        inputs.stampField =
            session.Channels() ? ChannelField(*session.Channels(), session.ChannelTimestamp()) : std::nullopt;
        inputs.stampChannel = std::string(session.ChannelTimestamp());
    }
    return inputs;
}

// Starts from the quick part, so the lap times' own notes stay. Inputs already complete come back
// unchanged, which is the case Current runs synchronously.
LapWarnings::Known LapWarnings::Compute(const Inputs& inputs) {
    Known known = inputs.quick;
    if (known.complete)
        return known;
    known.complete = true;
    if (inputs.noLapCut)
        known.noLapReason =
            LapCuttingNotes::WhyNoLap(inputs.lines, inputs.stampField, inputs.stampChannel,
                                      static_cast<std::size_t>(inputs.lapsStartRow), inputs.lapTimes);
    // Without a signal check, or without a copy of lap 0, only the no-lap reason is added.
    if (!inputs.checkSignal || !inputs.wholeSession)
        return known;
    const CLap& wholeSession = *inputs.wholeSession;
    // The signal is read once for the detection and the check held against it.
    const SessionSignal::Signal signal = SessionSignal::Read(wholeSession, inputs.speedChannel);
    const LapDetection::Detection detection = SessionSignal::Detect(signal, inputs.speedChannel, true);
    const LapTimesCheck::Report report = SessionSignal::Check(signal, inputs.lapTimes, detection);
    // The check comes before the cast: a negative lap number cast to size_t would become a huge
    // index for AddWarning.
    for (const auto& lap : report.laps)
        if (lap.lap >= 1)
            AddWarning(known.warnings, static_cast<std::size_t>(lap.lap), lap.warning);
    // The overrun belongs to the last lap that was cut: the laps past the recording have no entry.
    if (!report.overrunWarning.empty())
        AddWarning(known.warnings, static_cast<std::size_t>(inputs.lastLapNumber), report.overrunWarning);
    return known;
}

// A result is kept only when its session's entry exists, was made for the same lap settings
// version and is still incomplete. A result arriving after the entry was completed some other way
// is dropped as well.
void LapWarnings::Arrived(Known known) {
    const auto found = known_.find(known.sessionNumber);
    // Only the result for the settings last asked about: an older one arriving late is dropped.
    if (found != known_.end() && found->second.version == known.version && !found->second.complete)
        found->second = std::move(known);
}

// An entry is stale when it is missing, was made for another lap settings version, or was made for
// another lap 0 object. lock gives null once that lap is gone, and null counts as different.
const LapWarnings::Known& LapWarnings::Current(const CSession& session,
                                               const std::function<std::string()>& speedChannel) {
    auto found = known_.find(session.SessionNumber());
    const bool stale =
        found == known_.end() || found->second.version != session.LapSettingsVersion() ||
        (session.Laps().Count() > 0 && found->second.wholeSession.lock() != session.Laps().Item(1));
    if (!stale)
        return found->second;
    // speedChannel is called only here, for a stale entry, so the settings file is not read while
    // the lap settings stay the same.
    Inputs inputs = Gather(session, speedChannel());
    // Without a runner, or when the lap times settle everything, Compute runs here. Otherwise the
    // quick part is stored before the runner is called, so Arrived finds an incomplete entry to
    // replace, and a For call in between sees the lap-time notes.
    if (!runner_ || inputs.quick.complete) {
        found = known_.insert_or_assign(session.SessionNumber(), Compute(inputs)).first;
    } else {
        found = known_.insert_or_assign(session.SessionNumber(), inputs.quick).first;
        runner_(std::move(inputs));
    }
    return found->second;
}

// Lap 0 answers with the no-lap reason. A lap past the warnings vector has none: with five texts,
// lap 7 gives an empty string.
std::string LapWarnings::For(const CSession& session, std::int16_t lap,
                             const std::function<std::string()>& speedChannel) {
    const Known& known = Current(session, speedChannel);
    if (lap == 0)
        return known.noLapReason;
    if (lap < 1 || static_cast<std::size_t>(lap) > known.warnings.size())
        return {};
    return known.warnings[static_cast<std::size_t>(lap) - 1];
}
