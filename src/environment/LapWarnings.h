#pragma once

#include "session/CLap.h"
#include "session/SessionLinks.h"
#include "session/TextLines.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CSession;

// Warnings about entered lap times that disagree with the laps found in the session's signal (a
// lap's end more than 0.3 s from a boundary found, lap times that run past the recording) or that
// no lap can take (not above 0 s), per lap of each session; on lap 0, why no lap was cut at all.
//
// What the lap times say alone is known at once. What needs the signal (detection over the whole
// session: a second on a 200 MB session) is worked out once per session and lap settings, by
// Compute on what Gather copied, so it may run on another thread while the window goes on: with a
// runner set, For answers with what is known and the runner's result arrives later (Arrived).
class LapWarnings {
public:
    struct Known {
        std::int16_t sessionNumber = 0;
        std::uint64_t version = 0; // the session's lap settings version they were made for
        std::weak_ptr<const CLap> wholeSession;
        std::vector<std::string> warnings; // element 0 is lap 1's
        std::string noLapReason;           // lap 0's note: why no lap was cut
        bool complete = false;             // the signal's part is in
    };

    // What Compute needs, copied from the session on the window's thread: lap 0 is a copy of its
    // own (its read values are shared, never changed), so nothing the window uses is touched.
    struct Inputs {
        Known quick; // what the lap times say alone
        std::optional<CLap> wholeSession;
        LapTimesList lapTimes;
        std::int32_t lapsStartRow = 0;
        bool checkSignal = false; // lap 1 begins at lap 0's first row
        bool noLapCut = false;    // then why, from the lines' time stamps
        TextLines lines;
        std::optional<int> stampField;
        std::string stampChannel;
        std::string speedChannel;
        std::int32_t lastLapNumber = 0;
    };

    // The warning for lap `lap` of the session (lap 0: why no lap was cut); empty when the lap is
    // fine, the signal says nothing, or it is still being worked out. Costs no more than a lookup
    // while the lap settings stay the same; `speedChannel` is asked only when they changed (it
    // reads the settings file).
    std::string For(const CSession& session, std::int16_t lap,
                    const std::function<std::string()>& speedChannel);

    static Inputs Gather(const CSession& session, const std::string& speedChannel);
    static Known Compute(const Inputs& inputs);
    static Known Make(const CSession& session, const std::string& speedChannel) {
        return Compute(Gather(session, speedChannel));
    }

    // Where Compute runs; without a runner it runs in For.
    void Runner(std::function<void(Inputs)> runner) { runner_ = std::move(runner); }
    // A result the runner worked out: kept when it is still the newest for its session.
    void Arrived(Known known);

private:
    const Known& Current(const CSession& session, const std::function<std::string()>& speedChannel);

    std::map<std::int16_t, Known> known_;
    std::function<void(Inputs)> runner_;
};
